// Names and paths on the system: where the file name starts, the folder,
// the full path, whether a name is a file or a folder, and whether two names
// or a name and a standard stream are one file (SystemPathsPosix.cpp,
// SystemPathsWin32.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "SystemFile.h"

namespace dictconv::platform {

// Tells whether two names are one existing file: the same name, or the same
// file by identity (a link, a hard link, another spelling of the path). A
// missing second file is none; a first that cannot be looked at raises
// EInOutError as opening it for reading would, a second as creating it.
bool IsSameFile(const std::string& existing, const std::string& target);

// The process's standard streams, as a side of a conversion.
enum class TStandardStream { Input, Output };

// Tells whether a standard stream is redirected from or to a regular file
// that name is too, by identity (a link, a hard link, another spelling of
// its path). A stream that is no regular file (a pipe, a terminal, a
// device) is none. A name that cannot be looked at is none when it is
// missing and operation is TOperation::Create (a dictionary still to be
// made); otherwise it raises EInOutError as operation on it would.
bool IsStandardStreamFile(TStandardStream stream, const std::string& name, TOperation operation);
// Tells whether standard input and standard output are one regular file.
bool AreStandardStreamsOneFile();

// Tells whether name is an existing file that is no folder; never fails.
bool IsExistingFile(const std::string& name);
// Tells whether name is an existing folder; never fails.
bool IsExistingFolder(const std::string& name);

// The full name of name: its folder made absolute and without "." and ".."
// (links in it resolved on POSIX), the file name kept as it is. A folder
// that cannot be resolved is joined to the current folder as written; never
// fails, and gives name itself when nothing better can be had.
std::string FullPath(const std::string& name);

// Where the file name in a path begins: after its last folder separator.
std::size_t NameStart(const std::string& path);
// The folder part of a path ("." when it has none), with its separator.
std::string FolderOf(const std::string& path);

}  // namespace dictconv::platform
