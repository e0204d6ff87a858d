// The exceptions of the library, which every part throws, and the run-time
// table of I/O error messages.
#include "dictconv/Errors.h"

#include <system_error>
#include <utility>

#include "SystemFile.h"

namespace dictconv {

// Turns I/O codes and system errors into exceptions that name the file concerned. The EIoError
// constructors delegate in a chain, each filling in a missing argument, until the last sets the
// fields. ConditionOf supplies a system error when none was given, and Errno falls back on it, so
// an errno value can be had from a code alone.
EError::EError(const std::string& message, std::string fileName)
    : std::runtime_error(message), FileName_(std::move(fileName)) {}

namespace {

// The errno value that a run-time I/O code stands for.
std::errc ConditionOf(int code) noexcept {
    switch (code) {
        case 2:
        case 3: return std::errc::no_such_file_or_directory;
        case 4: return std::errc::too_many_files_open;
        case 5: return std::errc::permission_denied;
        case 32: return std::errc::device_or_resource_busy;
        case 101: return std::errc::no_space_on_device;
        // Codes without a closer match, such as 100 and 106, become EIO.
        default: return std::errc::io_error;
    }
}

}  // namespace

EIoError::EIoError(int code, std::string fileName)
    : EIoError(code, platform::InOutErrorMessage(code), std::move(fileName)) {}

EIoError::EIoError(int code, const std::string& message, std::string fileName)
    : EIoError(code, message, std::move(fileName), std::error_code()) {}

// A systemError of value 0 counts as none: code 101 without one gets no_space_on_device.
EIoError::EIoError(int code, const std::string& message, std::string fileName, std::error_code systemError)
    : EError(message, std::move(fileName)),
      Code_(code),
      SystemError_(systemError ? systemError : std::make_error_code(ConditionOf(code))) {}

int EIoError::Errno() const noexcept {
    if (SystemError_.category() == std::generic_category()) return SystemError_.value();
    // A system-category number, as on Windows, is translated to its generic condition; one without
    // a counterpart keeps its own category and falls through to the run-time code.
    const std::error_condition condition = SystemError_.default_error_condition();
    if (condition.category() == std::generic_category()) return condition.value();
    return static_cast<int>(ConditionOf(Code_));
}

EIoError EIoError::FromSystemError(int systemError, std::string fileName) {
    // The operation defaults to Other, so a missing file keeps code 2 even when its folder is
    // missing.
    return platform::SystemError(systemError, fileName);
}

// An empty fileName gives "Not a dictionary file: " and the reason.
EFormatError::EFormatError(const std::string& fileName, const std::string& reason)
    : EError((fileName.empty() ? std::string("Not") : fileName + " is not") + " a dictionary file: " + reason,
             fileName),
      Reason_(reason) {}

}  // namespace dictconv

namespace dictconv::platform {

std::string InOutErrorMessage(int errorCode) {
    switch (errorCode) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 100: return "Read beyond end of file";
        case 101: return "Disk full";
        case 106: return "Invalid numeric input";
        default: return "I/O error " + std::to_string(errorCode);
    }
}

}  // namespace dictconv::platform
