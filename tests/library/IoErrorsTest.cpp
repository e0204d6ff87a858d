// The system's own error beside the run-time code of an I/O failure: what
// the system said for a missing file, a missing folder, a path through a
// file and a folder given as a file, and the errno value that each run-time
// code stands for where the system said nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "TestFiles.h"
#include "dictconv/DictConv.h"

namespace {

TEST(IoErrors, CarryTheSystemsErrorBesideTheRunTimeCode) {
    dictconv::support::TScratchDir dir;
    dictconv::support::WriteFile(dir / "words.txt", "cat\n");
    struct TCase {
        const char* Name;
        std::string File;
        int Code;
        int Errno;
    };
    const TCase cases[] = {
        {"a missing file", dir / "missing.DAW", 2, ENOENT},
#ifdef _WIN32
        // Windows' own number for a path not found is the run-time code 3.
        {"a missing folder", dir / "missing/words.DAW", 3, ENOENT},
#else
        {"a missing folder", dir / "missing/words.DAW", 2, ENOENT},
        {"a path through a file", dir / "words.txt/words.DAW", 3, ENOTDIR},
        {"a folder", dir.Path().string(), 5, EISDIR},
#endif
    };
    for (const TCase& c : cases) {
        try {
            dictconv::TDictionary::Open(c.File);
            ADD_FAILURE() << c.Name << " opened";
        } catch (const dictconv::EIoError& error) {
            EXPECT_EQ(error.Code(), c.Code) << c.Name;
            EXPECT_EQ(error.Errno(), c.Errno) << c.Name;
            EXPECT_EQ(error.FileName(), c.File) << c.Name;
#ifndef _WIN32
            EXPECT_EQ(error.ErrorCode(), std::error_code(c.Errno, std::generic_category())) << c.Name;
            EXPECT_EQ(error.ErrorCode(), std::errc(c.Errno)) << c.Name;
#endif
        }
    }
    // A build's word list in a missing folder: "Invalid filename", and the
    // system's ENOENT.
    try {
        dictconv::ConvertFile(dir / "missing/words.txt", dir / "out.DAW");
        ADD_FAILURE() << "a missing word list converted";
    } catch (const dictconv::EIoError& error) {
        EXPECT_EQ(error.Code(), 3);
        EXPECT_EQ(error.Errno(), ENOENT);
    }
}

TEST(IoErrors, WithoutTheSystemsErrorStandForTheirCode) {
    const struct {
        int Code;
        std::errc Condition;
    } cases[] = {
        {2, std::errc::no_such_file_or_directory}, {3, std::errc::no_such_file_or_directory},
        {4, std::errc::too_many_files_open},       {5, std::errc::permission_denied},
        {32, std::errc::device_or_resource_busy},  {100, std::errc::io_error},
        {101, std::errc::no_space_on_device},      {29, std::errc::io_error},
    };
    for (const auto& c : cases) {
        const dictconv::EIoError error(c.Code, "message", "file");
        EXPECT_EQ(error.ErrorCode(), c.Condition) << c.Code;
        EXPECT_EQ(error.Errno(), static_cast<int>(c.Condition)) << c.Code;
        EXPECT_EQ(error.Code(), c.Code);
    }
    // A system's error given is kept as it is.
    const dictconv::EIoError given(5, "File access denied", "file", std::error_code(EROFS, std::generic_category()));
    EXPECT_EQ(given.Errno(), EROFS);
    EXPECT_EQ(given.ErrorCode(), std::errc::read_only_file_system);
}

}  // namespace

// A program's own failed write, as the library reports a file's: the code,
// the message and the system's error of each.
TEST(IoErrors, FromASystemErrorAsTheLibrarysOwn) {
#ifdef _WIN32
    GTEST_SKIP() << "the system's numbers are Windows' own there";
#else
    struct TCase {
        int SystemError;
        int Code;
        const char* Message;
    };
    for (const TCase& c : {TCase{ENOSPC, 101, "Disk full"}, TCase{ENOENT, 2, "File not found"},
                           TCase{EACCES, 5, "File access denied"}, TCase{EIO, 5, "I/O error 5"},
                           TCase{EPIPE, EPIPE, "I/O error 32"}}) {
        const dictconv::EIoError error = dictconv::EIoError::FromSystemError(c.SystemError, "standard output");
        EXPECT_EQ(error.Code(), c.Code) << c.SystemError;
        EXPECT_STREQ(error.what(), c.Message) << c.SystemError;
        EXPECT_EQ(error.FileName(), "standard output");
        EXPECT_EQ(error.Errno(), c.SystemError);
    }
#endif
}
