#include "sysconsole.h"

#include <cstdio>

int SysPubPrintf(const char* pFormat, ...) {
    va_list args;
    va_start(args, pFormat);
    const int nResult = SysPubVPrintf(pFormat, args);
    va_end(args);
    return nResult;
}

int SysPubVPrintf(const char* pFormat, va_list args) { return std::vprintf(pFormat, args); }
