// Word lists from standard input and from memory, dictionaries to standard
// output and into memory: the bytes and notifications of the named files,
// and what each leaves behind when the run fails or is stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "Recorder.h"
#include "TestFiles.h"
#include "dictconv/Build.h"

namespace dictconv::builder {

namespace {

using support::TScratchDir;

#ifdef _WIN32
int OpenFd(const std::string& name, int flags) { return _open(name.c_str(), flags | _O_BINARY, 0666); }
int DupFd(int fd) { return _dup(fd); }
void Dup2Fd(int from, int to) { _dup2(from, to); }
void CloseFd(int fd) { _close(fd); }
#else
int OpenFd(const std::string& name, int flags) { return ::open(name.c_str(), flags, 0666); }
int DupFd(int fd) { return ::dup(fd); }
void Dup2Fd(int from, int to) { ::dup2(from, to); }
void CloseFd(int fd) { ::close(fd); }
#endif

// Puts a file in the place of one of the process's standard streams for
// the object's life. Windows keeps the streams' handles apart from the C
// descriptors, so they are set there too.
class TRedirect {
public:
    TRedirect(int stream, const std::string& name, int flags) : Stream_(stream), Saved_(DupFd(stream)) {
        const int fd = OpenFd(name, flags);
        EXPECT_GE(fd, 0) << name;
        Dup2Fd(fd, stream);
        CloseFd(fd);
        SetHandle();
    }
    ~TRedirect() {
        Dup2Fd(Saved_, Stream_);
        CloseFd(Saved_);
        SetHandle();
    }
    TRedirect(const TRedirect&) = delete;
    TRedirect& operator=(const TRedirect&) = delete;

private:
    void SetHandle() {
#ifdef _WIN32
        SetStdHandle(Stream_ == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE,
                     reinterpret_cast<HANDLE>(_get_osfhandle(Stream_)));
#endif
    }
    int Stream_;
    int Saved_;
};

#ifdef _WIN32
constexpr int ReadFlags = _O_RDONLY;
constexpr int WriteFlags = _O_WRONLY | _O_CREAT | _O_TRUNC;
#else
constexpr int ReadFlags = O_RDONLY;
constexpr int WriteFlags = O_WRONLY | O_CREAT | O_TRUNC;
#endif

struct TResult {
    std::vector<std::uint8_t> Bytes;
    std::vector<std::string> Events;
    TBuildStats Stats;
};

// The lists every source and target must agree on: line ends of each kind,
// capitals, repeats, a mark at the start, byte 26, UTF-16 with the text's
// own mark after its own, and enough words for several status lines.
std::vector<std::string> Lists() {
    std::string many;
    for (int i = 0; i < 3000; ++i) {
        many += 'w';
        many += std::to_string(i * 7919 % 3001);
        many += i % 2 ? "\n" : "\r\n";
    }
    return {"", "cat\r\ncats\r\ndog\r\ndogs\r\n", "\xEF\xBB\xBF" "Zoo\rzoo\nab\r\n\r\nb", "a\nb\x1A" "c\n",
            support::Utf16Bytes(u"\uFEFFZoo\r\nzo\u00EB\nab"), many};
}

TBuildOptions Options(unsigned threads) {
    TBuildOptions options;
    options.Threads = threads;
    return options;
}

TResult FromFileToFile(const std::string& list, unsigned threads) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", list);
    TResult result;
    TRecorder recorder;
    result.Stats = ConvertWith(dir / "words.txt", dir / "words.DAW", recorder.Status(), recorder.Progress(),
                                   Options(threads));
    result.Bytes = support::ReadBytes(dir / "words.DAW");
    result.Events = recorder.Events;
    return result;
}

// Converts with the source and target given, standard streams redirected
// to files of a scratch folder.
TResult Convert(const std::string& list, TWordListSource::TKind from, TDictionaryTarget::TKind to,
                unsigned threads) {
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", list);
    TResult result;
    TRecorder recorder;
    const TWordListSource source = from == TWordListSource::TKind::File ? TWordListSource::File(dir / "words.txt")
                                   : from == TWordListSource::TKind::Memory
                                       ? TWordListSource::Memory(list, "the list")
                                       : TWordListSource::StandardInput();
    const TDictionaryTarget target = to == TDictionaryTarget::TKind::File ? TDictionaryTarget::File(dir / "out.DAW")
                                     : to == TDictionaryTarget::TKind::Memory
                                         ? TDictionaryTarget::Memory(result.Bytes)
                                         : TDictionaryTarget::StandardOutput();
    {
        std::optional<TRedirect> in, out;
        if (from == TWordListSource::TKind::StandardInput) in.emplace(0, dir / "words.txt", ReadFlags);
        if (to == TDictionaryTarget::TKind::StandardOutput) out.emplace(1, dir / "out.DAW", WriteFlags);
        result.Stats = ConvertWith(source, target, recorder.Status(), recorder.Progress(), Options(threads));
    }
    if (to != TDictionaryTarget::TKind::Memory) result.Bytes = support::ReadBytes(dir / "out.DAW");
    result.Events = recorder.Events;
    return result;
}

// Every source with every target, on one thread and on several,
// gives the named files' bytes, notifications and figures.
TEST(SourcesAndTargets, GiveTheBytesOfTheNamedFiles) {
    using S = TWordListSource::TKind;
    using T = TDictionaryTarget::TKind;
    for (const std::string& list : Lists()) {
        for (unsigned threads : {1u, 3u}) {
            const TResult expected = FromFileToFile(list, threads);
            for (S from : {S::File, S::StandardInput, S::Memory}) {
                for (T to : {T::File, T::StandardOutput, T::Memory}) {
                    const TResult got = Convert(list, from, to, threads);
                    const std::string where = "source " + std::to_string(int(from)) + ", target " +
                                              std::to_string(int(to)) + ", threads " + std::to_string(threads) +
                                              ", list of " + std::to_string(list.size()) + " bytes";
                    EXPECT_EQ(got.Bytes, expected.Bytes) << where;
                    EXPECT_EQ(got.Events, expected.Events) << where;
                    EXPECT_EQ(got.Stats.WordsAdded, expected.Stats.WordsAdded) << where;
                    EXPECT_EQ(got.Stats.BytesWritten, expected.Stats.BytesWritten) << where;
                }
            }
        }
    }
}

// A line longer than the longest word a dictionary holds is refused as soon
// as reading passes that length, from every source and either way of
// reading, with what follows in the line unread: a control character there
// is not reached. A line with a letter left out before that length is read
// past, unkept (a control character in its rest still ends the list); one
// whose only such letter comes after it, or whose last letter it cuts, is
// refused.
TEST(SourcesAndTargets, ALinePastTheLongestWordIsRefusedAsItPassesIt) {
    using S = TWordListSource::TKind;
    constexpr std::size_t Longest = 4'194'303;
    const std::string over(Longest + 1, 'q');
    const std::string tooLarge = "Dictionary too large: more than 4194303 records, the format holds at most 4194303";
    const struct {
        const char* Name;
        std::string List;
        std::string Letters;
        std::string Error;  // empty: the list converts as "cat\ndog\n"
        std::int64_t LeftOut;
    } cases[] = {
        {"ControlCharacterPastTheLength", "cat\n" + over + "\x01" "dog\n", "", tooLarge, 0},
        {"NoLineEnd", "cat\n" + over, "", tooLarge, 0},
        // Read again to be sorted, after a word out of order.
        {"AfterAWordOutOfOrder", "dog\ncat\n" + over + "\x01" "dog\n", "", tooLarge, 0},
        {"ControlCharacterWithinTheLength", "cat\n" + std::string(Longest, 'q') + "\x01",  "",
         "Line 2 of the word list contains the control character 0x01", 0},
        {"Utf16", support::Utf16Bytes(u"cat\r\n" + std::u16string(Longest + 1, u'q') + u"\x01"), "", tooLarge, 0},
        {"KeptLetters", "cat\r\n" + over + "\r\ndog\r\n", "acdgoqt", tooLarge, 0},
        {"LetterLeftOutFirst", "cat\r\n#" + over + "\r\ndog\r\n", "acdgoqt", "", 1},
        {"LetterLeftOutFirstThenAControlCharacter", "cat\n#" + over + "\x01" "dog\n", "acdgoqt",
         "Line 2 of the word list contains the control character 0x01", 0},
        {"LetterLeftOutOnlyPastTheLength", "cat\n" + over + "#\ndog\n", "acdgoqt", tooLarge, 0},
        {"KeptLetterCutByTheLength", "cat\n" + std::string(Longest, 'q') + "\xC3\xA9\ndog\n", "acdgoqt\xC3\xA9",
         tooLarge, 0},
    };
    const std::vector<std::uint8_t> catAndDog = FromFileToFile("cat\ndog\n", 1).Bytes;
    support::TScratchDir dir;
    for (const auto& c : cases) {
        support::WriteFile(dir / "words.txt", c.List);
        for (const S from : {S::File, S::StandardInput, S::Memory}) {
            for (const unsigned threads : {1u, 3u}) {
                const std::string where = std::string(c.Name) + ", source " + std::to_string(int(from)) +
                                          ", threads " + std::to_string(threads);
                TBuildOptions options = Options(threads);
                options.KeepOnlyLetters = c.Letters;
                const TWordListSource source = from == S::File     ? TWordListSource::File(dir / "words.txt")
                                               : from == S::Memory ? TWordListSource::Memory(c.List, "the list")
                                                                   : TWordListSource::StandardInput();
                std::vector<std::uint8_t> bytes;
                std::optional<TRedirect> in;
                if (from == S::StandardInput) in.emplace(0, dir / "words.txt", ReadFlags);
                try {
                    const TBuildStats stats =
                        ConvertWith(source, TDictionaryTarget::Memory(bytes, "out"), nullptr, nullptr, options);
                    EXPECT_EQ(c.Error, "") << where;
                    EXPECT_EQ(bytes, catAndDog) << where;
                    EXPECT_EQ(stats.LeftOutWords, c.LeftOut) << where;
                } catch (const EBuildError& error) {
                    EXPECT_EQ(error.what(), c.Error) << where;
                    if (c.Error == tooLarge) {
                        EXPECT_EQ(error.FileName(), "out") << where;
                    }
                }
            }
        }
    }
}

// A stop asked for before the run ends it with most of the list unread:
// reading in blocks on several threads, and reading past a long line of a
// letter left out, which polls the stop between the blocks it reads. Standard input from the file shares its place in the
// file, which tells how far the reading came.
TEST(SourcesAndTargets, AStopEndsALongReadBetweenItsBlocks) {
    support::TScratchDir dir;
    std::string words;
    for (int i = 0; words.size() < (std::size_t{16} << 20); ++i) {
        words += 'w';
        words += std::to_string(i);
        words += '\n';
    }
    const struct {
        const char* Name;
        std::string List;
        unsigned Threads;
        const char* Letters;
    } cases[] = {
        {"ReadInBlocks", words, 3, ""},
        {"LineReadPast", "#" + std::string(std::size_t{16} << 20, 'q') + "\ncat\n", 1, "act"},
    };
    for (const auto& c : cases) {
        support::WriteFile(dir / "words.txt", c.List);
        TBuildOptions options;
        options.Threads = c.Threads;
        options.KeepOnlyLetters = c.Letters;
        const std::atomic<bool> stop{true};
        options.StopRequested = &stop;
        std::vector<std::uint8_t> bytes;
        TRedirect in(0, dir / "words.txt", ReadFlags);
        EXPECT_THROW(ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::Memory(bytes), nullptr,
                                     nullptr, options),
                     EStopped)
            << c.Name;
#ifdef _WIN32
        const long long read = _lseeki64(0, 0, SEEK_CUR);
#else
        const long long read = ::lseek(0, 0, SEEK_CUR);
#endif
        EXPECT_GE(read, 0) << c.Name;
        EXPECT_LT(read, static_cast<long long>(c.List.size() / 2)) << c.Name << ": bytes read before the stop was seen";
    }
}

