// Word numbers by counting, for each node, the words of its list from it on:
// a word's number is the count of the words that come before it in byte
// order, those below each earlier letter of each list on its way.
#include "WordNumbers.h"

#include "dictconv/Cursor.h"

namespace dictconv::web {

namespace {

constexpr std::uint64_t Unknown = ~std::uint64_t{0};      // not counted yet
constexpr std::uint64_t Counting = Unknown - 1;           // on the stack of the count
constexpr std::uint64_t MostWords = Counting - 1;         // where counts stay

std::uint64_t Sum(std::uint64_t a, std::uint64_t b) { return a > MostWords - b ? MostWords : a + b; }

}  // namespace

void TWordNumbers::Count() {
    ListCounts_.assign(std::size_t{Dictionary_.RecordCount()} + 1, Unknown);
    // Bottom-up with a stack of its own, so that a list of any depth costs
    // no call stack: a node is counted once its child list and the nodes
    // after it are. A node met again while it waits (a cycle, which only a
    // file opened unchecked can hold) counts as no words.
    std::vector<TCursor> stack;
    const auto known = [this](TCursor node) { return !node || ListCounts_[node.Index()] < Counting; };
    const auto waits = [this, &stack](TCursor node) {
        if (ListCounts_[node.Index()] == Counting) return false;
        ListCounts_[node.Index()] = Counting;
        stack.push_back(node);
        return true;
    };
    if (const TCursor root = Dictionary_.Root()) waits(root);
    while (!stack.empty()) {
        const TCursor node = stack.back();
        const TCursor child = node.Child();
        const TCursor next = node.Next();
        if (!known(child) && waits(child)) continue;
        if (!known(next) && waits(next)) continue;
        const auto counted = [this](TCursor other) {
            if (!other) return std::uint64_t{0};
            const std::uint64_t count = ListCounts_[other.Index()];
            return count < Counting ? count : 0;
        };
        ListCounts_[node.Index()] = Sum(Sum(node.EndsWord() ? 1 : 0, counted(child)), counted(next));
        stack.pop_back();
    }
}

std::uint64_t TWordNumbers::ListCount(TCursor node) {
    if (!node) return 0;
    if (ListCounts_.empty()) Count();
    const std::uint64_t count = ListCounts_[node.Index()];
    return count < Counting ? count : 0;
}

std::uint64_t TWordNumbers::WordCount() { return ListCount(Dictionary_.Root()); }

std::uint64_t TWordNumbers::CountBelow(TCursor node) {
    if (!node) return 0;
    return Sum(node.EndsWord() ? 1 : 0, ListCount(node.Child()));
}

std::optional<std::uint64_t> TWordNumbers::NumberOf(std::string_view word) {
    if (word.empty()) return std::nullopt;
    std::uint64_t number = 0;
    TCursor list = Dictionary_.Root();
    for (std::size_t i = 0; i < word.size(); ++i) {
        const std::uint8_t letter = FoldLetter(static_cast<std::uint8_t>(word[i]));
        TCursor node = list;
        for (; node && node.Letter() < letter; node = node.Next()) number = Sum(number, CountBelow(node));
        if (!node || node.Letter() != letter) return std::nullopt;
        if (i + 1 == word.size()) {
            if (!node.EndsWord()) return std::nullopt;
            return number;
        }
        if (node.EndsWord()) number = Sum(number, 1);
        list = node.Child();
    }
    return std::nullopt;
}

std::optional<std::string> TWordNumbers::WordAt(std::uint64_t number) {
    std::string word;
    TCursor node = Dictionary_.Root();
    while (node) {
        const std::uint64_t below = CountBelow(node);
        if (number >= below) {
            number -= below;
            node = node.Next();
            continue;
        }
        word.push_back(static_cast<char>(node.Letter()));
        if (node.EndsWord()) {
            if (number == 0) return word;
            --number;
        }
        node = node.Child();
    }
    return std::nullopt;
}

}  // namespace dictconv::web
