// The format's 22-bit child index reached by a list of many words whose
// record count is known by construction, not found by trying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Recorder.h"
#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "dictconv/Build.h"

namespace dictconv::builder {

namespace {

using support::TScratchDir;

// The first Count numbers in base Base, each written with Digits digits (the
// letters 0x80 + digit) and followed by the same digits reversed. No two
// number parts below different prefixes are equal, since each word ends in
// its own prefix reversed; the endings share exactly their common suffixes,
// which are reversed common prefixes. With P(j) the number of distinct j-digit
// prefixes, the number part stores P(j) records at depth j and the endings
// P(r) records r letters before the end: 2 * (P(1) + ... + P(Digits)).
// The two parts never meet, as every ending node is lower than every node
// of the number part.
struct TDistinctEndings {
    int Base;
    int Digits;
    std::int64_t Count;

    std::int64_t Prefixes(int length) const {
        std::int64_t divisor = 1;
        for (int i = length; i < Digits; ++i) divisor *= Base;
        return (Count + divisor - 1) / divisor;
    }

    std::int64_t Records() const {
        std::int64_t records = 0;
        for (int j = 1; j <= Digits; ++j) records += 2 * Prefixes(j);
        return records;
    }

    std::string WordList() const {
        std::string list;
        std::string word(2 * static_cast<std::size_t>(Digits), '\0');
        list.reserve(static_cast<std::size_t>(Count) * (word.size() + 1));
        for (std::int64_t n = 0; n < Count; ++n) {
            std::int64_t rest = n;
            for (int i = Digits - 1; i >= 0; --i, rest /= Base) {
                const char letter = static_cast<char>(0x80 + rest % Base);
                word[static_cast<std::size_t>(i)] = letter;
                word[word.size() - 1 - static_cast<std::size_t>(i)] = letter;
            }
            list += word;
            list += '\n';
        }
        return list;
    }
};

void PrintTo(const TDistinctEndings& family, std::ostream* out) {
    *out << family.Count << " numbers of " << family.Digits << " digits in base " << family.Base;
}

class DistinctEndings : public testing::TestWithParam<TDistinctEndings> {};

TEST_P(DistinctEndings, NeedTheRecordsTheirConstructionPredicts) {
    const TDistinctEndings& family = GetParam();
    const std::string list = family.WordList();
    const auto reference = support::ReferenceConvertBytes(list);
    EXPECT_EQ(reference.Records, family.Records());
    TScratchDir dir;
    support::WriteFile(dir / "words.txt", list);
    ConvertWith(dir / "words.txt", dir / "words.DAW", nullptr, nullptr);
    EXPECT_EQ(support::ReadBytes(dir / "words.DAW"), reference.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Families, DistinctEndings,
                         testing::Values(TDistinctEndings{2, 3, 8}, TDistinctEndings{2, 4, 11},
                                         TDistinctEndings{3, 2, 7}, TDistinctEndings{5, 3, 97},
                                         TDistinctEndings{7, 3, 343}, TDistinctEndings{128, 2, 300},
                                         TDistinctEndings{128, 3, 2000}),
                         [](const auto& info) {
                             return "Base" + std::to_string(info.param.Base) + "Digits" +
                                    std::to_string(info.param.Digits) + "Count" + std::to_string(info.param.Count);
                         });

TEST(Limits, ManyWordsAtTheFormatsLimit) {
    // 2,080,767 words of six letters need 4,194,300 records; "dqq" adds its
    // letter to the top-level list and two lists of its own: 4,194,303, the
    // most the child index can address. "c" adds one more record.
    const TDistinctEndings family{128, 3, 2'080'767};
    ASSERT_EQ(family.Records() + 3, 4'194'303);
    const std::string list = family.WordList() + "dqq\n";
    TScratchDir dir;
    support::WriteFile(dir / "fits.txt", list);
    support::WriteFile(dir / "over.txt", list + "c\n");
    const TBuildStats stats = ConvertWith(dir / "fits.txt", dir / "fits.DAW", nullptr, nullptr);
    EXPECT_EQ(stats.Records, 4'194'303);
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "fits.DAW"), 4u * (4'194'303 + 1));
    try {
        ConvertWith(dir / "over.txt", dir / "over.DAW", nullptr, nullptr);
        FAIL() << "the conversion did not fail";
    } catch (const EBuildError& error) {
        // Built straight into classes the graph is refused as soon as it
        // passes the limit, before its exact size is known; through the
        // trie on threads, once numbered. Which way depends on the cores.
        const std::string message = error.what();
        EXPECT_TRUE(message == "Dictionary too large: 4194304 records, the format holds at most 4194303" ||
                    message == "Dictionary too large: more than 4194303 records, the format holds at most 4194303")
            << message;
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fits.DAW", "fits.txt", "over.txt"}));
}

// Words in byte order, or out of it, make a graph that is refused as soon as
// it has one class more than the format's records, before any later phase;
// the class table's ids hold no more.
TEST(Limits, AGraphBuiltFromSortedWordsIsRefusedOnceItPassesTheLimit) {
    const TDistinctEndings family{128, 3, 2'080'767};
    const std::string inByteOrder = "c\ndqq\n" + family.WordList();
    const std::string sortedInMemory = family.WordList() + "dqq\nc\n";
    for (const std::string* list : {&inByteOrder, &sortedInMemory}) {
        TBuildOptions lineByLine;
        lineByLine.Threads = 1;
        std::vector<std::string> phases;
        std::vector<std::uint8_t> bytes;
        try {
            ConvertWith(TWordListSource::Memory(*list, "words"), TDictionaryTarget::Memory(bytes, "words.DAW"),
                            [&](const std::string& text) { phases.push_back(text); }, nullptr, lineByLine);
            ADD_FAILURE() << "the conversion did not fail";
        } catch (const EBuildError& error) {
            EXPECT_STREQ(error.what(),
                         "Dictionary too large: more than 4194303 records, the format holds at most 4194303");
            EXPECT_EQ(error.FileName(), "words.DAW");
        }
        EXPECT_EQ(std::count(phases.begin(), phases.end(), "Combining nodes"), 0)
            << (list == &inByteOrder ? "in byte order" : "sorted in memory");
    }
}

TEST(Limits, ProgressOfMoreThan21MillionTicksStaysWithinItsPhase) {
    // 22,000 words of a thousand letters that share their endings: 22
    // million trie nodes, so 22 million ticks in "Updating counts" and the
    // tick count times 100 passes 2^31, in a dictionary of a few thousand
    // records.
    std::string list;
    for (int i = 0; i < 22'000; ++i) {
        for (int n = i, digit = 0; digit < 4; ++digit, n /= 26) list += static_cast<char>('a' + n % 26);
        list += std::string(996, 'q') + "\n";
    }
    TScratchDir dir;
    support::WriteFile(dir / "long.txt", list);
    std::vector<std::string> phases;
    std::vector<std::int64_t> ticks;  // per phase
    std::vector<std::int32_t> last;   // the phase's last percentage
    std::int64_t outOfOrder = 0;
    const TStatusProc status = [&](const std::string& text) {
        phases.push_back(text);
        ticks.push_back(0);
        last.push_back(-1);
    };
    const TProgressProc progress = [&](std::int32_t percent) {
        ASSERT_FALSE(phases.empty());
        if (percent < 0 && phases.back() == "Writing nodes") return;  // the bar hidden at the end
        if (percent < last.back() || percent > 100) ++outOfOrder;
        last.back() = percent;
        ++ticks.back();
    };
    const TBuildStats stats = ConvertWith(dir / "long.txt", dir / "long.DAW", status, progress);
    ASSERT_GT(stats.TrieNodes, (std::int64_t{1} << 31) / 100);
    EXPECT_LT(stats.Records, 100'000);
    EXPECT_EQ(outOfOrder, 0) << "percentages outside 0..100 or falling within a phase";
    const auto counts = std::find(phases.begin(), phases.end(), "Updating counts");
    ASSERT_NE(counts, phases.end());
    EXPECT_EQ(ticks[counts - phases.begin()], stats.TrieNodes + 1);  // 0, then one a node
    EXPECT_EQ(last[counts - phases.begin()], 100);
    EXPECT_EQ(phases.back(), "Conversion complete.");
}

}  // namespace

}  // namespace dictconv::builder
