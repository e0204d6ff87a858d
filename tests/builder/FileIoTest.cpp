// The file layer on its own: line splitting against the reference rules,
// buffered writing, and failures of writes, flush and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "DawgErrors.h"
#include "FileIo.h"
#include "SystemFile.h"
#include "ReferenceDawg.h"
#include "TestFiles.h"

namespace {

using MakeDawgIo::TDictionaryWriter;
using MakeDawgIo::TTextReader;
using TestFiles::TScratchDir;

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
    TScratchDir dir;
    for (int round = 0; round < 500; ++round) {
        std::string input;
        for (int n = random() % 30; n > 0; --n) input += pieces[random() % std::size(pieces)];
        TestFiles::WriteFile(dir / "in.txt", input);
        std::vector<int> controls;
        const auto lines = ReadAllLines(dir / "in.txt", &controls);
        // The reference's lines up to the first with a control character,
        // which ends the input: that line is read up to the character.
        std::vector<std::string> expected;
        std::vector<int> expectedControls;
        for (const std::string& line : ReferenceDawg::SplitLines(input)) {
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
    TScratchDir dir;
    for (const bool bigEndian : {false, true}) {
        TestFiles::WriteFile(dir / "in.txt", TestFiles::Utf16Bytes(text, bigEndian));
        EXPECT_EQ(ReadAllLines(dir / "in.txt"), expected) << (bigEndian ? "big-endian" : "little-endian");
    }
    // A four-byte sequence where three bytes are left of the 1 MiB buffer
    // of decoded text (caught by AddressSanitizer if written past it).
    constexpr std::size_t Euros = ((std::size_t{1} << 20) - 4) / 3;
    std::string edge = "a";
    for (std::size_t i = 0; i < Euros; ++i) edge += "\xE2\x82\xAC";
    edge += "\xF0\x9F\x98\x80";
    TestFiles::WriteFile(dir / "edge.txt",
                         TestFiles::Utf16Bytes(u"a" + std::u16string(Euros, u'\u20AC') + u"\U0001F600"));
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
    TScratchDir dir;
    TestFiles::WriteFile(dir / "in.txt", input);
    EXPECT_EQ(ReadAllLines(dir / "in.txt"), ReferenceDawg::SplitLines(input));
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
    for (const std::string& line : ReferenceDawg::SplitLines(input)) {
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
    TScratchDir dir;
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
            TestFiles::WriteFile(dir / "in.txt", input);
            TTextReader file;
            file.Open(dir / "in.txt");
            ASSERT_EQ(ReadLimited(file, limit), expected) << where << ", from a file";
            TestFiles::WriteFile(dir / "in16.txt", TestFiles::Utf16Bytes(std::u16string(input.begin(), input.end())));
            TTextReader utf16;
            utf16.Open(dir / "in16.txt");
            ASSERT_EQ(ReadLimited(utf16, limit), expected) << where << ", as UTF-16";
        }
    }
    // A line read past whose CR ends the 1 MiB buffer: its LF comes with the
    // refill and belongs to it.
    const std::string input = "#" + std::string((std::size_t{1} << 20) - 2, 'q') + "\r\nnext";
    TestFiles::WriteFile(dir / "in.txt", input);
    TTextReader file;
    file.Open(dir / "in.txt");
    EXPECT_EQ(ReadLimited(file, 4), ExpectedLimited(input, 4));
}

// Reads lines from memory, cut into pieces at every place NextLineStart
// finds from the given starts.
std::vector<std::string> ReadPieces(const std::string& input, std::size_t step) {
    const auto* data = reinterpret_cast<const unsigned char*>(input.data());
    std::vector<std::string> lines;
    for (std::size_t begin = 0; begin < input.size();) {
        const std::size_t end = MakeDawgIo::NextLineStart(data, input.size(), std::min(input.size(), begin + step));
        TTextReader reader;
        reader.OpenMemory(data + begin, end - begin, begin == 0);
        bool control = false;
        while (!reader.Eof()) {
            const auto line = reader.ReadLine();
            lines.emplace_back(line.Text);
            control = line.ControlChar >= 0;
        }
        if (reader.EndMarkSeen() || control) break;
        begin = end;
    }
    return lines;
}

TEST(TextReader, PiecesCutAtLineStartsReadAsTheWhole) {
    std::mt19937 random(12);
    const std::string pieces[] = {"a", "bc", "\r", "\n", "\r\n", "\x1A", "\xEF\xBB\xBF", "\t"};
    for (int round = 0; round < 500; ++round) {
        std::string input;
        for (int n = random() % 40; n > 0; --n) input += pieces[random() % std::size(pieces)];
        // The reference's lines up to a tab, which ends the input.
        std::vector<std::string> expected;
        for (const std::string& line : ReferenceDawg::SplitLines(input)) {
            expected.push_back(line.substr(0, line.find('\t')));
            if (line.find('\t') != std::string::npos) break;
        }
        for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{7}})
            ASSERT_EQ(ReadPieces(input, step), expected)
                << "step " << step << ", input: " << testing::PrintToString(input);
    }
}

