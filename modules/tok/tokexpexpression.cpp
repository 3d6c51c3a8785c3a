// The expression compiler. Each expression gets an evaluation record with its
// own operator and constant stacks, sized by the context's "$3" and "$4"
// settings; nested expressions get records of their own, so the limits apply
// per nesting level. One round per token: the token is offered to the
// operand and operator handlers in a fixed order until one uses it, then the
// end test decides whether the expression goes on.
//
// Code mode writes postfix code straight into the compiled file: operands as
// PUSHIMM, PUSHVAR, PUSHVARARR, IPUSHVARC or calls, operators as one word
// typed with the expression's type. Constant mode writes nothing and refuses
// every operand that would need code. String expressions have a compiler of
// their own that only knows "+".

#include "tokexp.h"

#include <cstdint>
#include <iterator>
#include <array>
#include <string_view>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tokcontext.h"
#include "tokparsers.h"
#include "tokpcodes.h"
#include "tokpcw.h"
#include "toksym.h"
#include "tokvocabulary.h"

namespace {

// Evaluation record of one expression being compiled.
struct TokExprEvalInfo {
    // Both stacks have room for the largest length the settings allow; the
    // settings' lengths (mOpStackLen, mConstStackLen) bound their use. The
    // record lives on the stack of the compile: no allocation per expression.
    std::array<std::uint16_t, TOK_EXP_MAX_STACK_LEN> mpOperatorStack;  // operator ids
    std::int16_t mOpStackPos = -1;                      // top index, -1 when empty
    std::uint16_t mOpStackLen = 0;
    bool mfConstOnly = false;                           // constant mode: nothing is emitted
    std::array<std::int32_t, TOK_EXP_MAX_STACK_LEN> mpConstStack;  // pending constants
    std::int16_t mConstStackPos = -1;
    std::uint16_t mConstStackLen = 0;
    std::uint16_t meVarType = KVLTYPE_ILLEGAL;          // the expression's simple type
    std::int32_t mnResult = 0;                          // value of a constant expression
    // Scan state; the type is still open while meVarType is KVLTYPE_EMPTY.
    bool mfOperandExpected = true;
    bool mfMayEnd = false;
    std::uint16_t mnOpenBrackets = 0;                   // "(" on the operator stack
};

// ---- folding ----

// Conversions between the signed values and the unsigned arithmetic that
// wraps without undefined behaviour; Truth gives 1 or 0.
constexpr std::int32_t Wrap(std::uint32_t nValue) { return static_cast<std::int32_t>(nValue); }
constexpr std::uint32_t Bits(std::int32_t nValue) { return static_cast<std::uint32_t>(nValue); }
constexpr std::int32_t Truth(bool f) { return f ? 1 : 0; }

// Folds one operator; unary operators ignore the left operand.
using TokFoldFunc = std::int32_t (*)(std::int32_t l, std::int32_t r);

struct TokFoldRow {
    int mnOpId;
    bool mfDivides;  // a right operand of 0 is TOK_DIVIDE_BY_0_IN_CONST_EXPR
    TokFoldFunc mFold;
};

// Keep in the order of the operator ids of gaTokOperators (ids 0 to 22).
// Everything wraps in 32 bits: the arithmetic is done on unsigned values, the
// quotient and remainder of the most negative value by -1 wrap as well.
constexpr TokFoldRow kaFoldTable[] = {
    {0, false, [](std::int32_t, std::int32_t r) { return Truth(r == 0); }},                // "!"
    {1, false, [](std::int32_t, std::int32_t r) { return Wrap(~Bits(r)); }},              // "~"
    {2, false, [](std::int32_t, std::int32_t r) { return Wrap(0u - Bits(r)); }},          // "-"
    {3, false, [](std::int32_t, std::int32_t r) { return r; }},                           // "+"
    {4, false, [](std::int32_t l, std::int32_t r) { return Wrap(Bits(l) * Bits(r)); }},  // "*"
    {5, true,
     [](std::int32_t l, std::int32_t r) { return (l == INT32_MIN && r == -1) ? INT32_MIN : l / r; }},  // "/"
    {6, true, [](std::int32_t l, std::int32_t r) { return (l == INT32_MIN && r == -1) ? 0 : l % r; }},  // "%"
    {7, false, [](std::int32_t l, std::int32_t r) { return Wrap(Bits(l) + Bits(r)); }},    // "+"
    {8, false, [](std::int32_t l, std::int32_t r) { return Wrap(Bits(l) - Bits(r)); }},    // "-"
    {9, false, [](std::int32_t l, std::int32_t r) { return Wrap(Bits(l) << (r & 31)); }},  // "<<"
    {10, false, [](std::int32_t l, std::int32_t r) { return l >> (r & 31); }},             // ">>"
    {11, false, [](std::int32_t l, std::int32_t r) { return Truth(l < r); }},              // "<"
    {12, false, [](std::int32_t l, std::int32_t r) { return Truth(l <= r); }},             // "<="
    {13, false, [](std::int32_t l, std::int32_t r) { return Truth(l > r); }},              // ">"
    {14, false, [](std::int32_t l, std::int32_t r) { return Truth(l >= r); }},             // ">="
    {15, false, [](std::int32_t l, std::int32_t r) { return Truth(l == r); }},             // "=="
    {16, false, [](std::int32_t l, std::int32_t r) { return Truth(l != r); }},             // "!="
    {17, false, [](std::int32_t l, std::int32_t r) { return l & r; }},                     // "&"
    {18, false, [](std::int32_t l, std::int32_t r) { return l ^ r; }},                     // "^"
    {19, false, [](std::int32_t l, std::int32_t r) { return l | r; }},                     // "|"
    {20, false, [](std::int32_t l, std::int32_t r) { return Truth(l != 0 && r != 0); }},   // "&&"
    {21, false, [](std::int32_t l, std::int32_t r) { return Truth((l != 0) != (r != 0)); }},  // "^^"
    {22, false, [](std::int32_t l, std::int32_t r) { return Truth(l != 0 || r != 0); }},   // "||"
};
static_assert(std::size(kaFoldTable) == TOK_OP_LAST_BINARY + 1);

// True when every row of the fold table sits at its operator id.
constexpr bool FoldTableInIdOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kaFoldTable)); ++i) {
        if (kaFoldTable[i].mnOpId != i) return false;
    }
    return true;
}
static_assert(FoldTableInIdOrder());

