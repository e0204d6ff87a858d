// The window's rules for typed names and for the summary of a conversion.
#include "WindowRules.h"

#include "ConvertWorker.h"
#include "SummaryTexts.h"
#include "SystemFile.h"
#include "SystemPaths.h"
#include "Text.h"

namespace dictconv::window {

std::string TypedFileName(const std::string& typed, std::string_view defaultExtension,
                          const std::function<bool(const std::string&)>& exists) {
    if (typed.empty() || (exists ? exists(typed) : FileExists(typed))) return typed;
    // The dot must be in the file name itself, not in a folder's.
    std::size_t i = typed.size();
    while (i > 0 && typed[i - 1] != '.' && typed[i - 1] != '\\' && typed[i - 1] != '/') --i;
    const bool hasExtension = i > 0 && typed[i - 1] == '.';
    const bool namesAFolder = i == typed.size() && !hasExtension;
    if (hasExtension || namesAFolder) return typed;
    std::string name = typed;
    name += '.';
    name += defaultExtension;
    return name;
}

bool FileExists(const std::string& name) { return platform::IsExistingFile(name); }

std::string CutText(const std::string& text, std::size_t longest) {
    return text.substr(0, common::CutLength(text, longest));
}

std::vector<std::string> SummaryLines(const builder::TConvertStats& stats, const std::string& dictionaryPath) {
    std::vector<std::string> lines;
    lines.push_back(std::string(common::SummaryTexts::Wrote) + ' ' + dictionaryPath);
    std::string figures;
    const auto figure = [&figures](const char* label, std::int64_t value) {
        if (!figures.empty()) figures += ", ";
        figures += label;
        figures += ' ';
        figures += std::to_string(value);
    };
    figure(common::SummaryTexts::Words, stats.WordsAdded - stats.DuplicateWords);
    figure(common::SummaryTexts::Duplicates, stats.DuplicateWords);
    figure(common::SummaryTexts::Records, stats.Records);
    figure(common::SummaryTexts::Bytes, stats.BytesWritten);
    lines.push_back(figures);
    if (stats.NonLetterWords > 0) {
        lines.push_back("Warning: " + common::SummaryTexts::NonLetterWarning(
                                          stats.NonLetterWords, stats.FirstNonLetterLine,
                                          CutText(stats.FirstNonLetterWord, TConvertWorker::LongestStatus)));
        lines.push_back(common::SummaryTexts::NonLetterHint);
    }
    return lines;
}

}  // namespace dictconv::window
