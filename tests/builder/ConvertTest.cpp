// The conversion's output and notifications: worked examples, line rules,
// and the fast merge against the literal pairwise reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <thread>

#ifdef __unix__
#include <sys/stat.h>
#endif

#include "Recorder.h"
#ifndef _WIN32
#include "InputPipe.h"
#endif
#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "dictconv/Build.h"
#include "dictconv/Format.h"

namespace dictconv::builder {

namespace {

using support::TScratchDir;

std::vector<std::uint32_t> Records(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint32_t> records;
    for (std::size_t i = 0; i + format::RecordSize <= bytes.size(); i += format::RecordSize)
        records.push_back(format::LoadRecord(bytes.data() + i));
    return records;
}

// Three threads: blocks sorted, runs merged and parts of the graph built on
// several threads.
TBuildOptions ParallelBuild() {
    TBuildOptions options;
    options.Threads = 3;
    return options;
}

// The same options another way: three threads asked for.
TBuildOptions SortOnThreads() {
    TBuildOptions options;
    options.Threads = 3;
    return options;
}

// Converts a word list given as bytes in every way: from a file, from
// memory, through a pipe, on one thread and several, which must all agree;
// returns the dictionary's bytes.
std::vector<std::uint8_t> Convert(const std::string& wordList, TRecorder* recorder = nullptr) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", wordList);
    TRecorder lineByLine;
    ConvertWith(dir / "words.txt", dir / "words.DAW", lineByLine.Status(), lineByLine.Progress());
    const auto bytes = support::ReadBytes(dir / "words.DAW");
    TRecorder parallel;
    ConvertWith(dir / "words.txt", dir / "parallel.DAW", parallel.Status(), parallel.Progress(),
                    ParallelBuild());
    EXPECT_EQ(support::ReadBytes(dir / "parallel.DAW"), bytes) << "on three threads";
    EXPECT_EQ(parallel.Events, lineByLine.Events) << "on three threads";
    // The same list from memory into memory, either way.
    for (const TBuildOptions& options : {TBuildOptions{}, ParallelBuild(), SortOnThreads()}) {
        std::vector<std::uint8_t> memory;
        TRecorder inMemory;
        ConvertWith(TWordListSource::Memory(wordList, "words"), TDictionaryTarget::Memory(memory),
                        inMemory.Status(), inMemory.Progress(), options);
        EXPECT_EQ(memory, bytes) << "in memory, threads " << options.Threads;
        EXPECT_EQ(inMemory.Events, lineByLine.Events) << "in memory, threads " << options.Threads;
    }
    // From a file and through a pipe, on one, two and four threads.
    for (const unsigned threads : {1u, 2u, 4u}) {
        TBuildOptions options;
        options.Threads = threads;
        TRecorder fromFile;
        ConvertWith(dir / "words.txt", dir / "threads.DAW", fromFile.Status(), fromFile.Progress(), options);
        EXPECT_EQ(support::ReadBytes(dir / "threads.DAW"), bytes) << "threads " << threads;
        EXPECT_EQ(fromFile.Events, lineByLine.Events) << "threads " << threads;
#ifdef __unix__
        const std::string pipe = dir / ("pipe" + std::to_string(threads));
        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::jthread writer([&] { support::WriteFile(pipe, wordList); });
        TRecorder fromPipe;
        ConvertWith(pipe, dir / "pipe.DAW", fromPipe.Status(), fromPipe.Progress(), options);
        writer.join();
        EXPECT_EQ(support::ReadBytes(dir / "pipe.DAW"), bytes) << "through a pipe, threads " << threads;
        EXPECT_EQ(fromPipe.Events, lineByLine.Events) << "through a pipe, threads " << threads;
#endif
    }
    // The words kept in a scratch file beside the dictionary from the first
    // block on, which leaves nothing behind.
    for (const unsigned threads : {1u, 3u}) {
        support::TScratchDir spillDir;
        TBuildOptions options;
        options.Threads = threads;
        TBuildLimits limits;
        limits.WordMemory = 1;
        TRecorder spilled;
        ConvertWith(dir / "words.txt", spillDir / "words.DAW", spilled.Status(), spilled.Progress(), options, limits);
        EXPECT_EQ(support::ReadBytes(spillDir / "words.DAW"), bytes) << "words in a file, threads " << threads;
        EXPECT_EQ(spilled.Events, lineByLine.Events) << "words in a file, threads " << threads;
        EXPECT_EQ(spillDir.Entries(), std::vector<std::string>{"words.DAW"}) << "words in a file, threads " << threads;
    }
    if (recorder != nullptr) recorder->Events = lineByLine.Events;
    return bytes;
}

struct TExample {
    const char* Name;
    const char* WordList;
    std::vector<std::uint32_t> Records;
};

// Names a case in test listings by its name, not its bytes.
void PrintTo(const TExample& c, std::ostream* out) { *out << c.Name; }

class Examples : public testing::TestWithParam<TExample> {};

TEST_P(Examples, GiveTheExactRecords) {
    EXPECT_EQ(Records(Convert(GetParam().WordList)), GetParam().Records);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Examples,
    testing::Values(
        TExample{"CatsAndDogs", "cat\r\ncats\r\ndog\r\ndogs\r\n",
                 {0x300, 0xA61, 0xF74, 0x373, 0x166F, 0xF67, 0x463, 0x1264}},
        // The top-level list is first reached as a child list and written twice.
        TExample{"TopLevelListTwice", "ab\r\nb\r\n", {0x300, 0x1061, 0x362, 0x1061, 0x362}},
        TExample{"OneLetter", "a\r\n", {0x300, 0x361}},
        TExample{"SharedChildList", "ab\r\nac\r\nbb\r\nbc\r\n", {0x300, 0x162, 0x363, 0x461, 0x662}},
        TExample{"Empty", "", {0x300}}),
    [](const auto& info) { return std::string(info.param.Name); });

std::vector<std::string> CombiningProgress() {
    std::vector<std::string> events{"S:Combining nodes"};
    for (int slot = 0; slot < 432; ++slot) events.push_back("P:" + std::to_string(slot * 100 / 432));
    return events;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(Notifications, SmallListInOrder) {
    TRecorder recorder;
    Convert("cat\r\ncats\r\ndog\r\ndogs\r\n", &recorder);
    // 8 nodes; 6 list visits in each writing phase (the top-level list, a, t, s, o, g).
    const auto expected = Join({{"S:cat", "S:Updating counts", "P:0", "P:12", "P:25", "P:37", "P:50", "P:62", "P:75",
                                 "P:87", "P:100"},
                                CombiningProgress(),
                                {"S:Writing dictionary", "S:Computing offsets", "P:0", "P:12", "P:25", "P:37", "P:50",
                                 "P:62", "P:75", "S:Writing nodes", "P:0", "P:12", "P:25", "P:37", "P:50", "P:62",
                                 "P:75", "P:-1", "S:Conversion complete."}});
    EXPECT_EQ(recorder.Events, expected);
}

TEST(Notifications, EmptyListStillShowsEveryPhase) {
    TRecorder recorder;
    EXPECT_EQ(Records(Convert("", &recorder)), std::vector<std::uint32_t>{0x300});
    const auto expected = Join({{"S:Updating counts", "P:0"},
                                CombiningProgress(),
                                {"S:Writing dictionary", "S:Computing offsets", "P:0", "S:Writing nodes", "P:0", "P:-1",
                                 "S:Conversion complete."}});
    EXPECT_EQ(recorder.Events, expected);
}

TEST(Notifications, LinesShownWhenNodeCountIsAMultipleOf100) {
    // Five nodes for the first word, then 95 one-byte words of a node each.
    std::string list = "First\r\n";
    for (int i = 0; i < 95; ++i) list += std::string(1, static_cast<char>('\x80' + i)) + "\r\n";  // 100 nodes
    list += "first\r\nFIRST\r\nsecond\r\nthird\r\n";
    TRecorder recorder;
    Convert(list, &recorder);
    std::vector<std::string> shown;
    for (const auto& event : recorder.Events) {
        if (event == "S:Updating counts") break;
        shown.push_back(event);
    }
    // At 100 nodes the repeats of the first word add nothing and are each shown.
    EXPECT_EQ(shown, (std::vector<std::string>{"S:First", "S:first", "S:FIRST", "S:second"}));
}

TEST(Notifications, MatchTheReferenceOnAMixedList) {
    std::string list;
    for (const char* word : {"zebra", "Apple", "apply", "ape", "zebras", "a", "b", "bee", "beer", "apple"})
        list += std::string(word) + "\r\n";
    TRecorder recorder;
    const auto bytes = Convert(list, &recorder);
    const auto reference = support::ReferenceConvertBytes(list);
    EXPECT_EQ(bytes, reference.Bytes);
    EXPECT_EQ(recorder.Events, reference.Events);
}

// Each input must give the same dictionary as the plain word list beside it.
struct TLineCase {
    const char* Name;
    std::string Input;
    const char* SameAs;
};

// Names a case in test listings by its name, not its bytes.
void PrintTo(const TLineCase& c, std::ostream* out) { *out << c.Name; }

class LineRules : public testing::TestWithParam<TLineCase> {};

TEST_P(LineRules, ReadAsTheSameWords) {
    EXPECT_EQ(Records(Convert(GetParam().Input)), Records(Convert(GetParam().SameAs)));
}

INSTANTIATE_TEST_SUITE_P(
    WordList, LineRules,
    testing::Values(TLineCase{"CarriageReturn", "cat\rdog\r", "cat\r\ndog\r\n"},
                    TLineCase{"LoneLineFeed", "cat\ndog\n", "cat\r\ndog\r\n"},
                    TLineCase{"MixedLineEnds", "cat\ndog\r\nemu\rfox", "cat\r\ndog\r\nemu\r\nfox\r\n"},
                    TLineCase{"LineFeedThenCarriageReturnIsTwoEnds", "cat\n\rdog", "cat\r\ndog\r\n"},
                    TLineCase{"Byte26EndsTheInput", std::string("cat\r\ndog\x1A" "emu\r\n"), "cat\r\ndog\r\n"},
                    // Read whole on threads, the lines after the byte fall into
                    // later pieces, which must not count.
                    TLineCase{"Byte26BeforeManyLines", [] {
                        std::string lines = "cat\r\ndog\x1A" "emu\r\n";
                        for (int i = 0; i < 60; ++i) {
                            lines += 'w';
                            lines += std::to_string(i);
                            lines += "\r\n";
                        }
                        return lines;
                    }(), "cat\r\ndog\r\n"},
                    TLineCase{"Byte26AtALineStart", std::string("cat\r\n\x1A" "dog\r\n"), "cat\r\n"},
                    TLineCase{"NoFinalLineEnd", "cat\r\ndog", "cat\r\ndog\r\n"},
                    TLineCase{"EmptyLinesIgnored", "\r\n\r\ncat\r\n\r\n\ndog\n\n", "cat\r\ndog\r\n"},
                    TLineCase{"CapitalsFolded", "Cat\r\nCAT\r\ncat\r\n", "cat\r\n"},
                    TLineCase{"RepeatedWord", "dog\r\ncat\r\ndog\r\n", "cat\r\ndog\r\n"},
                    TLineCase{"UnsortedInput", "b\r\nab\r\n", "ab\r\nb\r\n"},
                    TLineCase{"PrefixAfterWord", "ab\r\na\r\n", "a\r\nab\r\n"},
                    TLineCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" "cat\r\n", "cat\r\n"},
                    TLineCase{"ByteOrderMarkOnlyAtTheStart", "cat\r\n\xEF\xBB\xBF" "dog\r\n",
                              "cat\n\xEF\xBB\xBF" "dog\n"},
                    // Two bytes of the mark and another are a word like any other:
                    // the same as after an empty line, where no mark is looked for.
                    TLineCase{"ByteOrderMarkCutShortIsAWord", "\xEF\xBB" "cat\r\n", "\r\n\xEF\xBB" "cat\r\n"},
                    TLineCase{"ByteOrderMarkFirstByteIsAWord", "\xEF" "cat\r\n", "\r\n\xEF" "cat\r\n"},
                    // UTF-16 with its mark, as Notepad saves "Unicode": read as UTF-8.
                    TLineCase{"Utf16LittleEndian", support::Utf16Bytes(u"Cat\r\ndog\r\n"), "cat\r\ndog\r\n"},
                    TLineCase{"Utf16BigEndian", support::Utf16Bytes(u"Cat\r\ndog", true), "cat\r\ndog\r\n"},
                    TLineCase{"Utf16Letters", support::Utf16Bytes(u"\u00E9t\u00E9\nna\u00EFve\r\u20AC\n\U0001F600"),
                              "\xC3\xA9t\xC3\xA9\nna\xC3\xAFve\r\xE2\x82\xAC\n\xF0\x9F\x98\x80\n"},
                    TLineCase{"Utf16EmptyLinesAndByte26", support::Utf16Bytes(u"\r\n\r\ncat\n\n\x1A" "dog\xD800"),
                              "cat\r\n"},
                    TLineCase{"Utf16MarkAloneIsAnEmptyList", support::Utf16Bytes(u""), ""},
                    // The text's own mark after the UTF-16 one (iconv's UTF-16 of a
                    // UTF-8 list with its mark) is skipped, as in that UTF-8 list;
                    // a mark after it is a character, kept as its UTF-8 bytes.
                    TLineCase{"Utf16TextsOwnMarkSkipped", support::Utf16Bytes(u"\uFEFFcat\r\n"), "\xEF\xBB\xBF" "cat\r\n"},
                    TLineCase{"Utf16ThirdMarkIsALetter", support::Utf16Bytes(u"\uFEFF\uFEFFcat", true),
                              "\xEF\xBB\xBF\xEF\xBB\xBF" "cat"},
                    TLineCase{"Utf16TextsOwnMarkAloneIsAnEmptyList", support::Utf16Bytes(u"\uFEFF"), ""},
                    // Half a mark is no mark: the list is bytes.
                    TLineCase{"Utf16HalfAMarkIsBytes", "\xFF" "cat\r\n", "\r\n\xFF" "cat\r\n"},
                    TLineCase{"FirstAndLastCapitalsFolded", "ZOO\r\nAZ\r\nZ\r\nA\r\nYAK\r\n",
                              "zoo\r\naz\r\nz\r\na\r\nyak\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LineRules, BytesOutsideTheAlphabetAreLetters) {
    // Only A..Z fold; accented bytes, digits and punctuation stay as they are.
    const std::string list = "\xC3\x89t\xC3\xA9\r\nO'Neil\r\nR2D2\r\n";
    EXPECT_EQ(Convert(list), support::ReferenceConvertBytes(list).Bytes);
    EXPECT_NE(Records(Convert("\xC3\x89t\xC3\xA9")), Records(Convert("\xC3\xA9t\xC3\xA9")));
}

// Keeping only the words of given letters: the dictionary and every
// notification are those of the list of the kept words alone, in each way
// a list is built; the left-out words are counted apart.
struct TKeepCase {
    const char* Name;
    std::string List;
    std::string Letters;
    std::string Kept;  // the list of the words kept
    std::int64_t LeftOut;
    std::int64_t Duplicates;
};

void PrintTo(const TKeepCase& c, std::ostream* out) { *out << c.Name; }

class KeepOnlyLetters : public testing::TestWithParam<TKeepCase> {};

TEST_P(KeepOnlyLetters, LeaveOutTheOtherWords) {
    const TKeepCase& c = GetParam();
    TRecorder expected;
    const auto bytes = Convert(c.Kept, &expected);
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", c.List);
    for (TBuildOptions options : {TBuildOptions{}, ParallelBuild()}) {
        options.KeepOnlyLetters = c.Letters;
        for (const bool inMemory : {false, true}) {
            const std::string how = std::string(inMemory ? "in memory" : "from the file") + ", threads " +
                                    std::to_string(options.Threads);
            TRecorder recorder;
            std::vector<std::uint8_t> got;
            const TBuildStats stats =
                inMemory ? ConvertWith(TWordListSource::Memory(c.List, "list"), TDictionaryTarget::Memory(got),
                                           recorder.Status(), recorder.Progress(), options)
                         : ConvertWith(dir / "words.txt", dir / "words.DAW", recorder.Status(),
                                           recorder.Progress(), options);
            if (!inMemory) got = support::ReadBytes(dir / "words.DAW");
            EXPECT_EQ(got, bytes) << how;
            EXPECT_EQ(recorder.Events, expected.Events) << how;
            EXPECT_EQ(stats.LeftOutWords, c.LeftOut) << how;
            EXPECT_EQ(stats.DuplicateWords, c.Duplicates) << how;
            EXPECT_EQ(stats.WordsAdded + stats.LeftOutWords + stats.EmptyLines, stats.LinesRead) << how;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WordList, KeepOnlyLetters,
    testing::Values(
        TKeepCase{"AToZ", "cat\ndon't\ncaf\xC3\xA9\nDog\n\nx y\n", "abcdefghijklmnopqrstuvwxyz", "cat\nDog\n", 3, 0},
        TKeepCase{"CapitalsFoldInTheSetAndTheWords", "Cat\nact\nDOG\ncow\n", "CATDOg", "Cat\nact\nDOG\n", 1, 0},
        // A letter of the set is a whole UTF-8 sequence, not its bytes; only
        // A..Z fold, so "É" is not "é".
        TKeepCase{"Utf8LettersAreWhole", "caf\xC3\xA9\ncaf\xC3\xA8\nCAF\xC3\x89\nfac\xC3\xA9\n", "acf\xC3\xA9",
                  "caf\xC3\xA9\nfac\xC3\xA9\n", 2, 0},
        // "₱" is made of bytes of "€" and "ñ", but is neither.
        TKeepCase{"SequencesAreNotTheirBytes", "a\xE2\x82\xAC\na\xC3\xB1\na\xE2\x82\xB1\n\xC3\xC3\xB1\n",
                  "a\xE2\x82\xAC\xC3\xB1", "a\xE2\x82\xAC\na\xC3\xB1\n", 2, 0},
        // Bytes that make no UTF-8 sequence (a Latin-1 list) are letters one by one.
        TKeepCase{"Latin1BytesAreLetters", "caf\xE9\ncaf\xE8\n\xE9t\xE9\n", "acft\xE9", "caf\xE9\n\xE9t\xE9\n", 1, 0},
        // So are the bytes of what UTF-8 leaves out: a surrogate, an
        // overlong form, a lead byte without its continuation bytes.
        TKeepCase{"InvalidSequencesAreBytes", "\xED\xA0\x80\nx\n\xC0\xAF\n\xE2\x82" "A\n\xF0\x80\x80\x80\n",
                  "a\x80\xA0\xAF\x82\xED\xC0\xE2\xF0",
                  "\xED\xA0\x80\n\xC0\xAF\n\xE2\x82" "A\n\xF0\x80\x80\x80\n", 1, 0},
        TKeepCase{"PunctuationInTheSet", "don't\nit's\nwon't-go\n", "dnotis'", "don't\nit's\n", 1, 0},
        // Repeats of a left-out word are left out, not duplicates; repeats of a
        // kept one are duplicates.
        TKeepCase{"RepeatsOfLeftOutWords", "o'k\ncat\no'k\ncat\nCAT\n", "act", "cat\ncat\nCAT\n", 2, 2},
        TKeepCase{"NothingKept", "don't\n\xC3\xA9\n", "abc", "", 2, 0},
        // Enough words for many status lines: shown by the node count of the
        // kept words only.
        [] {
            TKeepCase c{"ManyWordsHalfLeftOut", "", "abcdefghij", "", 0, 0};
            for (int i = 0; i < 4000; ++i) {
                std::string word;
                for (int n = i * 7919 % 100003; n > 0; n /= 10) word += static_cast<char>('a' + n % 10);
                const bool leftOut = i % 3 == 0;
                if (leftOut) word.insert(word.begin() + static_cast<std::ptrdiff_t>(word.size() / 2), '\'');
                word += "\r\n";
                c.List += word;
                if (leftOut) ++c.LeftOut;
                else c.Kept += word;
            }
            return c;
        }(),
        // Out of byte order only after the left-out words: read again, alike.
        TKeepCase{"OutOfOrderAfterLeftOutWords", "apple\nzz'\nbanana\nb-b\nab\nzoo\n", "abelnopz",
                  "apple\nbanana\nab\nzoo\n", 2, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Random word lists within and beyond the bucket table's range: the fast
// merge must give the literal pairwise merge's bytes and notifications.
TEST(Differential, RandomListsMatchTheLiteralMerge) {
    std::mt19937 random(20261222);
    const std::string alphabets[] = {"ab", "abc", "aeiou", "abcdefghijklmnopqrstuvwxyz", "AbC", "xy'- \x80\xFF"};
    for (int round = 0; round < 300; ++round) {
        const std::string& alphabet = alphabets[round % std::size(alphabets)];
        const int words = 1 + static_cast<int>(random() % 200);
        const int maxLength = round % 3 == 0 ? 30 : 8;
        std::string list;
        std::vector<std::string> chosen;
        for (int w = 0; w < words; ++w) {
            std::string word;
            if (!chosen.empty() && random() % 5 == 0) {
                word = chosen[random() % chosen.size()];  // a repeat, or a prefix of one
                if (random() % 2) word.resize(1 + random() % word.size());
            } else {
                const int length = 1 + static_cast<int>(random() % maxLength);
                for (int i = 0; i < length; ++i) word += alphabet[random() % alphabet.size()];
            }
            chosen.push_back(word);
            static const char* ends[] = {"\r\n", "\n", "\r"};
            list += word + ends[random() % 3];
        }
        TRecorder recorder;
        const auto bytes = Convert(list, &recorder);
        const auto reference = support::ReferenceConvertBytes(list);
        ASSERT_EQ(bytes, reference.Bytes) << "round " << round << ":\n" << list;
        ASSERT_EQ(recorder.Events, reference.Events) << "round " << round;
    }
}

// A list that leaves byte order after empty lines: its words from the first
// out of byte order on are shown by their place among the words, not among
// the lines. Each word of the chain adds one node, so every hundredth is
// shown.
TEST(Differential, EmptyLinesBeforeTheListLeavesByteOrder) {
    std::string list(100, '\n');
    list += "b\n\r\na\n";
    std::string word = "c";
    for (int w = 0; w < 300; ++w, word += static_cast<char>('a' + w % 26)) list += word + "\n";
    TRecorder recorder;
    const auto bytes = Convert(list, &recorder);
    const auto reference = support::ReferenceConvertBytes(list);
    EXPECT_EQ(bytes, reference.Bytes);
    EXPECT_EQ(recorder.Events, reference.Events);
    // "b" and the words before which the chain reaches 100, 200 and 300 nodes.
    const auto updating = std::find(reference.Events.begin(), reference.Events.end(), "S:Updating counts");
    EXPECT_EQ(updating - reference.Events.begin(), 4);
}

// Lists in byte order after folding are built straight into classes as
// they come; one that leaves byte order part way (here and there, or only
// at its last word) is spelled back from the graph and merged. Either must
// give the literal merge's bytes and notifications, on any threads.
TEST(Differential, ListsInByteOrderMatchTheLiteralMerge) {
    std::mt19937 random(20261223);
    const std::string alphabets[] = {"ab", "abc", "aAbB", "abcdefghijklmnopqrstuvwxyz", "xy'- \x80\xFF"};
    for (int round = 0; round < 200; ++round) {
        const std::string& alphabet = alphabets[round % std::size(alphabets)];
        const int maxLength = round % 4 == 0 ? 25 : 7;
        std::vector<std::string> words;
        for (int w = 1 + static_cast<int>(random() % 300); w > 0; --w) {
            std::string word;
            for (int i = 1 + static_cast<int>(random() % maxLength); i > 0; --i) word += alphabet[random() % alphabet.size()];
            words.push_back(word);
            if (random() % 6 == 0) words.push_back(word);  // a repeat, next to it once sorted
        }
        std::stable_sort(words.begin(), words.end(), [&](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return format::FoldLetter(static_cast<std::uint8_t>(x)) <
                       format::FoldLetter(static_cast<std::uint8_t>(y));
            });
        });
        if (round % 3 == 1 && words.size() > 1) std::swap(words[random() % words.size()], words.back());
        if (round % 3 == 2) words.push_back(words.front().substr(0, 1));  // out of order only at the end, or a repeat
        std::string list;
        for (const std::string& word : words) list += word + (random() % 2 ? "\r\n" : "\n");
        TRecorder recorder;
        const auto bytes = Convert(list, &recorder);
        const auto reference = support::ReferenceConvertBytes(list);
        ASSERT_EQ(bytes, reference.Bytes) << "round " << round << ":\n" << list;
        ASSERT_EQ(recorder.Events, reference.Events) << "round " << round;
    }
}

TEST(Limits, TenMillionLetterLineIsRefusedWhileRead) {
    // A word of n letters needs n records: this one is refused as soon as
    // the list is read, line by line or whole on several threads, before any
    // graph is built.
    support::TScratchDir dir;
    support::WriteFile(dir / "long.txt", std::string(10'000'000, 'q') + "\r\nq\r\n");
    for (const unsigned threads : {1u, 3u}) {
        std::vector<std::string> statuses;
        TBuildOptions options;
        options.Threads = threads;
        try {
            ConvertWith(dir / "long.txt", dir / "long.DAW",
                            [&](const std::string& text) { statuses.push_back(text.substr(0, 10)); }, nullptr, options);
            FAIL() << "the conversion did not fail";
        } catch (const EBuildError& error) {
            EXPECT_STREQ(error.what(), "Dictionary too large: more than 4194303 records, the format holds at most 4194303");
            EXPECT_EQ(error.FileName(), dir / "long.DAW");
        }
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Updating c"), 0) << threads << " threads";
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"long.txt"});
}

// A word too long for the format, read after the list has left byte order,
// fails the run as it is read, after the lines of the words before it, the
// same lines as the list without it shows, on one thread or several, from
// memory or through a pipe.
TEST(Limits, ALongWordOutOfOrderComesAfterTheLinesBeforeIt) {
    std::mt19937 random(71);
    std::string before;
    for (int w = 0; w < 600; ++w) {
        for (int i = 1 + static_cast<int>(random() % 8); i > 0; --i) before += static_cast<char>('a' + random() % 5);
        before += "\n";
    }
    std::vector<std::string> expected;
    for (const std::string& event : support::ReferenceConvertBytes(before).Events) {
        if (event == "S:Updating counts") break;
        expected.push_back(event);
    }
    ASSERT_GT(expected.size(), 5u);
    const std::string list = before + std::string(4'194'304, 'b') + "\nzz\naa\n";
    const auto expectRefused = [&](const TWordListSource& source, unsigned threads) {
        TBuildOptions options;
        options.Threads = threads;
        TRecorder recorder;
        std::vector<std::uint8_t> bytes;
        try {
            ConvertWith(source, TDictionaryTarget::Memory(bytes), recorder.Status(), recorder.Progress(), options);
            ADD_FAILURE() << "the conversion did not fail";
        } catch (const EBuildError& error) {
            EXPECT_STREQ(error.what(), "Dictionary too large: more than 4194303 records, the format holds at most 4194303");
        }
        EXPECT_EQ(recorder.Events, expected) << source.Name() << ", " << threads << " threads";
    };
    for (const unsigned threads : {1u, 3u}) expectRefused(TWordListSource::Memory(list, "words"), threads);
#ifndef _WIN32
    TInputPipe input(list);  // read once
    expectRefused(TWordListSource::StandardInput(), 1);
#endif
}

TEST(Stats, CountWhatTheConversionSaw) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\n\r\nCats\ncat\ndog's\ndogs\n");
    const TBuildStats stats = ConvertWith(dir / "words.txt", dir / "words.DAW", nullptr, nullptr);
    EXPECT_EQ(stats.LinesRead, 6);
    EXPECT_EQ(stats.EmptyLines, 1);
    EXPECT_EQ(stats.WordsAdded, 5);
    EXPECT_EQ(stats.DuplicateWords, 1);
    EXPECT_EQ(stats.NonLetterWords, 1);
    EXPECT_EQ(stats.FirstNonLetterLine, 5);
    EXPECT_EQ(stats.FirstNonLetterWord, "dog's");
    EXPECT_EQ(stats.LongestWord, 5);
    EXPECT_EQ(stats.TrieNodes, 10);
    EXPECT_EQ(stats.BytesWritten, static_cast<std::int64_t>(support::ReadBytes(dir / "words.DAW").size()));
    EXPECT_EQ(stats.Records * 4 + 4, stats.BytesWritten);
}

// The first word with a byte outside a..z is named by its line, every line
// before it counted, empty ones too, in byte order or not, on one thread or
// several.
TEST(Stats, FirstNonLetterLineCountsEveryLineBefore) {
    std::vector<std::string> lines;
    for (int line = 1; line < 2'222; ++line) {
        std::string word;
        if (line % 5 != 0)
            for (int n = line * 7 % 2'221; n > 0; n /= 26) word += static_cast<char>('a' + n % 26);
        lines.push_back(word);
    }
    lines.push_back("it's");
    for (int line = 0; line < 800; ++line) lines.push_back(line % 2 ? "caf\xC3\xA9" : "o'k");
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.begin() + 2'221);  // in byte order up to "it's"
    for (const std::vector<std::string>* words : {&lines, &sorted}) {
        std::string list;
        for (const std::string& word : *words) list += word + "\n";
        for (const TBuildOptions& options : {TBuildOptions{}, SortOnThreads(), ParallelBuild()}) {
            std::vector<std::uint8_t> bytes;
            const TBuildStats stats = ConvertWith(TWordListSource::Memory(list, "words"),
                                                        TDictionaryTarget::Memory(bytes), nullptr, nullptr, options);
            const std::string how = std::string(words == &sorted ? "sorted" : "shuffled") + ", threads " +
                                    std::to_string(options.Threads);
            EXPECT_EQ(stats.FirstNonLetterLine, 2'222) << how;
            EXPECT_EQ(stats.FirstNonLetterWord, "it's") << how;
            EXPECT_EQ(stats.NonLetterWords, 801) << how;
        }
    }
}

TEST(Runs, AreIndependent) {
    // Two conversions in one process, one inside the other's callback.
    support::TScratchDir dir;
    support::WriteFile(dir / "a.txt", "ab\r\nb\r\n");
    support::WriteFile(dir / "b.txt", "cat\r\ncats\r\ndog\r\ndogs\r\n");
    bool nested = false;
    ConvertWith(dir / "a.txt", dir / "a.DAW",
                    [&](const std::string& text) {
                        if (text == "Combining nodes" && !nested) {
                            nested = true;
                            ConvertWith(dir / "b.txt", dir / "b.DAW", nullptr, nullptr);
                        }
                    },
                    nullptr);
    EXPECT_EQ(Records(support::ReadBytes(dir / "a.DAW")),
              (std::vector<std::uint32_t>{0x300, 0x1061, 0x362, 0x1061, 0x362}));
    EXPECT_EQ(Records(support::ReadBytes(dir / "b.DAW")),
              (std::vector<std::uint32_t>{0x300, 0xA61, 0xF74, 0x373, 0x166F, 0xF67, 0x463, 0x1264}));
}

}  // namespace

namespace {

// Folds a conversion's notifications into one number, for lists with
// millions of them.
struct THashRecorder {
    std::uint64_t Hash = 1469598103934665603ull;
    std::int64_t Count = 0;

    void Add(const std::string& event) {
        for (const char c : event) Hash = (Hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        Hash = (Hash ^ 0xFF) * 1099511628211ull;
        ++Count;
    }
    TStatusProc Status() {
        return [this](const std::string& text) { Add("S:" + text); };
    }
    TProgressProc Progress() {
        return [this](std::int32_t percent) { Add("P:" + std::to_string(percent)); };
    }
};

TEST(Threads, AnyNumberGivesTheSameBytesAndNotifications) {
    // Large enough for several blocks and parts built on several threads;
    // unsorted, with repeats, capitals and bytes beyond a..z.
    std::mt19937 random(31);
    const std::string alphabet = "aabcdeeilnorstuyzAE\xC3\xA9'";
    std::string list;
    while (list.size() < (std::size_t{6} << 20)) {
        const int length = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) list += alphabet[random() % alphabet.size()];
        list += random() % 4 == 0 ? "\r\n" : "\n";
    }
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", list);
    std::vector<std::uint8_t> first;
    THashRecorder firstEvents;
    TBuildStats firstStats;
    for (const unsigned threads : {1u, 2u, 5u, 8u}) {
        THashRecorder events;
        TBuildOptions options;
        options.Threads = threads;
        const TBuildStats stats = ConvertWith(dir / "words.txt", dir / "words.DAW", events.Status(),
                                                               events.Progress(), options);
        const auto bytes = support::ReadBytes(dir / "words.DAW");
        if (threads == 1) {
            first = bytes;
            firstEvents = events;
            firstStats = stats;
            EXPECT_GT(stats.NonLetterWords, 0);
            EXPECT_GT(stats.DuplicateWords, 0);
            continue;
        }
        const auto figures = [](const TBuildStats& s) {
            return std::vector<std::int64_t>{s.LinesRead, s.EmptyLines, s.WordsAdded, s.DuplicateWords,
                                             s.NonLetterWords, s.FirstNonLetterLine, s.LongestWord, s.TrieNodes,
                                             s.StoredLists, s.Records, s.BytesWritten};
        };
        EXPECT_EQ(figures(stats), figures(firstStats)) << threads << " threads";
        EXPECT_EQ(stats.FirstNonLetterWord, firstStats.FirstNonLetterWord) << threads << " threads";
        EXPECT_EQ(bytes, first) << threads << " threads";
        EXPECT_EQ(events.Count, firstEvents.Count) << threads << " threads";
        EXPECT_EQ(events.Hash, firstEvents.Hash) << threads << " threads";
    }
}

}  // namespace

namespace {

// One list in three ways: in byte order (built straight into classes as its
// blocks come), shuffled (blocks sorted and merged), and shuffled on three
// threads: same bytes, same notifications, same figures.
struct TThreeWays {
    std::vector<std::uint8_t> Bytes[3];
    THashRecorder Events[3];
    TBuildStats Stats[3];
};

TThreeWays ConvertThreeWays(std::vector<std::string> words, unsigned seed) {
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return format::FoldLetter(static_cast<std::uint8_t>(x)) < format::FoldLetter(static_cast<std::uint8_t>(y));
        });
    });
    std::string sorted;
    for (const std::string& word : words) sorted += word + "\n";
    std::mt19937 random(seed);
    std::shuffle(words.begin(), words.end(), random);
    std::string shuffled;
    for (const std::string& word : words) shuffled += word + "\n";
    support::TScratchDir dir;
    support::WriteFile(dir / "sorted.txt", sorted);
    support::WriteFile(dir / "shuffled.txt", shuffled);
    TThreeWays result;
    const std::string lists[3] = {"sorted.txt", "shuffled.txt", "shuffled.txt"};
    for (int way = 0; way < 3; ++way) {
        result.Stats[way] = ConvertWith(dir / lists[way], dir / "words.DAW", result.Events[way].Status(),
                                            result.Events[way].Progress(), way == 2 ? ParallelBuild() : TBuildOptions{});
        result.Bytes[way] = support::ReadBytes(dir / "words.DAW");
    }
    return result;
}

// Over 100,000 records: the class table of a list in byte order, and of
// the sorted words of a shuffled one, grows past its first 46,000 classes,
// and every class must keep its place, for the endings of the words recur
// all along the list; the classes built in parts on several threads are
// the check.
TEST(SortedWords, ManyClassesGiveTheTriesBytes) {
    std::mt19937 random(16);
    const auto letters = [&](int count) {
        std::string text;
        for (; count > 0; --count) text += static_cast<char>('a' + random() % 26);
        return text;
    };
    std::vector<std::string> endings;
    for (int e = 0; e < 20'000; ++e) endings.push_back(letters(3 + static_cast<int>(random() % 4)));
    std::vector<std::string> words;
    for (int w = 0; w < 60'000; ++w)
        words.push_back(letters(2 + static_cast<int>(random() % 3)) + endings[random() % endings.size()]);
    const TThreeWays result = ConvertThreeWays(words, 1);
    ASSERT_GT(result.Stats[2].Records, 100'000);
    EXPECT_EQ(result.Bytes[0], result.Bytes[2]) << "in byte order";
    EXPECT_EQ(result.Bytes[1], result.Bytes[2]) << "shuffled";
    // The shuffled list's lines and ticks are those of its trie.
    EXPECT_EQ(result.Events[1].Hash, result.Events[2].Hash);
    EXPECT_EQ(result.Events[1].Count, result.Events[2].Count);
}

// Many copies of a word in a shuffled list: every copy after the first adds
// no node and counts as a duplicate. Copies of words of every length around
// eight bytes, with capitals, beside words they start, and one word repeated
// after all of them, in the last place.
TEST(SortedWords, ManyCopiesOfAWordAddNothing) {
    std::mt19937 random(61);
    std::vector<std::string> words;
    std::int64_t copies = 0;
    const std::string stems[] = {"ca", "cat", "cats", "abcdefgh", "abcdefghi", "abcdefghij", "abcdefghijklmnopq",
                                 "abcdefghijklmnopqr"};
    for (const std::string& stem : stems) {
        const int count = 17 + static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            std::string word = stem;
            if (i % 3 == 1) word[0] = static_cast<char>(word[0] - 'a' + 'A');
            words.push_back(word);
        }
        copies += count - 1;
    }
    // Distinct words around them, enough for a few status lines.
    for (int w = 0; w < 400; ++w) {
        std::string word = random() % 2 ? "ca" : "abc";
        for (int i = 1 + static_cast<int>(random() % 9); i > 0; --i) word += static_cast<char>('d' + random() % 6);
        words.push_back(word);
    }
    std::shuffle(words.begin(), words.end(), random);
    words.push_back("CATS");
    ++copies;
    std::string list;
    for (const std::string& word : words) list += word + "\n";
    std::set<std::string> distinct;
    for (std::string word : words) {
        for (char& c : word) c = static_cast<char>(format::FoldLetter(static_cast<std::uint8_t>(c)));
        distinct.insert(word);
    }
    const auto reference = support::ReferenceConvertBytes(list);
    for (const TBuildOptions& options : {TBuildOptions{}, SortOnThreads(), ParallelBuild()}) {
        TRecorder recorder;
        std::vector<std::uint8_t> bytes;
        const TBuildStats stats = ConvertWith(TWordListSource::Memory(list, "words"),
                                                    TDictionaryTarget::Memory(bytes), recorder.Status(),
                                                    recorder.Progress(), options);
        const std::string how = "threads " + std::to_string(options.Threads);
        EXPECT_EQ(bytes, reference.Bytes) << how;
        EXPECT_EQ(recorder.Events, reference.Events) << how;
        EXPECT_EQ(stats.WordsAdded, static_cast<std::int64_t>(words.size())) << how;
        EXPECT_EQ(stats.DuplicateWords, static_cast<std::int64_t>(words.size() - distinct.size())) << how;
        EXPECT_GE(stats.DuplicateWords, copies) << how;
    }
}

struct TCountCase {
    const char* Name;
    std::vector<std::string> Words;
    std::int64_t NonLetterWords;
    std::int64_t Duplicates;
};

void PrintTo(const TCountCase& c, std::ostream* out) { *out << c.Name; }

class WordCounts : public testing::TestWithParam<TCountCase> {};

// The words with a byte outside a..z are counted word by word, repeats
// included, whether the byte lies in a prefix shared with the word before
// or after it; capitals fold to letters.
TEST_P(WordCounts, AreTheSameInEveryOrder) {
    const TCountCase& c = GetParam();
    const TThreeWays result = ConvertThreeWays(c.Words, 7);
    for (int way = 0; way < 3; ++way) {
        EXPECT_EQ(result.Stats[way].NonLetterWords, c.NonLetterWords) << "way " << way;
        EXPECT_EQ(result.Stats[way].DuplicateWords, c.Duplicates) << "way " << way;
        EXPECT_EQ(result.Bytes[way], result.Bytes[2]) << "way " << way;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WordCounts,
    testing::Values(TCountCase{"InTheSharedPrefix", {"a'b", "a'c", "a'd"}, 3, 0},
                    TCountCase{"AfterTheSharedPrefix", {"ab", "ab'", "abc", "abd"}, 1, 0},
                    TCountCase{"ARepeat", {"ab'", "AB'", "ab", "Ab"}, 2, 2},
                    TCountCase{"ALongerWordAfterOne", {"x-", "x-y", "x-yz", "xy"}, 3, 0},
                    TCountCase{"Capitals", {"ABC", "Abd", "abe", "Z"}, 0, 0},
                    TCountCase{"HighBytes", {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e\xC3\xA9", "e"}, 3, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

#ifdef __unix__
namespace {

// A pipe cannot be read twice: its words come in blocks as they come, and
// must give the literal merge's bytes and lines.
TEST(SortedWords, FromAPipeAsFromAFile) {
    std::mt19937 random(23);
    std::string list;
    for (int w = 0; w < 2'000; ++w) {
        for (int i = 1 + static_cast<int>(random() % 9); i > 0; --i) list += "abcAB'\xC3\xA9"[random() % 8];
        list += random() % 3 == 0 ? "\r\n" : "\n";
    }
    support::TScratchDir dir;
    const std::string pipe = dir / "words.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::jthread writer([&] { support::WriteFile(pipe, list); });
    TRecorder recorder;
    ConvertWith(pipe, dir / "words.DAW", recorder.Status(), recorder.Progress());
    const auto reference = support::ReferenceConvertBytes(list);
    EXPECT_EQ(support::ReadBytes(dir / "words.DAW"), reference.Bytes);
    EXPECT_EQ(recorder.Events, reference.Events);
}

}  // namespace
#endif

}  // namespace dictconv::builder
