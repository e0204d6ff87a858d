// Builds of words in memory and of word lists in memory or in a file, each
// a conversion of the builder (ConvertWordList): words in memory become the
// lines of a word list in memory.
#include "dictconv/Build.h"

#include <cstdio>

#include "dictconv/Errors.h"

namespace dictconv {

namespace {

// The words as the lines of a word list: each word and a line feed, after a
// UTF-8 byte-order mark of its own, so that a first word that begins with
// one (or with the bytes of a UTF-16 mark) keeps it. A word with a control
// character in it is refused: one would end its line, or the list. So is a
// list that would read as a dictionary file: no word holds byte 0, the
// first of its header.
std::string WordListOf(const std::string_view* words, std::size_t count) {
    std::size_t size = 3;
    for (std::size_t index = 0; index < count; ++index) size += words[index].size() + 1;
    std::string text;
    text.reserve(size);
    text.append("\xEF\xBB\xBF");
    for (std::size_t index = 0; index < count; ++index) {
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

}  // namespace

TBuildResult BuildBytes(const std::string_view* words, std::size_t count, const TBuildOptions& options) {
    const std::string text = WordListOf(words, count);
    return ConvertBytes(text, options);
}

TBuildStats BuildFile(const std::string_view* words, std::size_t count, const std::string& dictionaryName,
                      const TBuildOptions& options) {
    const std::string text = WordListOf(words, count);
    return ConvertWordList(TWordListSource::Memory(text), TDictionaryTarget::File(dictionaryName), options);
}

TBuildResult BuildBytes(std::span<const std::string_view> words, const TBuildOptions& options) {
    return BuildBytes(words.data(), words.size(), options);
}

TBuildStats BuildFile(std::span<const std::string_view> words, const std::string& dictionaryName,
                      const TBuildOptions& options) {
    return BuildFile(words.data(), words.size(), dictionaryName, options);
}

TBuildResult ConvertBytes(std::string_view wordList, const TBuildOptions& options) {
    TBuildResult result;
    result.Stats = ConvertWordList(TWordListSource::Memory(wordList), TDictionaryTarget::Memory(result.Bytes), options);
    return result;
}

TBuildStats ConvertFile(const std::string& wordListName, const std::string& dictionaryName,
                        const TBuildOptions& options) {
    return ConvertWordList(TWordListSource::File(wordListName), TDictionaryTarget::File(dictionaryName), options);
}

}  // namespace dictconv
