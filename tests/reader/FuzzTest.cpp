// Random and mutated files: each is either refused for the rule that a
// separate, plain check finds broken, or taken and walked to the end with
// answers that agree with a plain enumeration of its paths.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <deque>
#include <optional>
#include <random>

#include "ReferenceDawg.h"
#include "WordQueries.h"
#include "dictconv/DictConv.h"

namespace dictconv::reader {

namespace {

using namespace support;
using TWords = std::vector<std::string>;

std::uint32_t At(const std::vector<std::uint8_t>& bytes, std::size_t record) {
    return format::LoadRecord(bytes.data() + 4 * record);
}

// The verdict of the plain check: no reason when the file is good; for a
// cycle, the records that lie on one.
struct TVerdict {
    std::optional<std::string> Reason;
    std::vector<bool> OnCycle{};
    std::uint32_t Top = 0;
};

// Checks the rules one by one; finds cycles by peeling off, again and again,
// the records that lead to no record left (Kahn's method).
TVerdict PlainCheck(const std::vector<std::uint8_t>& bytes) {
    TVerdict verdict;
    if (bytes.empty()) return {"it is empty"};
    if (bytes.size() % 4 != 0) return {"its size, " + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes") + ", is not a multiple of 4"};
    if (At(bytes, 0) != 0x300) return {"header"};
    const std::size_t last = bytes.size() / 4 - 1;
    if (last > 0 && !format::UnpackRecord(At(bytes, last)).Last)
        return {"its last record, " + std::to_string(last) + ", does not end a list"};
    for (std::size_t r = 1; r <= last; ++r) {
        const auto record = format::UnpackRecord(At(bytes, r));
        const std::string named = "record " + std::to_string(r);
        if (record.ChildIndex > last) return {named + " points past the end"};
        if (std::isupper(record.Letter) != 0)
            return {named + " holds the capital letter '" + static_cast<char>(record.Letter) + "'"};
        if (std::iscntrl(record.Letter) != 0) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(record.Letter));
            return {named + " holds the control character " + code};
        }
        if (record.ChildIndex == 0 && !record.EndOfWord) return {named + " has neither a child nor the end of a word"};
        const auto before = format::UnpackRecord(At(bytes, r - 1));
        if (r > 1 && !before.Last && before.Letter >= record.Letter) return {named + " is out of letter order"};
    }
    std::size_t top = last;
    while (top > 0 && !format::UnpackRecord(At(bytes, top - 1)).Last) --top;
    verdict.Top = static_cast<std::uint32_t>(last == 0 ? 1 : top);
    if (last == 0) return verdict;

