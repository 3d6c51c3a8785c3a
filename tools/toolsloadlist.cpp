#include "toolsloadlist.h"

#include "kvgresultcodes.h"
#include "sysconsole.h"

// Placeholder until the load list lands: refuses honestly.
ResultCode ToolsLoadList(const char*, int, const char*) {
    SysPubPrintf("[ERROR] Load lists are not available in this build\n");
    return TOK_TO_BE_CODED;
}
