// How a conversion is carried out, for tests and benchmarks; the result is
// the same whatever the options.
#pragma once

#include "MakeDawg.h"

struct TBuildOptions {
    // Threads for building and classifying the subtries; 0 takes the
    // machine's cores, at most 8. Small word lists always use one.
    unsigned Threads = 0;
};

// The conversion of ConvertWordListWithStats, with options.
TConvertStats ConvertWordListWithOptions(const std::string& WordListName, const std::string& DictionaryName,
                                         TStatusProc Status, TProgressProc Progress, const TBuildOptions& options);
