// The reader of word-list lines on its own: line splitting against the
// reference rules, UTF-16, long lines, pieces, and reading whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ReferenceDawg.h"
#include "TestFiles.h"
#include "TextReader.h"

namespace dictconv::builder {

namespace {
using support::TScratchDir;

std::vector<std::string> ReadAllLines(const std::string& name, std::vector<int>* controls = nullptr) {
    TTextReader reader;
    reader.Open(name);
    std::vector<std::string> lines;
    while (!reader.Eof()) {
        const auto line = reader.ReadLine();
        lines.emplace_back(line.Text);
        if (controls != nullptr) controls->push_back(line.ControlChar);
    }
    reader.Close();
    return lines;
}

TEST(TextReader, SplitsRandomBytesLikeTheReference) {
    std::mt19937 random(99);
    const std::string pieces[] = {"a", "bc", "\r", "\n", "\r\n", "\x1A", "\xEF\xBB\xBF", "\xEF", "\t", "\x7F", ""};
    support::TScratchDir dir;
    for (int round = 0; round < 500; ++round) {
        std::string input;
        for (int n = random() % 30; n > 0; --n) input += pieces[random() % std::size(pieces)];
        support::WriteFile(dir / "in.txt", input);
        std::vector<int> controls;
        const auto lines = ReadAllLines(dir / "in.txt", &controls);
        // The reference's lines up to the first with a control character,
        // which ends the input: that line is read up to the character.
        std::vector<std::string> expected;
        std::vector<int> expectedControls;
        for (const std::string& line : support::SplitLines(input)) {
            const auto first = line.find_first_of(std::string("\t\x7F", 2));
            expected.push_back(line.substr(0, first));
            expectedControls.push_back(first == std::string::npos ? -1 : static_cast<unsigned char>(line[first]));
            if (first != std::string::npos) break;
        }
        ASSERT_EQ(lines, expected) << "input: " << testing::PrintToString(input);
        ASSERT_EQ(controls, expectedControls) << "input: " << testing::PrintToString(input);
    }
}

// Every byte at every place of an eight-byte block and of the bytes after
// the last whole block: 0..31 but the line ends and 26, and 127, are control
// characters, every other byte is part of the line.
TEST(TextReader, ControlBytesAtEveryPlaceOfABlock) {
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 10 || byte == 13 || byte == 26) continue;
        const bool control = byte < 32 || byte == 127;
        for (std::size_t at = 0; at < 20; ++at) {
            std::string input(20, 'a');
            input[at] = static_cast<char>(byte);
            input += "\nnext";
            TTextReader reader;
            reader.OpenMemory(reinterpret_cast<const unsigned char*>(input.data()), input.size(), false);
            ASSERT_FALSE(reader.Eof());
            const auto line = reader.ReadLine();
            ASSERT_EQ(line.ControlChar, control ? byte : -1) << "byte " << byte << " at " << at;
            EXPECT_EQ(line.Text, control ? input.substr(0, at) : input.substr(0, 20)) << "byte " << byte << " at " << at;
            // A control character ends the input; any other byte does not.
            ASSERT_EQ(reader.Eof(), control) << "byte " << byte << " at " << at;
        }
    }
}

// UTF-16 of a few MiB, both byte orders: every refill of the raw bytes and
// of the decoded ones may cut a unit, a surrogate pair or a line end apart.
TEST(TextReader, Utf16ListsDecodeAcrossRefills) {
    std::mt19937 random(16);
    const char32_t letters[] = {U'a', U'Z', U'\u00E9', U'\u0416', U'\u20AC', U'\U0001F600', U'\U00010348'};
    std::u16string text;
    std::vector<std::string> expected;
    while (text.size() < (std::size_t{3} << 19) + 7) {
        std::string utf8;
        for (int n = 1 + static_cast<int>(random() % 40); n > 0; --n) {
            const char32_t c = letters[random() % std::size(letters)];
            if (c >= 0x10000) {
                text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                utf8 += static_cast<char>(0xF0 | c >> 18);
                utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
                utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            } else {
                text += static_cast<char16_t>(c);
                if (c >= 0x800) {
                    utf8 += static_cast<char>(0xE0 | c >> 12);
                    utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                } else if (c >= 0x80) {
                    utf8 += static_cast<char>(0xC0 | c >> 6);
                }
            }
            utf8 += static_cast<char>(c < 0x80 ? c : 0x80 | (c & 0x3F));
        }
        expected.push_back(utf8);
        text += random() % 2 ? u"\r\n" : u"\n";
    }
    support::TScratchDir dir;
    for (const bool bigEndian : {false, true}) {
        support::WriteFile(dir / "in.txt", support::Utf16Bytes(text, bigEndian));
        EXPECT_EQ(ReadAllLines(dir / "in.txt"), expected) << (bigEndian ? "big-endian" : "little-endian");
    }
    // A four-byte sequence where three bytes are left of the 1 MiB buffer
    // of decoded text (caught by AddressSanitizer if written past it).
    constexpr std::size_t Euros = ((std::size_t{1} << 20) - 4) / 3;
    std::string edge = "a";
    for (std::size_t i = 0; i < Euros; ++i) edge += "\xE2\x82\xAC";
    edge += "\xF0\x9F\x98\x80";
    support::WriteFile(dir / "edge.txt",
                       support::Utf16Bytes(u"a" + std::u16string(Euros, u'\u20AC') + u"\U0001F600"));
    EXPECT_EQ(ReadAllLines(dir / "edge.txt"), std::vector<std::string>{edge});
}