// Operator id ranges of the unary and the binary operators.
constexpr bool IsUnary(int eStackOpId) { return eStackOpId >= TOK_OP_FIRST_UNARY && eStackOpId <= TOK_OP_LAST_UNARY; }
constexpr bool IsBinary(int eStackOpId) {
    return eStackOpId >= TOK_OP_FIRST_BINARY && eStackOpId <= TOK_OP_LAST_BINARY;
}

// Folds an operator into *pnValue; TOK_DIVIDE_BY_0_IN_CONST_EXPR for a
// division or remainder by zero.
ResultCode ExpFold(int eStackOpId, std::int32_t nLeft, std::int32_t nRight, std::int32_t* pnValue) {
    SYS_ASSERT(eStackOpId>=0);
    SYS_ASSERT(eStackOpId<=22);
    const TokFoldRow& row = kaFoldTable[eStackOpId];
    if (row.mfDivides && nRight == 0) return TOK_DIVIDE_BY_0_IN_CONST_EXPR;
    *pnValue = row.mFold(nLeft, nRight);
    return SUCCESS;
}

// ---- the two stacks and the code they turn into ----

// Unary "+" changes nothing and is never written.
constexpr int TOK_OP_UNARY_PLUS = 3;

// Pushes an operator id; TOK_EXPR_RPN_OVERFLOW when the stack is full.
ResultCode ExpPushOperator(TokExprEvalInfo* pExprEvalInfo, int eStackOpId) {
    if (pExprEvalInfo->mOpStackPos + 1 >= pExprEvalInfo->mOpStackLen) return TOK_EXPR_RPN_OVERFLOW;
    pExprEvalInfo->mpOperatorStack[++pExprEvalInfo->mOpStackPos] = static_cast<std::uint16_t>(eStackOpId);
    if (eStackOpId == TOK_OP_OPEN_BRACKET) ++pExprEvalInfo->mnOpenBrackets;
    return SUCCESS;
}

// Pushes a constant; TOK_CONST_STACK_OVERFLOW when the stack is full.
ResultCode ExpPushConstant(TokExprEvalInfo* pExprEvalInfo, std::int32_t nValue) {
    if (pExprEvalInfo->mConstStackPos + 1 >= pExprEvalInfo->mConstStackLen) return TOK_CONST_STACK_OVERFLOW;
    pExprEvalInfo->mpConstStack[++pExprEvalInfo->mConstStackPos] = nValue;
    return SUCCESS;
}

// Writes a PUSHIMM for every pending constant, oldest first, and empties the
// constant stack (code mode only). Most operands find no constant pending,
// so that test is made before the call.
ResultCode ExpWritePendingConstants(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo);
inline ResultCode ExpFlushConstants(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    SYS_ASSERT(!pExprEvalInfo->mfConstOnly);
    return pExprEvalInfo->mConstStackPos < 0 ? SUCCESS : ExpWritePendingConstants(pCtx, pExprEvalInfo);
}
[[gnu::noinline]] ResultCode ExpWritePendingConstants(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    for (std::int16_t i = 0; i <= pExprEvalInfo->mConstStackPos; ++i) {
        const ResultCode rc = TokPcwWritePushImm(pCtx, pExprEvalInfo->meVarType, pExprEvalInfo->mpConstStack[i]);
        if (rc > 255) return rc;
    }
    pExprEvalInfo->mConstStackPos = -1;
    return SUCCESS;
}

// Applies a unary or binary operator: folded when its operands are pending
// constants, otherwise written as code after the pending constants.
ResultCode ExpApplyOperator(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, int eStackOpId) {
    std::int32_t* pConst = pExprEvalInfo->mpConstStack.data();
    std::int16_t& nTop = pExprEvalInfo->mConstStackPos;
    if (!IsUnary(eStackOpId) && !IsBinary(eStackOpId)) SYS_FAIL("Unexpected binary operator");
    if (IsUnary(eStackOpId) && nTop >= 0) {
        return ExpFold(eStackOpId, 0, pConst[nTop], &pConst[nTop]);
    }
    if (IsBinary(eStackOpId) && nTop >= 1) {
        const std::int32_t nRight = pConst[nTop--];
        return ExpFold(eStackOpId, pConst[nTop], nRight, &pConst[nTop]);
    }
    // The scan refuses every operator that would lack an operand, so in
    // constant mode all operands are constants here.
    SYS_ASSERT(!pExprEvalInfo->mfConstOnly);
    if (const ResultCode rc = ExpFlushConstants(pCtx, pExprEvalInfo); rc > 255) return rc;
    if (eStackOpId == TOK_OP_UNARY_PLUS) return SUCCESS;
    const std::uint16_t nPCode = gaTokOperators[eStackOpId].mnPCode;
    SYS_ASSERT(nPCode!=(0xFFFF));
    return TokPcwWriteOne(pCtx, nPCode, pExprEvalInfo->meVarType);
}

