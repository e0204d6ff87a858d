// What allocates nothing: Has, word numbers, a walk started again once its
// buffers have grown, and a walk from or after a word, counted through the
// global operator new of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dictconv/DictConv.h"

namespace {

// Allocations made on this thread while Counting is set.
thread_local bool Counting = false;
thread_local std::size_t Allocations = 0;

// Counts the allocations that work makes.
template <class TWork>
std::size_t AllocationsOf(TWork&& work) {
    Allocations = 0;
    Counting = true;
    work();
    Counting = false;
    return Allocations;
}

}  // namespace

void* operator new(std::size_t size) {
    if (Counting) ++Allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using Words = std::vector<std::string>;

Words ManyWords() {
    const Words endings = {"", "s", "ing", "ed", std::string(60, 'x')};
    Words words;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; b += 3)
            for (const std::string& end : endings) words.push_back(std::string{a, b} + end);
    return words;
}

TEST(Allocations, NoneForALookupOrAWordNumber) {
    const auto built = dictconv::BuildBytes(ManyWords());
    const auto dictionary = dictconv::TDictionary::View(built.Bytes);
    const Words asked = {"aa", "AAING", "aax", "zy", "Zys", "q", "", "ad" + std::string(60, 'x'),
                         "AD" + std::string(61, 'X'), std::string(5000, 'a')};
    std::string word;
    word.reserve(100);
    // The table of word numbers is made once, on the first call that
    // numbers or counts words; after it no call allocates.
    std::size_t found = dictionary.WordCount() > 0 ? 1 : 0;
    EXPECT_EQ(AllocationsOf([&] {
                  for (const std::string& w : asked) {
                      found += dictconv::Has(dictionary, w) ? 1 : 0;
                      found += dictionary.NumberOf(w) ? 1 : 0;
                  }
                  found += dictionary.WordAt(17, word) ? 1 : 0;
                  found += dictionary.WordCount() > 0 ? 1 : 0;
                  found += dictionary.WordCount(dictionary.Root().Follow("aa")) > 0 ? 1 : 0;
              }),
              0u);
    // aa, aaing, zy, zys and ad followed by 60 x, each by Has and NumberOf.
    EXPECT_EQ(found, 2u * 5 + 4);
}

TEST(Allocations, NoneForAWalkWhoseBuffersHaveGrown) {
    const auto built = dictconv::BuildBytes(ManyWords());
    const auto dictionary = dictconv::TDictionary::View(built.Bytes);
    dictconv::TWordWalker walker(dictionary.Root());
    std::size_t first = 0;
    while (walker.Next()) ++first;
    walker.StopBefore("zz");
    std::size_t again = 0;
    EXPECT_EQ(AllocationsOf([&] {
                  walker.Start(dictionary.Root());
                  while (walker.Next()) ++again;
                  walker.StartAt(dictionary.Root(), "m");
                  walker.StopBefore("n");
                  while (walker.Next()) ++again;
                  walker.StartAfter(dictionary.Root(), "MG");
                  while (walker.Next()) ++again;
              }),
              0u);
    // Every word, the 45 of "m", and the 619 after "mg".
    EXPECT_EQ(first, 1170u);
    EXPECT_EQ(again, first + 45 + 619);
}

}  // namespace
