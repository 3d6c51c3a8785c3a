// Tokeniser commands: the settings table behind "#SET", and the "#SET" and
// "#CMPIF" lines themselves.

#include "tokcmd.h"

#include <cstdint>

#include "kvgresultcodes.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tokcontext.h"
#include "tokexp.h"
#include "toksym.h"

namespace {

// Sets or clears one context flag from the value's lowest bit.
template <std::uint16_t Flag>
ResultCode TokCmdSetFlag(TokContext* pCtx, std::int32_t nValue) {
    if ((nValue & 1) != 0) {
        pCtx->msSettings.mnFlags = static_cast<std::uint16_t>(pCtx->msSettings.mnFlags | Flag);
    } else {
        pCtx->msSettings.mnFlags = static_cast<std::uint16_t>(pCtx->msSettings.mnFlags & ~Flag);
    }
    return SUCCESS;
}

// Stores one limit; the table's ranges keep every limit within 16 bits.
template <TokLimit Limit>
ResultCode TokCmdSetLimit(TokContext* pCtx, std::int32_t nValue) {
    SYS_ASSERT(nValue >= 0 && nValue <= 0xFFFF);
    pCtx->msSettings.manLimit[Limit] = static_cast<std::uint16_t>(nValue);
    return SUCCESS;
}

// Stores the mask that "#CMPIF" conditions are tested against.
ResultCode TokCmdSetCmpifMask(TokContext* pCtx, std::int32_t nValue) {
    pCtx->msSettings.mnCmpifMask = nValue;
    return SUCCESS;
}

// Largest "$cmpif" mask value.
constexpr std::int32_t TOK_CMPIF_MASK_MAX = 134217727;

// The first row of the table (terminator excluded) that matches, or null.
template <typename Match>
const TokTokeniserCmd* FindRow(Match matches) {
    for (const TokTokeniserCmd* pRow = gaTokTokeniserCmds; pRow->mnId != 0; ++pRow) {
        if (matches(*pRow)) return pRow;
    }
    return nullptr;
}

// Reads and ignores the rest of the line; token errors are still reported.
ResultCode SkipRestOfLine(TknLineExtract* pLineExtract) {
    do {
        if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
    } while (pLineExtract->mnTokenLen != 0);
    return SUCCESS;
}

// Reads the SET identifier: a "$" name from the table, or a constant
// expression giving the id number.
ResultCode ReadSetIdentifier(TokContext* pCtx, std::int64_t* pnId) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_EMPTY_EXPRESSION;
    if (RbfPubGetChar(&pLineExtract->msToken, 0) == '$') {
        if (const ResultCode rc = TknPubAcceptToken(pLineExtract); rc > 255) return rc;
        std::uint16_t nId = 0;
        if (const ResultCode rc = TokFindTokeniserCmd(pCtx, &nId); rc > 255) return rc;
        *pnId = nId;
        return SUCCESS;
    }
    std::int32_t nId = 0;
    if (const ResultCode rc = TokExpConstant(pCtx, &nId); rc > 255) return rc;
    *pnId = nId;
    return SUCCESS;
}

}  // namespace