// Pops the top operator and applies it (a "(" is only removed).
ResultCode ExpPopAndApply(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    SYS_ASSERT(pExprEvalInfo->mOpStackPos >= 0);
    const int eStackOpId = pExprEvalInfo->mpOperatorStack[pExprEvalInfo->mOpStackPos--];
    if (eStackOpId == TOK_OP_OPEN_BRACKET) {
        --pExprEvalInfo->mnOpenBrackets;
        return SUCCESS;
    }
    return ExpApplyOperator(pCtx, pExprEvalInfo, eStackOpId);
}

// The operator on top of a non-empty operator stack.
int ExpTopOperator(const TokExprEvalInfo* pExprEvalInfo) {
    return pExprEvalInfo->mpOperatorStack[pExprEvalInfo->mOpStackPos];
}

// Pushes a binary operator after applying every pending operator that binds
// at least as tightly (a lower or equal id), back to the nearest "(".
ResultCode ExpPushBinary(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, int eStackOpId) {
    while (pExprEvalInfo->mOpStackPos >= 0 && ExpTopOperator(pExprEvalInfo) != TOK_OP_OPEN_BRACKET &&
           ExpTopOperator(pExprEvalInfo) <= eStackOpId) {
        if (const ResultCode rc = ExpPopAndApply(pCtx, pExprEvalInfo); rc > 255) return rc;
    }
    return ExpPushOperator(pExprEvalInfo, eStackOpId);
}

// Applies operators down to and including the nearest "(";
// TOK_EXPR_RPN_UNDERFLOW when there is none.
ResultCode ExpCloseBracket(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    while (pExprEvalInfo->mOpStackPos >= 0) {
        const bool fOpen = ExpTopOperator(pExprEvalInfo) == TOK_OP_OPEN_BRACKET;
        if (const ResultCode rc = ExpPopAndApply(pCtx, pExprEvalInfo); rc > 255) return rc;
        if (fOpen) return SUCCESS;
    }
    return TOK_EXPR_RPN_UNDERFLOW;
}

// ---- the end of an expression ----

// Sets *pfEnd when the next token cannot continue an expression: none, one
// of the single characters in terminators, or a keyword that is no built-in
// routine.
// The single-byte tokens that end an expression of one kind, as a table by
// byte value.
using TokEndBytes = std::array<bool, 256>;
constexpr TokEndBytes EndBytes(std::string_view terminators) {
    TokEndBytes aIsEnd{};
    for (const char ch : terminators) aIsEnd[static_cast<std::uint8_t>(ch)] = true;
    return aIsEnd;
}
constexpr TokEndBytes kaNumericEnd = EndBytes("],;:)");
constexpr TokEndBytes kaBracketedNumericEnd = EndBytes("],;:");
constexpr TokEndBytes kaStringEnd = EndBytes(",;):");

ResultCode ExpPeekEnd(TokContext* pCtx, const TokEndBytes& terminators, bool* pfEnd) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    const RbfRingBuf* pToken = &pLineExtract->msToken;
    if (pLineExtract->mnTokenLen == 0) {
        *pfEnd = true;
        return SUCCESS;
    }
    // A one-byte view lies in segment 0.
    if (pLineExtract->mnTokenLen == 1 && terminators[pToken->mBuffer[0].u.mpuData[0]]) {
        *pfEnd = true;
        return SUCCESS;
    }
    const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(pLineExtract);
    *pfEnd = pRsrvdKey != nullptr && !TokIsBuiltinFunction(pRsrvdKey) && !TokIsBuiltinSubroutine(pRsrvdKey);
    return SUCCESS;
}

// A numeric expression ends at "]", ",", ";" and ":" even inside brackets,
// and at a ")" that no "(" of its own opened (a call's closing bracket).
ResultCode ExpAtEnd(TokContext* pCtx, const TokExprEvalInfo* pExprEvalInfo, bool* pfEnd) {
    return ExpPeekEnd(pCtx, pExprEvalInfo->mnOpenBrackets == 0 ? kaNumericEnd : kaBracketedNumericEnd, pfEnd);
}

// A string expression ends at ",", ";", ")" and ":".
ResultCode ExpStringAtEnd(TokContext* pCtx, bool* pfEnd) { return ExpPeekEnd(pCtx, kaStringEnd, pfEnd); }

// ---- operands shared by both expression kinds ----

// True for a variable that was declared with an array size.
bool IsArray(const TokVarDef& sVarDef) { return sVarDef.mArrayLength > 1; }

