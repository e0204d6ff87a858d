// Failed conversions: the error, its code and message, and what is left on
// disk (never a half-written dictionary, never a changed existing one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "Recorder.h"
#include "SystemFile.h"
#include "TestFiles.h"
#include "dictconv/Build.h"
#ifndef _WIN32
#include "InputPipe.h"
#endif

namespace dictconv::builder {

namespace {

using support::TScratchDir;

// Stands in for a dictionary from an earlier run. Tests put it at the target path before a run
// that must fail and read it back afterwards, so a file that was truncated, rewritten or deleted
// shows up as a difference.
const std::string OldDictionary = "an existing dictionary";

// Runs a conversion that must fail with EIoError; returns its code.
int InOutCode(const std::string& wordList, const std::string& dictionary, TRecorder* recorder = nullptr,
              std::string* message = nullptr) {
    TRecorder ignored;
    TRecorder& events = recorder != nullptr ? *recorder : ignored;
    try {
        ConvertWith(wordList, dictionary, events.Status(), events.Progress());
    } catch (const EIoError& error) {
        if (message != nullptr) *message = error.what();
        EXPECT_EQ(error.what(), platform::InOutErrorMessage(error.Code()));
        return error.Code();
    }
    ADD_FAILURE() << "the conversion did not fail";
    return 0;
}

TEST(InOutErrors, MissingWordList) {
    support::TScratchDir dir;
    TRecorder recorder;
    std::string message;
    EXPECT_EQ(InOutCode(dir / "missing.txt", dir / "words.DAW", &recorder, &message), 2);
    EXPECT_EQ(message, "File not found");
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(InOutErrors, MissingFolderOfTheWordList) {
    support::TScratchDir dir;
    EXPECT_EQ(InOutCode(dir / "nowhere/words.txt", dir / "words.DAW"), 3);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(InOutErrors, MissingFolderOfTheDictionary) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\n");
    TRecorder recorder;
    std::string message;
    EXPECT_EQ(InOutCode(dir / "words.txt", dir / "nowhere/words.DAW", &recorder, &message), 3);
    EXPECT_EQ(message, "Invalid filename");
    // Found before the list is read: not a line shown, nor a phase.
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}

// A dictionary that cannot be created is refused before the list is read,
// with the error creating it would give; the word list's own errors come
// first.
TEST(InOutErrors, UncreatableDictionaryRefusedBeforeReading) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\ndog\r\n");
    std::filesystem::create_directory(dir.Path() / "folder");
    struct TCase {
        std::string WordList;
        std::string Dictionary;
        int Code;
    };
    const TCase cases[] = {
        {dir / "words.txt", dir / "nowhere/words.DAW", 3},
        {dir / "words.txt", dir / "folder", 5},
        {dir / "missing.txt", dir / "nowhere/words.DAW", 2},
        {dir / "words.txt", dir / "words.txt/words.DAW", 3},
    };
    for (const TCase& c : cases) {
        TRecorder recorder;
        EXPECT_EQ(InOutCode(c.WordList, c.Dictionary, &recorder), c.Code) << c.Dictionary;
        EXPECT_TRUE(recorder.Events.empty()) << c.Dictionary;
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "words.txt"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "folder"));
}

TEST(InOutErrors, FolderAsWordListOrAsDictionary) {
    support::TScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "folder");
    support::WriteFile(dir / "words.txt", "cat\r\n");
    EXPECT_EQ(InOutCode(dir / "folder", dir / "words.DAW"), 5);
    EXPECT_EQ(InOutCode(dir / "words.txt", dir / "folder"), 5);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "folder"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "words.txt"}));
}

TEST(InOutErrors, EmptyNamesRefusedBeforeTheRun) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\n");
    TRecorder recorder;
    EXPECT_EQ(InOutCode("", dir / "words.DAW", &recorder), 3);
    EXPECT_EQ(InOutCode(dir / "words.txt", "", &recorder), 3);
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}

