// The dictionary name derived from a word list name.
#include <gtest/gtest.h>

#include <ostream>

#include "OutputName.h"

namespace dictconv::common {

namespace {

// Checks DefaultDictionaryName against a table of word list names, running each row as a separate
// test. A row also carries a label, which the generator at the end of the table turns into the
// test's name, so a failure points to the case by what it covers.
struct TNameCase {
    // GoogleTest needs these labels unique within the table and made only of letters, digits and
    // underscores.
    const char* Name;
    const char* WordList;
    const char* Dictionary;
};

// Shows a case in test listings as the names it maps, not as its bytes.
void PrintTo(const TNameCase& c, std::ostream* out) { *out << '"' << c.WordList << "\" -> \"" << c.Dictionary << '"'; }

class DerivedNames : public testing::TestWithParam<TNameCase> {};

TEST_P(DerivedNames, ReplaceOnlyTheFileNamesExtension) {
    EXPECT_EQ(DefaultDictionaryName(GetParam().WordList), GetParam().Dictionary);
}

// The rows cover both separators, dots in folders and missing extensions. "words." loses its bare
// dot before ".DAW" is added, "words.DAW" comes back unchanged, and an empty name yields just
// ".DAW".
INSTANTIATE_TEST_SUITE_P(
    Names, DerivedNames,
    testing::Values(TNameCase{"WindowsPathWithExtension", "C:\\Lists\\words.txt", "C:\\Lists\\words.DAW"},
                    TNameCase{"WindowsPathWithoutExtension", "C:\\Lists\\words", "C:\\Lists\\words.DAW"},
                    TNameCase{"DotInAWindowsFolder", "C:\\Lists.old\\words", "C:\\Lists.old\\words.DAW"},
                    TNameCase{"TwoDotsReplaceOnlyTheLast", "C:\\Lists\\words.big.txt", "C:\\Lists\\words.big.DAW"},
                    TNameCase{"TrailingDot", "words.", "words.DAW"},
                    TNameCase{"DotInAFolderWithSlashes", "C:/Lists.old/words", "C:/Lists.old/words.DAW"},
                    TNameCase{"DotInAPosixFolder", "/home/me/lists.d/words", "/home/me/lists.d/words.DAW"},
                    TNameCase{"PosixPathWithExtension", "/home/me/lists.d/words.txt", "/home/me/lists.d/words.DAW"},
                    TNameCase{"BareName", "words", "words.DAW"},
                    TNameCase{"AlreadyADictionaryName", "words.DAW", "words.DAW"},
                    TNameCase{"BareNameWithExtension", "words.txt", "words.DAW"},
                    TNameCase{"EmptyName", "", ".DAW"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

}  // namespace dictconv::common
