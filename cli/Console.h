// The little that the two programs need to know of the console they run in.
#pragma once

#include <cstdio>

// Tells whether the stream is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// Makes the stream write bytes as they are, so that lines end with LF on
// every system.
void SetBinaryMode(std::FILE* stream);

// Makes writing a file past the size limit of the process fail with an error
// instead of ending the process (SIGXFSZ), where the system has that limit.
void IgnoreFileSizeSignal();
