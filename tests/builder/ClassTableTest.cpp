// The class table: a key found again whatever the table's size, and a
// stop seen while the table grows, which on a large graph takes a while
// and shows nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "stages/ClassTable.h"

namespace dictconv::builder {

namespace {

// The content hash of class id, made up: distinct for every id.
std::uint64_t HashOf(std::uint32_t id) { return TClassTable::Hash(id & 0xFF, id, std::uint64_t{id} * 7); }

TEST(ClassTable, FindsEveryClassAgainAsItGrows) {
    TConversionProgress progress(nullptr, nullptr, nullptr, "words");
    TStopPoll poll(progress);
    TClassTable table;
    constexpr std::uint32_t Count = 50'000;
    std::uint32_t filed = 0;
    const auto fill = [&](std::uint64_t* hashOf) {
        for (std::uint32_t id = 1; id <= filed; ++id) hashOf[id - 1] = HashOf(id);
    };
    for (std::uint32_t id = 1; id <= Count; ++id) {
        EXPECT_EQ(table.Intern(HashOf(id), id, [](std::uint32_t) { return false; }, fill, poll), id);
        filed = id;
    }
    for (std::uint32_t id = 1; id <= Count; id += 97) {
        EXPECT_EQ(table.Intern(HashOf(id), Count + 1, [&](std::uint32_t found) { return found == id; }, fill, poll), id);
        EXPECT_NE(table.Candidate(HashOf(id)), 0u);
    }
}

TEST(ClassTable, GrowingPollsTheStop) {
    std::atomic<bool> stop{false};
    TConversionProgress progress(nullptr, nullptr, &stop, "words");
    TStopPoll poll(progress);
    TClassTable table;
    std::uint32_t filed = 0;
    const auto fill = [&](std::uint64_t* hashOf) {
        for (std::uint32_t id = 1; id <= filed; ++id) hashOf[id - 1] = HashOf(id);
    };
    const auto none = [](std::uint32_t) { return false; };
    // Lookups alone never poll: the stop is seen by the growth, which
    // files every class again, more than a poll's interval of them.
    std::uint32_t id = 1;
    for (; filed < 2 * TStopPoll::Interval; ++id) {
        table.Intern(HashOf(id), id, none, fill, poll);
        filed = id;
    }
    stop = true;
    bool stopped = false;
    try {
        for (const std::uint32_t end = id + (1u << 20); id < end; ++id) {
            table.Intern(HashOf(id), id, none, fill, poll);
            filed = id;
        }
    } catch (const EStopped&) {
        stopped = true;
    }
    EXPECT_TRUE(stopped) << "a million more classes and no poll";
}

}  // namespace

}  // namespace dictconv::builder