TEST(TextReader, CompleteLinesAreThoseReadBeforeAFailure) {
    // What reading line by line returns before the input breaks off after
    // k bytes: every line whose end was seen whole.
    const struct {
        const char* Input;
        std::size_t Length;
    } cases[] = {{"ab\ncd", 3}, {"ab\r\ncd", 4}, {"ab\r", 0}, {"ab\rc", 3}, {"ab", 0}, {"\n\n", 2}, {"", 0}};
    for (const auto& c : cases) {
        const std::string input = c.Input;
        EXPECT_EQ(MakeDawgIo::CompleteLinesLength(reinterpret_cast<const unsigned char*>(input.data()), input.size()),
                  c.Length)
            << testing::PrintToString(input);
    }
}

// A file read whole goes into the room reserved for it at its size: the read
// that finds its end never moves the whole list into room twice its size.
TEST(TextReader, ReadAllFillsTheRoomReservedForTheFile) {
    TScratchDir dir;
    for (const std::size_t size : {std::size_t{10}, std::size_t{2} << 20, (std::size_t{3} << 20) + 5}) {
        std::string input(size, 'a');
        for (std::size_t i = 7; i < size; i += 8) input[i] = '\n';
        TestFiles::WriteFile(dir / "in.txt", input);
        TTextReader reader;
        reader.Open(dir / "in.txt");
        MakeDawgIo::TByteBuffer data;
        reader.ReadAll(data);
        EXPECT_EQ(std::string(data.begin(), data.end()), input) << size;
        EXPECT_EQ(data.capacity(), size + 1) << size;
    }
}

TEST(TextReader, EmptyFileHasNoLines) {
    TScratchDir dir;
    TestFiles::WriteFile(dir / "empty.txt", "");
    TestFiles::WriteFile(dir / "bom.txt", "\xEF\xBB\xBF");
    EXPECT_TRUE(ReadAllLines(dir / "empty.txt").empty());
    EXPECT_TRUE(ReadAllLines(dir / "bom.txt").empty());
}

