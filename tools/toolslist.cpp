#include "toolslist.h"

#include "kvgresultcodes.h"
#include "sysconsole.h"

// Placeholder until the listing lands: refuses honestly.
ResultCode ToolsListFile(const char*) {
    SysPubPrintf("[ERROR] Listing is not available in this build\n");
    return TOK_TO_BE_CODED;
}
