// The error types and the run-time table of I/O error messages.
#include "DawgErrors.h"

#include <utility>

namespace dictconv::common {

// Builds exceptions that pair a message with the file it is about: the I/O and format constructors
// end in this one, and a bare I/O code first gets its text from InOutErrorMessage.
EDawgError::EDawgError(const std::string& message, std::string fileName)
    : std::runtime_error(message), FileName(std::move(fileName)) {}

EInOutError::EInOutError(int errorCode, std::string fileName)
    : EInOutError(errorCode, InOutErrorMessage(errorCode), std::move(fileName)) {}

// SystemError starts out empty here; a caller that knows the system's error has to set it after
// construction.
EInOutError::EInOutError(int errorCode, const std::string& message, std::string fileName)
    : EDawgError(message, std::move(fileName)), ErrorCode(errorCode) {}

EDawgFormatError::EDawgFormatError(const std::string& fileName, const std::string& reason)
    : EDawgError(fileName + " is not a dictionary file: " + reason, fileName), Reason(reason) {}

std::string InOutErrorMessage(int errorCode) {
    switch (errorCode) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 100: return "Read beyond end of file";
        case 101: return "Disk full";
        case 106: return "Invalid numeric input";
        // Code 32 has no text of its own, so it reads "I/O error 32".
        default: return "I/O error " + std::to_string(errorCode);
    }
}

}  // namespace dictconv::common
