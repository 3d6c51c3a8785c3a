// Statement parsers. Each is called with the statement's first token read
// and compiles the rest of the statement; the line processor then expects
// the end of the line or a ":". This file holds the simple statements
// (STOP, BP, PRINT, SPRINT, built-in subroutine calls), assignment, and the
// argument compilers that built-in function calls in expressions share.
// Nothing is taken back on a failure: what a statement wrote before it stays
// in the file.

#include "tokparsers.h"

#include <cstdint>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tkslayout.h"
#include "tokcontext.h"
#include "tokexp.h"
#include "tokpcodes.h"
#include "tokpcw.h"
#include "toksym.h"
#include "tokvocabulary.h"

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

// Context field of the stores and loads that move one complex value: a
// string, or the reference a BYREF parameter holds.
constexpr std::uint16_t COMPLEX_ITEM_CONTEXT = 1;

// ---- assignment ----

// Goes back to a position remembered in the line, so that the next scan
// starts there again. Set directly: the position may be the line's end,
// which the extract's checked setter refuses.
void RewindLine(TknLineExtract* pLineExtract, std::uint16_t nOffset) { pLineExtract->mnOffset = nOffset; }

// An expression of the given base type: a string expression for a string,
// a numeric expression of that type otherwise.
ResultCode CompileValue(TokContext* pCtx, std::uint16_t eBaseType) {
    if (eBaseType == KVLTYPE_STRING) return TokExpString(pCtx);
    std::uint16_t eExprType = eBaseType;
    return TokExpCompile(pCtx, &eExprType);
}

// Stores the value on the stack into a variable: through the reference a
// BYREF parameter holds (IPOPVARC), into a string (POPVARC) or into a
// simple variable (POPVARS).
ResultCode WriteStore(TokContext* pCtx, const TokVarDef* pVarDef) {
    const bool fReference = (pVarDef->mVarType & KVLTYPE_REFTYPE_MASK) != 0;
    if (fReference && KvlIsComplex(KvlBaseType(pVarDef->mVarType))) {
        SYS_ASSERT(pVarDef->mMemSpace < KVLVARSPACE_NUMOF);
        return TokPcwWriteTwo(pCtx, static_cast<std::uint16_t>(TOK_PCODE_IPOPVARCL + pVarDef->mMemSpace),
                              COMPLEX_ITEM_CONTEXT, pVarDef->mnOffset);
    }
    if (!fReference && KvlIsComplex(pVarDef->mVarType)) return TokPcwWritePopVarComplex(pCtx, pVarDef);
    return TokPcwWritePopVar(pCtx, pVarDef);
}

// The index of an array element assignment and the store. A constant index
// addresses the element directly (scalar store at the element's offset);
// any other index is computed, where allowed, and the array form stores.
ResultCode CompileElementStore(TokContext* pCtx, const TokVarDef* pVarDef, bool fIndexAllowed) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const std::uint16_t nIndexStart = TknPubGetOffset(pLineExtract);
    std::int32_t nIndex = 0;
    if (TokExpConstant(pCtx, &nIndex) <= 255) {
        if (nIndex < 0 || nIndex >= pVarDef->mArrayLength) return TOK_ARRINDEX_OUTOF_RANGE;
        TokVarDef sElement = *pVarDef;
        const std::uint32_t nElementOffset =
            pVarDef->mnOffset + static_cast<std::uint32_t>(nIndex) * KvlPubSizeOfInBaseItems(pVarDef->mVarType);
        // The element lies inside the array, whose block offsets fit 16 bits.
        SYS_ASSERT(nElementOffset <= 0xFFFF);
        sElement.mnOffset = static_cast<std::uint16_t>(nElementOffset);
        sElement.mArrayLength = 1;
        return WriteStore(pCtx, &sElement);
    }
    RewindLine(pLineExtract, nIndexStart);
    if (!fIndexAllowed) return TOK_VARINDEX_NOT_ALLOWED;
    std::uint16_t eIndexType = KVLTYPE_SLONG;
    if (const ResultCode rc = TokExpCompile(pCtx, &eIndexType); rc > 255) return rc;
    return TokPcwWritePopVarArray(pCtx, pVarDef);
}

