// The builder's own bound on the memory of a build, beside the public
// options: ConvertWordList of dictconv/Build.h runs with the default, tests
// run with a bound of a few bytes so that every list passes through the
// scratch file.
#pragma once

#include <cstddef>

#include "dictconv/Build.h"

namespace dictconv::builder {

struct TBuildLimits {
    // The bytes that the distinct words read so far may take in memory,
    // sorted and front-coded; past them they go to a scratch file in the
    // dictionary's folder (the system's folder for temporary files when the
    // dictionary goes to standard output or memory), which has no name and
    // is gone when the build ends, however it ends. The dictionary is the
    // same either way.
    std::size_t WordMemory = std::size_t{128} << 20;
};

// ConvertWordList within limits.
TBuildStats ConvertWordList(const TWordListSource& source, const TDictionaryTarget& target,
                            const TBuildOptions& options, const TBuildLimits& limits);

}  // namespace dictconv::builder
