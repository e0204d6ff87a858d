// Building through the public library: words in memory, a word list in
// memory and a word list file give the same bytes and notifications as the
// builder; what a word in memory may not hold; the options and the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <list>
#include <ranges>
#include <string>
#include <vector>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "dictconv/DictConv.h"

namespace {

using TWords = std::vector<std::string>;

// A build's notifications in the reference's "S:"/"P:" form.
struct TEvents {
    // Both callbacks append to this one list, so comparing it with the reference's events checks
    // the order in which status texts and percentages interleave, not just their contents.
    std::vector<std::string> Seen;

    // The callbacks capture this, so the TEvents must stay in place until the build returns. A
    // temporary, as in TEvents().Options(4), lasts until the end of the full expression and so
    // outlives a build called within it.
    dictconv::TBuildOptions Options(unsigned threads = 1) {
        dictconv::TBuildOptions options;
        options.Threads = threads;
        options.Status = [this](const std::string& text) { Seen.push_back("S:" + text); };
        options.Progress = [this](std::int32_t percent) { Seen.push_back("P:" + std::to_string(percent)); };
        return options;
    }
};

// A newline follows the last word too, so an empty word at the end still becomes an empty line:
// {"a", ""} gives "a\n\n", two lines for two words.
std::string Lines(const TWords& words) {
    std::string text;
    for (const std::string& word : words) text += word + "\n";
    return text;
}

// Enough words for several notifications of the lines read.
TWords ManyWords() {
    TWords words;
    // 7919 shares no factor with 1000, so the 700 numbers all differ but come out of order: 0,
    // 919, 838 and so on.
    for (int i = 0; i < 700; ++i) {
        std::string word(1, 'w');
        word += std::to_string(i * 7919 % 1000);
        // Words at indexes divisible by 3 end in a capital, so the input needs case folding: the
        // first is "w0S", the second "w919s".
        word += i % 3 == 0 ? 'S' : 's';
        words.push_back(word);
    }
    words.push_back("");
    // Repeats the word made at i = 679, where 679 * 7919 = 5377001 leaves 1 and the index is not
    // divisible by 3. The list therefore holds one certain duplicate.
    words.push_back("w1s");
    return words;
}

TEST(Build, EveryWayGivesTheBuildersBytesAndNotifications) {
    const TWords words = ManyWords();
    const dictconv::support::TReferenceResult reference = dictconv::support::ReferenceConvert(words);
    dictconv::support::TScratchDir dir;
    dictconv::support::WriteFile(dir / "words.txt", Lines(words));

    // One recorder for each way of building, since Seen is never cleared and a shared one would
    // run the builds' notifications together.
    TEvents fromWords, fromText, fromFile, toFile;
    const dictconv::TBuildResult built = dictconv::BuildBytes(words, fromWords.Options());
    EXPECT_EQ(built.Bytes, reference.Bytes);
    EXPECT_EQ(fromWords.Seen, reference.Events);
    const dictconv::TBuildResult converted = dictconv::ConvertBytes(Lines(words), fromText.Options());
    EXPECT_EQ(converted.Bytes, reference.Bytes);
    EXPECT_EQ(fromText.Seen, reference.Events);
    const dictconv::TBuildStats fileStats =
        dictconv::ConvertFile(dir / "words.txt", dir / "words.DAW", fromFile.Options());
    EXPECT_EQ(dictconv::support::ReadBytes(dir / "words.DAW"), reference.Bytes);
    EXPECT_EQ(fromFile.Seen, reference.Events);
    const dictconv::TBuildStats wordsToFile = dictconv::BuildFile(words, dir / "built.DAW", toFile.Options());
    EXPECT_EQ(dictconv::support::ReadBytes(dir / "built.DAW"), reference.Bytes);
    EXPECT_EQ(toFile.Seen, reference.Events);
    // The threads change nothing.
    EXPECT_EQ(dictconv::BuildBytes(words, TEvents().Options(4)).Bytes, reference.Bytes);

    // A line is a word: the figures are those of the word list file.
    for (const dictconv::TBuildStats* stats : {&built.Stats, &converted.Stats, &wordsToFile}) {
        EXPECT_EQ(stats->LinesRead, fileStats.LinesRead);
        // 702 lines: the 700 generated words, the empty one and the repeated one. Empty and
        // duplicate words count as read.
        EXPECT_EQ(stats->LinesRead, static_cast<std::int64_t>(words.size()));
        EXPECT_EQ(stats->EmptyLines, 1);
        EXPECT_EQ(stats->DuplicateWords, fileStats.DuplicateWords);
        EXPECT_EQ(stats->Records, reference.Records);
        EXPECT_EQ(stats->BytesWritten, static_cast<std::int64_t>(reference.Bytes.size()));
        EXPECT_EQ(stats->NonLetterWords, fileStats.NonLetterWords);
        // Lines count from 1, and the first word already holds a digit. It is reported as it was
        // given, "w0S", not folded.
        EXPECT_EQ(stats->FirstNonLetterLine, 1);
        EXPECT_EQ(stats->FirstNonLetterWord, words[0]);
    }
    const auto dictionary = dictconv::TDictionary::Adopt(built.Bytes);
    EXPECT_TRUE(dictconv::Has(dictionary, "W0S"));
}

TEST(Build, TakesAnyRangeOfWords) {
    const std::vector<std::uint8_t> expected = dictconv::support::ReferenceConvert({"cat", "dog"}).Bytes;
    // A linked list of C strings has no random access, and its reversed order shows that the input
    // need not be sorted.
    const std::list<const char*> pointers = {"dog", "cat"};
    EXPECT_EQ(dictconv::BuildBytes(pointers).Bytes, expected);
    const std::string text = "cat dog";
    // Not const, because a split view can be iterated only through a non-const object. The pieces
    // point into text, which has to outlive them.
    auto pieces = text | std::views::split(' ') | std::views::transform([](auto piece) {
                      return std::string_view(piece.begin(), piece.end());
                  });
    EXPECT_EQ(dictconv::BuildBytes(pieces).Bytes, expected);
    const std::vector<std::string_view> views = {"cat", "dog", "cat"};
    EXPECT_EQ(dictconv::BuildBytes(views).Bytes, expected);
    EXPECT_EQ(dictconv::BuildBytes(std::vector<std::string_view>{}).Bytes,
              dictconv::support::ReferenceConvert({}).Bytes);
    // A braced list has no type from which a template parameter could be deduced, so this form is
    // checked apart from the named ranges above.
    EXPECT_EQ(dictconv::BuildBytes({"dog", "cat"}).Bytes, expected);
    EXPECT_EQ(dictconv::BuildBytes({}).Bytes, dictconv::support::ReferenceConvert({}).Bytes);
}

// Each word is a word, whatever it begins with: a byte-order mark, or the
// bytes of a UTF-16 one, are letters of it, not marks of a word list.
TEST(Build, AFirstWordKeepsTheBytesOfAByteOrderMark) {
    // The literals are split before "ab" because a and b are hex digits and would be taken into
    // the escape. The last case is a word made of nothing but the mark.
    for (const std::string first : {"\xEF\xBB\xBF" "ab", "\xFF\xFE" "ab", "\xFE\xFF"}) {
        const auto dictionary = dictconv::TDictionary::Adopt(dictconv::BuildBytes(TWords{first, "z"}).Bytes);
        // "z" comes first because words sort by unsigned byte value: 0x7A is below 0xEF, 0xFE and
        // 0xFF.
        EXPECT_EQ(dictconv::Words(dictionary), (TWords{"z", first}));
    }
}

// A word list in bytes is read as a file is: the UTF-16 of a UTF-8 list with
// its mark (what iconv makes of it) gives that list's dictionary.
TEST(Build, AUtf16ListWithItsTextsMarkIsTheUtf8List) {
    const auto utf8 = dictconv::ConvertBytes("\xEF\xBB\xBF" "cat\nd\xC3\xA9j\xC3\xA0\n").Bytes;
    for (const bool bigEndian : {false, true})
        EXPECT_EQ(dictconv::ConvertBytes(dictconv::support::Utf16Bytes(u"\uFEFFcat\nd\u00E9j\u00E0\n", bigEndian)).Bytes,
                  utf8)
            << (bigEndian ? "big-endian" : "little-endian");
}

TEST(Build, AWordWithAControlCharacterIsRefusedByItsIndex) {
    dictconv::support::TScratchDir dir;
    // Indexes count from 0 and include empty words, so "x\r" after two empty ones is word 2. The
    // word with a zero byte is built with its length, as a plain C string would end at that byte.
    const struct {
        TWords List;
        const char* Message;
    } cases[] = {
        {{"ab", "c\nd"}, "Word 1 contains the control character 0x0A"},
        {{"", "", "x\r"}, "Word 2 contains the control character 0x0D"},
        {{std::string("a\0b", 3)}, "Word 0 contains the control character 0x00"},
        {{"ok", "\x1A"}, "Word 1 contains the control character 0x1A"},
        {{"\x7F"}, "Word 0 contains the control character 0x7F"},
    };
    for (const auto& c : cases) {
        try {
            dictconv::BuildBytes(c.List);
            ADD_FAILURE() << c.Message;
        } catch (const dictconv::EBuildError& error) {
            EXPECT_STREQ(error.what(), c.Message);
            // The words come from memory, so the error has no file to name.
            EXPECT_EQ(error.FileName(), "");
        }
        EXPECT_THROW(dictconv::BuildFile(c.List, dir / "bad.DAW"), dictconv::EBuildError);
        // A refused build must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.DAW"));
    }
}

TEST(Build, KeepsOnlyTheGivenLetters) {
    dictconv::TBuildOptions options;
    options.KeepOnlyLetters = "act";
    const dictconv::TBuildResult result = dictconv::BuildBytes(TWords{"cat", "Act", "dog", "tact", "cats"}, options);
    EXPECT_EQ(dictconv::Words(dictconv::TDictionary::Adopt(result.Bytes)), (TWords{"act", "cat", "tact"}));
    // "dog" and "cats" are left out, the latter for its s alone. "Act" stays because its capital
    // is folded before the letters are compared.
    EXPECT_EQ(result.Stats.LeftOutWords, 2);
}

TEST(Build, FailuresAndStopsAreThePublicErrors) {
    dictconv::support::TScratchDir dir;
    try {
        dictconv::ConvertFile(dir / "missing.txt", dir / "out.DAW");
        FAIL();
    } catch (const dictconv::EIoError& error) {
        // The folder exists and just the file is missing, which gives 2; a word list in a missing
        // folder gives 3.
        EXPECT_EQ(error.Code(), 2);
        EXPECT_EQ(error.FileName(), dir / "missing.txt");
    }
    try {
        dictconv::ConvertBytes("ab\ncd\x01\n");
        FAIL();
    } catch (const dictconv::EBuildError& error) {
        // Lines of a word list count from 1, unlike the indexes of words in memory, which count
        // from 0.
        EXPECT_STREQ(error.what(), "Line 2 of the word list contains the control character 0x01");
    }
    // Set before any build starts, so the outcome does not depend on timing. The options keep a
    // pointer to the flag, which must outlive the builds.
    const std::atomic<bool> stop{true};
    dictconv::TBuildOptions options;
    options.StopRequested = &stop;
    EXPECT_THROW(dictconv::BuildBytes(TWords{"a", "b"}, options), dictconv::EStopped);
    EXPECT_THROW(dictconv::BuildFile(TWords{"a", "b"}, dir / "stopped.DAW", options), dictconv::EStopped);
    EXPECT_FALSE(std::filesystem::exists(dir / "stopped.DAW"));
    // Every public error is an EError.
    EXPECT_THROW(dictconv::BuildBytes(TWords{"a"}, options), dictconv::EError);
}

}  // namespace
