// Records a conversion's notifications in the reference's "S:"/"P:" form.
#pragma once

#include <string>
#include <vector>

#include "MakeDawg.h"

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

}  // namespace dictconv::builder
