// Whether two names, or a name and a standard stream, are one file, by the
// file's identity on the system (SystemIdentityPosix.cpp,
// SystemIdentityWin32.cpp): how a conversion tells that its dictionary would
// replace its word list.
#pragma once

#include <string>

#include "SystemFile.h"

namespace dictconv::platform {

// Tells whether two names are one existing file: the same name, or the same
// file by identity (a link, a hard link, another spelling of the path). A
// missing second file is none; a first that cannot be looked at raises
// EIoError as opening it for reading would, a second as creating it.
bool IsSameFile(const std::string& existing, const std::string& target);

// The process's standard streams, as a side of a conversion.
enum class TStandardStream { Input, Output };

// Tells whether a standard stream is redirected from or to a regular file
// that name is too, by identity (a link, a hard link, another spelling of
// its path). A stream that is no regular file (a pipe, a terminal, a
// device) is none. A name that cannot be looked at is none when it is
// missing and operation is TOperation::Create (a dictionary still to be
// made); otherwise it raises EIoError as operation on it would.
bool IsStandardStreamFile(TStandardStream stream, const std::string& name, TOperation operation);
// Tells whether standard input and standard output are one regular file.
bool AreStandardStreamsOneFile();

}  // namespace dictconv::platform
