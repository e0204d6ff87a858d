// Names and paths on the system: where the file name starts, the folder,
// the full path, and whether a name is a file or a folder
// (SystemPathsPosix.cpp, SystemPathsWin32.cpp). None of them fails, so that
// the front ends use them as they are; whether two names are one file is in
// SystemIdentity.h.
#pragma once

#include <cstddef>
#include <string>

namespace dictconv::platform {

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
