// The errors of every part of the program: one base that names the file the
// error is about, and one type a kind of failure.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace dictconv::common {

// An error about one file: the word list, the dictionary file, or a file
// read as a dictionary. what() is the message without the file's name.
class EDawgError : public std::runtime_error {
public:
    EDawgError(const std::string& message, std::string fileName);

    // The file the error is about, as the caller gave its name.
    std::string FileName;
};

// Thrown when a file operation fails. ErrorCode is the system's error number
// mapped to the classic run-time codes (2 file not found, 3 invalid filename,
// 4 too many open files, 5 access denied, 32 sharing violation, 100 read
// beyond end of file, 101 disk full).
class EInOutError : public EDawgError {
public:
    // The message is the one the run-time table gives for errorCode.
    EInOutError(int errorCode, std::string fileName);
    EInOutError(int errorCode, const std::string& message, std::string fileName);

    int ErrorCode;
    // The system's own error behind it (errno in the generic category on
    // POSIX, GetLastError in the system category on Windows); empty when
    // the failure was found without the system saying so.
    std::error_code SystemError;
};

// Thrown when the word list or the graph cannot be turned into a dictionary:
// a control character in a line, or more records than the format can address.
class EConvertError : public EDawgError {
public:
    using EDawgError::EDawgError;
};

// Thrown when the bytes of a file are not a dictionary file; what() names the
// file and the first rule they break, e.g. "words.DAW is not a dictionary
// file: record 17 points past the end".
class EDawgFormatError : public EDawgError {
public:
    EDawgFormatError(const std::string& fileName, const std::string& reason);

    std::string Reason;
};

// Returns the message of the run-time error table for an I/O error code.
std::string InOutErrorMessage(int errorCode);

}  // namespace dictconv::common