TEST(DictionaryWriter, BufferedWritesOfEverySizeArriveInOrder) {
    TScratchDir dir;
    std::string expected;
    {
        TDictionaryWriter writer;
        writer.Create(dir / "out.DAW");
        // The file is written in the target's folder: anonymous, or under a
        // temporary name there.
        if (!writer.TempName().empty()) {
            EXPECT_EQ(std::filesystem::path(writer.TempName()).parent_path(), dir.Path());
        }
        std::mt19937 random(5);
        // Small writes, one of exactly the buffer's size and some far larger.
        for (const std::size_t size : {std::size_t{1}, std::size_t{4}, std::size_t{1000}, std::size_t{1} << 20,
                                       std::size_t{3}, (std::size_t{5} << 20) + 7, std::size_t{4}}) {
            std::string chunk(size, '\0');
            for (char& c : chunk) c = static_cast<char>(random());
            writer.Write(chunk.data(), chunk.size());
            expected += chunk;
        }
        writer.Flush();
        writer.Write("tail", 4);
        expected += "tail";
        // Nothing under the target's name until the commit, nor any other
        // name than the temporary file's.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.DAW"));
        const std::vector<std::string> named =
            writer.TempName().empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{std::filesystem::path(writer.TempName()).filename().string()};
        EXPECT_EQ(dir.Entries(), named);
        writer.Commit();
        EXPECT_EQ(writer.BytesWritten(), expected.size());
    }
    EXPECT_EQ(TestFiles::ReadFile(dir / "out.DAW"), expected);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.DAW"});
}

TEST(DictionaryWriter, UncommittedFileIsRemoved) {
    TScratchDir dir;
    TestFiles::WriteFile(dir / "out.DAW", "old");
    {
        TDictionaryWriter writer;
        writer.Create(dir / "out.DAW");
        writer.Write("new", 3);
        writer.Close();
    }
    EXPECT_EQ(TestFiles::ReadFile(dir / "out.DAW"), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.DAW"});
}

// Names a device that accepts the open and fails every write for want of
// space, or gives "" where there is none: /dev/full on Linux, and under Wine
// as well, whose drive Z: is the Unix root. A device is written directly,
// without a temporary file.
std::string FullDevice() {
#ifdef _WIN32
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr) return "";
    return "Z:\\dev\\full";
#else
    return "/dev/full";
#endif
}

// Runs operation on a writer to the full device; returns the code it failed with, 0 for none.
int FailureCode(void (*operation)(TDictionaryWriter&)) {
    const std::string device = FullDevice();
    TDictionaryWriter writer;
    writer.Create(device);
    try {
        operation(writer);
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.FileName, device);
        return error.ErrorCode;
    }
    return 0;
}

TEST(DictionaryWriter, FailuresOfWriteFlushAndClose) {
    if (FullDevice().empty()) GTEST_SKIP() << "this system has no device that is always full";
    // A write larger than the buffer goes through at once.
    EXPECT_EQ(FailureCode([](TDictionaryWriter& w) { w.Write(std::string(2 << 20, 'x').data(), 2 << 20); }), 101);
    // Small writes are buffered: the flush, or the close, reports the failure.
    EXPECT_EQ(FailureCode([](TDictionaryWriter& w) {
                  w.Write("abcd", 4);
                  w.Flush();
              }),
              101);
    EXPECT_EQ(FailureCode([](TDictionaryWriter& w) {
                  w.Write("abcd", 4);
                  w.Close();
              }),
              101);
    EXPECT_EQ(FailureCode([](TDictionaryWriter& w) {
                  w.Write("abcd", 4);
                  w.Commit();
              }),
              101);
    // Nothing buffered: the close succeeds.
    EXPECT_EQ(FailureCode([](TDictionaryWriter& w) { w.Close(); }), 0);
}