// Keep in the order of the setting ids. The operator stack ("$3") may not
// go below what the expression compiler needs (TOK_EXP_MIN_OPSTACK_LEN), so
// its minimum is that and not lower.
const TokTokeniserCmd gaTokTokeniserCmds[] = {
    {1, "$1", 0, 1, 0, TokCmdSetFlag<TOK_FLAG_SIMPLE_BYREF>},
    {2, "$2", 0, 1, 1, TokCmdSetFlag<TOK_FLAG_COMPLEX_BYREF>},
    {3, "$3", TOK_EXP_MIN_OPSTACK_LEN, TOK_EXP_MAX_STACK_LEN, 32, TokCmdSetLimit<TOK_LIMIT_OPSTACK>},
    {4, "$4", TOK_EXP_MIN_CONSTSTACK_LEN, TOK_EXP_MAX_STACK_LEN, 8, TokCmdSetLimit<TOK_LIMIT_CONSTSTACK>},
    {5, "$5", 16, 65535, 1024, TokCmdSetLimit<TOK_LIMIT_GLOBAL_SIMPLE>},
    {6, "$6", 16, 65535, 1024, TokCmdSetLimit<TOK_LIMIT_GLOBAL_COMPLEX>},
    {7, "$7", 2, 65535, 32, TokCmdSetLimit<TOK_LIMIT_LOCAL_SIMPLE>},
    {8, "$8", 2, 65535, 32, TokCmdSetLimit<TOK_LIMIT_LOCAL_COMPLEX>},
    {9, "$9", 2, 32767, 256, TokCmdSetLimit<TOK_LIMIT_SIMPLE_ARRAY>},
    {10, "$10", 2, 32767, 256, TokCmdSetLimit<TOK_LIMIT_COMPLEX_ARRAY>},
    {11, "$cmpif", INT32_MIN, TOK_CMPIF_MASK_MAX, 0, TokCmdSetCmpifMask},
    {0, nullptr, 0, 0, 0, nullptr},
};

void TokCmdApplyDefaults(TokContext* pCtx) {
    for (const TokTokeniserCmd* pRow = gaTokTokeniserCmds; pRow->mnId != 0; ++pRow) {
        const ResultCode rc = TokSetTokeniserCmd(pCtx, pRow->mnId, pRow->mnDefault);
        SYS_ASSERT(rc == SUCCESS);
    }
}

ResultCode TokFindTokeniserCmd(TokContext* pCtx, std::uint16_t* pnId) {
    const RbfRingBuf* pToken = &pCtx->msLineExtract.msToken;
    const TokTokeniserCmd* pRow =
        FindRow([pToken](const TokTokeniserCmd& row) { return RbfPubIsEqualStringNoCase(pToken, row.mpName); });
    if (pRow == nullptr) return TOK_UNKNOWN_TOKENISER_CMDID;
    *pnId = pRow->mnId;
    return SUCCESS;
}

ResultCode TokSetTokeniserCmd(TokContext* pCtx, std::uint16_t nId, std::int32_t nValue) {
    const TokTokeniserCmd* pRow = FindRow([nId](const TokTokeniserCmd& row) { return row.mnId == nId; });
    if (pRow == nullptr) return TOK_UNKNOWN_TOKENISER_CMDID;
    if (nValue < pRow->mnMin || nValue > pRow->mnMax) return TOK_INVALID_TOKENISER_CMDVAL;
    return pRow->mSetter(pCtx, nValue);
}

ResultCode TokCmdSet(TokContext* pCtx) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    std::int64_t nId = 0;
    if (const ResultCode rc = ReadSetIdentifier(pCtx, &nId); rc > 255) return rc;
    if (const ResultCode rc = TokExpectChar(pCtx, ',', TOK_MISSING_COMMA); rc > 255) return rc;
    std::int32_t nValue = 0;
    if (const ResultCode rc = TokExpConstant(pCtx, &nValue); rc > 255) return rc;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen != 0) return TOK_UNEXPECTED_TOKEN_IN_CMD;
    if (nId < 0 || nId > 0xFFFF) return TOK_INVALID_TOKENISER_CMD;
    return TokSetTokeniserCmd(pCtx, static_cast<std::uint16_t>(nId), nValue);
}

ResultCode TokCmdCmpif(TokContext* pCtx, bool* pfCompileRest) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    *pfCompileRest = false;
    std::int32_t nCondition = 0;
    if (const ResultCode rc = TokExpConstant(pCtx, &nCondition); rc > 255) return rc;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return SUCCESS;
    if (!TokIsTokenChar(&pLineExtract->msToken, ':')) return TOK_SYNTAX_ERROR;
    if ((nCondition & pCtx->msSettings.mnCmpifMask) != 0) {
        *pfCompileRest = true;
        return SUCCESS;
    }
    return SkipRestOfLine(pLineExtract);
}
