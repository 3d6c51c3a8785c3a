// Symbol lookups and small token helpers of the compiler.
//
// The compiler keeps no symbol table of its own: variables (DIM records) and
// routines (SUB and FUNCTION label records) are found by walking the record
// chains of the compiled file being written, comparing the 16-bit name hash
// alone. A lookup costs one walk of its chain and always leaves the file
// position where it found it.
#pragma once

#include <cstdint>

#include "kvgresultcodes.h"
#include "rbfpublic.h"
#include "systypes.h"
#include "tokcontext.h"

struct TknLineExtract;

// Kind of a routine label record.
enum ETokLabelType : std::uint16_t {
    ETOK_LABEL_TYPE_SUB = 0,
    ETOK_LABEL_TYPE_FUNCTION = 1,
};

// What a routine lookup found.
struct TokLabelInfo {
    ETokLabelType meType;
    std::uint16_t mnCodePos;   // code position of the label record
    std::uint16_t mnNumParms;  // parameter count as recorded (0xFFFF until known)
    std::uint16_t meRetType;   // FUNCTION only: its return type code
};

// Name hash of a name; the current token's is computed once and kept, since
// a token is looked up as a variable and as a routine.
std::uint16_t TokSymNameHash(TokContext* pCtx, const RbfRingBuf* pName);

// Finds a name hash in the global or the local DIM chain and fills the
// definition's offset, type and array length when pVarDef is not null; the
// memory space is the caller's, who knows which chain it asked for.
// TKS_VARIABLE_UNKNOWN when no record of the chain has the hash; read
// failures are passed on. The answer is the first record of the chain with
// the hash, found through the writer's name index; the file position is
// restored.
ResultCode TokSymFindDim(TokContext* pCtx, TksChain eChain, std::uint16_t nHash, TokVarDef* pVarDef);

// Finds a variable by name (its hash: letter case does not count, A and A$
// differ): inside a routine its local chain first (space local), then the
// global chain (space global). TKS_VARIABLE_UNKNOWN when neither holds the
// name; read failures are passed on.
ResultCode TokSymFindVar(TokContext* pCtx, const RbfRingBuf* pName, TokVarDef* pVarDef);

// Finds a routine by name in the label chain. TOK_LABEL_MISSING when absent
// (also for a chain whose link leads back); read failures as for
// TokSymFindDim. pInfo may be null when only existence matters.
ResultCode TokSymFindLabel(TokContext* pCtx, const RbfRingBuf* pName, TokLabelInfo* pInfo);

// The result type of the function named by the extract's current token: a
// built-in function's first signature letter, or a user FUNCTION's declared
// type. TOK_TOKEN_IS_NOT_FUNCTION for a user SUB or any keyword that is not a
// built-in function; label lookup failures (TOK_LABEL_MISSING) are passed on.
ResultCode TokGetFunctionType(TokContext* pCtx, const TknLineExtract* pLineExtract, std::uint16_t* pnType);

// True when the token is exactly the one character ch.
inline bool TokIsTokenChar(const RbfRingBuf* pToken, char ch) {
    return RbfPubSoleByte(pToken) == static_cast<std::uint8_t>(ch);
}

// Expects the next token of the line to be the one character ch: consumes it
// and returns 0 when it is; otherwise leaves it and returns nFailCode (token
// errors are returned as they are). Inline, like the token operations it is
// made of: the parsers test for brackets and separators all the time.
inline ResultCode TokExpectChar(TokContext* pCtx, char ch, ResultCode nFailCode) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || !TokIsTokenChar(&pLineExtract->msToken, ch)) return nFailCode;
    return TknPubAcceptToken(pLineExtract);
}

// Takes the next token when it is the one character ch (*pfTaken true);
// otherwise leaves it (*pfTaken false). Token errors are returned.
inline ResultCode TokTestChar(TokContext* pCtx, char ch, bool* pfTaken) {
    *pfTaken = false;
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || !TokIsTokenChar(&pLineExtract->msToken, ch)) return SUCCESS;
    *pfTaken = true;
    return TknPubAcceptToken(pLineExtract);
}

// Expects the next token to be the keyword with id nKeywordEnum: consumes it
// and returns 0 when it is; otherwise leaves it and returns nFailCode.
ResultCode TokExpectKeyword(TokContext* pCtx, std::uint16_t nKeywordEnum, ResultCode nFailCode);

// Peeks: *pfEnd is true when the statement ends here (no token, or ":").
ResultCode TokPeekStatementEnd(TokContext* pCtx, bool* pfEnd);
