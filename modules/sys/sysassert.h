// Developer assertions, failures and warnings, and the inert shutdown list.
//
// Assertions guard broken internal contracts only; user errors travel as
// result codes. A failed assertion or a failure prints a three-line report on
// standard output and ends the process with exit code 1; a warning prints the
// same report and carries on.
#pragma once

#include "systypes.h"

// Prints a developer report with pFormat (which takes the text, the shortened
// source path and the line number) and, for a non-zero exit code, ends the
// process unless the pause setting lets the developer skip it.
void SysPubDevReport(const char* pFormat, const char* pText, const char* pPath, int nLine,
                     int nExitCode);

// Report of a failure; never returns (ends the process with exit code 1 even
// when the developer chose to ignore the report).
[[noreturn]] void SysPubDevFail(const char* pMessage, const char* pPath, int nLine);

// Ends the process through the runtime's normal exit (buffers flushed, exit
// handlers run).
[[noreturn]] void SysPubExit(int nExitCode);

// The last four components of a source path with the separator before them;
// a path with fewer than four separators is returned whole.
const char* SysPubShortenPath(const char* pPath);

// Pause-on-assertion setting, false at start; nothing in the compiler sets it.
extern bool gfSysPauseOnAssert;

#define SYS_ASSERT(cond)                                                                       \
    ((cond) ? (void)0                                                                          \
            : SysPubDevReport("\nDEVASSERT>%s\nFile: %s, Line: %d\n", #cond, __FILE__, __LINE__, \
                              1))
// An assertion whose report shows an established condition text rather than
// the spelling of the condition in the code (which uses named limits).
#define SYS_ASSERT_TEXT(cond, text)                                                            \
    ((cond) ? (void)0                                                                          \
            : SysPubDevReport("\nDEVASSERT>%s\nFile: %s, Line: %d\n", (text), __FILE__, __LINE__, \
                              1))
#define SYS_FAIL(msg) SysPubDevFail((msg), __FILE__, __LINE__)
#define SYS_WARN(msg) SysPubDevReport("\nDEVMSG>%s\nFile: %s, Line: %d\n", (msg), __FILE__, __LINE__, 0)

// Shutdown list. The compiler never creates the list, so registering returns
// SYS_NO_SHUTDOWN_LIST and nothing ever runs.
constexpr ResultCode SYS_NO_SHUTDOWN_LIST = 0x3C00;
using SysShutdownFunc = bool (*)(void* pCookie);  // returns true when done

// Adds the function to priority row 0 or 1. Without a list returns
// SYS_NO_SHUTDOWN_LIST and does nothing; a row other than 0 or 1 returns
// MSC_INVALID_PRIORITY (0x2401); otherwise 0.
ResultCode SysPubRegisterShutdownFunc(SysShutdownFunc pFunc, void* pCookie, unsigned nPriorityRow);
// Without a list returns SYS_NO_SHUTDOWN_LIST. Otherwise runs row 0 and then
// row 1, newest registration first, calling each function until it returns
// true, then destroys the list and returns 0.
ResultCode SysPubRunShutdownFuncs();
// Creates an empty two-row list (replacing any earlier one).
void SysPubCreateShutdownList();