// Takes "[" when it follows a variable name: *pfIndexed tells whether it did.
// "[" after a variable that is no array is TOK_VARIABLE_NOT_AN_ARRAY, an
// array without "[" TOK_VARIABLE_IS_ARRAY.
ResultCode ExpOpenIndex(TokContext* pCtx, const TokVarDef& sVarDef, bool* pfIndexed) {
    if (const ResultCode rc = TokTestChar(pCtx, '[', pfIndexed); rc > 255) return rc;
    if (*pfIndexed && !IsArray(sVarDef)) return TOK_VARIABLE_NOT_AN_ARRAY;
    if (!*pfIndexed && IsArray(sVarDef)) return TOK_VARIABLE_IS_ARRAY;
    return SUCCESS;
}

// Tries the index after "[" as a constant expression. When it is one it must
// address an element (TOK_ARRINDEX_OUTOF_RANGE) and *pfConstant is set; when
// it is not, whatever the reason, the line goes back to the start of the
// index for the caller to compile it as code.
ResultCode ExpTryConstantIndex(TokContext* pCtx, const TokVarDef& sVarDef, bool* pfConstant,
                               std::int32_t* pnIndex) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const std::uint16_t nIndexStart = TknPubGetOffset(pLineExtract);
    *pfConstant = TokExpConstant(pCtx, pnIndex) <= 255;
    if (!*pfConstant) {
        // Set directly: the start may be the end of the line, where the
        // extract's own positioning refuses to go.
        pLineExtract->mnOffset = nIndexStart;
        return SUCCESS;
    }
    if (*pnIndex < 0 || *pnIndex >= sVarDef.mArrayLength) return TOK_ARRINDEX_OUTOF_RANGE;
    return SUCCESS;
}

// Compiles an index that is not constant, as an SLONG expression.
ResultCode ExpCompileIndex(TokContext* pCtx) {
    std::uint16_t eIndexType = KVLTYPE_SLONG;
    return TokExpCompile(pCtx, &eIndexType);
}

// Takes the "]" that closes an index.
ResultCode ExpCloseIndex(TokContext* pCtx) {
    return TokExpectChar(pCtx, ']', TOK_MISSING_CLOSING_SQUARE_BRACKET);
}

// "index ]" after "[": leaves the index value on the stack, a constant one
// checked and pushed as an SLONG.
ResultCode ExpPushIndex(TokContext* pCtx, const TokVarDef& sVarDef) {
    bool fConstant = false;
    std::int32_t nIndex = 0;
    if (const ResultCode rc = ExpTryConstantIndex(pCtx, sVarDef, &fConstant, &nIndex); rc > 255) return rc;
    const ResultCode rc =
        fConstant ? TokPcwWritePushImm(pCtx, KVLTYPE_SLONG, nIndex) : ExpCompileIndex(pCtx);
    if (rc > 255) return rc;
    return ExpCloseIndex(pCtx);
}

// "( arguments )" of a built-in function whose name is the current token,
// and its call; the "(" is the caller's.
ResultCode ExpBuiltinCall(TokContext* pCtx, const TokPrimKeyInfo* pPrimKeyInfo) {
    std::uint16_t nSimpleWords = 0;
    std::uint16_t nComplexItems = 0;
    const char* pSignature = pPrimKeyInfo->mpArgumentList;
    SYS_ASSERT(pSignature != nullptr && pSignature[0] != '\0');
    if (const ResultCode rc = TokPrsCompileArgList(pCtx, pSignature + 1, &nSimpleWords, &nComplexItems); rc > 255) {
        return rc;
    }
    const ResultCode rc =
        TokPcwWriteBuiltInCall(pCtx, true, pPrimKeyInfo->mnCodeNumber, nSimpleWords, nComplexItems);
    if (rc > 255) return rc;
    return TokExpectChar(pCtx, ')', TOK_MISSING_CLOSE_BRACKET);
}

// The result type of a built-in function: its signature's first letter.
ResultCode ExpBuiltinType(const TokPrimKeyInfo* pPrimKeyInfo, std::uint16_t* peType) {
    SYS_ASSERT(pPrimKeyInfo->mpArgumentList != nullptr);
    return TokTypeFromLetter(pPrimKeyInfo->mpArgumentList[0], peType);
}

// ---- one round of a numeric expression: the token handlers ----

// Each handler below offers the current token to one kind of operand or to
// the operators; *pfUsed tells whether the handler took it.

// Called as soon as the round's token is known to be an operand: in code
// mode an operand where an operator is due is refused at once (two values
// where one is expected). Constant mode lets it be pushed: the end then finds
// more than one constant.
ResultCode ExpOperandFound(const TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    *pfUsed = true;
    if (!pExprEvalInfo->mfConstOnly && !pExprEvalInfo->mfOperandExpected) return TOK_UNEXPECTED_TOKEN_IN_EXPR;
    return SUCCESS;
}

// Marks the round's operand as complete.
void ExpOperandDone(TokExprEvalInfo* pExprEvalInfo) {
    pExprEvalInfo->mfMayEnd = true;
    pExprEvalInfo->mfOperandExpected = false;
}

// Settles the expression's type with an operand of type eType: an open type
// takes it (a complex one is TOK_TYPE_MISMATCH), a settled one must equal it.
ResultCode ExpSettleType(TokExprEvalInfo* pExprEvalInfo, std::uint16_t eType) {
    if (pExprEvalInfo->meVarType != KVLTYPE_EMPTY) {
        return eType == pExprEvalInfo->meVarType ? SUCCESS : TOK_TYPE_MISMATCH;
    }
    if (eType == KVLTYPE_EMPTY || KvlIsComplex(eType)) return TOK_TYPE_MISMATCH;
    pExprEvalInfo->meVarType = eType;
    return SUCCESS;
}

