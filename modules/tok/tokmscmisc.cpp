// Small token helpers shared by the parsers: expect or test one character
// or keyword, and the end of a statement.

#include <cstdint>

#include "kvgresultcodes.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "toksym.h"
#include "tokvocabulary.h"

bool TokIsTokenChar(const RbfRingBuf* pToken, char ch) {
    return RbfPubSoleByte(pToken) == static_cast<std::uint8_t>(ch);
}

ResultCode TokExpectChar(TokContext* pCtx, char ch, ResultCode nFailCode) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || !TokIsTokenChar(&pLineExtract->msToken, ch)) return nFailCode;
    return TknPubAcceptToken(pLineExtract);
}

ResultCode TokTestChar(TokContext* pCtx, char ch, bool* pfTaken) {
    *pfTaken = false;
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || !TokIsTokenChar(&pLineExtract->msToken, ch)) return SUCCESS;
    *pfTaken = true;
    return TknPubAcceptToken(pLineExtract);
}

ResultCode TokExpectKeyword(TokContext* pCtx, std::uint16_t nKeywordEnum, ResultCode nFailCode) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || TokGetKeywordEnum(pLineExtract) != nKeywordEnum) return nFailCode;
    return TknPubAcceptToken(pLineExtract);
}

ResultCode TokPeekStatementEnd(TokContext* pCtx, bool* pfEnd) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    *pfEnd = pLineExtract->mnTokenLen == 0 || TokIsTokenChar(&pLineExtract->msToken, ':');
    return SUCCESS;
}