// A dictionary name that names the word list itself: the conversion would
// destroy its own input.
struct TSameFileCase {
    const char* Name;
    // Makes the dictionary's name for the word list dir/words.txt.
    std::string (*Dictionary)(const support::TScratchDir& dir);
};

// gtest finds this through argument-dependent lookup, so it has to stay in the same namespace as
// TSameFileCase; without it the parameter would be printed as raw bytes.
void PrintTo(const TSameFileCase& test, std::ostream* out) { *out << test.Name; }

class SameFile : public testing::TestWithParam<TSameFileCase> {};

TEST_P(SameFile, IsRefusedBeforeAnythingIsWritten) {
    support::TScratchDir dir;
    const std::string list = "cat\r\ndog\r\n";
    support::WriteFile(dir / "words.txt", list);
    std::filesystem::create_directory(dir.Path() / "sub");
    const std::string dictionary = GetParam().Dictionary(dir);
    const std::vector<std::string> entries = dir.Entries();
    TRecorder recorder;
    try {
        ConvertWith(dir / "words.txt", dictionary, recorder.Status(), recorder.Progress());
        ADD_FAILURE() << "the conversion did not fail";
    } catch (const EBuildError& error) {
        EXPECT_STREQ(error.what(), "The dictionary file would replace the word list");
        EXPECT_EQ(error.FileName(), dictionary);
    }
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_EQ(support::ReadFile(dir / "words.txt"), list);
    EXPECT_EQ(dir.Entries(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Dictionary, SameFile,
    testing::Values(
        TSameFileCase{"SameName", [](const support::TScratchDir& dir) { return dir / "words.txt"; }},
        TSameFileCase{"ThroughTheCurrentFolder", [](const support::TScratchDir& dir) { return dir / "./words.txt"; }},
        TSameFileCase{"ThroughASubfolderAndBack", [](const support::TScratchDir& dir) { return dir / "sub/../words.txt"; }},
        TSameFileCase{"HardLink",
                      [](const support::TScratchDir& dir) {
                          std::filesystem::create_hard_link(dir.Path() / "words.txt", dir.Path() / "words.DAW");
                          return dir / "words.DAW";
                      }}
#ifdef _WIN32
        ,
        // Windows names are not case-sensitive.
        TSameFileCase{"OtherCase", [](const support::TScratchDir& dir) { return dir / "WORDS.TXT"; }}
#else
        ,
        TSameFileCase{"SymbolicLink",
                      [](const support::TScratchDir& dir) {
                          std::filesystem::create_symlink("words.txt", dir.Path() / "words.DAW");
                          return dir / "words.DAW";
                      }},
        TSameFileCase{"SymbolicLinkToTheFolder",
                      [](const support::TScratchDir& dir) {
                          std::filesystem::create_directory_symlink(".", dir.Path() / "here");
                          return dir / "here/words.txt";
                      }}
#endif
        ),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SameFileGuard, OtherFilesAndMissingOnesConvert) {
    // A file of the same content, and a dictionary not there yet, are not the word list.
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\n");
    support::WriteFile(dir / "copy.txt", "cat\r\n");
    ConvertWith(dir / "words.txt", dir / "copy.txt", nullptr, nullptr);
    ConvertWith(dir / "words.txt", dir / "new.DAW", nullptr, nullptr);
    EXPECT_EQ(support::ReadFile(dir / "copy.txt"), support::ReadFile(dir / "new.DAW"));
    EXPECT_EQ(support::ReadFile(dir / "words.txt"), "cat\r\n");
}

TEST(InOutErrors, MessagesOfTheTable) {
    EXPECT_EQ(platform::InOutErrorMessage(2), "File not found");
    EXPECT_EQ(platform::InOutErrorMessage(3), "Invalid filename");
    EXPECT_EQ(platform::InOutErrorMessage(4), "Too many open files");
    EXPECT_EQ(platform::InOutErrorMessage(5), "File access denied");
    EXPECT_EQ(platform::InOutErrorMessage(100), "Read beyond end of file");
    EXPECT_EQ(platform::InOutErrorMessage(101), "Disk full");
    EXPECT_EQ(platform::InOutErrorMessage(106), "Invalid numeric input");
    EXPECT_EQ(platform::InOutErrorMessage(32), "I/O error 32");
    EXPECT_EQ(EIoError(5, "x.DAW").FileName(), "x.DAW");
}

#ifndef _WIN32
std::string ManyWords(int count) {
    std::mt19937 random(1);
    std::string list;
    for (int i = 0; i < count; ++i) {
        for (int length = 3 + random() % 8; length > 0; --length) list += static_cast<char>('a' + random() % 26);
        list += "\n";
    }
    return list;
}

// Converts in a child process whose files may not grow beyond limit bytes;
// exits with the error's code.
[[noreturn]] void ConvertUnderFileSizeLimit(const std::string& wordList, const std::string& dictionary, rlim_t limit,
                                           const TBuildLimits& limits = {}) {
    const rlimit fileSize{limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        ConvertWordList(TWordListSource::File(wordList), TDictionaryTarget::File(dictionary), {}, limits);
    } catch (const EIoError& error) {
        _exit(error.Code());
    }
    _exit(0);
}

TEST(InOutErrors, DiskFullKeepsTheExistingDictionary) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", ManyWords(3000));
    support::WriteFile(dir / "words.DAW", OldDictionary);
    // Writes beyond a file size limit fail with EFBIG, as on a full disk.
    EXPECT_EXIT(ConvertUnderFileSizeLimit(dir / "words.txt", dir / "words.DAW", 5000),
        testing::ExitedWithCode(101), "");
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), OldDictionary);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}

