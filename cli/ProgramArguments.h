// The command-line arguments as UTF-8 on every system, and a Windows console
// that shows the programs' UTF-8 output as the letters it stands for.
#pragma once

#include <string>
#include <vector>

// Returns the arguments after the program's name. On Windows they are taken
// from the wide command line and converted to UTF-8, so that a name with
// letters outside the ANSI code page arrives whole (argv holds "?" for
// them); there the console's output code page is also set to UTF-8 for the
// run, when stdout or stderr is a console, and put back at the program's
// end. Pipes and files get the bytes unchanged. A "/?" before any "--" is
// given as "--help" there, the help switch of Windows programs. On POSIX
// returns argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);
