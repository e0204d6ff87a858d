// The text module on one table of sequences, good and bad: each decoded,
// checked, written again, and on Windows converted to UTF-16 strictly and
// leniently; and text cut at a character's boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Text.h"

namespace dictconv::common {

namespace {

// Bytes that are one valid UTF-8 sequence, or that start none.
struct TSequence {
    const char* Name;
    std::string Bytes;
    std::uint32_t CodePoint;  // when they are valid
    std::size_t Length;       // their length when they are valid, else 0
};

void PrintTo(const TSequence& c, std::ostream* out) { *out << c.Name; }

class Sequences : public testing::TestWithParam<TSequence> {};

TEST_P(Sequences, DecodeAsTheStandardSays) {
    const TSequence& c = GetParam();
    const TDecoded decoded = DecodeUtf8(c.Bytes, 0);
    EXPECT_EQ(decoded.Length, c.Length);
    if (c.Length > 0) {
        EXPECT_EQ(decoded.CodePoint, c.CodePoint);
    }
    EXPECT_EQ(IsValidUtf8(c.Bytes), c.Length > 0);
}

TEST_P(Sequences, ThatAreValidEncodeBackToTheirBytes) {
    const TSequence& c = GetParam();
    if (c.Length == 0) return;
    unsigned char bytes[4] = {};
    const std::size_t length = EncodeUtf8(c.CodePoint, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), c.Bytes);
    std::string appended = "x";
    AppendUtf8(appended, c.CodePoint);
    EXPECT_EQ(appended.substr(1), c.Bytes);
}

#ifdef _WIN32
// Strictly, only valid UTF-8 reaches UTF-16, and comes back as it was;
// leniently, every text does, with U+FFFD where it is not UTF-8.
TEST_P(Sequences, ConvertToUtf16StrictlyOrLeniently) {
    const TSequence& c = GetParam();
    const bool valid = c.Length > 0;
    const std::optional<std::wstring> strict = StrictWideFromUtf8(c.Bytes);
    EXPECT_EQ(strict.has_value(), valid);
    if (strict) {
        EXPECT_EQ(Utf8FromWide(*strict), c.Bytes);
    }
    const std::wstring lenient = WideFromUtf8(c.Bytes);
    EXPECT_FALSE(lenient.empty());
    EXPECT_EQ(lenient.find(L'\xFFFD') != std::wstring::npos, !valid);
    if (valid) {
        EXPECT_EQ(lenient, *strict);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(
    Utf8, Sequences,
    testing::Values(
        TSequence{"Ascii", "a", 'a', 1},
        TSequence{"Nul", std::string(1, '\0'), 0, 1},
        TSequence{"Delete", "\x7F", 0x7F, 1},
        TSequence{"SmallestOfTwoBytes", "\xC2\x80", 0x80, 2},
        TSequence{"LargestOfTwoBytes", "\xDF\xBF", 0x7FF, 2},
        TSequence{"SmallestOfThreeBytes", "\xE0\xA0\x80", 0x800, 3},
        TSequence{"EuroSign", "\xE2\x82\xAC", 0x20AC, 3},
        TSequence{"JustBeforeTheSurrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        TSequence{"JustAfterTheSurrogates", "\xEE\x80\x80", 0xE000, 3},
        TSequence{"LargestOfThreeBytes", "\xEF\xBF\xBF", 0xFFFF, 3},
        TSequence{"SmallestOfFourBytes", "\xF0\x90\x80\x80", 0x10000, 4},
        TSequence{"Emoji", "\xF0\x9F\x98\x80", 0x1F600, 4},
        TSequence{"LargestCodePoint", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        // Overlong forms: a code point in more bytes than it needs.
        TSequence{"OverlongTwoBytesC0", "\xC0\xAF", 0, 0},
        TSequence{"OverlongTwoBytesC1", "\xC1\xBF", 0, 0},
        TSequence{"OverlongThreeBytes", "\xE0\x80\xAF", 0, 0},
        TSequence{"OverlongThreeBytesLargest", "\xE0\x9F\xBF", 0, 0},
        TSequence{"OverlongFourBytes", "\xF0\x80\x80\xAF", 0, 0},
        TSequence{"OverlongFourBytesLargest", "\xF0\x8F\xBF\xBF", 0, 0},
        // Surrogates, which UTF-8 never holds.
        TSequence{"HighSurrogate", "\xED\xA0\x80", 0, 0},
        TSequence{"LowSurrogate", "\xED\xBF\xBF", 0, 0},
        TSequence{"SurrogatePair", "\xED\xA0\xBD\xED\xB8\x80", 0, 0},
        // Truncated: cut off by the end, or by a byte that does not continue it.
        TSequence{"TwoBytesCutOff", "\xC3", 0, 0},
        TSequence{"ThreeBytesCutOff", "\xE2\x82", 0, 0},
        TSequence{"FourBytesCutOff", "\xF0\x9F\x98", 0, 0},
        TSequence{"CutOffBeforeAscii", "\xE2\x82z", 0, 0},
        TSequence{"CutOffBeforeALead", "\xE2\xC3\xA9", 0, 0},
        TSequence{"StrayContinuation", "\x80", 0, 0},
        TSequence{"LastContinuationByte", "\xBF", 0, 0},
        // Out of range: past U+10FFFF, or lead bytes no sequence starts with.
        TSequence{"PastLargestCodePoint", "\xF4\x90\x80\x80", 0, 0},
        TSequence{"LeadF5", "\xF5\x80\x80\x80", 0, 0},
        TSequence{"LeadF8", "\xF8\x88\x80\x80\x80", 0, 0},
        TSequence{"LeadFF", "\xFF", 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Utf8, ValidThroughoutOrNot) {
    EXPECT_EQ(DecodeUtf8("\xC3\xA9t", 0).Length, 2u);
    EXPECT_EQ(DecodeUtf8("t\xC3\xA9", 1).CodePoint, 0xE9u);
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));
    EXPECT_TRUE(IsValidUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"));
    EXPECT_FALSE(IsValidUtf8("a\xC3\xA9\xE2\x82"));
    EXPECT_FALSE(IsValidUtf8("\xC3\xA9\x80"));
}

#ifdef _WIN32
TEST(Utf16, UnpairedSurrogateBecomesTheReplacementCharacter) {
    EXPECT_EQ(Utf8FromWide(L"a\xD83D" L"b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf8FromWide(L"\xDE00"), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8FromWide(L"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8FromWide(L""), "");
    EXPECT_EQ(WideFromUtf8(""), L"");
    EXPECT_EQ(StrictWideFromUtf8(""), std::wstring());
}
#endif

struct TCut {
    const char* Name;
    std::string Text;
    std::size_t Longest;
    std::size_t Length;
};

void PrintTo(const TCut& c, std::ostream* out) { *out << c.Name; }

class Cuts : public testing::TestWithParam<TCut> {};

TEST_P(Cuts, NeverSplitASequence) { EXPECT_EQ(CutLength(GetParam().Text, GetParam().Longest), GetParam().Length); }

INSTANTIATE_TEST_SUITE_P(
    Utf8, Cuts,
    testing::Values(TCut{"ShortTextWhole", "caf\xC3\xA9", 5, 5},
                    TCut{"LongerRoomWhole", "caf\xC3\xA9", 50, 5},
                    TCut{"AsciiAnywhere", "abcdef", 3, 3},
                    TCut{"BeforeATwoByteLetter", "caf\xC3\xA9", 4, 3},
                    TCut{"AfterATwoByteLetter", "\xC3\xA9t\xC3\xA9", 3, 3},
                    TCut{"InsideAFourByteLetter", "a\xF0\x9F\x98\x80", 3, 1},
                    TCut{"NothingLeft", "\xE2\x82\xAC", 2, 0},
                    TCut{"NoRoom", "abc", 0, 0},
                    // Only continuation bytes are looked at: bytes that are
                    // not UTF-8 are cut as they come.
                    TCut{"Latin1Bytes", "caf\xE9s", 4, 4},
                    TCut{"StrayContinuationBytes", "a\xA9\xA9\xA9", 2, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

}  // namespace dictconv::common