// A number literal in any of its forms (decimal, "0x", D', H', O', B').
ResultCode ExpTryNumber(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (TknPubGetConstantKind(&pLineExtract->msToken) < 0) return SUCCESS;
    if (const ResultCode rc = ExpOperandFound(pExprEvalInfo, pfUsed); rc > 255) return rc;
    if (pExprEvalInfo->meVarType == KVLTYPE_EMPTY) pExprEvalInfo->meVarType = KVLTYPE_SLONG;
    std::int32_t nValue = 0;
    if (const ResultCode rc = TknPubParseInteger(pLineExtract, &nValue); rc > 255) return rc;
    if (const ResultCode rc = ExpPushConstant(pExprEvalInfo, nValue); rc > 255) return rc;
    ExpOperandDone(pExprEvalInfo);
    return SUCCESS;
}

// A variable of the expression's own type, after its name: the whole
// variable, or "[index]" of an array. A constant index is folded into the
// offset; any other index is compiled and the element loaded by PUSHVARARR.
ResultCode ExpLoadVariable(TokContext* pCtx, const TokVarDef& sVarDef) {
    bool fIndexed = false;
    if (const ResultCode rc = ExpOpenIndex(pCtx, sVarDef, &fIndexed); rc > 255) return rc;
    if (!fIndexed) return TokPcwWritePushVar(pCtx, &sVarDef);
    bool fConstant = false;
    std::int32_t nIndex = 0;
    if (const ResultCode rc = ExpTryConstantIndex(pCtx, sVarDef, &fConstant, &nIndex); rc > 255) return rc;
    ResultCode rc = SUCCESS;
    if (fConstant) {
        TokVarDef sElement = sVarDef;
        const std::uint32_t nOffset =
            sVarDef.mnOffset + static_cast<std::uint32_t>(nIndex) * KvlPubSizeOfInUI16(sVarDef.mVarType);
        sElement.mnOffset = static_cast<std::uint16_t>(nOffset);
        rc = TokPcwWritePushVar(pCtx, &sElement);
    } else {
        rc = ExpCompileIndex(pCtx);
        if (rc <= 255) rc = TokPcwWritePushVarArray(pCtx, &sVarDef);
    }
    if (rc > 255) return rc;
    return ExpCloseIndex(pCtx);
}

// A variable: its own value when its type is the expression's, else the
// value behind a BYREF parameter that refers to the expression's type.
ResultCode ExpTryVariable(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    TokVarDef sVarDef{};
    if (const ResultCode rc = TokSymFindVar(pCtx, &pCtx->msLineExtract.msToken, &sVarDef); rc > 255) {
        return rc == TKS_VARIABLE_UNKNOWN ? SUCCESS : rc;
    }
    if (const ResultCode rc = ExpOperandFound(pExprEvalInfo, pfUsed); rc > 255) return rc;
    if (pExprEvalInfo->mfConstOnly) return TOK_EXPRESSION_NOT_CONSTANT;
    const std::uint16_t eBaseType = KvlBaseType(sVarDef.mVarType);
    if (pExprEvalInfo->meVarType == KVLTYPE_EMPTY) {
        if (const ResultCode rc = ExpSettleType(pExprEvalInfo, eBaseType); rc > 255) return rc;
    }
    if (const ResultCode rc = ExpFlushConstants(pCtx, pExprEvalInfo); rc > 255) return rc;
    ResultCode rc = SUCCESS;
    if (sVarDef.mVarType == pExprEvalInfo->meVarType) {
        rc = ExpLoadVariable(pCtx, sVarDef);
    } else if ((sVarDef.mVarType & KVLTYPE_REFTYPE_MASK) == 0 || eBaseType != pExprEvalInfo->meVarType) {
        rc = TOK_TYPE_MISMATCH;
    } else if (IsArray(sVarDef)) {
        rc = TOK_UNEXPECTED_ARRAY;
    } else {
        rc = TokPcwWritePushVar(pCtx, &sVarDef);  // IPUSHVARC through the reference
    }
    if (rc > 255) return rc;
    ExpOperandDone(pExprEvalInfo);
    return SUCCESS;
}

// A built-in function: "(" arguments ")" and BUILTFNC0/1. A built-in
// subroutine has no value.
ResultCode ExpTryBuiltin(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(&pCtx->msLineExtract);
    const bool fSubroutine = TokIsBuiltinSubroutine(pRsrvdKey);
    if (!fSubroutine && !TokIsBuiltinFunction(pRsrvdKey)) return SUCCESS;
    if (const ResultCode rc = ExpOperandFound(pExprEvalInfo, pfUsed); rc > 255) return rc;
    if (fSubroutine) return TOK_SUBROUTINE_IN_EXPR;
    if (pExprEvalInfo->mfConstOnly) return TOK_EXPRESSION_NOT_CONSTANT;
    if (const ResultCode rc = ExpFlushConstants(pCtx, pExprEvalInfo); rc > 255) return rc;
    if (const ResultCode rc = TokExpectChar(pCtx, '(', TOK_MISSING_OPEN_BRACKET); rc > 255) return rc;
    std::uint16_t eType = KVLTYPE_EMPTY;
    if (const ResultCode rc = ExpBuiltinType(pRsrvdKey->mpPrimKeyInfo, &eType); rc > 255) return rc;
    if (const ResultCode rc = ExpSettleType(pExprEvalInfo, eType); rc > 255) return rc;
    if (const ResultCode rc = ExpBuiltinCall(pCtx, pRsrvdKey->mpPrimKeyInfo); rc > 255) return rc;
    ExpOperandDone(pExprEvalInfo);
    return SUCCESS;
}

