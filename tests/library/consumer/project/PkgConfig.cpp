// Built with nothing but the flags of "pkg-config --cflags --libs dictconv":
// views a dictionary in memory and says whether it holds a word.
#include <dictconv/DictConv.h>

#include <cstdio>
#include <vector>

int main() {
    // "a", "b": the top-level list of two nodes, each ending a word.
    const std::vector<std::uint8_t> bytes = {0, 0, 3, 0, 0, 0, 1, 'a', 0, 0, 3, 'b'};
    const dictconv::TDictionary dictionary = dictconv::TDictionary::View(bytes);
    std::printf("%s %s\n", dictconv::Has(dictionary, "B") ? "yes" : "no", dictconv::LibraryVersion());
    return 0;
}
