// The little that the two programs need to know of the console they run in.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "dictconv/Errors.h"

namespace dictconv::cli {

// Tells whether the stream is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// Makes the stream read or write bytes as they are, so that lines end with
// LF on every system and a CR read is a CR.
void SetBinaryMode(std::FILE* stream);

// Makes writing a file past the size limit of the process fail with an error
// instead of ending the process (SIGXFSZ), where the system has that limit.
void IgnoreFileSizeSignal();

// The error of the last failed write to a C stream, as the library gives a
// file's errors ("Disk full" for a full disk), naming streamName.
EIoError StreamWriteError(const std::string& streamName);

// Reads up to size bytes of standard input (in binary mode) as they come:
// what a pipe holds now, without waiting for more; 0 at its end. Throws
// EIoError (code 100, as a failed read of a file) when the read fails.
std::size_t ReadStandardInput(void* buffer, std::size_t size);

}  // namespace dictconv::cli