#ifndef _WIN32
TEST(SystemErrors, MapToTheRunTimeCodes) {
    EXPECT_EQ(MakeDawgIo::MapSystemError(ENOENT), 2);
    EXPECT_EQ(MakeDawgIo::MapSystemError(ENOTDIR), 3);
    EXPECT_EQ(MakeDawgIo::MapSystemError(EMFILE), 4);
    EXPECT_EQ(MakeDawgIo::MapSystemError(EACCES), 5);
    EXPECT_EQ(MakeDawgIo::MapSystemError(EISDIR), 5);
    EXPECT_EQ(MakeDawgIo::MapSystemError(ENOSPC), 101);
    EXPECT_EQ(MakeDawgIo::MapSystemError(EDQUOT), 101);
    EXPECT_EQ(MakeDawgIo::MapSystemError(EFBIG), 101);
    EXPECT_EQ(MakeDawgIo::MapSystemError(EIO), EIO);
}
#else
TEST(DictionaryWriter, DeviceIsWrittenDirectly) {
    // NUL takes every write; there is no file to keep safe, so no temporary one.
    TScratchDir dir;
    TDictionaryWriter writer;
    writer.Create(dir / "NUL");
    EXPECT_TRUE(writer.TempName().empty());
    writer.Write(std::string(3 << 20, 'x').data(), 3 << 20);
    writer.Write("abcd", 4);
    writer.Commit();
    EXPECT_EQ(writer.BytesWritten(), (3u << 20) + 4);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(SystemErrors, MapToTheRunTimeCodes) {
    // The system's own numbers, except that a full disk is reported as on
    // every system and names Windows cannot parse count as invalid.
    const std::pair<DWORD, int> cases[] = {
        {ERROR_FILE_NOT_FOUND, 2},      {ERROR_PATH_NOT_FOUND, 3},   {ERROR_TOO_MANY_OPEN_FILES, 4},
        {ERROR_ACCESS_DENIED, 5},       {ERROR_SHARING_VIOLATION, 32}, {ERROR_LOCK_VIOLATION, 33},
        {ERROR_DISK_FULL, 101},         {ERROR_HANDLE_DISK_FULL, 101}, {ERROR_INVALID_NAME, 3},
        {ERROR_BAD_PATHNAME, 3},        {ERROR_FILENAME_EXCED_RANGE, 3}, {ERROR_WRITE_PROTECT, 19},
    };
    for (const auto& [systemError, code] : cases)
        EXPECT_EQ(MakeDawgIo::MapSystemError(static_cast<int>(systemError)), code) << "system error " << systemError;
}
#endif

// Ends this process at once, as a power cut or the task manager would: no
// destructor, no handler runs.
[[noreturn]] void KillThisProcess() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 9);
#else
    kill(getpid(), SIGKILL);
#endif
    std::abort();
}

// Sets or clears a variable of this process's environment.
void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty()) unsetenv(name);
    else setenv(name, value.c_str(), 1);
#endif
}

TEST(DictionaryWriter, AProgramKilledWhileWritingLeavesNothingBehind) {
    // Linux writes an anonymous file; Windows marks the temporary file for
    // deletion until the commit. On Windows the death test's child runs this
    // test again from its start: it is handed the folder in the environment.
    constexpr const char* FolderVariable = "DAWG_TEST_KILLED_WRITER_FOLDER";
    std::optional<TScratchDir> scratch;
    std::string folder;
    if (const char* given = std::getenv(FolderVariable); given != nullptr && *given != '\0') {
        folder = given;
    } else {
        scratch.emplace();
        folder = scratch->Path().string();
        TestFiles::WriteFile(*scratch / "out.DAW", "old");
        SetEnvironment(FolderVariable, folder);
    }
    const auto killedWhileWriting = [&] {
        TDictionaryWriter writer;
        writer.Create(folder + "/out.DAW");
        writer.Write(std::string(3 << 20, 'x').data(), 3 << 20);
        KillThisProcess();
    };
#ifdef _WIN32
    const auto killed = testing::ExitedWithCode(9);
#else
    const auto killed = testing::KilledBySignal(SIGKILL);
#endif
    EXPECT_EXIT(killedWhileWriting(), killed, "");
    SetEnvironment(FolderVariable, "");
    ASSERT_TRUE(scratch.has_value());
    EXPECT_EQ(TestFiles::ReadFile(*scratch / "out.DAW"), "old");
    EXPECT_EQ(scratch->Entries(), std::vector<std::string>{"out.DAW"});
}

