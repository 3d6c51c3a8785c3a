// User routines and what refers to them: SUB and FUNCTION definitions,
// their ends and exits, calls, event and error handlers.
//
// A routine is compiled in place: a JMP skips its body in straight-line
// execution, and its label record right behind the JMP is both its header
// (parameter count, code start, local block sizes, return type) and its
// entry in the routine chain. The parameters are DIM records of the local
// chain, right after the header. A call or a handler binding reads the
// header and those records back from the compiled file, so a routine can
// only be referred to after its definition; its own body may call it.

#include "tokparsers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tkslayout.h"
#include "tkspublic.h"
#include "tokcontext.h"
#include "tokexp.h"
#include "tokpcodes.h"
#include "tokpcw.h"
#include "toksym.h"

namespace {

// Keyword ids of the pure keywords and modes these statements read.
constexpr std::uint16_t KW_NEXT = 17;
constexpr std::uint16_t KW_CALL = 12;
constexpr std::uint16_t KW_REDO = 19;
constexpr std::uint16_t KW_DISABLE = 52;
// ONERROR EXIT: EXIT is no keyword of the vocabulary, it is read as a word.
constexpr const char* ONERROR_EXIT_WORD = "EXIT";

// Error-handler modes, carried in the ONERROR context field.
constexpr std::uint16_t ONERROR_MODE_REDO = 0;
constexpr std::uint16_t ONERROR_MODE_NEXT = 1;
constexpr std::uint16_t ONERROR_MODE_EXIT = 2;

// THROWEVENT carries this in its context field.
constexpr std::uint16_t THROWEVENT_CONTEXT = 15;
// ONEVENT's context field says which table the event number is from; its
// handler address 0 unbinds the event.
constexpr std::uint16_t ONEVENT_PLAIN = 0;
constexpr std::uint16_t ONEVENT_MESSAGE = 1;
constexpr std::uint16_t ONEVENT_NO_HANDLER = 0;

// Bit 15 of a local offset addresses the frame of the routine being called
// (its parameters), not the caller's own; a routine's local blocks must
// therefore stay below it.
constexpr std::uint16_t CALLEE_FRAME_BIT = 0x8000;

// Error handlers are parameterless SUBs; event handlers are FUNCTIONs
// returning this type, with the event's arguments as parameters.
constexpr const char* NO_ARGUMENTS = "";
constexpr std::uint16_t EVENT_HANDLER_RET_TYPE = KVLTYPE_SLONG;

// One parameter of a routine as its DIM record says.
struct RoutineParam {
    std::uint16_t mnType;    // with KVLTYPE_REFTYPE_MASK when passed by reference
    std::uint16_t mnOffset;  // in its local block
};

// A type that a parameter list gives a parameter: a number or a string, by
// value or by reference.
bool IsParameterType(std::uint16_t nType) {
    const std::uint16_t nBase = KvlBaseType(nType);
    return nBase == KVLTYPE_SLONG || nBase == KVLTYPE_ULONG || nBase == KVLTYPE_STRING;
}

bool InRoutine(const TokContext* pCtx) { return pCtx->msCurrentRoutine.mnStartPos != 0; }
bool InSub(const TokContext* pCtx) { return pCtx->msCurrentRoutine.meRetType == KVLTYPE_ILLEGAL; }
bool NestEmpty(const TokContext* pCtx) { return pCtx->msNest.mTos < 0; }

// The p-code number that a statement keyword's vocabulary row carries.
std::uint16_t StatementPCode(const TokRsrvdKey* pPrimaryKey) {
    SYS_ASSERT(pPrimaryKey != nullptr && pPrimaryKey->mpPrimKeyInfo != nullptr);
    const std::uint16_t nPCodeId = pPrimaryKey->mpPrimKeyInfo->mnCodeNumber;
    SYS_ASSERT(nPCodeId<=0xFF);
    return nPCodeId;
}

// Takes the next token; TOK_INCOMPLETE_STATEMENT when the line ends.
ResultCode NextTokenRequired(TokContext* pCtx) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); RcIsFailure(rc)) return rc;
    return pLineExtract->mnTokenLen == 0 ? TOK_INCOMPLETE_STATEMENT : SUCCESS;
}

