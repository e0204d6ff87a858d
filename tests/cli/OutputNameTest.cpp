// The dictionary name derived from a word list name.
#include <gtest/gtest.h>

#include "OutputName.h"

namespace {

// Checks DefaultDictionaryName against a table of word list names, each paired with the dictionary
// name expected for it. Every row runs as a test of its own, so one wrong name does not hide the
// others.
struct TNameCase {
    const char* WordList;
    const char* Dictionary;
};

class DerivedNames : public testing::TestWithParam<TNameCase> {};

TEST_P(DerivedNames, ReplaceOnlyTheFileNamesExtension) {
    EXPECT_EQ(DefaultDictionaryName(GetParam().WordList), GetParam().Dictionary);
}

// Only a dot after the last separator starts an extension, so "C:\\Lists.old\\words" keeps its
// folder and gains ".DAW". Of two dots the last counts: "words.big.txt" becomes "words.big.DAW".
INSTANTIATE_TEST_SUITE_P(
    Names, DerivedNames,
    testing::Values(TNameCase{"C:\\Lists\\words.txt", "C:\\Lists\\words.DAW"},
                    TNameCase{"C:\\Lists\\words", "C:\\Lists\\words.DAW"},
                    TNameCase{"C:\\Lists.old\\words", "C:\\Lists.old\\words.DAW"},
                    TNameCase{"C:\\Lists\\words.big.txt", "C:\\Lists\\words.big.DAW"},
                    TNameCase{"words.", "words.DAW"},
                    TNameCase{"C:/Lists.old/words", "C:/Lists.old/words.DAW"},
                    TNameCase{"/home/me/lists.d/words", "/home/me/lists.d/words.DAW"},
                    TNameCase{"/home/me/lists.d/words.txt", "/home/me/lists.d/words.DAW"},
                    TNameCase{"words", "words.DAW"},
                    TNameCase{"words.DAW", "words.DAW"},
                    TNameCase{"words.txt", "words.DAW"},
                    TNameCase{"", ".DAW"}));

}  // namespace