// element-assignment = name "[" index "]" "=" value
// The value must run before the index code stores it, but the source gives
// the index first. The code keeps the source order and jumps: JMP to the
// value, [index and store], JMP past the value, [value], JMP back to the
// index code.
ResultCode CompileElementAssignment(TokContext* pCtx, const TokVarDef* pVarDef, bool fIndexAllowed) {
    if (const ResultCode rc = TokExpectChar(pCtx, '[', TOK_MISSING_OPEN_SQUARE_BRACKET); rc > 255) return rc;
    const std::uint16_t nToValueJump = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPcwWriteJump(pCtx, TOK_PCODE_JMP, TKS_PLACEHOLDER); rc > 255) return rc;
    const std::uint16_t nIndexCode = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = CompileElementStore(pCtx, pVarDef, fIndexAllowed); rc > 255) return rc;
    if (const ResultCode rc = TokPcwWriteJump(pCtx, TOK_PCODE_JMP, TKS_PLACEHOLDER); rc > 255) return rc;
    const std::uint16_t nValueCode = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokExpectChar(pCtx, ']', TOK_MISSING_CLOSING_SQUARE_BRACKET); rc > 255) return rc;
    if (const ResultCode rc = TokExpectChar(pCtx, '=', TOK_MISSING_EQUAL); rc > 255) return rc;
    if (const ResultCode rc = CompileValue(pCtx, KvlBaseType(pVarDef->mVarType)); rc > 255) return rc;
    if (const ResultCode rc = TokPcwWriteJump(pCtx, TOK_PCODE_JMP, nIndexCode); rc > 255) return rc;
    // Operand words: the first jump's just after its instruction word, the
    // second jump's just before the value code.
    if (const ResultCode rc = TokPcwPatchWord(pCtx, static_cast<std::uint16_t>(nToValueJump + 1), nValueCode);
        rc > 255) {
        return rc;
    }
    return TokPcwPatchWord(pCtx, static_cast<std::uint16_t>(nValueCode - 1), TokPcwCurrentPos(pCtx));
}

// ---- built-in calls and their arguments ----

// One argument of a built-in call, counted as complex (a string or anything
// passed by reference) or in simple 16-bit units.
ResultCode CompileArgument(TokContext* pCtx, std::uint16_t eArgType, std::uint16_t* pnSimpleWords,
                           std::uint16_t* pnComplexItems) {
    if (KvlIsComplex(eArgType)) {
        const bool fReference = (eArgType & KVLTYPE_REFTYPE_MASK) != 0;
        const ResultCode rc = fReference ? TokPrsCompileRefArg(pCtx, eArgType) : TokExpString(pCtx);
        if (rc > 255) return rc;
        ++*pnComplexItems;
        return rc;
    }
    std::uint16_t eExprType = eArgType;
    const ResultCode rc = TokExpCompile(pCtx, &eExprType);
    if (rc > 255) return rc;
    *pnSimpleWords = static_cast<std::uint16_t>(*pnSimpleWords + KvlPubSizeOfInUI16(eArgType));
    return rc;
}

// ---- PRINT and SPRINT ----

// The four instructions of one print statement family. PRINT and SPRINT
// differ only in these and in whether a channel is required.
struct TokPrintPCodes {
    std::uint16_t nString;   // a string item: width
    std::uint16_t nSimple;   // a number item: its type in the context, width, radix
    std::uint16_t nChar;     // one character (the "," separator)
    std::uint16_t nChannel;  // the channel, or PRINT_NO_CHANNEL
};

// Marks a set without channel instruction (none is ever written from it).
constexpr std::uint16_t PRINT_NO_CHANNEL = 2;

constexpr TokPrintPCodes PRINT_PCODES{TOK_PCODE_STDSTRING, TOK_PCODE_STDSIMPL, TOK_PCODE_STDCHR, PRINT_NO_CHANNEL};
constexpr TokPrintPCodes SPRINT_PCODES{TOK_PCODE_SSTRING, TOK_PCODE_SSIMPL, TOK_PCODE_SCHR, TOK_PCODE_SVAR};