    // The edges of each record: its child list's first record, and the next
    // record of its own list.
    auto edges = [&](std::size_t r) {
        const auto record = format::UnpackRecord(At(bytes, r));
        std::vector<std::size_t> out;
        if (record.ChildIndex != 0) out.push_back(record.ChildIndex);
        if (!record.Last) out.push_back(r + 1);
        return out;
    };
    std::vector<bool> reachable(last + 1, false);
    std::deque<std::size_t> queue{top};
    reachable[top] = true;
    while (!queue.empty()) {
        const std::size_t r = queue.front();
        queue.pop_front();
        for (const std::size_t next : edges(r))
            if (!reachable[next]) reachable[next] = true, queue.push_back(next);
    }
    // Every record counts for cycles, reachable or not.
    std::vector<int> pending(last + 1, 0);  // edges to records not yet peeled
    std::vector<std::vector<std::size_t>> into(last + 1);
    for (std::size_t r = 1; r <= last; ++r)
        for (const std::size_t next : edges(r)) ++pending[r], into[next].push_back(r);
    for (std::size_t r = 1; r <= last; ++r)
        if (pending[r] == 0) queue.push_back(r);
    std::vector<bool> peeled(last + 1, false);
    while (!queue.empty()) {
        const std::size_t r = queue.front();
        queue.pop_front();
        peeled[r] = true;
        for (const std::size_t from : into[r])
            if (--pending[from] == 0) queue.push_back(from);
    }
    verdict.OnCycle.assign(last + 1, false);
    bool cycle = false;
    for (std::size_t r = 1; r <= last; ++r) {
        // A record left over leads to a cycle; it is on one if it reaches itself.
        if (peeled[r]) continue;
        std::vector<bool> seen(last + 1, false);
        std::deque<std::size_t> walk{r};
        while (!walk.empty() && !verdict.OnCycle[r]) {
            const std::size_t at = walk.front();
            walk.pop_front();
            for (const std::size_t next : edges(at)) {
                if (next == r) verdict.OnCycle[r] = true;
                if (!seen[next]) seen[next] = true, walk.push_back(next);
            }
        }
        cycle = true;
    }
    if (cycle) {
        verdict.Reason = "cycle";
        return verdict;
    }
    // A record that the top-level list does not reach must lie in a list
    // that holds the very bytes of the top-level list.
    const std::vector<std::uint8_t> topList(bytes.begin() + static_cast<std::ptrdiff_t>(4 * top), bytes.end());
    for (std::size_t start = 1; start < top;) {
        std::size_t end = start;
        while (!format::UnpackRecord(At(bytes, end)).Last) ++end;
        const std::vector<std::uint8_t> list(bytes.begin() + static_cast<std::ptrdiff_t>(4 * start),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(4 * (end + 1)));
        for (std::size_t r = start; r <= end; ++r)
            if (!reachable[r] && list != topList)
                return {"record " + std::to_string(r) + " is not reachable from the top-level list", {}, 0};
        start = end + 1;
    }
    return verdict;
}

// The words of every path from the top-level list, by a plain walk; gives
// up (nothing) past limit paths.
std::optional<TWords> PlainWords(const std::vector<std::uint8_t>& bytes, std::uint32_t top, std::size_t limit) {
    TWords words;
    struct TStep {
        std::uint32_t Record;
        std::string Prefix;
    };
    std::vector<TStep> stack;
    if (top < bytes.size() / 4) stack.push_back({top, ""});
    std::size_t steps = 0;
    while (!stack.empty()) {
        if (++steps > limit) return std::nullopt;
        TStep step = std::move(stack.back());
        stack.pop_back();
        const auto record = format::UnpackRecord(At(bytes, step.Record));
        if (!record.Last) stack.push_back({step.Record + 1, step.Prefix});
        const std::string word = step.Prefix + static_cast<char>(record.Letter);
        if (record.EndOfWord) words.push_back(word);
        if (record.ChildIndex != 0) stack.push_back({record.ChildIndex, word});
    }
    return words;
}

// A file to start from: a random small word list as the builder writes it.
std::vector<std::uint8_t> Seed(std::mt19937& random) {
    static const std::string alphabet = "abcde";
    std::vector<std::string> lines;
    const int count = 1 + static_cast<int>(random() % 25);
    for (int i = 0; i < count; ++i) {
        std::string word;
        const int length = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < length; ++k) word += alphabet[random() % alphabet.size()];
        lines.push_back(word);
    }
    return support::ReferenceConvert(lines).Bytes;
}

// Damages a file in one of the ways a file goes wrong.
std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> bytes, std::mt19937& random) {
    const std::size_t records = bytes.size() / 4;
    auto anyRecord = [&] { return 1 + random() % std::max<std::size_t>(records - 1, 1); };
    auto setChild = [&](std::size_t r, std::uint32_t child) {
        if (r >= records) return;
        format::TRecord record = format::UnpackRecord(At(bytes, r));
        record.ChildIndex = child;
        format::StoreRecord(format::PackRecord(record), bytes.data() + 4 * r);
    };
    const int kinds = static_cast<int>(random() % 10);
    switch (kinds) {
        case 0:  // truncated anywhere
            bytes.resize(random() % (bytes.size() + 1));
            break;
        case 1:  // a few flipped bits, header spared
            for (int i = 1 + static_cast<int>(random() % 3); i > 0; --i)
                if (bytes.size() > 4) bytes[4 + random() % (bytes.size() - 4)] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            break;
        case 2:  // child indices anywhere within the file
        case 3:
            for (int i = 1 + static_cast<int>(random() % 3); i > 0; --i)
                setChild(anyRecord(), static_cast<std::uint32_t>(random() % (records + 1)));
            break;
        case 4:  // a child index just past the end
            setChild(anyRecord(), static_cast<std::uint32_t>(records + random() % 3));
            break;
        case 5:  // a cycle: the top-level list's record leads back to the list
            setChild(anyRecord(), static_cast<std::uint32_t>(records - 1));
            break;
        case 6:  // last bits moved
            if (records > 1) bytes[4 * anyRecord() + 2] ^= 0x02;
            break;
        case 8:  // the top-level list stored again after itself, leaving a copy before it
            if (records > 1 && bytes.size() % 4 == 0) {
                std::size_t top = records - 1;
                while (top > 1 && !format::UnpackRecord(At(bytes, top - 1)).Last) --top;
                const std::vector<std::uint8_t> list(bytes.begin() + static_cast<std::ptrdiff_t>(4 * top), bytes.end());
                bytes.insert(bytes.end(), list.begin(), list.end());
            }
            break;
        case 9:  // a child index moved on to the next record of its list
            if (const std::size_t r = anyRecord(); r < records) {
                const auto record = format::UnpackRecord(At(bytes, r));
                const std::uint32_t child = record.ChildIndex;
                if (child != 0 && child < records && !format::UnpackRecord(At(bytes, child)).Last)
                    setChild(r, child + 1);
            }
            break;
        default:  // random records after a good header
            bytes.resize(4 * (1 + random() % 40));
            for (std::size_t i = 4; i < bytes.size(); ++i) {
                // Child indices kept small so that they often point inside.
                bytes[i] = (i % 4 == 0 || i % 4 == 1) ? 0 : static_cast<std::uint8_t>(random());
                if (i % 4 == 3) bytes[i] = static_cast<std::uint8_t>('a' + random() % 3);
            }
            break;
    }
    return bytes;
}

