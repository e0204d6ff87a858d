// The dictionary's writer on its own: buffered writing, failures of writes,
// flush and close, a program killed while writing, and names outside ASCII
// through the builder's file layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

#include "DictionaryWriter.h"
#include "SystemFile.h"
#include "SystemIdentity.h"
#include "SystemPaths.h"
#include "TestFiles.h"
#include "TextReader.h"
#include "dictconv/Errors.h"

namespace dictconv::builder {

namespace {

using support::TScratchDir;

TEST(DictionaryWriter, BufferedWritesOfEverySizeArriveInOrder) {
    support::TScratchDir dir;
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
    EXPECT_EQ(support::ReadFile(dir / "out.DAW"), expected);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.DAW"});
}

TEST(DictionaryWriter, UncommittedFileIsRemoved) {
    support::TScratchDir dir;
    support::WriteFile(dir / "out.DAW", "old");
    {
        TDictionaryWriter writer;
        writer.Create(dir / "out.DAW");
        writer.Write("new", 3);
        writer.Close();
    }
    EXPECT_EQ(support::ReadFile(dir / "out.DAW"), "old");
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
    } catch (const EIoError& error) {
        EXPECT_EQ(error.FileName(), device);
        return error.Code();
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

#ifdef _WIN32
TEST(DictionaryWriter, DeviceIsWrittenDirectly) {
    // NUL takes every write; there is no file to keep safe, so no temporary one.
    support::TScratchDir dir;
    TDictionaryWriter writer;
    writer.Create(dir / "NUL");
    EXPECT_TRUE(writer.TempName().empty());
    writer.Write(std::string(3 << 20, 'x').data(), 3 << 20);
    writer.Write("abcd", 4);
    writer.Commit();
    EXPECT_EQ(writer.BytesWritten(), (3u << 20) + 4);
    EXPECT_TRUE(dir.Entries().empty());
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
    std::optional<support::TScratchDir> scratch;
    std::string folder;
    if (const char* given = std::getenv(FolderVariable); given != nullptr && *given != '\0') {
        folder = given;
    } else {
        scratch.emplace();
        folder = scratch->Path().string();
        support::WriteFile(*scratch / "out.DAW", "old");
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
    EXPECT_EQ(support::ReadFile(*scratch / "out.DAW"), "old");
    EXPECT_EQ(scratch->Entries(), std::vector<std::string>{"out.DAW"});
}

TEST(FileNames, Utf8NamesNameTheirFiles) {
    // Every name is UTF-8; Windows gets it as its wide name. The files are
    // looked for by std::filesystem, which knows the names as UTF-8 too.
    support::TScratchDir dir;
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
    EXPECT_FALSE(platform::IsSameFile(utf8(listPath), utf8(dictionaryPath)));
}

#ifdef _WIN32
TEST(FileNames, BytesThatAreNotUtf8NameNoFile) {
    support::TScratchDir dir;
    const std::string name = dir.Path().string() + "\\w\xF6rter.txt";
    TTextReader reader;
    try {
        reader.Open(name);
        ADD_FAILURE() << "opened";
    } catch (const EIoError& error) {
        EXPECT_EQ(error.Code(), 3);
        EXPECT_EQ(error.FileName(), name);
    }
}
#else
TEST(FileNames, BytesBeyondAsciiPassThrough) {
    // Names are byte strings handed to the system as they are, with no
    // conversion on the way, UTF-8 or not.
    support::TScratchDir dir;
    const std::string folder = dir.Path().string() + "/";
    const std::string wordList = folder + "w\xF6rter.txt";
    const std::string dictionary = folder + "W\xD6RTER.DAW";
    support::WriteFile(wordList, "cat\r\n");
    TTextReader reader;
    reader.Open(wordList);
    ASSERT_FALSE(reader.Eof());
    EXPECT_EQ(reader.ReadLine().Text, "cat");
    reader.Close();
    TDictionaryWriter writer;
    writer.Create(dictionary);
    writer.Write("abcd", 4);
    writer.Commit();
    EXPECT_EQ(support::ReadFile(dictionary), "abcd");
    EXPECT_EQ(dir.Entries().size(), 2u);
}
#endif

}  // namespace

}  // namespace dictconv::builder
