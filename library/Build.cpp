// Building dictionaries through the builder's conversion: words in memory
// become the lines of a word list, which is converted to bytes or to a file.
#include "dictconv/Build.h"

#include <stdexcept>

#include "Internal.h"
#include "MakeDawg.h"
#include "dictconv/Errors.h"

namespace dictconv {

namespace {

TConvertOptions ConvertOptions(const TBuildOptions& options) {
    TConvertOptions convert;
    convert.Threads = options.Threads;
    convert.ParallelFrom = options.ParallelFrom;
    convert.StopRequested = options.StopRequested;
    return convert;
}

TBuildStats PublicStats(const TConvertStats& stats) {
    TBuildStats built;
    built.LinesRead = stats.LinesRead;
    built.EmptyLines = stats.EmptyLines;
    built.WordsAdded = stats.WordsAdded;
    built.DuplicateWords = stats.DuplicateWords;
    built.NonLetterWords = stats.NonLetterWords;
    built.FirstNonLetterLine = stats.FirstNonLetterLine;
    built.FirstNonLetterWord = stats.FirstNonLetterWord;
    built.LongestWord = stats.LongestWord;
    built.TrieNodes = stats.TrieNodes;
    built.StoredLists = stats.StoredLists;
    built.Records = stats.Records;
    built.BytesWritten = stats.BytesWritten;
    return built;
}

}  // namespace

TBuildResult BuildBytes(std::span<const std::string_view>, const TBuildOptions&) {
    throw std::logic_error("BuildBytes is not available yet");
}

TBuildStats BuildFile(std::span<const std::string_view>, const std::string&, const TBuildOptions&) {
    throw std::logic_error("BuildFile is not available yet");
}

TBuildResult ConvertBytes(std::string_view, const TBuildOptions&) {
    throw std::logic_error("ConvertBytes is not available yet");
}

TBuildStats ConvertFile(const std::string& wordListName, const std::string& dictionaryName,
                        const TBuildOptions& options) {
    return Translated([&] {
        return PublicStats(ConvertWordList(wordListName, dictionaryName, options.Status, options.Progress,
                                           ConvertOptions(options)));
    });
}

}  // namespace dictconv
