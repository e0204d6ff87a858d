// Building dictionaries through the builder's conversion: words in memory
// become the lines of a word list in memory, which is converted to bytes or
// to a file, with the caller's options, notifications and stop.
#include "dictconv/Build.h"

#include <cstdio>
#include <utility>

#include "Internal.h"
#include "MakeDawg.h"
#include "dictconv/Errors.h"

namespace dictconv {

namespace {

builder::TConvertOptions ConvertOptions(const TBuildOptions& options) {
    builder::TConvertOptions convert;
    convert.Threads = options.Threads;
    convert.StopRequested = options.StopRequested;
    convert.KeepOnlyLetters = options.KeepOnlyLetters;
    return convert;
}

TBuildStats PublicStats(const builder::TConvertStats& stats) {
    TBuildStats built;
    built.LinesRead = stats.LinesRead;
    built.EmptyLines = stats.EmptyLines;
    built.WordsAdded = stats.WordsAdded;
    built.DuplicateWords = stats.DuplicateWords;
    built.LeftOutWords = stats.LeftOutWords;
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

// The words as the lines of a word list: each word and a line feed, after a
// UTF-8 byte-order mark of its own, so that a first word that begins with
// one (or with the bytes of a UTF-16 mark) keeps it. A word with a control
// character in it is refused: one would end its line, or the list.
std::string WordListOf(std::span<const std::string_view> words) {
    std::size_t size = 3;
    for (const std::string_view word : words) size += word.size() + 1;
    std::string text;
    text.reserve(size);
    text.append("\xEF\xBB\xBF");
    for (std::size_t index = 0; index < words.size(); ++index) {
        for (const char ch : words[index]) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 32 || c == 127) {
                char message[96];
                std::snprintf(message, sizeof message, "Word %zu contains the control character 0x%02X", index,
                              static_cast<unsigned>(c));
                throw EBuildError(message, std::string());
            }
        }
        text.append(words[index]);
        text.push_back('\n');
    }
    return text;
}

TBuildResult Convert(const builder::TWordListSource& source, const TBuildOptions& options) {
    TBuildResult result;
    const builder::TConvertStats stats =
        builder::ConvertWordList(source, builder::TDictionaryTarget::Memory(result.Bytes, std::string()),
                                 options.Status, options.Progress, ConvertOptions(options));
    result.Stats = PublicStats(stats);
    return result;
}

}  // namespace

TBuildResult BuildBytes(std::span<const std::string_view> words, const TBuildOptions& options) {
    const std::string text = WordListOf(words);
    return Translated([&] { return Convert(builder::TWordListSource::Memory(text, std::string()), options); });
}

TBuildStats BuildFile(std::span<const std::string_view> words, const std::string& dictionaryName,
                      const TBuildOptions& options) {
    const std::string text = WordListOf(words);
    return Translated([&] {
        return PublicStats(builder::ConvertWordList(builder::TWordListSource::Memory(text, std::string()),
                                                    builder::TDictionaryTarget::File(dictionaryName), options.Status,
                                                    options.Progress, ConvertOptions(options)));
    });
}

TBuildResult ConvertBytes(std::string_view wordList, const TBuildOptions& options) {
    return Translated([&] { return Convert(builder::TWordListSource::Memory(wordList, std::string()), options); });
}

TBuildStats ConvertFile(const std::string& wordListName, const std::string& dictionaryName,
                        const TBuildOptions& options) {
    return Translated([&] {
        return PublicStats(builder::ConvertWordList(wordListName, dictionaryName, options.Status, options.Progress,
                                                    ConvertOptions(options)));
    });
}

}  // namespace dictconv