// The words kept in a scratch file beside the dictionary fill the disk
// while the list is read: the same error, and the same dictionary kept.
TEST(InOutErrors, DiskFullWithTheWordsInAFileKeepsTheExistingDictionary) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", ManyWords(3000));
    support::WriteFile(dir / "words.DAW", OldDictionary);
    TBuildLimits limits;
    limits.WordMemory = 1;
    EXPECT_EXIT(ConvertUnderFileSizeLimit(dir / "words.txt", dir / "words.DAW", 2000, limits),
        testing::ExitedWithCode(101), "");
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), OldDictionary);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}
#endif

// A scratch file for the words cannot be made where the dictionary is to
// go: the error that the dictionary itself would have met, naming it.
TEST(InOutErrors, MissingFolderOfTheDictionaryWithTheWordsInAFile) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\ndog\r\n");
    TBuildLimits limits;
    limits.WordMemory = 1;
    try {
        ConvertWordList(TWordListSource::File(dir / "words.txt"), TDictionaryTarget::File(dir / "nowhere/words.DAW"),
                        {}, limits);
        ADD_FAILURE() << "the conversion did not fail";
    } catch (const EIoError& error) {
        EXPECT_EQ(error.Code(), 3);
        EXPECT_EQ(error.FileName(), dir / "nowhere/words.DAW");
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}

#ifdef _WIN32
// Keeps a file open the way another program would, sharing nothing.
class THeldFile {
public:
    explicit THeldFile(const std::string& name)
        : Handle_(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (Handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + name);
    }
    ~THeldFile() { CloseHandle(Handle_); }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

private:
    HANDLE Handle_;
};

struct THeldCase {
    const char* Name;
    const char* Held;       // the file another program has open
    const char* LastEvent;  // the last notification before the failure, "" for none
};

// Names a case in test listings by its name, not its bytes.
void PrintTo(const THeldCase& c, std::ostream* out) { *out << c.Name; }

class HeldFiles : public testing::TestWithParam<THeldCase> {};

TEST_P(HeldFiles, FailWithTheSharingViolation) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\n");
    support::WriteFile(dir / "words.DAW", OldDictionary);
    TRecorder recorder;
    std::string message;
    {
        const THeldFile held(dir / GetParam().Held);
        EXPECT_EQ(InOutCode(dir / "words.txt", dir / "words.DAW", &recorder, &message), 32);
    }
    EXPECT_EQ(message, "I/O error 32");
    EXPECT_EQ(recorder.Events.empty() ? "" : recorder.Events.back(), GetParam().LastEvent);
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), OldDictionary);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}

