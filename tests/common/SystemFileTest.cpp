// The system file layer on its own: the system's errors mapped to the
// run-time codes, and whole files read as the dictionary reader reads them.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "dictconv/Errors.h"
#include "SystemFile.h"
#include "TestFiles.h"

namespace dictconv::platform {

namespace {

#ifndef _WIN32
TEST(SystemErrors, MapToTheRunTimeCodes) {
    EXPECT_EQ(platform::MapSystemError(ENOENT), 2);
    EXPECT_EQ(platform::MapSystemError(ENOTDIR), 3);
    EXPECT_EQ(platform::MapSystemError(EMFILE), 4);
    EXPECT_EQ(platform::MapSystemError(EACCES), 5);
    EXPECT_EQ(platform::MapSystemError(EISDIR), 5);
    EXPECT_EQ(platform::MapSystemError(ENOSPC), 101);
    EXPECT_EQ(platform::MapSystemError(EDQUOT), 101);
    EXPECT_EQ(platform::MapSystemError(EFBIG), 101);
    EXPECT_EQ(platform::MapSystemError(EIO), EIO);
}
#else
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
        EXPECT_EQ(platform::MapSystemError(static_cast<int>(systemError)), code) << "system error " << systemError;
}
#endif

TEST(WholeFiles, ReadAsTheDictionaryReaderDoes) {
    support::TScratchDir dir;
    std::string bytes(200000, '\0');
    std::mt19937 random(3);
    for (char& c : bytes) c = static_cast<char>(random());
    support::WriteFile(dir / "a.DAW", bytes);
    const auto whole = platform::ReadWholeFile(dir / "a.DAW", bytes.size() + 1);
    EXPECT_EQ(std::string(whole.begin(), whole.end()), bytes);
    // No more than the limit.
    EXPECT_EQ(platform::ReadWholeFile(dir / "a.DAW", 1000).size(), 1000u);
    const auto code = [](const std::string& name) {
        try {
            platform::ReadWholeFile(name, 100);
        } catch (const EIoError& error) {
            EXPECT_EQ(error.FileName(), name);
            return error.Code();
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

}  // namespace

}  // namespace dictconv::platform
