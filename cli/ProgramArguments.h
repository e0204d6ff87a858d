// The command-line arguments as UTF-8 on every system, and a Windows console
// that shows the programs' UTF-8 output as the letters it stands for.
#pragma once

#include <string>
#include <vector>

namespace dictconv::cli {

// Returns the arguments after the program's name as UTF-8, as
// platform::CommandLineArguments gives them (from the wide command line on
// Windows, "/?" before any "--" as "--help"; argv as it is on POSIX). On
// Windows the console's output code page is also set to UTF-8 for the run,
// when stdout or stderr is a console, and put back at the program's end.
// Pipes and files get the bytes unchanged.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace dictconv::cli