// Item format: the field width is always 0; the radix codes of the numbers.
constexpr std::uint16_t PRINT_FIELD_WIDTH = 0;
constexpr std::uint16_t PRINT_RADIX_DECIMAL = 1;
constexpr std::uint16_t PRINT_RADIX_HEX = 2;
constexpr std::uint16_t PRINT_RADIX_OCTAL = 3;
constexpr std::uint16_t PRINT_RADIX_BINARY = 4;
// The "," separator prints a tab.
constexpr std::uint16_t PRINT_SEPARATOR_CHAR = 9;

// The base prefixes that choose a radix after "TYPE.".
struct TokRadixPrefix {
    int nConstKind;
    std::uint16_t nRadix;
};
constexpr TokRadixPrefix RADIX_PREFIXES[] = {
    {TKN_CONSTKIND_DEC, PRINT_RADIX_DECIMAL},
    {TKN_CONSTKIND_HEX, PRINT_RADIX_HEX},
    {TKN_CONSTKIND_OCT, PRINT_RADIX_OCTAL},
    {TKN_CONSTKIND_BIN, PRINT_RADIX_BINARY},
};

// How one print item is printed.
struct TokPrintItem {
    std::uint16_t eType;
    std::uint16_t nRadix;
};

// radix-suffix = "." (D' | H' | O' | B' | word)
// After a type keyword: a base prefix chooses the radix, any other token is
// taken and leaves it decimal, digits are refused.
ResultCode ReadRadixSuffix(TokContext* pCtx, std::uint16_t* pnRadix) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    bool fDot = false;
    if (const ResultCode rc = TokTestChar(pCtx, '.', &fDot); rc > 255 || !fDot) return rc;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_INCOMPLETE_STATEMENT;
    if (TknPubIsAllDigits(&pLineExtract->msToken)) return TOK_SYNTAX_ERROR;
    const int nConstKind = TknPubGetConstantKind(&pLineExtract->msToken);
    for (const TokRadixPrefix& sPrefix : RADIX_PREFIXES) {
        if (sPrefix.nConstKind == nConstKind) *pnRadix = sPrefix.nRadix;
    }
    return SUCCESS;
}

// item-head = string | variable | function | (INTEGER | LONG | ULONG | STRING) [radix-suffix]
// The peeked first token of an item decides its type; only a type keyword
// (and its radix suffix) is taken, the rest belongs to the expression.
ResultCode ClassifyPrintItem(TokContext* pCtx, TokPrintItem* pItem) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    pItem->nRadix = PRINT_RADIX_DECIMAL;
    if (TknPubIsStringToken(&pLineExtract->msToken)) {
        pItem->eType = KVLTYPE_STRING;
        return SUCCESS;
    }
    TokVarDef sVarDef{};
    const ResultCode rcVar = TokSymFindVar(pCtx, &pLineExtract->msToken, &sVarDef);
    if (rcVar <= 255) {
        pItem->eType = KvlBaseType(sVarDef.mVarType);
        return SUCCESS;
    }
    if (rcVar != TKS_VARIABLE_UNKNOWN) return rcVar;
    const ResultCode rcFunc = TokGetFunctionType(pCtx, pLineExtract, &pItem->eType);
    if (rcFunc <= 255) return rcFunc;
    if (rcFunc != TOK_TOKEN_IS_NOT_FUNCTION && rcFunc != TOK_LABEL_MISSING) return rcFunc;
    // A user SUB, a built-in subroutine, a number, an operator, a separator
    // where an item should start, or another keyword: no type keyword either.
    if (const ResultCode rc = TokPeekTypeKeyword(pCtx, &pItem->eType, KVLTYPE_ILLEGAL); rc > 255) return rc;
    if (pItem->eType == KVLTYPE_ILLEGAL) return TOK_UNKNOWN_VARIABLE_TYPE;
    return ReadRadixSuffix(pCtx, &pItem->nRadix);
}

// Compiles one item's expression and the instruction that prints it.
ResultCode CompilePrintItem(TokContext* pCtx, const TokPrintPCodes& sSet, const TokPrintItem& sItem) {
    if (sItem.eType == KVLTYPE_STRING) {
        if (const ResultCode rc = TokExpString(pCtx); rc > 255) return rc;
        return TokPcwWriteTwo(pCtx, sSet.nString, 0, PRINT_FIELD_WIDTH);
    }
    std::uint16_t eExprType = sItem.eType;
    if (const ResultCode rc = TokExpCompile(pCtx, &eExprType); rc > 255) return rc;
    return TokPcwWriteThree(pCtx, sSet.nSimple, eExprType, PRINT_FIELD_WIDTH, sItem.nRadix);
}