#ifndef _WIN32
// A pipe has no size: standard input from one is read line by line as it
// comes, whatever the threads, and never read twice.
TEST(SourcesAndTargets, StandardInputFromAPipe) {
    const std::string list = Lists().back();
    const TResult expected = FromFileToFile(list, 1);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < list.size();) {
            const ssize_t n = ::write(fds[1], list.data() + at, std::min<std::size_t>(list.size() - at, 1000));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    const int saved = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    std::vector<std::uint8_t> bytes;
    TRecorder recorder;
    ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::Memory(bytes), recorder.Status(),
                    recorder.Progress(), Options(3));
    ::dup2(saved, 0);
    ::close(saved);
    writer.join();
    EXPECT_EQ(bytes, expected.Bytes);
    EXPECT_EQ(recorder.Events, expected.Events);
}

// A reader of standard output that went away is a write error naming
// standard output, not the end of the program; a full device is "Disk full".
TEST(SourcesAndTargets, WriteErrorsOnStandardOutput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const int saved = ::dup(1);
    ::dup2(fds[1], 1);
    ::close(fds[1]);
    int code = 0;
    std::string name;
    try {
        ConvertWith(TWordListSource::Memory("cat\n", "list"), TDictionaryTarget::StandardOutput(), nullptr,
                        nullptr);
    } catch (const EIoError& error) {
        code = error.Code();
        name = error.FileName();
    }
    ::dup2(saved, 1);
    ::close(saved);
    EXPECT_EQ(code, EPIPE);
    EXPECT_EQ(name, "standard output");

    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    TRedirect out(1, "/dev/full", O_WRONLY);
    try {
        ConvertWith(TWordListSource::Memory("cat\n", "list"), TDictionaryTarget::StandardOutput(), nullptr,
                        nullptr);
        ADD_FAILURE() << "writing to a full device did not fail";
    } catch (const EIoError& error) {
        EXPECT_EQ(error.Code(), 101);
        EXPECT_EQ(error.FileName(), "standard output");
    }
}
#endif