TEST(TextReader, LinesSpanningBufferRefills) {
    // The buffer holds 1 MiB: long lines, and a CR LF pair split by a refill.
    std::mt19937 random(7);
    std::string input;
    for (int i = 0; i < 12; ++i) {
        input += std::string(1 + random() % 700000, static_cast<char>('a' + i));
        input += i % 2 ? "\r\n" : "\n";
    }
    input += std::string((std::size_t{4} << 20) - 1 - input.size(), 'z') + "\r\nend";
    support::TScratchDir dir;
    support::WriteFile(dir / "in.txt", input);
    EXPECT_EQ(ReadAllLines(dir / "in.txt"), support::SplitLines(input));
}

// What reading a line under a length limit gave.
struct TLimitedLine {
    std::string Text;
    int ControlChar = -1;
    bool TooLong = false;
    bool Skipped = false;
    bool operator==(const TLimitedLine&) const = default;
};

void PrintTo(const TLimitedLine& line, std::ostream* out) {
    *out << line.Text.size() << " bytes " << testing::PrintToString(line.Text.substr(0, 12)) << " control "
         << line.ControlChar << (line.TooLong ? " too long" : "") << (line.Skipped ? " skipped" : "");
}

// A line that holds '#' is one that is not kept.
bool HasNoHash(std::string_view start) { return start.find('#') == std::string_view::npos; }

std::vector<TLimitedLine> ReadLimited(TTextReader& reader, std::size_t limit) {
    reader.LimitLines(limit, HasNoHash);
    std::vector<TLimitedLine> lines;
    while (!reader.Eof()) {
        const auto line = reader.ReadLine();
        lines.push_back(TLimitedLine{std::string(line.Text), line.ControlChar, line.TooLong, line.Skipped});
    }
    return lines;
}

// The reference's lines under the limit: a line longer than it is cut one
// byte past it, unless a control character comes first; a cut line ends the
// input, but for one that holds '#' up to the cut, which is read past (a
// control character in its rest still ends the input).
std::vector<TLimitedLine> ExpectedLimited(const std::string& input, std::size_t limit) {
    std::vector<TLimitedLine> lines;
    for (const std::string& line : support::SplitLines(input)) {
        const std::size_t control = line.find('\t');
        if (line.size() > limit && (control == std::string::npos || control > limit)) {
            const std::string start = line.substr(0, limit + 1);
            if (HasNoHash(start)) {
                lines.push_back(TLimitedLine{start, -1, true, false});
                break;
            }
            lines.push_back(TLimitedLine{start, control == std::string::npos ? -1 : '\t', true, true});
            if (control != std::string::npos) break;
            continue;
        }
        if (control != std::string::npos) {
            lines.push_back(TLimitedLine{line.substr(0, control), '\t'});
            break;
        }
        lines.push_back(TLimitedLine{line});
    }
    return lines;
}

// Lines about as long as the limit, with line ends, control characters,
// byte 26 and letters not kept on either side of it; read from memory, from
// a file and as UTF-16, with limits that fit the buffer many times and one
// that lines longer than the buffer pass.
TEST(TextReader, LinesPastTheLimitAreCutOneBytePastIt) {
    std::mt19937 random(21);
    support::TScratchDir dir;
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{7},
                                    (std::size_t{1} << 20) + 5}) {
        const bool large = limit > 100;
        const std::string pieces[] = {"q", "#", "\t", "\r", "\n", "\r\n", "\x1A", std::string(limit - (limit > 0), 'q'),
                                      std::string(limit, 'q'), std::string(limit + 1, 'q')};
        for (int round = 0; round < (large ? 12 : 400); ++round) {
            std::string input;
            for (int n = random() % (large ? 10 : 30); n > 0; --n) {
                // Mostly short pieces, so that the marks fall on either side of the limit.
                const std::size_t piece = random() % 4 == 0 ? 7 + random() % 3 : random() % 7;
                input += pieces[piece];
            }
            const auto expected = ExpectedLimited(input, limit);
            const std::string where = "limit " + std::to_string(limit) + ", round " + std::to_string(round);
            if (!large) {
                TTextReader reader;
                reader.OpenMemory(reinterpret_cast<const unsigned char*>(input.data()), input.size(), true);
                ASSERT_EQ(ReadLimited(reader, limit), expected) << where << ", in memory";
            }
            support::WriteFile(dir / "in.txt", input);
            TTextReader file;
            file.Open(dir / "in.txt");
            ASSERT_EQ(ReadLimited(file, limit), expected) << where << ", from a file";
            support::WriteFile(dir / "in16.txt", support::Utf16Bytes(std::u16string(input.begin(), input.end())));
            TTextReader utf16;
            utf16.Open(dir / "in16.txt");
            ASSERT_EQ(ReadLimited(utf16, limit), expected) << where << ", as UTF-16";
        }
    }
    // A line read past whose CR ends the 1 MiB buffer: its LF comes with the
    // refill and belongs to it.
    const std::string input = "#" + std::string((std::size_t{1} << 20) - 2, 'q') + "\r\nnext";
    support::WriteFile(dir / "in.txt", input);
    TTextReader file;
    file.Open(dir / "in.txt");
    EXPECT_EQ(ReadLimited(file, 4), ExpectedLimited(input, 4));
}

TEST(TextReader, EmptyFileHasNoLines) {
    support::TScratchDir dir;
    support::WriteFile(dir / "empty.txt", "");
    support::WriteFile(dir / "bom.txt", "\xEF\xBB\xBF");
    EXPECT_TRUE(ReadAllLines(dir / "empty.txt").empty());
    EXPECT_TRUE(ReadAllLines(dir / "bom.txt").empty());
}

}  // namespace

}  // namespace dictconv::builder
