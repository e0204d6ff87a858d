// The public exceptions, and the internal ones turned into them.
#include <utility>

#include "DawgErrors.h"
#include "DawgReader.h"
#include "Internal.h"
#include "Notifications.h"
#include "dictconv/Errors.h"

namespace dictconv {

// Builds the exceptions the library's callers see and turns internal ones into them.
// ThrowPublicError rethrows the exception being handled, chooses the public type by its class and
// carries its details over. An I/O error also holds a system error, which Errno reduces to an
// errno value.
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
        default: return std::errc::io_error;
    }
}

}  // namespace

EIoError::EIoError(int code, const std::string& message, std::string fileName)
    : EIoError(code, message, std::move(fileName), std::error_code()) {}

// An empty systemError (value 0) tests false, so one is derived from code: 5 gives
// permission_denied, in the generic category.
EIoError::EIoError(int code, const std::string& message, std::string fileName, std::error_code systemError)
    : EError(message, std::move(fileName)),
      Code_(code),
      SystemError_(systemError ? systemError : std::make_error_code(ConditionOf(code))) {}

int EIoError::Errno() const noexcept {
    if (SystemError_.category() == std::generic_category()) return SystemError_.value();
    // A code of another category, such as a Windows one, is mapped to its portable condition; one
    // without a mapping keeps its own category, and Code_ decides instead.
    const std::error_condition condition = SystemError_.default_error_condition();
    if (condition.category() == std::generic_category()) return condition.value();
    return static_cast<int>(ConditionOf(Code_));
}

// Reason_ is kept apart from the message so that NextWord can build the error again with the
// dictionary's name.
EFormatError::EFormatError(const std::string& fileName, const std::string& reason)
    : EError((fileName.empty() ? std::string("Not") : fileName + " is not") + " a dictionary file: " + reason,
             fileName),
      Reason_(reason) {}

// Call this only while an exception is being handled: a bare throw with none active ends in
// std::terminate. Handlers are tried in order, so a derived class must precede its base; an
// unmatched exception passes on unchanged.
void ThrowPublicError() {
    try {
        throw;
    } catch (const common::EDawgFormatError& error) {
        throw EFormatError(error.FileName, error.Reason);
    } catch (const common::EInOutError& error) {
        throw EIoError(error.ErrorCode, error.what(), error.FileName, error.SystemError);
    } catch (const builder::EConversionStopped& error) {
        throw EStopped(error.what(), error.FileName);
    } catch (const common::EConvertError& error) {
        throw EBuildError(error.what(), error.FileName);
    } catch (const common::EDawgError& error) {
        throw EError(error.what(), error.FileName);
    } catch (const reader::EQueryError& error) {
        throw dictconv::EQueryError(error.what());
    }
}

}  // namespace dictconv