TEST(Fuzz, EachFileIsRefusedForItsFaultOrWalkedToTheEnd) {
    std::mt19937 random(1222);
    int refused = 0;
    int taken = 0;
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> bytes = Seed(random);
        for (int m = 1 + static_cast<int>(random() % 2); m > 0; --m) bytes = Mutate(std::move(bytes), random);
        const TVerdict verdict = PlainCheck(bytes);
        std::optional<TDictionary> reader;
        try {
            reader.emplace(DictionaryOf(bytes, "fuzz.DAW"));
        } catch (const EFormatError& error) {
            ++refused;
            ASSERT_TRUE(verdict.Reason.has_value()) << "round " << round << ": refused a good file: " << error.what();
            if (*verdict.Reason == "cycle") {
                int record = -1;
                ASSERT_EQ(std::sscanf(error.Reason().c_str(), "record %d is part of a cycle", &record), 1) << error.Reason();
                EXPECT_TRUE(verdict.OnCycle[static_cast<std::size_t>(record)]) << "round " << round << ": " << error.Reason();
            } else if (*verdict.Reason != "header") {
                EXPECT_EQ(error.Reason(), *verdict.Reason) << "round " << round;
            }
            continue;
        }
        ++taken;
        ASSERT_FALSE(verdict.Reason.has_value()) << "round " << round << ": took a bad file: " << *verdict.Reason;
        // The top-level list's first record (one past the records for none).
        EXPECT_EQ(reader->Root() ? reader->Root().Index() : reader->RecordCount() + 1, verdict.Top);

        const TDictionaryStats stats = Statistics(*reader);
        if (stats.Words > 100000) {
            // Too many words to list; the walks must still end.
            EXPECT_FALSE(Has(*reader, "abcdeabcdeq"));
            EXPECT_TRUE(Matches(*reader, "*q").empty());
            continue;
        }
        const TWords all = Words(*reader);
        const std::optional<TWords> plain = PlainWords(bytes, verdict.Top, 200000);
        if (plain) {
            ++compared;
            ASSERT_EQ(Sorted(all), Sorted(*plain)) << "round " << round;
            EXPECT_EQ(stats.Words, all.size());
        }
        std::size_t longest = 0;
        for (const std::string& word : all) longest = std::max(longest, word.size());
        EXPECT_EQ(static_cast<std::size_t>(stats.LongestWord), longest);

        // Queries against a scan of the listed words (one entry per path).
        const std::string probes[] = {"a", "ab", "b?", "*a", "?*c", "*b*a*"};
        for (const std::string& probe : probes) {
            EXPECT_EQ(Sorted(Matches(*reader, probe)),
                      Sorted(Pick(all, [&](const std::string& w) { return GlobMatches(probe, w); })))
                << "round " << round << " pattern " << probe;
        }
        EXPECT_EQ(Sorted(WithPrefix(*reader, "ab")),
                  Sorted(Pick(all, [](const std::string& w) { return w.rfind("ab", 0) == 0; })));
        EXPECT_EQ(Sorted(Anagrams(*reader, "abc?", 2)),
                  Sorted(Pick(all, [](const std::string& w) { return w.size() >= 2 && SpellsFromRack(w, "abc?"); })));
        // Has folds the word it is asked about, never the stored letters.
        const auto stored = [&](const std::string& w) { return std::find(all.begin(), all.end(), Lowered(w)) != all.end(); };
        for (std::size_t i = 0; i < all.size() && i < 20; ++i) EXPECT_EQ(Has(*reader, all[i]), stored(all[i])) << all[i];
        EXPECT_EQ(Has(*reader, "abcde"), stored("abcde"));
        EXPECT_EQ(Has(*reader, "ABC"), stored("abc"));
    }
    // The mix must exercise both outcomes.
    EXPECT_GT(refused, 500);
    EXPECT_GT(taken, 500);
    EXPECT_GT(compared, 500);
}

}  // namespace

}  // namespace dictconv::reader
