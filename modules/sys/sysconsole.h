// The one console print routine: every message, report and listing line of
// the program goes to standard output through these two functions.
#pragma once

#include <cstdarg>

// printf-style print to standard output; returns what vprintf returns.
int SysPubPrintf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// The same with an already collected argument list.
int SysPubVPrintf(const char* pFormat, va_list args);

// Waits for one key from the console without echo and without Enter, and
// returns it; when standard input is not a terminal one byte is read. Returns
// EOF (-1) at end of input.
int SysPubReadKey();
