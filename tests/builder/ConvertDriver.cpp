// A bare command line over ConvertWordList: converts one word list, silently,
// so that scripts can compare the dictionaries that two builds write.
#include <cstdio>

#include "MakeDawg.h"

// Converts argv[1] into argv[2]; reports a failure as "<program>: <message> (<file>)".
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: ConvertDriver WORDLIST DICTIONARY\n", stderr);
        return 2;
    }
    try {
        ConvertWordList(argv[1], argv[2], nullptr, nullptr);
    } catch (const EInOutError& error) {
        std::fprintf(stderr, "ConvertDriver: %s (%s)\n", error.what(), error.FileName.c_str());
        return 1;
    } catch (const EConvertError& error) {
        std::fprintf(stderr, "ConvertDriver: %s (%s)\n", error.what(), error.FileName.c_str());
        return 1;
    }
    return 0;
}
