// Tokeniser commands: the "#SET" and "#CMPIF" lines through which a script
// changes the compile settings of its own compile (argument passing defaults,
// expression stack lengths, declaration limits, the CMPIF mask), and the
// constant table of the settings that "#SET" may change.
#pragma once

#include <cstdint>

#include "systypes.h"

struct TokContext;

// The words after "#" that the compiler itself carries out.
constexpr const char* TOK_CMD_SET_WORD = "SET";
constexpr const char* TOK_CMD_CMPIF_WORD = "CMPIF";

// Stores a checked value into the context; returns a result code.
using TokTokeniserCmdSetter = ResultCode (*)(TokContext* pCtx, std::int32_t nValue);

// One setting that "#SET" may change, with its allowed range (inclusive)
// and the value it takes when a context opens.
struct TokTokeniserCmd {
    std::uint16_t mnId;  // 0 in the terminating row
    const char* mpName;
    std::int32_t mnMin;
    std::int32_t mnMax;
    std::int32_t mnDefault;
    TokTokeniserCmdSetter mSetter;
};

// Ends with a row whose id is 0.
extern const TokTokeniserCmd gaTokTokeniserCmds[];

// Gives every setting of the table its default value (context open).
void TokCmdApplyDefaults(TokContext* pCtx);

// Looks the context's current token up by name (case-insensitive) in the
// table; TOK_UNKNOWN_TOKENISER_CMDID when it is not there.
ResultCode TokFindTokeniserCmd(TokContext* pCtx, std::uint16_t* pnId);

// Applies a value to the setting with the given id: TOK_UNKNOWN_TOKENISER_CMDID
// for an id not in the table, TOK_INVALID_TOKENISER_CMDVAL for a value
// outside the row's range; otherwise the setter's result.
ResultCode TokSetTokeniserCmd(TokContext* pCtx, std::uint16_t nId, std::int32_t nValue);

// Runs the SET command on the rest of the line after "#" "SET":
// identifier ("$name" or a constant expression), ",", constant value, end of line.
ResultCode TokCmdSet(TokContext* pCtx);

// Runs the CMPIF command on the rest of the line after "#" "CMPIF": a constant
// condition followed by the end of the line or ":". *pfCompileRest is true
// when the condition ANDed with the mask is not zero: the ":" has then been
// consumed and the statements after it are the caller's to compile.
// Otherwise the remaining tokens have been read and ignored.
ResultCode TokCmdCmpif(TokContext* pCtx, bool* pfCompileRest);
