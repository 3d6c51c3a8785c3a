// Statement parsers. Each is called with the statement's first token read
// and compiles the rest of the statement; the line processor then expects
// the end of the line or a ":". Parsers of statements that this compiler
// does not translate yet refuse the statement with TOK_TO_BE_CODED.

#include "tokparsers.h"

#include <cstdint>

#include "kvgresultcodes.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tokcontext.h"
#include "tokexp.h"
#include "tokpcw.h"
#include "toksym.h"

namespace {

// Largest BP number: it travels in one operand word.
constexpr std::int32_t TOK_BP_MAX_VALUE = 0xFFFF;

// The p-code number that a statement keyword's vocabulary row carries.
std::uint16_t StatementPCode(const TokRsrvdKey* pPrimaryKey) {
    SYS_ASSERT(pPrimaryKey != nullptr && pPrimaryKey->mpPrimKeyInfo != nullptr);
    const std::uint16_t nPCodeId = pPrimaryKey->mpPrimKeyInfo->mnCodeNumber;
    SYS_ASSERT(nPCodeId<=0xFF);
    return nPCodeId;
}

}  // namespace

// STOP: one word, context 0.
ResultCode TokPrsParseSTOP(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    return TokPcwWriteOne(pCtx, StatementPCode(pPrimaryKey), 0);
}

// BP value: a constant 0..65535 and then the end of the statement; the
// ":" before a further statement is left to the line processor.
ResultCode TokPrsParseBP(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const std::uint16_t nValueStart = TknPubGetOffset(pLineExtract);
    std::int32_t nValue = 0;
    if (const ResultCode rc = TokExpConstant(pCtx, &nValue); rc > 255) return rc;
    if (nValue < 0 || nValue > TOK_BP_MAX_VALUE) {
        // Make the value's first token the current one, for the report.
        if (TknPubSetOffset(pLineExtract, nValueStart) <= 255) TknPubGetNextToken(pLineExtract);
        return TOK_VALUE_OUT_OF_BOUND;
    }
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen != 0 && !TokIsTokenChar(&pLineExtract->msToken, ':')) {
        return TOK_NOT_END_OF_STATEMENT;
    }
    return TokPcwWriteTwo(pCtx, StatementPCode(pPrimaryKey), 0, static_cast<std::uint16_t>(nValue));
}

// A built-in function cannot start a statement, not even to drop its value.
ResultCode TokPrsParseBUILTinFUNC(TokContext*, const TokRsrvdKey*) { return TOK_BUILTIN_FNC_LHS_NOTALLOWED; }

ResultCode TokPrsParsePRINT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseSPRINT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseBUILTinSUB(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcCompileAssignment(TokContext*, const TokVarDef*, bool) { return TOK_TO_BE_CODED; }
ResultCode TokPrsCompileArgList(TokContext*, const char*, std::uint16_t*, std::uint16_t*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsCompileRefArg(TokContext*, std::uint16_t) { return TOK_TO_BE_CODED; }
