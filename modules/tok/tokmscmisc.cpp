// Small token helpers shared by the parsers: expect a keyword, and the end
// of a statement (the one-character tests are inline in toksym.h).

#include <cstdint>

#include "kvgresultcodes.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "toksym.h"
#include "tokvocabulary.h"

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
