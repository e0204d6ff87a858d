// The JSON that --json prints: how texts are escaped, valid UTF-8 kept while
// stray bytes become U+FFFD, and the raw bytes beside a text that is not
// valid UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Json.h"
#include "Text.h"

namespace dictconv::cli {

namespace {

// Checks the JSON writer directly, without running a program. Each TEscape pairs raw bytes with
// the exact literal JsonString must return, quotes included, and the parameterised test runs once
// for each row. The plain tests chain calls on a TJsonObject and compare its whole text, so field
// order and spacing count too.
struct TEscape {
    const char* Name;
    std::string Text;
    std::string Json;
};

// googletest finds this by the argument's type, so it must stay in the namespace of TEscape.
// Without it the struct would be printed as raw bytes.
void PrintTo(const TEscape& c, std::ostream* out) { *out << c.Name; }

class Escapes : public testing::TestWithParam<TEscape> {};

TEST_P(Escapes, GiveTheJsonString) { EXPECT_EQ(JsonString(GetParam().Text), GetParam().Json); }

// Bad sequences are replaced byte by byte, not as a group: the cut-off E2 82 gives two U+FFFD, and
// the five overlong bytes give five. The control text has an explicit length because it contains a
// zero byte.
INSTANTIATE_TEST_SUITE_P(
    Json, Escapes,
    testing::Values(TEscape{"Plain", "words.DAW", "\"words.DAW\""},
                    TEscape{"Empty", "", "\"\""},
                    TEscape{"QuoteAndBackslash", "C:\\lists\\\"a\".txt", "\"C:\\\\lists\\\\\\\"a\\\".txt\""},
                    TEscape{"LineEndsAndTab", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
                    TEscape{"OtherControls", std::string("\x01\x1f\x7f\0z", 5), "\"\\u0001\\u001f\\u007f\\u0000z\""},
                    TEscape{"Utf8Kept", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
                    TEscape{"Latin1Byte", "caf\xe9", "\"caf\xef\xbf\xbd\""},
                    TEscape{"StrayContinuation", "\xa9x", "\"\xef\xbf\xbdx\""},
                    TEscape{"CutOffAtTheEnd", "a\xc3", "\"a\xef\xbf\xbd\""},
                    TEscape{"CutOffBeforeAscii", "\xe2\x82z", "\"\xef\xbf\xbd\xef\xbf\xbdz\""},
                    TEscape{"Overlong", "\xc0\xaf\xe0\x80\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
                    TEscape{"Surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
                    TEscape{"PastU10FFFF", "\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
                    TEscape{"LargestCodePoint", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Json, ObjectFieldsInOrder) {
    // The two numbers reach both ends: a negative signed value and 2^64 - 1, which no signed
    // 64-bit type can hold. Fixed rounds 12.3456 to 12.35 at two decimals and keeps the zeros of
    // 0.00.
    TJsonObject json;
    json.String("file", "a\"b")
        .Number("records", std::int64_t{-3})
        .Number("words", std::numeric_limits<std::uint64_t>::max())
        .Fixed("seconds", 12.3456, 2)
        .Fixed("zero", 0.0, 2)
        .Null("first");
    EXPECT_EQ(json.Text(),
              "{\"file\": \"a\\\"b\", \"records\": -3, \"words\": 18446744073709551615, \"seconds\": 12.35, "
              "\"zero\": 0.00, \"first\": null}");
    EXPECT_EQ(TJsonObject().Text(), "{}");
}

// A text that is not valid UTF-8 keeps its bytes in a second field; one that
// is, or a character written as the same letter in UTF-8, gets none.
TEST(Json, BytesThatAreNotUtf8KeepTheirOwnField) {
    TJsonObject json;
    json.String("latin1", "caf\xe9").String("utf8", "caf\xc3\xa9").String("empty", "").ByteValues("letters", "a\xe9");
    EXPECT_EQ(json.Text(),
              "{\"latin1\": \"caf\xef\xbf\xbd\", \"latin1_hex\": \"636166e9\", \"utf8\": \"caf\xc3\xa9\", "
              "\"empty\": \"\", \"letters\": [97, 233]}");
    EXPECT_EQ(TJsonObject().ByteValues("none", "").Text(), "{\"none\": []}");
    EXPECT_TRUE(common::IsValidUtf8("\xf4\x8f\xbf\xbf z"));
    EXPECT_FALSE(common::IsValidUtf8("\xe2\x82"));
    EXPECT_EQ(HexBytes(std::string("\x00\xff\x1a", 3)), "00ff1a");
}

}  // namespace

}  // namespace dictconv::cli