// A failure or a stop writes nothing to standard output and leaves the
// caller's vector as it was; the errors name the source's display name.
TEST(SourcesAndTargets, NothingIsWrittenUnlessTheRunCompletes) {
    support::TScratchDir dir;
    std::vector<std::uint8_t> kept{1, 2, 3};
    try {
        ConvertWith(TWordListSource::Memory("cat\nd\x01g\n", "pasted words"), TDictionaryTarget::Memory(kept),
                        nullptr, nullptr);
        ADD_FAILURE() << "a control character did not fail the run";
    } catch (const EBuildError& error) {
        EXPECT_EQ(error.FileName(), "pasted words");
        EXPECT_STREQ(error.what(), "Line 2 of the word list contains the control character 0x01");
    }
    EXPECT_EQ(kept, (std::vector<std::uint8_t>{1, 2, 3}));

    // Stopped at the final progress -1, once the records are all in memory.
    std::atomic<bool> stop{false};
    TBuildOptions options;
    options.StopRequested = &stop;
    std::string phase;
    const TStatusProc status = [&](const std::string& text) { phase = text; };
    const TProgressProc progress = [&](std::int32_t percent) {
        if (phase == "Writing nodes" && percent == -1) stop = true;
    };
    for (const bool toOutput : {false, true}) {
        std::optional<TRedirect> out;
        if (toOutput) out.emplace(1, dir / "out.DAW", WriteFlags);
        stop = false;
        try {
            ConvertWith(TWordListSource::Memory("cat\ndog\n", "list"),
                            toOutput ? TDictionaryTarget::StandardOutput() : TDictionaryTarget::Memory(kept),
                            status, progress, options);
            ADD_FAILURE() << "the run was not stopped";
        } catch (const EStopped& error) {
            EXPECT_EQ(error.FileName(), "list");
        }
    }
    EXPECT_EQ(kept, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(support::ReadFile(dir / "out.DAW"), "");
}

// A dictionary that would replace its word list is refused before anything
// is read or written, whichever side is a standard stream: standard input
// from the file that the dictionary names (by any of its names), standard
// output to the list (appending to it, or read and written in place), and
// both streams on one file. The error names the dictionary. A list in memory
// is bytes: its display name is no file, and a stream that is no regular
// file is compared with nothing.
TEST(SourcesAndTargets, ADictionaryThatWouldReplaceTheListIsRefused) {
#ifdef _WIN32
    constexpr int AppendFlags = _O_WRONLY | _O_APPEND;
    constexpr int InPlaceFlags = _O_RDWR;
#else
    constexpr int AppendFlags = O_WRONLY | O_APPEND;
    constexpr int InPlaceFlags = O_RDWR;
#endif
    support::TScratchDir dir;
    support::WriteFile(dir / "words.txt", "cat\n");
    std::filesystem::create_hard_link(dir.Path() / "words.txt", dir.Path() / "linked.txt");
    const auto refused = [&](const TWordListSource& source, const TDictionaryTarget& target) {
        std::vector<std::string> events;
        try {
            ConvertWith(source, target, [&](const std::string& text) { events.push_back(text); },
                            [&](std::int32_t) { events.emplace_back("progress"); });
            ADD_FAILURE() << "not refused: " << source.Name() << " into " << target.Name();
        } catch (const EBuildError& error) {
            EXPECT_STREQ(error.what(), "The dictionary file would replace the word list");
            EXPECT_EQ(error.FileName(), target.Name());
        }
        EXPECT_TRUE(events.empty()) << source.Name() << " into " << target.Name();
    };
    for (const std::string& name : {dir / "words.txt", dir / "linked.txt", dir / "./words.txt"}) {
        TRedirect in(0, dir / "words.txt", ReadFlags);
        refused(TWordListSource::StandardInput(), TDictionaryTarget::File(name));
    }
    for (const int flags : {AppendFlags, InPlaceFlags}) {
        for (const std::string& name : {dir / "words.txt", dir / "linked.txt"}) {
            TRedirect out(1, dir / "words.txt", flags);
            refused(TWordListSource::File(name), TDictionaryTarget::StandardOutput());
        }
        TRedirect in(0, dir / "linked.txt", ReadFlags);
        TRedirect out(1, dir / "words.txt", flags);
        refused(TWordListSource::StandardInput(), TDictionaryTarget::StandardOutput());
    }
    EXPECT_EQ(support::ReadFile(dir / "words.txt"), "cat\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"linked.txt", "words.txt"}));

    // Other files on the other side are no reason to refuse.
    const std::vector<std::uint8_t> cat = FromFileToFile("cat\n", 1).Bytes;
    {
        TRedirect in(0, dir / "words.txt", ReadFlags);
        ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::File(dir / "in.DAW"), nullptr, nullptr);
    }
    {
        TRedirect in(0, dir / "words.txt", ReadFlags);
        TRedirect out(1, dir / "out.DAW", WriteFlags);
        ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::StandardOutput(), nullptr, nullptr);
    }
    EXPECT_EQ(support::ReadBytes(dir / "in.DAW"), cat);
    EXPECT_EQ(support::ReadBytes(dir / "out.DAW"), cat);
    ConvertWith(TWordListSource::Memory("cat\n", dir / "words.txt"), TDictionaryTarget::File(dir / "words.txt"),
                    nullptr, nullptr);
    EXPECT_EQ(support::ReadBytes(dir / "words.txt"), cat);
#ifndef _WIN32
    // A device on both sides is no file to lose.
    if (::access("/dev/null", R_OK | W_OK) == 0) {
        TRedirect in(0, "/dev/null", ReadFlags);
        TRedirect out(1, "/dev/null", O_WRONLY);
        ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::StandardOutput(), nullptr, nullptr);
        ConvertWith(TWordListSource::StandardInput(), TDictionaryTarget::File("/dev/null"), nullptr, nullptr);
    }
#endif

    // An empty display name is only a name; an empty file name is refused.
    std::vector<std::uint8_t> bytes;
    ConvertWith(TWordListSource::Memory("cat\n", ""), TDictionaryTarget::Memory(bytes, ""), nullptr, nullptr);
    EXPECT_EQ(bytes, cat);
    EXPECT_THROW(ConvertWith(TWordListSource::File(""), TDictionaryTarget::Memory(bytes), nullptr, nullptr),
                 EIoError);
}

}  // namespace

}  // namespace dictconv::builder
