// The one console print routine: every message, report and listing line of
// the program goes to standard output through these two functions.
#pragma once

#include <cstdarg>
#include <string>

// printf-style print to standard output; returns what vprintf returns.
int SysPubPrintf(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

// The same with an already collected argument list.
int SysPubVPrintf(const char* pFormat, va_list args);

// While a sink is set, console text is appended to it instead of going to
// standard output (an in-process run collects its console this way); null
// sends it to standard output again. Returns the sink set before.
std::string* SysPubSetConsoleSink(std::string* pSink);

// Waits for one key from the console without echo and without Enter, and
// returns it; when standard input is not a terminal one byte is read. Returns
// EOF (-1) at end of input.
int SysPubReadKey();