// Takes the next token, which must not exist: these statements end the
// line, so even ":" is refused (TOK_NOT_END_OF_STATEMENT).
ResultCode ExpectLineEnd(TokContext* pCtx) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); RcIsFailure(rc)) return rc;
    return pLineExtract->mnTokenLen == 0 ? SUCCESS : TOK_NOT_END_OF_STATEMENT;
}

// Reads back the label record at nHeaderPos and the DIM record of each of
// its parameters, which follow it. The records lie in the code already
// written: a parameter record that would lie at or beyond the end of the
// code, or that no parameter list writes (an array, another type), is
// TKS_PCODEFILE_INVALID. Every read leaves the write position at the end of
// the code.
ResultCode ReadRoutineParams(TokContext* pCtx, std::uint16_t nHeaderPos, std::vector<RoutineParam>* paParams) {
    FsaFile* pFile = pCtx->msWriter.mpFile;
    const std::uint16_t nEnd = TksPubGetPos(pFile);
    TksLabelRecord sLabel{};
    if (const ResultCode rc = TksPubReadLabel(pFile, nHeaderPos, &sLabel); RcIsFailure(rc)) {
        return rc == TKS_FILE_SEEK_ERROR ? TOK_FILE_SEEK_ERROR : rc;
    }
    std::uint32_t nPos = std::uint32_t{nHeaderPos} + (sLabel.mfFunction ? TKS_FUNC_WORDS : TKS_SUB_WORDS);
    // One allocation for the list; a count that the code cannot hold fails
    // in the loop below before it matters.
    paParams->reserve(std::min<std::size_t>(sLabel.mnNumArgs, nEnd > nPos ? (nEnd - nPos) / TKS_DIM_WORDS : 0));
    for (std::uint16_t i = 0; i < sLabel.mnNumArgs; ++i, nPos += TKS_DIM_WORDS) {
        if (nPos + TKS_DIM_WORDS > nEnd) return TKS_PCODEFILE_INVALID;
        TksDimRecord sDim{};
        if (const ResultCode rc = TksPubReadDim(pFile, static_cast<std::uint16_t>(nPos), &sDim); RcIsFailure(rc)) {
            return rc;
        }
        if (sDim.mnArrayLength != 1 || !IsParameterType(sDim.mnType)) return TKS_PCODEFILE_INVALID;
        paParams->push_back({sDim.mnType, sDim.mnOffset});
    }
    return SUCCESS;
}

// True when the parameters are exactly the signature's letters, in order
// (an empty signature: no parameters at all).
bool TokPrsMatchRoutineArgs(const std::vector<RoutineParam>& aParams, const char* pSignature) {
    std::size_t i = 0;
    for (; pSignature[i] != '\0'; ++i) {
        std::uint16_t nType = KVLTYPE_EMPTY;
        if (i >= aParams.size() || RcIsFailure(TokTypeFromLetter(pSignature[i], &nType))) return false;
        if (aParams[i].mnType != nType) return false;
    }
    return i == aParams.size();
}

