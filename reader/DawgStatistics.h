// The figures of a dictionary's records (dictconv/Statistics.h). Internal to
// the reader.
#pragma once

#include <cstdint>
#include <span>

#include "DawgValidation.h"
#include "dictconv/Statistics.h"

namespace dictconv::reader {

// The figures of bytes laid out as file says.
TDictionaryStats Statistics(std::span<const std::uint8_t> bytes, const TValidatedFile& file);

}  // namespace dictconv::reader
