// Symbol lookups over the record chains of the compiled file, the function
// result type, and small token helpers shared by the parsers.

#include <cstdint>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tkslayout.h"
#include "tkspublic.h"
#include "tokpcodes.h"
#include "toksym.h"
#include "tokvocabulary.h"

namespace {

// Start value of the name hash (the case-folded CRC-16 of the name).
constexpr std::uint16_t TOK_NAME_HASH_START = 0xFFFF;
// A label record read back fits this buffer (a FUNCTION record is 8 words).
constexpr std::uint16_t TOK_READBACK_WORDS = 15;

// True when the token can be a variable or routine name: declarations only
// accept names that start with a letter, "_" or "$". Anything else (numbers,
// operators, literals) is never looked up, so it can never match a name by
// hash and costs no chain walk.
bool IsNameToken(const RbfRingBuf* pToken) {
    if (RbfPubGetDataLen(pToken) == 0) return false;
    const std::uint8_t c = RbfPubGetChar(pToken, 0);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// Reads the label record at nPos; fills *pInfo and *pnNext (its link).
ResultCode ReadLabelRecord(FsaFile* pFile, std::uint16_t nPos, TokLabelInfo* pInfo, std::uint16_t* pnNext,
                           std::uint16_t* pnHash) {
    if (!TksPubSeek(pFile, nPos)) return TOK_FILE_SEEK_ERROR;
    std::uint16_t aWords[TOK_READBACK_WORDS] = {};
    std::uint16_t nReadItems = 0;
    if (const ResultCode rc = TksPubReadInstruction(pFile, aWords, TOK_READBACK_WORDS, &nReadItems); rc > 255) {
        return rc;
    }
    switch (TksPCodeOf(aWords[0])) {
        case TOK_PCODE_SUB:
            SYS_ASSERT(nReadItems==7);
            pInfo->meType = ETOK_LABEL_TYPE_SUB;
            pInfo->meRetType = KVLTYPE_EMPTY;
            break;
        case TOK_PCODE_FUNCTION:
            SYS_ASSERT(nReadItems==8);
            pInfo->meType = ETOK_LABEL_TYPE_FUNCTION;
            pInfo->meRetType = aWords[TKS_LABEL_POS_RET_TYPE];
            break;
        default:
            SYS_FAIL("Unknown label type pcode");
    }
    pInfo->mnCodePos = nPos;
    pInfo->mnNumParms = aWords[TKS_LABEL_POS_NUM_ARGS];
    *pnNext = aWords[TKS_LABEL_POS_LINK];
    *pnHash = aWords[TKS_LABEL_POS_HASH];
    return SUCCESS;
}

// Walks the routine chain from its head for a hash.
ResultCode WalkLabelChain(FsaFile* pFile, std::uint16_t nPos, std::uint16_t nHash, TokLabelInfo* pInfo) {
    while (nPos != TKS_PLACEHOLDER) {
        TokLabelInfo sRecord{};
        std::uint16_t nNext = TKS_PLACEHOLDER;
        std::uint16_t nRecordHash = 0;
        if (const ResultCode rc = ReadLabelRecord(pFile, nPos, &sRecord, &nNext, &nRecordHash); rc > 255) {
            return rc;
        }
        if (nRecordHash == nHash) {
            if (pInfo != nullptr) *pInfo = sRecord;
            return SUCCESS;
        }
        // Records are only ever appended, so every link points further on;
        // this also bounds the walk by the file's length.
        SYS_ASSERT(nNext == TKS_PLACEHOLDER || nNext > nPos);
        nPos = nNext;
    }
    return TOK_LABEL_MISSING;
}

}  // namespace

ResultCode TokSymFindDim(FsaFile* pFile, std::uint16_t nFirst, std::uint16_t nHash, TokVarDef* pVarDef) {
    SYS_ASSERT(pFile != nullptr);
    TksVarInfo sInfo{};
    const ResultCode rc = TksPubFindVar(pFile, nFirst, nHash, &sInfo);
    if (rc > 255 || pVarDef == nullptr) return rc;
    pVarDef->mnOffset = sInfo.mnOffset;
    pVarDef->mVarType = sInfo.mnType;
    pVarDef->mArrayLength = sInfo.mnArrayLength;
    return SUCCESS;
}

ResultCode TokSymFindVar(TokContext* pCtx, const RbfRingBuf* pName, TokVarDef* pVarDef) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    SYS_ASSERT(pVarDef != nullptr);
    if (!IsNameToken(pName)) return TKS_VARIABLE_UNKNOWN;
    const std::uint16_t nHash = RbfPubCrc16(TOK_NAME_HASH_START, pName);
    if (pCtx->msCurrentRoutine.mnStartPos != 0) {
        const ResultCode rc = TokSymFindDim(pCtx->msWriter.mpFile, pCtx->msWriter.mnLocalHead, nHash, pVarDef);
        if (rc != TKS_VARIABLE_UNKNOWN) {
            pVarDef->mMemSpace = KVLVARSPACE_LOCAL;
            return rc;
        }
    }
    pVarDef->mMemSpace = KVLVARSPACE_GLOBAL;
    return TokSymFindDim(pCtx->msWriter.mpFile, pCtx->msWriter.mnGlobalHead, nHash, pVarDef);
}

ResultCode TokSymFindLabel(TokContext* pCtx, const RbfRingBuf* pName, TokLabelInfo* pInfo) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    const std::uint16_t nFirst = pCtx->msWriter.mnFirstLabel;
    if (nFirst == TKS_PLACEHOLDER || !IsNameToken(pName)) return TOK_LABEL_MISSING;
    FsaFile* pFile = pCtx->msWriter.mpFile;
    const std::uint16_t nSavedPos = TksPubGetPos(pFile);
    const ResultCode rc = WalkLabelChain(pFile, nFirst, RbfPubCrc16(TOK_NAME_HASH_START, pName), pInfo);
    if (!TksPubSeek(pFile, nSavedPos) && rc <= 255) return TOK_FILE_SEEK_ERROR;
    return rc;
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

bool TokIsTokenChar(const RbfRingBuf* pToken, char ch) {
    return RbfPubGetDataLen(pToken) == 1 && RbfPubGetChar(pToken, 0) == static_cast<std::uint8_t>(ch);
}

ResultCode TokExpectChar(TokContext* pCtx, char ch, ResultCode nFailCode) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || !TokIsTokenChar(&pLineExtract->msToken, ch)) return nFailCode;
    return TknPubAcceptToken(pLineExtract);
}

ResultCode TokTestChar(TokContext* pCtx, char ch, bool* pfTaken) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    *pfTaken = false;
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || !TokIsTokenChar(&pLineExtract->msToken, ch)) return SUCCESS;
    *pfTaken = true;
    return TknPubAcceptToken(pLineExtract);
}

ResultCode TokExpectKeyword(TokContext* pCtx, std::uint16_t nKeywordEnum, ResultCode nFailCode) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || TokGetKeywordEnum(pLineExtract) != nKeywordEnum) return nFailCode;
    return TknPubAcceptToken(pLineExtract);
}

ResultCode TokPeekStatementEnd(TokContext* pCtx, bool* pfEnd) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    *pfEnd = pLineExtract->mnTokenLen == 0 || TokIsTokenChar(&pLineExtract->msToken, ':');
    return SUCCESS;
}