// A user routine: it must be a FUNCTION, called with GOFUNC.
ResultCode ExpTryUserRoutine(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    TokLabelInfo sLabel{};
    if (const ResultCode rc = TokSymFindLabel(pCtx, &pCtx->msLineExtract.msToken, &sLabel); rc > 255) {
        return rc == TOK_LABEL_MISSING ? SUCCESS : rc;
    }
    if (const ResultCode rc = ExpOperandFound(pExprEvalInfo, pfUsed); rc > 255) return rc;
    if (sLabel.meType != ETOK_LABEL_TYPE_FUNCTION) return TOK_TOKEN_IS_NOT_FUNCTION;
    if (pExprEvalInfo->mfConstOnly) return TOK_EXPRESSION_NOT_CONSTANT;
    if (const ResultCode rc = ExpSettleType(pExprEvalInfo, sLabel.meRetType); rc > 255) return rc;
    if (const ResultCode rc = ExpFlushConstants(pCtx, pExprEvalInfo); rc > 255) return rc;
    if (const ResultCode rc = TokPrcCompileUserCall(pCtx, &sLabel, TOK_PCODE_GOFUNC); rc > 255) return rc;
    ExpOperandDone(pExprEvalInfo);
    return SUCCESS;
}

// A ")": closes the innermost "(" or, when none is open, is left to the
// caller (a call's closing bracket).
ResultCode ExpCloseBracketToken(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    // A ")" where an operand is due: "()" or an operator without its operand.
    if (pExprEvalInfo->mfOperandExpected) return TOK_UNEXPECTED_OPERATOR_IN_EXPR;
    if (pExprEvalInfo->mnOpenBrackets == 0) {
        pExprEvalInfo->mfMayEnd = true;
        return TknPubUngetToken(&pCtx->msLineExtract);
    }
    if (const ResultCode rc = ExpCloseBracket(pCtx, pExprEvalInfo); rc > 255) return rc;
    pExprEvalInfo->mfMayEnd = pExprEvalInfo->mnOpenBrackets == 0;
    return SUCCESS;
}

// An operator or a bracket. Where an operand is due only "(" and the unary
// operators fit; after an operand only the binary operators and ")".
ResultCode ExpTryOperator(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    const int eStackOpId = TokFindOperator(&pCtx->msLineExtract.msToken, pExprEvalInfo->mfOperandExpected);
    if (eStackOpId < 0) return SUCCESS;
    *pfUsed = true;
    if (eStackOpId == TOK_OP_CLOSE_BRACKET) return ExpCloseBracketToken(pCtx, pExprEvalInfo);
    if (pExprEvalInfo->mfOperandExpected) {
        // "(" and the unary operators wait for their operand.
        if (eStackOpId != TOK_OP_OPEN_BRACKET && !IsUnary(eStackOpId)) return TOK_UNEXPECTED_OPERATOR_IN_EXPR;
        return ExpPushOperator(pExprEvalInfo, eStackOpId);
    }
    // After an operand: a "(" (which would juxtapose two operands) or a
    // unary operator has no meaning.
    if (!IsBinary(eStackOpId)) return TOK_UNEXPECTED_OPERATOR_IN_EXPR;
    pExprEvalInfo->mfOperandExpected = true;
    return ExpPushBinary(pCtx, pExprEvalInfo, eStackOpId);
}

// ---- the numeric expression ----

// Takes the next token and offers it to the handlers in order.
ResultCode ExpRound(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    pExprEvalInfo->mfMayEnd = false;
    if (const ResultCode rc = TknPubGetNextToken(&pCtx->msLineExtract); rc > 255) return rc;
    // The handlers in the order in which a token is tried, each called by
    // name so that the tests that turn a token away are inlined here.
    bool fUsed = false;
    ResultCode rc = ExpTryNumber(pCtx, pExprEvalInfo, &fUsed);
    if (rc <= 255 && !fUsed) rc = ExpTryVariable(pCtx, pExprEvalInfo, &fUsed);
    if (rc <= 255 && !fUsed) rc = ExpTryBuiltin(pCtx, pExprEvalInfo, &fUsed);
    if (rc <= 255 && !fUsed) rc = ExpTryUserRoutine(pCtx, pExprEvalInfo, &fUsed);
    if (rc <= 255 && !fUsed) rc = ExpTryOperator(pCtx, pExprEvalInfo, &fUsed);
    if (rc > 255) return rc;
    return fUsed ? SUCCESS : TOK_UNEXPECTED_TOKEN_IN_EXPR;
}