INSTANTIATE_TEST_SUITE_P(InOutErrors, HeldFiles,
                         // A dictionary another program holds is found before the list is read.
                         testing::Values(THeldCase{"WordList", "words.txt", ""},
                                         THeldCase{"Dictionary", "words.DAW", ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(InOutErrors, ReadOnlyDictionaryIsRefused) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\n");
    support::WriteFile(dir / "words.DAW", OldDictionary);
    ASSERT_TRUE(SetFileAttributesA((dir / "words.DAW").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(InOutCode(dir / "words.txt", dir / "words.DAW"), 5);
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), OldDictionary);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}

TEST(InOutErrors, NamesWindowsCannotHold) {
    // Characters that no Windows file name may contain give "Invalid filename".
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\r\n");
    EXPECT_EQ(InOutCode(dir / "wo<rds.txt", dir / "words.DAW"), 3);
    EXPECT_EQ(InOutCode(dir / "words.txt", dir / "wo|rds.DAW"), 3);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"words.txt"});
}
#endif

TEST(InOutErrors, FailedReadKeepsTheExistingDictionary) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.DAW", OldDictionary);
    EXPECT_EQ(InOutCode(dir / "missing.txt", dir / "words.DAW"), 2);
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), OldDictionary);
}

TEST(Replacing, AnExistingDictionaryIsReplacedWhole) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "a\r\n");
    support::WriteFile(dir / "words.DAW", std::string(1000, 'x'));
    ConvertWith(dir / "words.txt", dir / "words.DAW", nullptr, nullptr);
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), std::string("\0\0\3\0\0\0\3\x61", 8));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"words.DAW", "words.txt"}));
}

struct TControlCase {
    const char* Name;
    // A std::string rather than a char pointer, since the lists contain zero bytes, both as
    // control characters and within UTF-16 text.
    std::string WordList;
    const char* Message;
};

// Names a case in test listings by its name, not its bytes.
void PrintTo(const TControlCase& c, std::ostream* out) { *out << c.Name; }

class ControlCharacters : public testing::TestWithParam<TControlCase> {};

