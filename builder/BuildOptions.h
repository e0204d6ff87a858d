// How a conversion is carried out, for tests and benchmarks; the result is
// the same whatever the options.
#pragma once

#include "MakeDawg.h"

struct TBuildOptions {
    // Threads for building and classifying the subtries and filling the
    // records; 0 takes the machine's cores, at most 8.
    unsigned Threads = 0;
    // How much work makes several threads worth their start: a word list of
    // this many bytes is read whole and its buckets built apart (smaller ones,
    // and pipes, are built line by line as read); a trie of an eighth as many
    // nodes is classified, and records of as many bytes are filled, in parallel.
    std::uint64_t ParallelFrom = std::uint64_t{4} << 20;
};

// The conversion of ConvertWordListWithStats, with options.
TConvertStats ConvertWordListWithOptions(const std::string& WordListName, const std::string& DictionaryName,
                                         TStatusProc Status, TProgressProc Progress, const TBuildOptions& options);