// Looks the handler named by the next token up (none:
// TOK_INCOMPLETE_STATEMENT; not found or unreadable: nUnknownCode), checks
// its kind (else nWrongKindCode) and, for an event handler (a FUNCTION), its
// return type; its parameters must match the signature. A mismatch is
// TOK_INCOMPATIBLE_ROUTINE.
ResultCode FindHandler(TokContext* pCtx, ETokLabelType eKind, const char* pSignature, ResultCode nUnknownCode,
                       ResultCode nWrongKindCode, TokLabelInfo* pLabel) {
    if (const ResultCode rc = NextTokenRequired(pCtx); RcIsFailure(rc)) return rc;
    if (RcIsFailure(TokSymFindLabel(pCtx, &pCtx->msLineExtract.msToken, pLabel))) return nUnknownCode;
    if (pLabel->meType != eKind) return nWrongKindCode;
    // The header first: an event handler's return type, and as many
    // parameters as the signature has letters; only then their records.
    if (eKind == ETOK_LABEL_TYPE_FUNCTION && pLabel->meRetType != EVENT_HANDLER_RET_TYPE) {
        return TOK_INCOMPATIBLE_ROUTINE;
    }
    if (pLabel->mnNumParms != std::strlen(pSignature)) return TOK_INCOMPATIBLE_ROUTINE;
    std::vector<RoutineParam> aParams;
    if (const ResultCode rc = ReadRoutineParams(pCtx, pLabel->mnCodePos, &aParams); RcIsFailure(rc)) return rc;
    return TokPrsMatchRoutineArgs(aParams, pSignature) ? SUCCESS : TOK_INCOMPATIBLE_ROUTINE;
}

// Reads the next token as an event name: first among the plain events
// (*pfMessage false), then among the message events (*pfMessage true).
// TOK_INCOMPLETE_STATEMENT when the line ends, TOK_UNKNOWN_SYMBOL for
// any other word.
ResultCode TokPrsFindEvent(TokContext* pCtx, const TokSymbolicDef** ppEvent, bool* pfMessage) {
    if (const ResultCode rc = NextTokenRequired(pCtx); RcIsFailure(rc)) return rc;
    const TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    *pfMessage = false;
    *ppEvent = TokFindEvent(pLineExtract, gaTokPlainEvents);
    if (*ppEvent == nullptr) {
        *pfMessage = true;
        *ppEvent = TokFindEvent(pLineExtract, gaTokMsgEvents);
    }
    if (*ppEvent == nullptr) return TOK_UNKNOWN_SYMBOL;
    if (*pfMessage) {
        SYS_ASSERT((*ppEvent)->mnSymbolValue < TOK_MSG_EVENT_COUNT);
        SYS_ASSERT(gppTokMsgEventArgLists[(*ppEvent)->mnSymbolValue] != nullptr);
    }
    return SUCCESS;
}

// AS type after a FUNCTION's parameter list: INTEGER or LONG, ULONG, STRING.
ResultCode ReadReturnType(TokContext* pCtx, std::uint16_t* peRetType) {
    if (const ResultCode rc = TokExpectKeyword(pCtx, TOK_KW_AS, TOK_UNEXPECTED_TOKEN_IN_VARDEC); RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = TknPubPeekNextToken(&pCtx->msLineExtract); RcIsFailure(rc)) return rc;
    if (pCtx->msLineExtract.mnTokenLen == 0) return TOK_INCOMPLETE_STATEMENT;
    if (const ResultCode rc = TokPeekTypeKeyword(pCtx, peRetType, KVLTYPE_ILLEGAL); RcIsFailure(rc)) return rc;
    return *peRetType == KVLTYPE_ILLEGAL ? TOK_UNKNOWN_VARIABLE_TYPE : SUCCESS;
}

// The routine's name: checked as a new name, and neither a global variable
// nor a routine defined before. *pnHash gets its hash, *pfDollar whether
// it ends in "$".
ResultCode ReadRoutineName(TokContext* pCtx, std::uint16_t* pnHash, bool* pfDollar) {
    if (const ResultCode rc = TokPrsCheckName(pCtx); RcIsFailure(rc)) return rc;
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const RbfRingBuf* pName = &pLineExtract->msToken;
    *pnHash = TknPubTokenHash(pLineExtract);
    *pfDollar = RbfPubGetChar(pName, static_cast<std::uint16_t>(RbfPubGetDataLen(pName) - 1)) == '$';
    const ResultCode rcVar = TokSymFindDim(pCtx, TksChain::Global, *pnHash, nullptr);
    if (rcVar == SUCCESS) return TOK_NAME_DUPLICATEorCOLLISION;
    if (rcVar != TKS_VARIABLE_UNKNOWN) return rcVar;
    const ResultCode rcLabel = TokSymFindLabel(pCtx, pName, nullptr);
    if (rcLabel == SUCCESS) return TOK_NAME_DUPLICATEorCOLLISION;
    return rcLabel == TOK_LABEL_MISSING ? SUCCESS : rcLabel;
}

