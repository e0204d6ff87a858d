// A dictconv user, in C++17: opens the dictionary its build made, prints its
// words as the cursor walks them, answers a query, numbers words, walks a
// range and the words after one, and builds a dictionary in memory.
#include <dictconv/DictConv.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

// Prints what walker walks after title, on one line.
void PrintWalk(const char* title, dictconv::TWordWalker walker) {
    std::printf("%s:", title);
    while (walker.Next()) std::printf(" %.*s", static_cast<int>(walker.Word().size()), walker.Word().data());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const dictconv::TDictionary dictionary = dictconv::TDictionary::Open(CONSUMER_DICTIONARY);
        dictconv::TWordWalker walker(dictionary.Root());
        while (walker.Next()) std::printf("%.*s\n", static_cast<int>(walker.Word().size()), walker.Word().data());
        for (int i = 1; i < argc; ++i)
            std::printf("has %s: %s\n", argv[i], dictconv::Has(dictionary, argv[i]) ? "yes" : "no");
        std::printf("words: %llu\n", static_cast<unsigned long long>(dictionary.WordCount()));
        if (const std::optional<std::uint64_t> number = dictionary.NumberOf("Dogs"))
            std::printf("number of dogs: %llu\n", static_cast<unsigned long long>(*number));
        if (const std::optional<std::string> word = dictionary.WordAt(1)) std::printf("word 1: %s\n", word->c_str());
        PrintWalk("from ca to dog", dictconv::WordsBetween(dictionary, "Ca", "dog"));
        PrintWalk("after cat", dictconv::WordsAfter(dictionary, "cat"));
        const std::vector<std::string> more = {"zebra", "Yak"};
        const dictconv::TDictionary built = dictconv::TDictionary::Adopt(dictconv::BuildBytes(more).Bytes);
        std::printf("built");
        for (const std::string& word : dictconv::Words(built)) std::printf(" %s", word.c_str());
        std::printf("\nversion %s\n", dictconv::LibraryVersion());
        return 0;
    } catch (const dictconv::EError& error) {
        std::fprintf(stderr, "consumer: %s (%s)\n", error.what(), error.FileName().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "consumer: %s\n", error.what());
    }
    return 1;
}
