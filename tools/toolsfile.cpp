#include "toolsfile.h"

#include "kvgresultcodes.h"
#include "sysconsole.h"

ResultCode ToolsOpenCompiledFile(const char* pFileName, ToolsFile* pFile) {
    if (pFileName == nullptr || *pFileName == '\0') {
        SysPubPrintf("\n[ERROR] Compiled Script file not specifid\n\n");
        return TOK_INVALID_FILENAME;
    }
    pFile->reset(std::fopen(pFileName, "rb"));
    if (!*pFile) {
        SysPubPrintf("\n[ERROR] Compiled Script file <%s> failed to open\n\n", pFileName);
        return TOK_FILE_OPEN_ERROR;
    }
    return SUCCESS;
}
