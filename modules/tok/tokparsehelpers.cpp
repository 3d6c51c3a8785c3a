// Vocabulary helpers that read the compiler context's current line: kept
// apart from the constant tables so that those depend on no compiler state.

#include <cstdint>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tokcontext.h"
#include "tokvocabulary.h"

namespace {

// The type keywords and the value type each one stands for.
struct TokTypeKeyword {
    std::uint16_t mnKeywordEnum;
    std::uint16_t mnType;
};

constexpr TokTypeKeyword kaTypeKeywords[] = {
    {TOK_KW_INTEGER, KVLTYPE_SLONG},
    {TOK_KW_LONG, KVLTYPE_SLONG},
    {TOK_KW_ULONG, KVLTYPE_ULONG},
    {TOK_KW_STRING, KVLTYPE_STRING},
};

}  // namespace

ResultCode TokPeekTypeKeyword(TokContext* pCtx, std::uint16_t* pnType, std::uint16_t nDefault) {
    SYS_ASSERT(pCtx);
    SYS_ASSERT(pnType);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const ResultCode nResult = TknPubPeekNextToken(pLineExtract);
    if (RcIsFailure(nResult)) {
        *pnType = KVLTYPE_EMPTY;
        return nResult;
    }
    const std::uint16_t nKeywordEnum = TokGetKeywordEnum(pLineExtract);
    for (const TokTypeKeyword& sTypeKeyword : kaTypeKeywords) {
        if (nKeywordEnum == sTypeKeyword.mnKeywordEnum) {
            *pnType = sTypeKeyword.mnType;
            return TknPubAcceptToken(pLineExtract);
        }
    }
    *pnType = nDefault;
    return SUCCESS;
}

