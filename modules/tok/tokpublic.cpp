// The compiler context and the processing of one expanded source line.
//
// A line is either a tokeniser command ("#" followed by SET or CMPIF) or a
// list of statements separated by ":". Every statement begins with a
// STATEMENT word that carries its index within the line, and is dispatched
// by its first word: a keyword goes to the parse function of its vocabulary
// row, a user SUB name is a call, a variable name starts an assignment.

#include "tokpublic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tkslayout.h"
#include "tkspublic.h"
#include "tokcmd.h"
#include "tokcontext.h"
#include "tokpcodes.h"
#include "tokparsers.h"
#include "tokpcw.h"
#include "toksym.h"

namespace {

// The STATEMENT word holds the statement's index in its 4-bit context
// field; the 16th and later statements of a line all carry the last value.
constexpr std::uint16_t TOK_LAST_STATEMENT_INDEX = TKS_MAX_CONTEXT_FIELD;
// An output name of this many bytes or more is refused at open.
constexpr std::uint16_t TOK_MAX_OUT_NAME_LEN = 255;

// False for no context; a context that is not intact is a developer failure.
bool IsValidContext(const TokContext* pCtx) {
    if (pCtx == nullptr) return false;
    SYS_ASSERT(pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    return true;
}

// Compiles one statement whose first token has just been read: a keyword,
// else a user routine, else a variable; anything else is unknown.
ResultCode CompileStatement(TokContext* pCtx) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(pLineExtract)) {
        if (!TokIsPrimaryKey(pRsrvdKey)) return TOK_NOT_PRIMARY_KEYWORD;
        return pRsrvdKey->mpPrimKeyInfo->mParseFunc(pCtx, pRsrvdKey);
    }
    TokLabelInfo sLabel{};
    const ResultCode rcLabel = TokSymFindLabel(pCtx, &pLineExtract->msToken, &sLabel);
    if (rcLabel == SUCCESS) {
        if (sLabel.meType != ETOK_LABEL_TYPE_SUB) return TOK_TOKEN_IS_NOT_SUBROUTINE;
        return TokPrcCompileUserCall(pCtx, &sLabel, TOK_PCODE_GOSUB);
    }
    if (rcLabel != TOK_LABEL_MISSING) return rcLabel;
    TokVarDef sVarDef{};
    const ResultCode rcVar = TokSymFindVar(pCtx, &pLineExtract->msToken, &sVarDef);
    if (rcVar == SUCCESS) return TokPrcCompileAssignment(pCtx, &sVarDef, true);
    if (rcVar != TKS_VARIABLE_UNKNOWN) return rcVar;
    return TOK_UNKNOWN_KEYWORD;
}

// Compiles the statements from the next token to the end of the line,
// numbering them from 0.
ResultCode CompileStatements(TokContext* pCtx) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    std::uint16_t nIndex = 0;
    for (;;) {
        if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
        if (pLineExtract->mnTokenLen == 0) return SUCCESS;
        if (const ResultCode rc = TokPcwWriteOne(pCtx, TOK_PCODE_STATEMENT, nIndex); rc > 255) return rc;
        if (nIndex < TOK_LAST_STATEMENT_INDEX) ++nIndex;
        if (const ResultCode rc = CompileStatement(pCtx); rc > 255) return rc;
        if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
        if (pLineExtract->mnTokenLen == 0) return SUCCESS;
        if (!TokIsTokenChar(&pLineExtract->msToken, ':')) return TOK_NOT_END_OF_STATEMENT;
    }
}

// Runs the tokeniser command that follows a "#" at the start of a line.
ResultCode RunTokeniserCommand(TokContext* pCtx) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
    if (RbfPubIsEqualStringNoCase(&pLineExtract->msToken, TOK_CMD_SET_WORD)) return TokCmdSet(pCtx);
    if (!RbfPubIsEqualStringNoCase(&pLineExtract->msToken, TOK_CMD_CMPIF_WORD)) return TOK_UNKNOWN_TOKENISER_CMD;
    bool fCompileRest = false;
    if (const ResultCode rc = TokCmdCmpif(pCtx, &fCompileRest); rc > 255 || !fCompileRest) return rc;
    return CompileStatements(pCtx);
}

// Column of a byte of the line's view (either segment); false when the
// pointer lies outside the line.
bool ColumnInLine(const RbfRingBuf* pLine, const std::uint8_t* pByte, std::uint16_t* pnColumn) {
    std::uint16_t nBefore = 0;
    for (const RbfSegment& seg : pLine->mBuffer) {
        const std::uint8_t* pStart = seg.u.mpuData;
        if (seg.mnLen > 0 && !std::less<>{}(pByte, pStart) && std::less<>{}(pByte, pStart + seg.mnLen)) {
            *pnColumn = static_cast<std::uint16_t>(nBefore + (pByte - pStart));
            return true;
        }
        nBefore = static_cast<std::uint16_t>(nBefore + seg.mnLen);
    }
    return false;
}

}  // namespace