// The common start of SUB and FUNCTION: the JMP around the body, the label
// record, the parameter list, and for a FUNCTION its return type. The
// routine counts as open from the JMP on.
ResultCode TokPrsStartRoutine(TokContext* pCtx, bool fFunction) {
    if (InRoutine(pCtx)) return TOK_NESTED_ROUTINE_BLOCK;
    if (!NestEmpty(pCtx)) return TOK_ROUTINE_LOCATION;
    TksWriter* pWriter = &pCtx->msWriter;
    if (const ResultCode rc = TokPcwWriteJump(pCtx, TOK_PCODE_JMP, TKS_PLACEHOLDER); RcIsFailure(rc)) return rc;
    const std::uint16_t nHeader = TokPcwCurrentPos(pCtx);
    pCtx->msCurrentRoutine = TokRoutine{nHeader, KVLTYPE_ILLEGAL};
    TksPubBeginLocalChain(pWriter);

    std::uint16_t nHash = 0;
    bool fDollar = false;
    if (const ResultCode rc = ReadRoutineName(pCtx, &nHash, &fDollar); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TksPubWriteLabel(pWriter, nHash, fFunction, KVLTYPE_ILLEGAL); RcIsFailure(rc)) {
        return rc;
    }
    if (fFunction) pCtx->msCurrentRoutine.meRetType = fDollar ? KVLTYPE_STRING : KVLTYPE_SLONG;

    if (const ResultCode rc = TokExpectChar(pCtx, '(', TOK_MISSING_OPEN_BRACKET); RcIsFailure(rc)) return rc;
    std::uint16_t nParams = 0;
    if (const ResultCode rc = TokPrsV2DeclareList(pCtx, KVLVARSPACE_LOCAL, &nParams, TOK_DECL_PERMS_PARAMS);
        RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = TokExpectChar(pCtx, ')', TOK_MISSING_CLOSE_BRACKET); RcIsFailure(rc)) return rc;
    const std::uint16_t aCountAndStart[] = {nParams, TokPcwCurrentPos(pCtx)};
    if (const ResultCode rc = TokPcwPatchWords(pCtx, nHeader + TKS_LABEL_POS_NUM_ARGS, aCountAndStart, 2);
        RcIsFailure(rc)) {
        return rc;
    }
    if (!fFunction) return SUCCESS;

    bool fEnd = false;
    if (const ResultCode rc = TokPeekStatementEnd(pCtx, &fEnd); RcIsFailure(rc)) return rc;
    if (!fEnd) {
        if (const ResultCode rc = ReadReturnType(pCtx, &pCtx->msCurrentRoutine.meRetType); RcIsFailure(rc)) {
            return rc;
        }
    }
    return TokPcwPatchWord(pCtx, nHeader + TKS_LABEL_POS_RET_TYPE, pCtx->msCurrentRoutine.meRetType);
}

// The kind check shared by the end and exit statements: outside a routine
// TOK_ORPHAN_END_EXIT; in a SUB the instruction must be nSubPCode (else
// nSubCode), in a FUNCTION nFuncPCode (else nFuncCode).
ResultCode CheckRoutineKind(const TokContext* pCtx, std::uint16_t nPCode, std::uint16_t nSubPCode,
                            ResultCode nSubCode, std::uint16_t nFuncPCode, ResultCode nFuncCode) {
    if (!InRoutine(pCtx)) return TOK_ORPHAN_END_EXIT;
    if (InSub(pCtx)) return nPCode == nSubPCode ? SUCCESS : nSubCode;
    return nPCode == nFuncPCode ? SUCCESS : nFuncCode;
}