TEST(WholeFiles, ReadAsTheDictionaryReaderDoes) {
    TScratchDir dir;
    std::string bytes(200000, '\0');
    std::mt19937 random(3);
    for (char& c : bytes) c = static_cast<char>(random());
    TestFiles::WriteFile(dir / "a.DAW", bytes);
    const auto whole = SystemFiles::ReadWholeFile(dir / "a.DAW", bytes.size() + 1);
    EXPECT_EQ(std::string(whole.begin(), whole.end()), bytes);
    // No more than the limit.
    EXPECT_EQ(SystemFiles::ReadWholeFile(dir / "a.DAW", 1000).size(), 1000u);
    const auto code = [](const std::string& name) {
        try {
            SystemFiles::ReadWholeFile(name, 100);
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.FileName, name);
            return error.ErrorCode;
        }
        return 0;
    };
    EXPECT_EQ(code(dir / "missing.DAW"), 2);
    // A missing folder is what the system says it is, as the dictionary
    // reader has always had it: Windows tells it apart, POSIX does not.
#ifdef _WIN32
    EXPECT_EQ(code(dir / "nowhere/a.DAW"), 3);
#else
    EXPECT_EQ(code(dir / "nowhere/a.DAW"), 2);
#endif
    EXPECT_EQ(code(dir.Path().string()), 5);
}

TEST(FileNames, Utf8NamesNameTheirFiles) {
    // Every name is UTF-8; Windows gets it as its wide name. The files are
    // looked for by std::filesystem, which knows the names as UTF-8 too.
    TScratchDir dir;
    const std::u8string folder = u8"W\u00f6rter";
    const std::u8string list = u8"s\u0142ownik \u00bd.txt";
    const std::u8string dictionary = u8"s\u0142ownik \u00bd.DAW";
    std::filesystem::create_directory(dir.Path() / folder);
    const std::filesystem::path listPath = dir.Path() / folder / list;
    {
        std::ofstream out(listPath, std::ios::binary);
        out << "cat\r\n";
    }
    const auto utf8 = [](const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    };
    TTextReader reader;
    reader.Open(utf8(listPath));
    ASSERT_FALSE(reader.Eof());
    EXPECT_EQ(reader.ReadLine().Text, "cat");
    reader.Close();
    const std::filesystem::path dictionaryPath = dir.Path() / folder / dictionary;
    for (int round = 0; round < 2; ++round) {  // made, then replaced
        TDictionaryWriter writer;
        writer.Create(utf8(dictionaryPath));
        writer.Write("abcd", 4);
        writer.Commit();
    }
    EXPECT_EQ(std::filesystem::file_size(dictionaryPath), 4u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / folder))
        names.push_back(utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{utf8(dictionary), utf8(list)}));
    EXPECT_FALSE(SystemFiles::IsSameFile(utf8(listPath), utf8(dictionaryPath)));
}

#ifdef _WIN32
TEST(FileNames, BytesThatAreNotUtf8NameNoFile) {
    TScratchDir dir;
    const std::string name = dir.Path().string() + "\\w\xF6rter.txt";
    TTextReader reader;
    try {
        reader.Open(name);
        ADD_FAILURE() << "opened";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode, 3);
        EXPECT_EQ(error.FileName, name);
    }
}
#else
TEST(FileNames, BytesBeyondAsciiPassThrough) {
    // Names are byte strings handed to the system as they are, with no
    // conversion on the way, UTF-8 or not.
    TScratchDir dir;
    const std::string folder = dir.Path().string() + "/";
    const std::string wordList = folder + "w\xF6rter.txt";
    const std::string dictionary = folder + "W\xD6RTER.DAW";
    TestFiles::WriteFile(wordList, "cat\r\n");
    TTextReader reader;
    reader.Open(wordList);
    ASSERT_FALSE(reader.Eof());
    EXPECT_EQ(reader.ReadLine().Text, "cat");
    reader.Close();
    TDictionaryWriter writer;
    writer.Create(dictionary);
    writer.Write("abcd", 4);
    writer.Commit();
    EXPECT_EQ(TestFiles::ReadFile(dictionary), "abcd");
    EXPECT_EQ(dir.Entries().size(), 2u);
}
#endif

}  // namespace