ResultCode TokPubOpen(std::uint32_t nMedium, const RbfRingBuf* pOutName, std::uint16_t nMaxPCodeWords,
                      const TokSymbolicDef* pReservedWords, TokContext** ppCtx) {
    if (ppCtx == nullptr) return NULL_POINTER;
    *ppCtx = nullptr;
    SYS_ASSERT(nMaxPCodeWords >= TOK_MIN_PCODE_WORDS);
    SYS_ASSERT(nMaxPCodeWords <= TOK_MAX_PCODE_LIMIT);
    // The name is stored in the file as a string constant and kept by the
    // file layer; 255 bytes or more is refused whatever the layer below allows.
    if (pOutName != nullptr && RbfPubGetDataLen(pOutName) >= TOK_MAX_OUT_NAME_LEN) return FSA_FILENAME_TOO_LONG;
    std::unique_ptr<TokContext> pCtx(new (std::nothrow) TokContext{});
    if (!pCtx) return MALLOC_FAIL;
    pCtx->mnMagicNumber = TOK_CONTEXT_MAGIC;
    pCtx->mpReservedWords = pReservedWords;
    pCtx->msNest.mTos = -1;
    pCtx->msCurrentRoutine = TokRoutine{0, KVLTYPE_EMPTY};
    TokCmdApplyDefaults(pCtx.get());

    TksWriter* pWriter = &pCtx->msWriter;
    ResultCode rc = TksPubCreate(pWriter, nMedium, pOutName, nMaxPCodeWords);
    if (rc <= 255) rc = TksPubWriteHeader(pWriter);
    if (rc <= 255) rc = TksPubWriteFileName(pWriter, pOutName);
    if (rc > 255) {
        // Release the file layer's record without storing anything.
        if (pWriter->mpFile != nullptr) TksPubClose(pWriter, false);
        return rc;
    }
    *ppCtx = pCtx.release();
    return SUCCESS;
}

ResultCode TokPubProcessLine(TokContext* pCtx, const RbfRingBuf* pLine) {
    if (!IsValidContext(pCtx) || pLine == nullptr) return NULL_POINTER;
    // An empty line holds no statement (and the scanner needs a byte).
    if (RbfPubGetDataLen(pLine) == 0) return SUCCESS;
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    TknPubLineExtractInit(pLineExtract, pLine);
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return SUCCESS;
    if (TokIsTokenChar(&pLineExtract->msToken, '#')) {
        if (const ResultCode rc = TknPubAcceptToken(pLineExtract); rc > 255) return rc;
        return RunTokeniserCommand(pCtx);
    }
    return CompileStatements(pCtx);
}

ResultCode TokPubCheckEndOfInput(TokContext* pCtx) {
    if (!IsValidContext(pCtx)) return NULL_POINTER;
    if (pCtx->msCurrentRoutine.mnStartPos != 0) return TOK_CANNOT_END_IN_ROUTINE_BLOCK;
    if (pCtx->msNest.mTos >= 0) return TOK_OPEN_CODE_BLOCK;
    return SUCCESS;
}

ResultCode TokPubClose(TokContext** ppCtx, std::uint16_t nCloseFlag) {
    if (ppCtx == nullptr || !IsValidContext(*ppCtx)) return NULL_POINTER;
    std::unique_ptr<TokContext> pCtx(*ppCtx);
    *ppCtx = nullptr;
    TksWriter* pWriter = &pCtx->msWriter;
    ResultCode rc = SUCCESS;
    if (nCloseFlag == TOK_CLOSE_DISCARD) {
        TksPubClose(pWriter, false);
    } else {
        // The file is stored even when a routine or block is still open: the
        // caller decides whether a failed compile's file stays.
        rc = TksPubFinish(pWriter);
        if (rc <= 255) rc = TokPubCheckEndOfInput(pCtx.get());
        const ResultCode rcStore = TksPubClose(pWriter, true);
        if (rc <= 255) rc = rcStore;
    }
    pCtx->mnMagicNumber = 0;
    return rc;
}

std::uint16_t TokPubMarkerColumn(const TokContext* pCtx) {
    if (!IsValidContext(pCtx) || pCtx->msLineExtract.mpLine == nullptr) return 0;
    const TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const RbfRingBuf* pLine = pLineExtract->mpLine;
    std::uint16_t nColumn = 0;
    // A token that was taken or only peeked at: where its first byte lies.
    if (pLineExtract->mnTokenLen > 0 &&
        ColumnInLine(pLine, pLineExtract->msToken.mBuffer[0].u.mpuData, &nColumn)) {
        return nColumn;
    }
    // No token (end of line, or a scan that failed): where the scan stopped
    // after the white space it skipped.
    const std::uint32_t nSpaces = pLineExtract->mnSpaceCount > 0 ? pLineExtract->mnSpaceCount : 0;
    const std::uint32_t nStop = pLineExtract->mnOffset + nSpaces;
    const std::uint16_t nLineLen = RbfPubGetDataLen(pLine);
    return static_cast<std::uint16_t>(nStop < nLineLen ? nStop : nLineLen);
}

void TokPubModuleCheck() {}
void TokPubModuleInit() {}