// ENDSUB and ENDFUNC after the return value: the end instruction, the JMP
// around the body and the local block sizes patched, and back to the main
// code with its global declarations.
ResultCode TokPrsEndRoutine(TokContext* pCtx, std::uint16_t nEndPCode) {
    if (const ResultCode rc = CheckRoutineKind(pCtx, nEndPCode, TOK_PCODE_ENDSUB, TOK_EXPECTED_ENDSUB,
                                               TOK_PCODE_ENDFUNC, TOK_EXPECTED_ENDFUNC);
        RcIsFailure(rc)) {
        return rc;
    }
    if (!NestEmpty(pCtx)) return TOK_OPEN_CODE_BLOCK;
    TksWriter* pWriter = &pCtx->msWriter;
    const std::uint16_t nSimple = pWriter->manBlockSize[TKS_BLOCK_LOCAL_SIMPLE];
    const std::uint16_t nComplex = pWriter->manBlockSize[TKS_BLOCK_LOCAL_COMPLEX];
    if (nSimple >= CALLEE_FRAME_BIT) return TOK_LOCAL_SIMPLE_FRAME_OVERFLOW;
    if (nComplex >= CALLEE_FRAME_BIT) return TOK_LOCAL_COMPLEX_FRAME_OVERFLOW;
    const std::uint16_t nHeader = pCtx->msCurrentRoutine.mnStartPos;
    if (const ResultCode rc = TokPcwWriteTwo(pCtx, nEndPCode, 0, nHeader); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPcwPatchWord(pCtx, nHeader - 1, TokPcwCurrentPos(pCtx)); RcIsFailure(rc)) {
        return rc;
    }
    // Simple values take two units and start at even offsets.
    const std::uint16_t aSizes[] = {static_cast<std::uint16_t>((nSimple + 1u) & ~1u), nComplex};
    if (const ResultCode rc = TokPcwPatchWords(pCtx, nHeader + TKS_LABEL_POS_SIMPLE_LOCAL, aSizes, 2);
        RcIsFailure(rc)) {
        return rc;
    }
    pCtx->msCurrentRoutine = TokRoutine{0, KVLTYPE_EMPTY};
    TksPubEndLocalChain(pWriter);
    return SUCCESS;
}

// EXITSUB and EXITFUNC after the return value; allowed inside open blocks.
ResultCode TokPrsExitRoutine(TokContext* pCtx, std::uint16_t nExitPCode) {
    if (const ResultCode rc = CheckRoutineKind(pCtx, nExitPCode, TOK_PCODE_EXITSUB, TOK_EXPECTED_EXITSUB,
                                               TOK_PCODE_EXITFUNC, TOK_EXPECTED_EXITFUNC);
        RcIsFailure(rc)) {
        return rc;
    }
    return TokPcwWriteTwo(pCtx, nExitPCode, 0, pCtx->msCurrentRoutine.mnStartPos);
}

// The value a FUNCTION returns, in its return type: outside a routine
// TOK_ORPHAN_END_EXIT, inside a SUB nInSubCode.
ResultCode CompileReturnValue(TokContext* pCtx, ResultCode nInSubCode) {
    if (!InRoutine(pCtx)) return TOK_ORPHAN_END_EXIT;
    if (InSub(pCtx)) return nInSubCode;
    std::uint16_t eRetType = pCtx->msCurrentRoutine.meRetType;
    if (KvlIsComplex(eRetType)) return TokExpString(pCtx);
    return TokExpCompile(pCtx, &eRetType);
}

// One argument of a user call, by the parameter's type: a variable
// reference for a BYREF parameter, a string expression for a string, else
// an expression of the parameter's type.
ResultCode CompileArgument(TokContext* pCtx, std::uint16_t eParamType) {
    if ((eParamType & KVLTYPE_REFTYPE_MASK) != 0) return TokPrsCompileRefArg(pCtx, eParamType);
    if (KvlIsComplex(eParamType)) return TokExpString(pCtx);
    std::uint16_t eType = eParamType;
    return TokExpCompile(pCtx, &eType);
}

