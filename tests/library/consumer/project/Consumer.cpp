// A dictconv user: opens the dictionary its build made, prints its words as
// the cursor walks them, answers a query, and builds a dictionary in memory.
#include <dictconv/DictConv.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        const dictconv::TDictionary dictionary = dictconv::TDictionary::Open(CONSUMER_DICTIONARY);
        dictconv::TWordWalker walker(dictionary.Root());
        while (walker.Next()) std::printf("%.*s\n", static_cast<int>(walker.Word().size()), walker.Word().data());
        for (int i = 1; i < argc; ++i)
            std::printf("has %s: %s\n", argv[i], dictconv::Has(dictionary, argv[i]) ? "yes" : "no");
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
