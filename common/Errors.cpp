// The exceptions of the library, which every part throws, and the run-time
// table of I/O error messages.
#include "dictconv/Errors.h"

#include <utility>

#include "SystemFile.h"

namespace dictconv {

EError::EError(const std::string& message, std::string fileName)
    : std::runtime_error(message), FileName_(std::move(fileName)) {}

EIoError::EIoError(int code, std::string fileName)
    : EIoError(code, platform::InOutErrorMessage(code), std::move(fileName)) {}

EIoError::EIoError(int code, const std::string& message, std::string fileName)
    : EError(message, std::move(fileName)), Code_(code) {}

EIoError EIoError::FromSystemError(int systemError, std::string fileName) {
    return platform::SystemError(systemError, fileName);
}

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
