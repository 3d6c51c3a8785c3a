// Load list: a compiled file as module upload commands.
#pragma once

#include "systypes.h"

// Prints one AT+FWRH line per nBytesPerLine bytes of the file, framed by
// AT+DEL/AT+FOW and AT+FCL when pModuleName is not empty. Returns 0,
// TOK_FILE_OPEN_ERROR, or TOK_INVALID_FILENAME for an absent name.
ResultCode ToolsLoadList(const char* pFileName, int nBytesPerLine, const char* pModuleName);