// The store of an argument into the called routine's parameter: POPVARCL
// for a string or reference, POPVARSL for a simple value, the offset
// marked for the callee's frame.
ResultCode StoreArgument(TokContext* pCtx, const RoutineParam& sParam) {
    const TokVarDef sParamVar{KVLVARSPACE_LOCAL, static_cast<std::uint16_t>(sParam.mnOffset | CALLEE_FRAME_BIT),
                              sParam.mnType, 1};
    if (KvlIsComplex(sParam.mnType)) return TokPcwWritePopVarComplex(pCtx, &sParamVar);
    return TokPcwWritePopVar(pCtx, &sParamVar);
}

}  // namespace

// SUB name ( [parameters] )
ResultCode TokPrsParseSUB(TokContext* pCtx, const TokRsrvdKey*) { return TokPrsStartRoutine(pCtx, false); }

// FUNCTION name ( [parameters] ) [AS type]
ResultCode TokPrsParseFUNCTION(TokContext* pCtx, const TokRsrvdKey*) { return TokPrsStartRoutine(pCtx, true); }

// ENDSUB
ResultCode TokPrsParseENDSUB(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    return TokPrsEndRoutine(pCtx, StatementPCode(pPrimaryKey));
}

// ENDFUNC expression
ResultCode TokPrsParseENDFUNC(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    if (const ResultCode rc = CompileReturnValue(pCtx, TOK_EXPECTED_ENDSUB); RcIsFailure(rc)) return rc;
    return TokPrsEndRoutine(pCtx, StatementPCode(pPrimaryKey));
}

// EXITSUB
ResultCode TokPrsParseEXITSUB(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    return TokPrsExitRoutine(pCtx, StatementPCode(pPrimaryKey));
}

// EXITFUNC expression
ResultCode TokPrsParseEXITFUNC(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    if (const ResultCode rc = CompileReturnValue(pCtx, TOK_EXPECTED_EXITSUB); RcIsFailure(rc)) return rc;
    return TokPrsExitRoutine(pCtx, StatementPCode(pPrimaryKey));
}

// ONERROR | ONFATALERROR ( EXIT | REDO handler | NEXT handler )
ResultCode TokPrsParseONERROR(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    const std::uint16_t nPCode = StatementPCode(pPrimaryKey);
    if (const ResultCode rc = NextTokenRequired(pCtx); RcIsFailure(rc)) return rc;
    const TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const std::uint16_t nKeywordEnum = TokGetKeywordEnum(pLineExtract);
    if (RbfPubIsEqualStringNoCase(&pLineExtract->msToken, ONERROR_EXIT_WORD)) {
        if (const ResultCode rc = ExpectLineEnd(pCtx); RcIsFailure(rc)) return rc;
        return TokPcwWriteOne(pCtx, nPCode, ONERROR_MODE_EXIT);
    }
    if (nKeywordEnum != KW_REDO && nKeywordEnum != KW_NEXT) return TOK_SYNTAX_ERROR;
    const std::uint16_t nMode = nKeywordEnum == KW_REDO ? ONERROR_MODE_REDO : ONERROR_MODE_NEXT;
    TokLabelInfo sHandler{};
    if (const ResultCode rc = FindHandler(pCtx, ETOK_LABEL_TYPE_SUB, NO_ARGUMENTS, TOK_UNKNOWN_ERRHANDLER,
                                          TOK_TOKEN_IS_NOT_SUBROUTINE, &sHandler);
        RcIsFailure(rc)) {
        return rc;
    }
    return TokPcwWriteTwo(pCtx, nPCode, nMode, sHandler.mnCodePos);
}

