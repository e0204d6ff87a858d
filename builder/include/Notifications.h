// What a conversion reports through and how a caller stops it: the status
// and progress routines and the error a stopped conversion ends with. Part
// of the builder's public interface (MakeDawg.h includes it); the builder's
// stages include it instead of MakeDawg.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "DawgErrors.h"

namespace dictconv::builder {

// Shows a phase text, or a line of the word list as it was read.
using TStatusProc = std::function<void(const std::string& text)>;
// Shows progress at 0..100 percent; a negative value hides the progress display.
using TProgressProc = std::function<void(std::int32_t percent)>;

// Thrown when a conversion ends because its caller asked it to stop.
class EConversionStopped : public common::EDawgError {
public:
    using common::EDawgError::EDawgError;
};

}  // namespace dictconv::builder
