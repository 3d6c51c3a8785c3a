// Symbol lookups: the scope rules over the record chains of the compiled
// file. Inside a routine its local chain is searched before the global one;
// a routine is found in the label chain. How a name is found in a chain is
// the writer's: its name index, which answers what a walk of the chain
// (TksPubFindVar, TksPubFindLabel) answers.

#include "toksym.h"

#include <cstdint>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tkspublic.h"
#include "tokvocabulary.h"

std::uint16_t TokSymNameHash(TokContext* pCtx, const RbfRingBuf* pName) {
    if (pName == &pCtx->msLineExtract.msToken) return TknPubTokenHash(&pCtx->msLineExtract);
    return TknPubNameHash(pName);
}

ResultCode TokSymFindDim(TokContext* pCtx, TksChain eChain, std::uint16_t nHash, TokVarDef* pVarDef) {
    TksDimRecord sRec{};
    const ResultCode rc = TksPubLookupVar(&pCtx->msWriter, eChain, nHash, &sRec);
    if (rc > 255 || pVarDef == nullptr) return rc;
    pVarDef->mnOffset = sRec.mnOffset;
    pVarDef->mVarType = sRec.mnType;
    pVarDef->mArrayLength = sRec.mnArrayLength;
    return SUCCESS;
}

ResultCode TokSymFindVar(TokContext* pCtx, const RbfRingBuf* pName, TokVarDef* pVarDef) {
    const std::uint16_t nHash = TokSymNameHash(pCtx, pName);
    if (!TksPubMayHoldVar(&pCtx->msWriter, nHash)) {
        pVarDef->mMemSpace = KVLVARSPACE_GLOBAL;  // as after a search of both chains
        return TKS_VARIABLE_UNKNOWN;
    }
    if (pCtx->msCurrentRoutine.mnStartPos != 0) {
        const ResultCode rc = TokSymFindDim(pCtx, TksChain::Local, nHash, pVarDef);
        if (rc != TKS_VARIABLE_UNKNOWN) {
            pVarDef->mMemSpace = KVLVARSPACE_LOCAL;
            return rc;
        }
    }
    pVarDef->mMemSpace = KVLVARSPACE_GLOBAL;
    return TokSymFindDim(pCtx, TksChain::Global, nHash, pVarDef);
}

ResultCode TokSymFindLabel(TokContext* pCtx, const RbfRingBuf* pName, TokLabelInfo* pInfo) {
    const std::uint16_t nHash = TokSymNameHash(pCtx, pName);
    if (!TksPubMayHoldLabel(&pCtx->msWriter, nHash)) return TOK_LABEL_MISSING;
    TksLabelRecord sRec{};
    const ResultCode rc = TksPubLookupLabel(&pCtx->msWriter, nHash, &sRec);
    if (rc > 255 || pInfo == nullptr) return rc;
    pInfo->meType = sRec.mfFunction ? ETOK_LABEL_TYPE_FUNCTION : ETOK_LABEL_TYPE_SUB;
    pInfo->mnCodePos = sRec.mnPos;
    pInfo->mnNumParms = sRec.mnNumArgs;
    pInfo->meRetType = sRec.mnRetType;
    return SUCCESS;
}

ResultCode TokGetFunctionType(TokContext* pCtx, const TknLineExtract* pLineExtract, std::uint16_t* pnType) {
    SYS_ASSERT(pLineExtract != nullptr && pnType != nullptr);
    if (const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(pLineExtract)) {
        if (!TokIsBuiltinFunction(pRsrvdKey)) return TOK_TOKEN_IS_NOT_FUNCTION;
        const TokPrimKeyInfo* pPrimKeyInfo = pRsrvdKey->mpPrimKeyInfo;
        SYS_ASSERT(pPrimKeyInfo->mpArgumentList);
        return TokTypeFromLetter(pPrimKeyInfo->mpArgumentList[0], pnType);
    }
    TokLabelInfo sLabel{};
    if (const ResultCode rc = TokSymFindLabel(pCtx, &pLineExtract->msToken, &sLabel); rc > 255) return rc;
    if (sLabel.meType != ETOK_LABEL_TYPE_FUNCTION) return TOK_TOKEN_IS_NOT_FUNCTION;
    *pnType = sLabel.meRetType;
    return SUCCESS;
}