// After an item: the end of the statement (nothing or ":", left for the
// line processor) sets *pfMore false; "," writes a tab, ";" nothing, and
// either is taken with another item allowed to follow.
ResultCode CompilePrintSeparator(TokContext* pCtx, const TokPrintPCodes& sSet, bool* pfMore) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    *pfMore = false;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0 || TokIsTokenChar(&pLineExtract->msToken, ':')) return SUCCESS;
    if (TokIsTokenChar(&pLineExtract->msToken, ',')) {
        if (const ResultCode rc = TokPcwWriteTwo(pCtx, sSet.nChar, 0, PRINT_SEPARATOR_CHAR); rc > 255) return rc;
    } else if (!TokIsTokenChar(&pLineExtract->msToken, ';')) {
        return TOK_UNEXPECTED_TOKEN_IN_EXPR;
    }
    *pfMore = true;
    return TknPubAcceptToken(pLineExtract);
}

// items = [item {("," | ";") item} [("," | ";")]]
ResultCode CompilePrintItems(TokContext* pCtx, const TokPrintPCodes& sSet) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    for (;;) {
        if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
        if (pLineExtract->mnTokenLen == 0) return SUCCESS;
        TokPrintItem sItem{};
        if (const ResultCode rc = ClassifyPrintItem(pCtx, &sItem); rc > 255) return rc;
        if (const ResultCode rc = CompilePrintItem(pCtx, sSet, sItem); rc > 255) return rc;
        bool fMore = false;
        if (const ResultCode rc = CompilePrintSeparator(pCtx, sSet, &fMore); rc > 255 || !fMore) return rc;
    }
}

// print-body = ["#" channel ","] items
// The common body of the print statements: pPlain is the set without a
// channel (null when a channel is required), pChannel the set with one
// (null when none is allowed), eChannelType the channel variable's type.
ResultCode TokPrsCompilePrint(TokContext* pCtx, const TokPrintPCodes* pPlain, const TokPrintPCodes* pChannel,
                              std::uint16_t eChannelType) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_INCOMPLETE_STATEMENT;
    if (!TokIsTokenChar(&pLineExtract->msToken, '#')) {
        if (pPlain == nullptr) return TOK_CHANNEL_MISSING;
        return CompilePrintItems(pCtx, *pPlain);
    }
    if (const ResultCode rc = TknPubAcceptToken(pLineExtract); rc > 255) return rc;
    if (pChannel == nullptr) return TOK_CHANNEL_NOT_ALLOWED;
    if (const ResultCode rc = TokPrsCompileRefArg(pCtx, eChannelType); rc > 255) return rc;
    if (const ResultCode rc = TokExpectChar(pCtx, ',', TOK_MISSING_COMMA); rc > 255) return rc;
    if (pChannel->nChannel != PRINT_NO_CHANNEL) {
        if (const ResultCode rc = TokPcwWriteOne(pCtx, pChannel->nChannel, 0); rc > 255) return rc;
    }
    return CompilePrintItems(pCtx, *pChannel);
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


// PRINT items: to the console; no channel.
ResultCode TokPrsParsePRINT(TokContext* pCtx, const TokRsrvdKey*) {
    return TokPrsCompilePrint(pCtx, &PRINT_PCODES, nullptr, KVLTYPE_EMPTY);
}

// SPRINT "#" string-variable "," items: appended to the string variable.
ResultCode TokPrsParseSPRINT(TokContext* pCtx, const TokRsrvdKey*) {
    return TokPrsCompilePrint(pCtx, nullptr, &SPRINT_PCODES, KVLTYPE_STRING);
}

