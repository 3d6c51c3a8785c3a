// Developer assertion with a fixed report text.
//
// SYS_ASSERT reports the spelling of its condition. The compiled-file writer
// and the p-code emitters report established texts instead ("nLenField<=(
// 0x0F )", "nCurFilePos<0x10000", ...), which the conditions in this code,
// written with named limits, do not spell.
#pragma once

#include "sysassert.h"

#define TKS_ASSERT_TEXT(cond, text)                                                            \
    ((cond) ? (void)0                                                                          \
            : SysPubDevReport("\nDEVASSERT>%s\nFile: %s, Line: %d\n", (text), __FILE__, __LINE__, \
                              1))
