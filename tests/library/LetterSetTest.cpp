// Letter sets as makedawg's --letters takes them: ranges of bytes and of
// code points, a dash that stands for itself, UTF-8 letters kept whole and
// single bytes kept apart from them, and the sets refused, named as the
// caller names them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "dictconv/Build.h"

namespace {

using dictconv::ExpandLetterSet;

struct TSet {
    const char* Name;
    std::string Set;
    std::string Letters;
};

void PrintTo(const TSet& c, std::ostream* out) { *out << c.Name; }

class LetterSets : public testing::TestWithParam<TSet> {};

TEST_P(LetterSets, NameTheirLetters) { EXPECT_EQ(ExpandLetterSet(GetParam().Set), GetParam().Letters); }

INSTANTIATE_TEST_SUITE_P(
    Letters, LetterSets,
    testing::Values(TSet{"Range", "a-z", "abcdefghijklmnopqrstuvwxyz"},
                    TSet{"RangeAndApostrophe", "a-e'", "abcde'"},
                    TSet{"TwoRanges", "a-cx-z", "abcxyz"},
                    TSet{"OneLetterRange", "q-q", "q"},
                    TSet{"DashFirstAndLast", "-a-c-", "-abc-"},
                    TSet{"DashAlone", "-", "-"},
                    TSet{"DashAsRangeEnd", "!--", "!\"#$%&'()*+,-"},
                    TSet{"Utf8LettersWhole", "a\xc3\xa9\xc3\xbc", "a\xc3\xa9\xc3\xbc"},
                    TSet{"CodePointRange", "\xc3\xa0-\xc3\xa2", "\xc3\xa0\xc3\xa1\xc3\xa2"},
                    TSet{"AsciiToUtf8Range", "}-\xc2\x81", "}~\x7f\xc2\x80\xc2\x81"},
                    TSet{"RangeAcrossTheSurrogates", "\xed\x9f\xbf-\xee\x80\x80", "\xed\x9f\xbf\xee\x80\x80"},
                    TSet{"SingleBytesLastInOrder", "\xe9" "a\xc3", "a\xc3\xe9"},
                    // The single bytes C3 and A9, which side by side would read
                    // as é: in ascending order they never do.
                    TSet{"SingleBytesNeverJoin", "\xc3" "a\xa9", "a\xa9\xc3"},
                    TSet{"ByteRange", "\xe0-\xe2", "\xe0\xe1\xe2"},
                    TSet{"AsciiToByteRange", "~-\x81", "~\x7f\x80\x81"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A "-" last stands for itself after any letter, and nothing past the set
// is read: each set here is the start of a longer text whose next letter
// would end a range.
TEST(LetterSets, ADashLastEndsTheSet) {
    for (const auto& [set, letters] : std::initializer_list<std::pair<std::string, std::string>>{
             {"ab-", "ab-"}, {"a-", "a-"}, {"a-c-", "abc-"}, {"\xc3\xa9-", "\xc3\xa9-"}, {"\xe9-", "-\xe9"}}) {
        const std::string text = set + "\xc3\xbf" "z";
        EXPECT_EQ(ExpandLetterSet(std::string_view(text).substr(0, set.size())), letters) << set;
        EXPECT_EQ(ExpandLetterSet(set), letters) << set;
    }
}

TEST(LetterSets, RefusedSets) {
    for (const auto& [set, message] : std::initializer_list<std::pair<std::string, std::string>>{
             {"", "--letters needs at least one letter"},
             {"z-a", "invalid --letters range 'z-a'"},
             {"a-z\xc3\xa9-\xc3\xa0", "invalid --letters range '\xc3\xa9-\xc3\xa0'"},
             {"\xe9-\xc3\xa9", "invalid --letters range '\xe9-\xc3\xa9': a single byte and a UTF-8 letter"},
             {"\xc3\xa9-\xff", "invalid --letters range '\xc3\xa9-\xff': a single byte and a UTF-8 letter"}}) {
        try {
            ExpandLetterSet(set, "--letters");
            ADD_FAILURE() << "taken: " << set;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // Named by default as the option of the web package and the bindings.
    try {
        ExpandLetterSet("z-a");
        ADD_FAILURE() << "taken: z-a";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "invalid letters range 'z-a'");
    }
}

}  // namespace
