// The public exceptions, and the internal ones turned into them.
#include <utility>

#include "DawgErrors.h"
#include "DawgReader.h"
#include "Internal.h"
#include "Notifications.h"
#include "dictconv/Errors.h"

namespace dictconv {

EError::EError(const std::string& message, std::string fileName)
    : std::runtime_error(message), FileName_(std::move(fileName)) {}

EIoError::EIoError(int code, const std::string& message, std::string fileName)
    : EError(message, std::move(fileName)), Code_(code) {}

EFormatError::EFormatError(const std::string& fileName, const std::string& reason)
    : EError((fileName.empty() ? std::string("Not") : fileName + " is not") + " a dictionary file: " + reason,
             fileName),
      Reason_(reason) {}

void ThrowPublicError() {
    try {
        throw;
    } catch (const common::EDawgFormatError& error) {
        throw EFormatError(error.FileName, error.Reason);
    } catch (const common::EInOutError& error) {
        throw EIoError(error.ErrorCode, error.what(), error.FileName);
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
