// The JSON that --json prints: how texts are escaped, and valid UTF-8 kept
// while stray bytes become the characters of their numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Json.h"

namespace {

struct TEscape {
    const char* Name;
    std::string Text;
    std::string Json;
};

void PrintTo(const TEscape& c, std::ostream* out) { *out << c.Name; }

class Escapes : public testing::TestWithParam<TEscape> {};

TEST_P(Escapes, GiveTheJsonString) { EXPECT_EQ(JsonString(GetParam().Text), GetParam().Json); }

INSTANTIATE_TEST_SUITE_P(
    Json, Escapes,
    testing::Values(TEscape{"Plain", "words.DAW", "\"words.DAW\""},
                    TEscape{"Empty", "", "\"\""},
                    TEscape{"QuoteAndBackslash", "C:\\lists\\\"a\".txt", "\"C:\\\\lists\\\\\\\"a\\\".txt\""},
                    TEscape{"LineEndsAndTab", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
                    TEscape{"OtherControls", std::string("\x01\x1f\x7f\0z", 5), "\"\\u0001\\u001f\\u007f\\u0000z\""},
                    TEscape{"Utf8Kept", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
                    TEscape{"Latin1Byte", "caf\xe9", "\"caf\\u00e9\""},
                    TEscape{"StrayContinuation", "\xa9x", "\"\\u00a9x\""},
                    TEscape{"CutOffAtTheEnd", "a\xc3", "\"a\\u00c3\""},
                    TEscape{"CutOffBeforeAscii", "\xe2\x82z", "\"\\u00e2\\u0082z\""},
                    TEscape{"Overlong", "\xc0\xaf\xe0\x80\xaf", "\"\\u00c0\\u00af\\u00e0\\u0080\\u00af\""},
                    TEscape{"Surrogate", "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
                    TEscape{"PastU10FFFF", "\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
                    TEscape{"LargestCodePoint", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Json, ObjectFieldsInOrder) {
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

}  // namespace
