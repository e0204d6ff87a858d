// Records a conversion's notifications in the reference's "S:"/"P:" form,
// and runs conversions with given notifications.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "BuildLimits.h"
#include "dictconv/Build.h"

namespace dictconv::builder {

struct TRecorder {
    std::vector<std::string> Events;

    TStatusProc Status() {
        return [this](const std::string& text) { Events.push_back("S:" + text); };
    }
    TProgressProc Progress() {
        return [this](std::int32_t percent) { Events.push_back("P:" + std::to_string(percent)); };
    }
};

// ConvertWordList with the notifications status and progress in place of
// the options' own, within limits.
inline TBuildStats ConvertWith(const TWordListSource& source, const TDictionaryTarget& target, TStatusProc status,
                               TProgressProc progress, TBuildOptions options = {}, const TBuildLimits& limits = {}) {
    options.Status = std::move(status);
    options.Progress = std::move(progress);
    return ConvertWordList(source, target, options, limits);
}

// The same for a word list file and a dictionary file.
inline TBuildStats ConvertWith(const std::string& wordListName, const std::string& dictionaryName,
                               TStatusProc status, TProgressProc progress, TBuildOptions options = {},
                               const TBuildLimits& limits = {}) {
    return ConvertWith(TWordListSource::File(wordListName), TDictionaryTarget::File(dictionaryName), std::move(status),
                       std::move(progress), std::move(options), limits);
}

}  // namespace dictconv::builder