// Applies every pending operator; then the pending constants become code,
// or, in constant mode, the single one left is the value.
ResultCode ExpFinish(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    while (pExprEvalInfo->mOpStackPos >= 0) {
        if (ExpTopOperator(pExprEvalInfo) == TOK_OP_OPEN_BRACKET) return TOK_MISSING_CLOSE_BRACKET;
        if (const ResultCode rc = ExpPopAndApply(pCtx, pExprEvalInfo); rc > 255) return rc;
    }
    if (pExprEvalInfo->mfConstOnly) {
        if (pExprEvalInfo->mConstStackPos != 0) return TOK_CONST_EXPR_ERROR;
        pExprEvalInfo->mnResult = pExprEvalInfo->mpConstStack[pExprEvalInfo->mConstStackPos--];
    } else if (const ResultCode rc = ExpFlushConstants(pCtx, pExprEvalInfo); rc > 255) {
        return rc;
    }
    SYS_ASSERT(pExprEvalInfo->mConstStackPos < 0);
    SYS_ASSERT(pExprEvalInfo->mOpStackPos < 0);
    return SUCCESS;
}

// Compiles a numeric expression from the next token on.
ResultCode ExpCompileNumeric(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    bool fEnd = false;
    if (const ResultCode rc = ExpAtEnd(pCtx, pExprEvalInfo, &fEnd); rc > 255) return rc;
    if (fEnd) return TOK_EMPTY_EXPRESSION;
    pExprEvalInfo->mfOperandExpected = true;
    while (!fEnd) {
        if (const ResultCode rc = ExpRound(pCtx, pExprEvalInfo); rc > 255) return rc;
        if (const ResultCode rc = ExpAtEnd(pCtx, pExprEvalInfo, &fEnd); rc > 255) return rc;
    }
    if (!pExprEvalInfo->mfMayEnd) return TOK_EXPRESSION_INCOMPLETE;
    return ExpFinish(pCtx, pExprEvalInfo);
}

// Starts the record of a new expression with its stack lengths taken from
// the context's settings.
void ExpStartRecord(const TokContext* pCtx, bool fConstOnly, std::uint16_t eVarType, TokExprEvalInfo* pExprEvalInfo) {
    pExprEvalInfo->mOpStackLen = pCtx->msSettings.manLimit[TOK_LIMIT_OPSTACK];
    pExprEvalInfo->mConstStackLen = pCtx->msSettings.manLimit[TOK_LIMIT_CONSTSTACK];
    SYS_ASSERT(pExprEvalInfo->mOpStackLen>=16);
    SYS_ASSERT(pExprEvalInfo->mConstStackLen>=4);
    SYS_ASSERT(pExprEvalInfo->mOpStackLen <= TOK_EXP_MAX_STACK_LEN && pExprEvalInfo->mConstStackLen <= TOK_EXP_MAX_STACK_LEN);
    pExprEvalInfo->mfConstOnly = fConstOnly;
    pExprEvalInfo->meVarType = eVarType;
}

// True for the types a numeric expression may be asked for: open, or one
// of the two 32-bit types.
bool IsExpressionType(std::uint16_t eVarType) {
    return eVarType == KVLTYPE_EMPTY || eVarType == KVLTYPE_ULONG || eVarType == KVLTYPE_SLONG;
}

// ---- the string expression ----

// A string literal: a STRCONST in the long form, appended from its code
// position. The literal is decoded before anything is written.
ResultCode ExpStringLiteral(TokContext* pCtx) {
    RbfRingBuf sLiteral = pCtx->msLineExtract.msToken;
    RbfPubStripQuotes(&sLiteral);
    const std::uint16_t nConstPos = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPcwWriteStrLiteral(pCtx, &sLiteral); rc > 255) return rc;
    return TokPcwWriteTwo(pCtx, TOK_PCODE_STRCAT, 1, nConstPos);
}

// A string variable, as a reference (moved to the element for
// "[index]"), or the reference a BYREF string parameter holds.
ResultCode ExpStringVariable(TokContext* pCtx, const TokVarDef& sVarDef) {
    if (sVarDef.mVarType == (KVLTYPE_STRING | KVLTYPE_REFTYPE_MASK)) {
        if (IsArray(sVarDef)) return TOK_UNEXPECTED_ARRAY;
        return TokPcwWritePushVarComplex(pCtx, &sVarDef);
    }
    if (sVarDef.mVarType != KVLTYPE_STRING) return TOK_TYPE_MISMATCH;
    if (const ResultCode rc = TokPcwWriteNewReference(pCtx, &sVarDef); rc > 255) return rc;
    bool fIndexed = false;
    if (const ResultCode rc = ExpOpenIndex(pCtx, sVarDef, &fIndexed); rc > 255) return rc;
    if (!fIndexed) return SUCCESS;
    if (const ResultCode rc = ExpPushIndex(pCtx, sVarDef); rc > 255) return rc;
    return TokPcwWriteTwo(pCtx, TOK_PCODE_REFOFFSETADD, 0, sVarDef.mArrayLength);
}

// A built-in function returning a STRING: "(" first, then the type.
ResultCode ExpStringBuiltin(TokContext* pCtx, const TokPrimKeyInfo* pPrimKeyInfo) {
    if (const ResultCode rc = TokExpectChar(pCtx, '(', TOK_MISSING_OPEN_BRACKET); rc > 255) return rc;
    std::uint16_t eType = KVLTYPE_EMPTY;
    if (const ResultCode rc = ExpBuiltinType(pPrimKeyInfo, &eType); rc > 255) return rc;
    if (eType != KVLTYPE_STRING) return TOK_TYPE_MISMATCH;
    return ExpBuiltinCall(pCtx, pPrimKeyInfo);
}