// ONEVENT event ( CALL handler | DISABLE )
ResultCode TokPrsParseONEVENT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    const std::uint16_t nPCode = StatementPCode(pPrimaryKey);
    const TokSymbolicDef* pEvent = nullptr;
    bool fMessage = false;
    if (const ResultCode rc = TokPrsFindEvent(pCtx, &pEvent, &fMessage); RcIsFailure(rc)) return rc;
    const std::uint16_t nEvent = pEvent->mnSymbolValue;
    const std::uint16_t nTable = fMessage ? ONEVENT_MESSAGE : ONEVENT_PLAIN;
    if (const ResultCode rc = NextTokenRequired(pCtx); RcIsFailure(rc)) return rc;
    const std::uint16_t nKeywordEnum = TokGetKeywordEnum(&pCtx->msLineExtract);
    if (nKeywordEnum == KW_DISABLE) return TokPcwWriteThree(pCtx, nPCode, nTable, nEvent, ONEVENT_NO_HANDLER);
    if (nKeywordEnum != KW_CALL) return TOK_SYNTAX_ERROR;
    const char* pSignature = fMessage ? gppTokMsgEventArgLists[nEvent] : NO_ARGUMENTS;
    TokLabelInfo sHandler{};
    if (const ResultCode rc = FindHandler(pCtx, ETOK_LABEL_TYPE_FUNCTION, pSignature, TOK_UNKNOWN_EVENTFUNC,
                                          TOK_TOKEN_IS_NOT_FUNCTION, &sHandler);
        RcIsFailure(rc)) {
        return rc;
    }
    return TokPcwWriteThree(pCtx, nPCode, nTable, nEvent, sHandler.mnCodePos);
}

// WAITEVENT: waits, and waits again while the value it leaves is not zero.
ResultCode TokPrsParseWAITEVENT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    const std::uint16_t nWait = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPcwWriteOne(pCtx, StatementPCode(pPrimaryKey), 0); RcIsFailure(rc)) return rc;
    return TokPcwWriteTypedAddrs(pCtx, TOK_PCODE_JMPNE, KVLTYPE_SLONG, &nWait, 1);
}

// THROWEVENT event
ResultCode TokPrsParseTHROWEVENT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    const TokSymbolicDef* pEvent = nullptr;
    bool fMessage = false;
    if (const ResultCode rc = TokPrsFindEvent(pCtx, &pEvent, &fMessage); RcIsFailure(rc)) return rc;
    const std::uint16_t nEvent = pEvent->mnSymbolValue;
    if (const ResultCode rc = ExpectLineEnd(pCtx); RcIsFailure(rc)) return rc;
    return TokPcwWriteTwo(pCtx, StatementPCode(pPrimaryKey), THROWEVENT_CONTEXT, nEvent);
}

// name ( [argument {, argument}] ): the arguments left to right onto the
// stack, then stored into the callee's parameters right to left, then the
// call. The parameters are read back from the callee's records first.
ResultCode TokPrcCompileUserCall(TokContext* pCtx, const TokLabelInfo* pLabel, std::uint16_t nCallPCode) {
    SYS_ASSERT(pLabel != nullptr);
    SYS_ASSERT(nCallPCode == TOK_PCODE_GOSUB || nCallPCode == TOK_PCODE_GOFUNC);
    if (const ResultCode rc = TokExpectChar(pCtx, '(', TOK_MISSING_OPEN_BRACKET); RcIsFailure(rc)) return rc;
    std::vector<RoutineParam> aParams;
    if (const ResultCode rc = ReadRoutineParams(pCtx, pLabel->mnCodePos, &aParams); RcIsFailure(rc)) return rc;
    if (!aParams.empty()) {
        for (std::size_t i = 0; i < aParams.size(); ++i) {
            if (i > 0) {
                if (const ResultCode rc = TokExpectChar(pCtx, ',', TOK_MISSING_COMMA); RcIsFailure(rc)) return rc;
            }
            if (const ResultCode rc = CompileArgument(pCtx, aParams[i].mnType); RcIsFailure(rc)) return rc;
        }
        for (std::size_t i = aParams.size(); i-- > 0;) {
            if (const ResultCode rc = StoreArgument(pCtx, aParams[i]); RcIsFailure(rc)) return rc;
        }
    }
    if (const ResultCode rc = TokExpectChar(pCtx, ')', TOK_MISSING_CLOSE_BRACKET); RcIsFailure(rc)) return rc;
    return TokPcwWriteTwo(pCtx, nCallPCode, 0, pLabel->mnCodePos);
}
