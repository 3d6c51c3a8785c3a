// Owner of a C stream: the listing, the load list and the executable copy
// read and write their files directly, and close them on every path out.
#pragma once

#include <cstdio>
#include <memory>

#include "fsatarget.h"

struct ToolsFileCloser {
    // Closes a stream that is still open.
    void operator()(std::FILE* pFile) const noexcept { FsaTgtClose(pFile); }
};

// An open stream or null; closed when the owner goes out of scope or is reset.
using ToolsFile = std::unique_ptr<std::FILE, ToolsFileCloser>;

#include "systypes.h"

// Opens a compiled file for binary reading into *pFile. An absent name
// prints "not specifid" and gives TOK_INVALID_FILENAME; a file that cannot be
// opened prints "failed to open" and gives TOK_FILE_OPEN_ERROR.
ResultCode ToolsOpenCompiledFile(const char* pFileName, ToolsFile* pFile);

// After the last read of an open compiled file: when a read failed (rather
// than reaching the end) prints "failed to read" and gives
// TOK_FILE_OPEN_ERROR, so a cut-short listing never passes as complete.
ResultCode ToolsCheckReadComplete(const char* pFileName, std::FILE* pFile);
