// The program's arguments as UTF-8 on every system: from the wide command
// line on Windows, argv as it is on POSIX (SystemArgumentsPosix.cpp,
// SystemArgumentsWin32.cpp).
#pragma once

#include <string>
#include <vector>

namespace dictconv::platform {

// Returns the arguments after the program's name. On Windows they are taken
// from the wide command line and converted to UTF-8, so that a name with
// letters outside the ANSI code page arrives whole (argv holds "?" for
// them); argc and argv are used only when that line cannot be split, and
// may be 0 and null where the program has none (wWinMain). A "/?" before
// any "--" is given as "--help" there, the help switch of Windows programs.
// On POSIX returns argv as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace dictconv::platform