// A user FUNCTION returning a STRING, called with GOFUNC.
ResultCode ExpStringUserCall(TokContext* pCtx, const TokLabelInfo& sLabel) {
    if (sLabel.meType != ETOK_LABEL_TYPE_FUNCTION) return TOK_TOKEN_IS_NOT_FUNCTION;
    if (sLabel.meRetType != KVLTYPE_STRING) return TOK_TYPE_MISMATCH;
    return TokPrcCompileUserCall(pCtx, &sLabel, TOK_PCODE_GOFUNC);
}

// A string operand that is no literal, the current token, compiled as a
// value of its own: a variable, a user FUNCTION or a built-in function.
ResultCode ExpStringValue(TokContext* pCtx) {
    const RbfRingBuf* pToken = &pCtx->msLineExtract.msToken;
    TokVarDef sVarDef{};
    const ResultCode rcVar = TokSymFindVar(pCtx, pToken, &sVarDef);
    if (rcVar != TKS_VARIABLE_UNKNOWN) return rcVar > 255 ? rcVar : ExpStringVariable(pCtx, sVarDef);
    TokLabelInfo sLabel{};
    const ResultCode rcLabel = TokSymFindLabel(pCtx, pToken, &sLabel);
    if (rcLabel != TOK_LABEL_MISSING) return rcLabel > 255 ? rcLabel : ExpStringUserCall(pCtx, sLabel);
    const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(&pCtx->msLineExtract);
    if (TokIsBuiltinFunction(pRsrvdKey)) return ExpStringBuiltin(pCtx, pRsrvdKey->mpPrimKeyInfo);
    return TOK_UNEXPECTED_TOKEN_IN_EXPR;
}

// One operand of a string expression, the current token. A literal is
// appended straight from its constant; any other operand is a string of its
// own on the stack, appended and dropped.
ResultCode ExpStringOperand(TokContext* pCtx) {
    if (TknPubIsStringToken(&pCtx->msLineExtract.msToken)) return ExpStringLiteral(pCtx);
    if (const ResultCode rc = ExpStringValue(pCtx); rc > 255) return rc;
    if (const ResultCode rc = TokPcwWriteOne(pCtx, TOK_PCODE_STRCAT, 0); rc > 255) return rc;
    return TokPcwWriteDrop(pCtx, true, 1);
}

}  // namespace

ResultCode TokExpConstant(TokContext* pCtx, std::int32_t* pnValue) {
    TokExprEvalInfo sExprEvalInfo;
    ExpStartRecord(pCtx, true, KVLTYPE_SLONG, &sExprEvalInfo);
    if (const ResultCode rc = ExpCompileNumeric(pCtx, &sExprEvalInfo); rc > 255) return rc;
    *pnValue = sExprEvalInfo.mnResult;
    return SUCCESS;
}

// expression := operand { binary-operator operand }, where an operand is a
// number, a variable, a function call, or a unary operator or "(" before one.
ResultCode TokExpCompile(TokContext* pCtx, std::uint16_t* peVarType) {
    if (!IsExpressionType(*peVarType)) return TOK_INVALID_EXPRESSION_TYPE;
    TokExprEvalInfo sExprEvalInfo;
    ExpStartRecord(pCtx, false, *peVarType, &sExprEvalInfo);
    if (const ResultCode rc = ExpCompileNumeric(pCtx, &sExprEvalInfo); rc > 255) return rc;
    *peVarType = sExprEvalInfo.meVarType;
    return SUCCESS;
}

// string-expression := string-operand { "+" string-operand }
ResultCode TokExpString(TokContext* pCtx) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TokPcwWriteTwo(pCtx, TOK_PCODE_NEWCOMPLEX, 1, KVLTYPE_STRING); rc > 255) return rc;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_EMPTY_EXPRESSION;
    for (;;) {
        bool fEnd = false;
        if (const ResultCode rc = ExpStringAtEnd(pCtx, &fEnd); rc > 255) return rc;
        if (fEnd) return TOK_EXPRESSION_INCOMPLETE;  // no operand after "+", or none at all
        if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
        if (const ResultCode rc = ExpStringOperand(pCtx); rc > 255) return rc;
        if (const ResultCode rc = ExpStringAtEnd(pCtx, &fEnd); rc > 255) return rc;
        if (fEnd) return SUCCESS;
        if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
        if (!TokIsTokenChar(&pLineExtract->msToken, '+')) return TOK_UNEXPECTED_TOKEN_IN_EXPR;
    }
}

ResultCode TokExpComplex(TokContext* pCtx, std::uint16_t eVarType) {
    if (eVarType == KVLTYPE_STRING) return TokExpString(pCtx);
    SYS_WARN("Cannot deal with complex vars yet");
    return CODE_TOBE_WRITTEN;
}

// indexed-variable := name [ "[" index "]" ]
ResultCode TokExpIndexedVar(TokContext* pCtx, TokVarDef* pVarDef) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_EMPTY_EXPRESSION;
    if (const ResultCode rc = TokSymFindVar(pCtx, &pLineExtract->msToken, pVarDef); rc > 255) return rc;
    bool fIndexed = false;
    if (const ResultCode rc = ExpOpenIndex(pCtx, *pVarDef, &fIndexed); rc > 255) return rc;
    return fIndexed ? ExpPushIndex(pCtx, *pVarDef) : SUCCESS;
}