TEST_P(ControlCharacters, FailTheRunBeforeAnyDictionary) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", GetParam().WordList);
    support::WriteFile(dir / "old.DAW", OldDictionary);
    // On one thread and on three: the same lines shown.
    TBuildOptions parallel;
    parallel.Threads = 3;
    std::vector<std::vector<std::string>> shown;
    for (const TBuildOptions& options : {TBuildOptions{}, parallel}) {
        TRecorder recorder;
        try {
            ConvertWith(dir / "words.txt", dir / "words.DAW", recorder.Status(), recorder.Progress(),
                                       options);
            ADD_FAILURE() << "the conversion did not fail";
        } catch (const EBuildError& error) {
            EXPECT_STREQ(error.what(), GetParam().Message);
            EXPECT_EQ(error.FileName(), dir / "words.txt");
        }
        for (const auto& event : recorder.Events) EXPECT_EQ(event.rfind("S:", 0), 0u) << "only lines were shown";
        shown.push_back(recorder.Events);
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"old.DAW", "words.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    WordList, ControlCharacters,
    testing::Values(TControlCase{"Tab", "cat\r\n\r\ndog\tdogs\r\n",
                                 "Line 3 of the word list contains the control character 0x09"},
                    TControlCase{"Delete", "a\nb\nc\x7F\n", "Line 3 of the word list contains the control character 0x7F"},
                    TControlCase{"Nul", std::string("\0x\n", 3), "Line 1 of the word list contains the control character 0x00"},
                    TControlCase{"UnitSeparatorWithinABlock", "abcdefgh\x1Fijklmnopqrstuvwxyz\n",
                                 "Line 1 of the word list contains the control character 0x1F"},
                    TControlCase{"Utf16Tab", support::Utf16Bytes(u"cat\r\nd\tg"),
                                 "Line 2 of the word list contains the control character 0x09"},
                    TControlCase{"Utf16Nul", support::Utf16Bytes(std::u16string(u"ab\ncd\0", 6), true),
                                 "Line 2 of the word list contains the control character 0x00"},
                    TControlCase{"Utf16HighSurrogateAlone", support::Utf16Bytes(u"cat\r\nd\xD83Dg\r\n"),
                                 "Line 2 of the word list contains the unpaired UTF-16 surrogate 0xD83D"},
                    TControlCase{"Utf16LowSurrogateAlone", support::Utf16Bytes(u"\xDE00", true),
                                 "Line 1 of the word list contains the unpaired UTF-16 surrogate 0xDE00"},
                    TControlCase{"Utf16HighSurrogateAtTheEnd", support::Utf16Bytes(u"cat\r\n\r\n\xD83D"),
                                 "Line 3 of the word list contains the unpaired UTF-16 surrogate 0xD83D"},
                    TControlCase{"Utf16SurrogateRightAfterACarriageReturn", support::Utf16Bytes(u"cat\r\xDC00"),
                                 "Line 2 of the word list contains the unpaired UTF-16 surrogate 0xDC00"},
                    TControlCase{"Utf16OddFinalByte", support::Utf16Bytes(u"cat\ndog\n\x00E9t") + "e",
                                 "Line 3 of the word list ends in the middle of a UTF-16 character"},
                    TControlCase{"Escape", "\n\n\n\n\n\n\n\n\n\n\x1B", "Line 11 of the word list contains the control character 0x1B"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A dictionary file given as the word list is named as such, before any
// line is shown or anything written, whether the list is a file, bytes in
// memory or a stream; bytes that only begin like one (the header, then no
// records, or records past the file) fail at their first byte as any list
// with a control character does.
struct TDictionaryFileCase {
    const char* Name;
    std::string Bytes;
    bool Dictionary;  // refused as a dictionary file, else for the control character
};

void PrintTo(const TDictionaryFileCase& c, std::ostream* out) { *out << c.Name; }

class DictionaryFiles : public testing::TestWithParam<TDictionaryFileCase> {};

// cat, cats, dog, dogs, as the builder writes them.
const std::string CatsAndDogs(
    "\x00\x00\x03\x00\x00\x00\x0A\x61\x00\x00\x0F\x74\x00\x00\x03\x73\x00\x00\x16\x6F\x00\x00\x0F\x67\x00\x00\x04\x63"
    "\x00\x00\x12\x64",
    32);

TEST_P(DictionaryFiles, AreNamedAsSuchNotAsControlCharacters) {
    const TDictionaryFileCase& c = GetParam();
    support::TScratchDir dir;
    support::WriteFile(dir / "words.DAW", c.Bytes);
    const std::string message = c.Dictionary ? "The word list is a dictionary file"
                                             : "Line 1 of the word list contains the control character 0x00";
    const auto refused = [&](const TWordListSource& source) {
        TRecorder recorder;
        std::vector<std::uint8_t> memory;
        try {
            ConvertWith(source, TDictionaryTarget::Memory(memory), recorder.Status(), recorder.Progress());
            ADD_FAILURE() << "the conversion did not fail";
        } catch (const EBuildError& error) {
            EXPECT_EQ(error.what(), message);
            EXPECT_EQ(error.FileName(), source.Name());
        }
        if (c.Dictionary) {
            EXPECT_EQ(recorder.Events, std::vector<std::string>{}) << "nothing is shown";
        }
        EXPECT_TRUE(memory.empty());
    };
    refused(TWordListSource::File(dir / "words.DAW"));
    refused(TWordListSource::Memory(c.Bytes, "words"));
    EXPECT_EQ(support::ReadFile(dir / "words.DAW"), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    WordList, DictionaryFiles,
    testing::Values(TDictionaryFileCase{"BuiltDictionary", CatsAndDogs, true},
                    TDictionaryFileCase{"HeaderAlone", std::string("\0\0\3\0", 4), true},
                    TDictionaryFileCase{"HeaderThenText", std::string("\0\0\3\0cat\n", 8), false},
                    TDictionaryFileCase{"CutShort", CatsAndDogs.substr(0, CatsAndDogs.size() - 1), false},
                    TDictionaryFileCase{"ChildPastTheEnd", std::string("\0\0\3\0\0\0\x0B\x61", 8), false},
                    TDictionaryFileCase{"CapitalLetter", std::string("\0\0\3\0\0\0\3\x41", 8), false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A stream of unknown length is told by its first records alone.
TEST(DictionaryFiles, AStreamIsToldByItsFirstRecords) {
    std::size_t at = 0;
    const TWordListSource stream = TWordListSource::Stream(
        [&at](char* buffer, std::size_t size) {
            const std::size_t part = std::min(size, CatsAndDogs.size() - at);
            std::memcpy(buffer, CatsAndDogs.data() + at, part);
            at += part;
            return part;
        },
        "stream");
    std::vector<std::uint8_t> memory;
    try {
        ConvertWordList(stream, TDictionaryTarget::Memory(memory));
        ADD_FAILURE() << "the conversion did not fail";
    } catch (const EBuildError& error) {
        EXPECT_STREQ(error.what(), "The word list is a dictionary file");
        EXPECT_EQ(error.FileName(), "stream");
    }
}

#ifndef _WIN32
// The first control character decides the error: a line that goes on and on
// after it (a binary file, /dev/zero) is not read to its end. Here the pipe
// is never closed: waiting for the line's end would wait for ever.
TEST(ControlCharacters, EndTheInputWithoutReadingOn) {
    TInputPipe input("cat\nd\x01g" + std::string(200'000, 'x'));
    std::vector<std::uint8_t> bytes;
    try {
        ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::Memory(bytes), nullptr, nullptr);
        ADD_FAILURE() << "the conversion did not fail";
    } catch (const EBuildError& error) {
        EXPECT_STREQ(error.what(), "Line 2 of the word list contains the control character 0x01");
        EXPECT_EQ(error.FileName(), "standard input");
    }
    EXPECT_FALSE(input.ClosedByItself()) << "the rest of the line was read";
}
#endif

// A long list, on one thread or several: the line of the error counts every
// line before it, empty ones too, and a control character after it, on the
// next line or further on, does not count.
TEST(ControlCharacters, AreNamedByTheirLineInALongList) {
    std::string list;
    for (int line = 1; line < 2'500; ++line) {
        if (line % 7 == 0) {
            list += "\r\n";
            continue;
        }
        for (int n = line; n > 0; n /= 26) list += static_cast<char>('a' + n % 26);
        list += line % 2 ? "\n" : "\r\n";
    }
    list += "ab\x01" "c\nlater\x03\n";  // the next line: the first decides
    for (int line = 0; line < 500; ++line) list += "z\n";
    list += "y\x02\n";
    for (int line = 0; line < 500; ++line) list += "x\n";
    TBuildOptions parallel;
    parallel.Threads = 3;
    for (const TBuildOptions& options : {TBuildOptions{}, parallel}) {
        for (const bool inMemory : {false, true}) {
            TScratchDir dir;
            support::WriteFile(dir / "words.txt", list);
            std::vector<std::uint8_t> bytes;
            try {
                if (inMemory)
                    ConvertWith(TWordListSource::Memory(list, "words"), TDictionaryTarget::Memory(bytes), nullptr,
                                    nullptr, options);
                else
                    ConvertWith(dir / "words.txt", dir / "words.DAW", nullptr, nullptr, options);
                ADD_FAILURE() << "the conversion did not fail";
            } catch (const EBuildError& error) {
                EXPECT_STREQ(error.what(), "Line 2500 of the word list contains the control character 0x01")
                    << "threads " << options.Threads << (inMemory ? ", in memory" : "");
            }
        }
    }
}

// A high surrogate must be followed by a low one, DC00..DFFF; any other
// unit after it, below or above that range, leaves it unpaired.
TEST(ControlCharacters, AHighSurrogateTakesOnlyALowOne) {
    for (const std::u16string& text : {std::u16string(u"cat\nd\xD83D\xE000"), std::u16string(u"cat\nd\xD83D\xFFFF"),
                                       std::u16string(u"cat\nd\xDBFF\xDBFF\xDC00"), std::u16string(u"cat\nd\xD83D" "a")}) {
        for (const bool bigEndian : {false, true}) {
            const std::string list = support::Utf16Bytes(text, bigEndian);
            std::vector<std::uint8_t> bytes;
            try {
                ConvertWith(TWordListSource::Memory(list, "words"), TDictionaryTarget::Memory(bytes), nullptr,
                                nullptr);
                ADD_FAILURE() << "taken: unit " << static_cast<unsigned>(text.back());
            } catch (const EBuildError& error) {
                char expected[80];
                std::snprintf(expected, sizeof expected,
                              "Line 2 of the word list contains the unpaired UTF-16 surrogate 0x%04X",
                              static_cast<unsigned>(text[5]));
                EXPECT_STREQ(error.what(), expected) << "unit " << static_cast<unsigned>(text.back());
            }
        }
    }
}

#ifndef _WIN32
// A line longer than a word can be is refused as soon as reading passes that
// length: from a pipe that is never closed, waiting for the line's end would
// wait for ever.
TEST(Limits, ALongLineEndsTheInputWithoutReadingOn) {
    TInputPipe input("cat\n" + std::string(4'194'304 + 200'000, 'q'));
    std::vector<std::uint8_t> bytes;
    try {
        ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::Memory(bytes, "out"), nullptr, nullptr);
        ADD_FAILURE() << "the conversion did not fail";
    } catch (const EBuildError& error) {
        EXPECT_STREQ(error.what(), "Dictionary too large: more than 4194303 records, the format holds at most 4194303");
        EXPECT_EQ(error.FileName(), "out");
    }
    EXPECT_FALSE(input.ClosedByItself()) << "the rest of the line was read";
}
#endif

TEST(Limits, RecordCountAtTheFormatsLimit) {
    // A word of n equal letters has n nodes of n different heights: n records.
    support::TScratchDir dir;
    const std::size_t limit = 4'194'303;
    support::WriteFile(dir / "fits.txt", std::string(limit, 'z'));
    support::WriteFile(dir / "over.txt", std::string(limit + 1, 'z'));
    support::WriteFile(dir / "over.DAW", OldDictionary);
    ConvertWith(dir / "fits.txt", dir / "fits.DAW", nullptr, nullptr);
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "fits.DAW"), 4 * (limit + 1));
    // Millions of progress values: keep the statuses and count the rest.
    std::vector<std::string> statuses;
    std::int64_t progressSinceStatus = 0;
    std::int32_t lastProgress = 0;
    try {
        ConvertWith(
            dir / "over.txt", dir / "over.DAW",
            [&](const std::string& text) {
                statuses.push_back(text.size() > 30 ? "<line>" : text);
                progressSinceStatus = 0;
            },
            [&](std::int32_t percent) {
                ++progressSinceStatus;
                lastProgress = percent;
            });
        FAIL() << "the conversion did not fail";
    } catch (const EBuildError& error) {
        EXPECT_STREQ(error.what(), "Dictionary too large: more than 4194303 records, the format holds at most 4194303");
        EXPECT_EQ(error.FileName(), dir / "over.DAW");
    }
    // Refused as the line is read: no phase after the reading began.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Updating counts"), 0);
    EXPECT_EQ(progressSinceStatus, 0);
    EXPECT_EQ(lastProgress, 0);
    EXPECT_EQ(support::ReadFile(dir / "over.DAW"), OldDictionary);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fits.DAW", "fits.txt", "over.DAW", "over.txt"}));
}

}  // namespace

}  // namespace dictconv::builder
