// Disassembly listing of a compiled file.
#pragma once

#include "systypes.h"

// Lists the compiled file as annotated p-code on standard output and checks
// its language hash. Returns 0, TOK_FILE_OPEN_ERROR, TOK_HASH_MISMATCH, or
// TOK_INVALID_FILENAME for an absent name.
ResultCode ToolsListFile(const char* pFileName);
