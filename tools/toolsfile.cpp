/*
 * Opens a compiled file for binary reading and checks, after the last read, that no read failed.
 * Each failure prints an error and returns a code. Callers open, read to the end, then check.
 */
#include "toolsfile.h"

#include "kvgresultcodes.h"
#include "sysconsole.h"

ResultCode ToolsOpenCompiledFile(const char* pFileName, ToolsFile* pFile) {
    if (pFileName == nullptr || *pFileName == '\0') {
        SysPubPrintf("\n[ERROR] Compiled Script file not specifid\n\n");
        return TOK_INVALID_FILENAME;
    }
    // reset closes any stream *pFile already held before taking the new one, which may be null.
    pFile->reset(FsaTgtOpenRead(pFileName));
    if (!*pFile) {
        SysPubPrintf("\n[ERROR] Compiled Script file <%s> failed to open\n\n", pFileName);
        return TOK_FILE_OPEN_ERROR;
    }
    return SUCCESS;
}

ResultCode ToolsCheckReadComplete(const char* pFileName, std::FILE* pFile) {
    if (!FsaTgtReadFailed(pFile)) {
        return SUCCESS;
    }
    SysPubPrintf("\n[ERROR] Compiled Script file <%s> failed to read\n\n", pFileName);
    return TOK_FILE_OPEN_ERROR;
}