// builtin-sub-statement = name "(" [arg {"," arg}] ")"
ResultCode TokPrsParseBUILTinSUB(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    SYS_ASSERT(pPrimaryKey != nullptr && pPrimaryKey->mpPrimKeyInfo != nullptr);
    const TokPrimKeyInfo* pInfo = pPrimaryKey->mpPrimKeyInfo;
    SYS_ASSERT(pInfo->mpArgumentList != nullptr);
    if (const ResultCode rc = TokExpectChar(pCtx, '(', TOK_MISSING_OPEN_BRACKET); rc > 255) return rc;
    std::uint16_t nSimpleWords = 0;
    std::uint16_t nComplexItems = 0;
    if (const ResultCode rc = TokPrsCompileArgList(pCtx, pInfo->mpArgumentList, &nSimpleWords, &nComplexItems);
        rc > 255) {
        return rc;
    }
    if (const ResultCode rc = TokPcwWriteBuiltInCall(pCtx, false, pInfo->mnCodeNumber, nSimpleWords, nComplexItems);
        rc > 255) {
        return rc;
    }
    return TokExpectChar(pCtx, ')', TOK_MISSING_CLOSE_BRACKET);
}

// assignment = name "=" value | name "[" index "]" "=" value
ResultCode TokPrcCompileAssignment(TokContext* pCtx, const TokVarDef* pVarDef, bool fIndexAllowed) {
    if (pVarDef->mArrayLength > 1) return CompileElementAssignment(pCtx, pVarDef, fIndexAllowed);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen != 0 && TokIsTokenChar(&pLineExtract->msToken, '[')) {
        return TOK_VARIABLE_NOT_AN_ARRAY;
    }
    if (const ResultCode rc = TokExpectChar(pCtx, '=', TOK_MISSING_EQUAL); rc > 255) return rc;
    if (const ResultCode rc = CompileValue(pCtx, KvlBaseType(pVarDef->mVarType)); rc > 255) return rc;
    return WriteStore(pCtx, pVarDef);
}

// args = arg {"," arg}, one argument per signature letter
ResultCode TokPrsCompileArgList(TokContext* pCtx, const char* pSignature, std::uint16_t* pnSimpleWords,
                                std::uint16_t* pnComplexItems) {
    SYS_ASSERT(pCtx != nullptr && pSignature != nullptr);
    SYS_ASSERT(pnSimpleWords != nullptr && pnComplexItems != nullptr);
    *pnSimpleWords = 0;
    *pnComplexItems = 0;
    for (const char* pLetter = pSignature; *pLetter != '\0'; ++pLetter) {
        std::uint16_t eArgType = KVLTYPE_EMPTY;
        if (const ResultCode rc = TokTypeFromLetter(*pLetter, &eArgType); rc > 255) return rc;
        if (const ResultCode rc = CompileArgument(pCtx, eArgType, pnSimpleWords, pnComplexItems); rc > 255) {
            return rc;
        }
        if (pLetter[1] != '\0') {
            if (const ResultCode rc = TokExpectChar(pCtx, ',', TOK_MISSING_COMMA); rc > 255) return rc;
        }
    }
    return SUCCESS;
}

// ref-arg = name ["[" index "]"]
// A reference to the variable (or, for a BYREF parameter, the reference it
// holds), moved to the element when the variable is an array.
ResultCode TokPrsCompileRefArg(TokContext* pCtx, std::uint16_t eWantedType) {
    TokVarDef sVarDef{};
    if (const ResultCode rc = TokExpIndexedVar(pCtx, &sVarDef); rc > 255) return rc;
    const std::uint16_t eWanted = KvlBaseType(eWantedType);
    if ((sVarDef.mVarType & KVLTYPE_REFTYPE_MASK) != 0) {
        if (KvlBaseType(sVarDef.mVarType) != eWanted) return TOK_TYPE_MISMATCH;
        if (const ResultCode rc = TokPcwWritePushVarComplex(pCtx, &sVarDef); rc > 255) return rc;
    } else {
        if (sVarDef.mVarType != eWanted) return TOK_TYPE_MISMATCH;
        if (const ResultCode rc = TokPcwWriteNewReference(pCtx, &sVarDef); rc > 255) return rc;
    }
    if (sVarDef.mArrayLength <= 1) return SUCCESS;
    return TokPcwWriteTwo(pCtx, TOK_PCODE_REFOFFSETADD, 0, sVarDef.mArrayLength);
}
