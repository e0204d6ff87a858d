// The exceptions of the dictconv library: one base for every failure that
// concerns a file or a build, and one type a kind of failure, thrown where
// the failure happens. A query that cannot be asked is a
// std::invalid_argument of its own. Besides these, a function that
// allocates may throw std::bad_alloc, and an exception thrown by the
// caller's own sink or notification passes through unchanged.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

#include "dictconv/Export.h"

namespace dictconv {

// The names that the errors about the process's standard streams carry.
inline constexpr const char* StandardInputName = "standard input";
inline constexpr const char* StandardOutputName = "standard output";

// A failure about one file, or about the words of a build. what() is the
// message; FileName() the file as the caller named it (empty for bytes in
// memory that were given no name).
class DICTCONV_API EError : public std::runtime_error {
public:
    EError(const std::string& message, std::string fileName);

    // The file the failure is about, as the caller gave its name.
    const std::string& FileName() const noexcept { return FileName_; }

private:
    std::string FileName_;
};

// A file that cannot be opened, read, written or replaced. Code() is the
// system's error mapped to the classic run-time codes: 2 file not found,
// 3 invalid filename, 4 too many open files, 5 access denied, 32 sharing
// violation, 100 read beyond end of file, 101 disk full; what() is the text
// of the code ("File not found"). ErrorCode() is the system's own error, to
// compare with std::errc (error.ErrorCode() == std::errc::no_such_file_or_directory
// for a missing file, or folder), and Errno() its errno value.
class DICTCONV_API EIoError : public EError {
public:
    // The error of code, with the text of the code as its message.
    EIoError(int code, std::string fileName);
    EIoError(int code, const std::string& message, std::string fileName);
    // With the system's own error; an empty one is made from code.
    EIoError(int code, const std::string& message, std::string fileName, std::error_code systemError);

    // The error of a failed operation on fileName, from the system's error
    // number (errno; GetLastError() on Windows), mapped as every file
    // operation of the library maps it: a program that writes a file of
    // its own (its answers to standard output) reports a failure in the
    // same words.
    static EIoError FromSystemError(int systemError, std::string fileName);

    // The run-time error code.
    int Code() const noexcept { return Code_; }
    // The system's error: errno in std::generic_category on POSIX systems,
    // GetLastError in std::system_category on Windows (which compares equal
    // to the std::errc condition it stands for). Where the system reported
    // none (a file that ends too soon, a write of no bytes), the errno value
    // that Code() stands for: ENOENT for 2 and 3, EMFILE for 4, EACCES for 5,
    // EBUSY for 32, EIO for 100, ENOSPC for 101.
    std::error_code ErrorCode() const noexcept { return SystemError_; }
    // ErrorCode() as an errno value: on Windows its std::errc condition's,
    // or where it has none the value that Code() stands for, as above.
    int Errno() const noexcept;

private:
    int Code_;
    std::error_code SystemError_;
};

// Bytes that are not a dictionary file. what() names the file and the first
// rule the bytes break, "words.DAW is not a dictionary file: record 17
// points past the end" ("Not a dictionary file: ..." for bytes given no
// name); Reason() is the part after the colon.
class DICTCONV_API EFormatError : public EError {
public:
    EFormatError(const std::string& fileName, const std::string& reason);

    // The rule broken, without the file's name.
    const std::string& Reason() const noexcept { return Reason_; }

private:
    std::string Reason_;
};

// Words that cannot become a dictionary: a control character in a line of a
// word list ("Line 3 of the word list contains the control character 0x01"),
// in a word given in memory ("Word 2 contains the control character 0x0A",
// counted from 0 as the caller's words are; a line end is one), a word list
// that is a dictionary file, a dictionary that would replace its own word
// list, or more records than the format can address ("Dictionary too
// large: ...").
class DICTCONV_API EBuildError : public EError {
public:
    using EError::EError;
};

// A build that ended because its caller asked it to stop (through
// TBuildOptions::StopRequested, or by throwing it from a notification);
// nothing was written.
class DICTCONV_API EStopped : public EError {
public:
    using EError::EError;
};

// A query that cannot be asked: a rack of more than MaxRackLength letters,
// a pattern that ends in a lone backslash or too long for the dictionary
// (MaxMatchStates); or an anagram search given up (MaxAnagramSteps).
class DICTCONV_API EQueryError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace dictconv
