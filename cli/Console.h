// The little that the two programs need to know of the console they run in.
#pragma once

#include <cstdio>
#include <string>

#include "DawgErrors.h"

namespace dictconv::cli {

// Tells whether the stream is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// Makes the stream write bytes as they are, so that lines end with LF on
// every system.
void SetBinaryMode(std::FILE* stream);

// Makes writing a file past the size limit of the process fail with an error
// instead of ending the process (SIGXFSZ), where the system has that limit.
void IgnoreFileSizeSignal();

// The error of the last failed write to a C stream, as the file layer would
// give it (EInOutError, "Disk full" for a full disk), naming streamName.
common::EInOutError StreamWriteError(const std::string& streamName);

}  // namespace dictconv::cli
