// Names of result codes for reports.
#pragma once

#include "systypes.h"

// The name of a result code. Named codes return constant text; the two
// numbered run-time ranges and unknown codes are formatted into one shared
// buffer that the next such call overwrites, so print or copy it at once.
const char* ResultCodeName(ResultCode nResult);
