// The expression compiler. Each expression gets an evaluation record with its
// own operator and constant stacks, sized by the context's "$3" and "$4"
// settings; nested expressions get records of their own, so the limits apply
// per nesting level. One round per token: the token is offered to the
// operand and operator handlers in a fixed order until one uses it, then the
// end test decides whether the expression goes on.
//
// Only constant mode is translated so far: operands that need code (variables,
// function calls) are refused with TOK_EXPRESSION_NOT_CONSTANT.

#include "tokexp.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tokcontext.h"
#include "toksym.h"
#include "tokvocabulary.h"

namespace {

// Evaluation record of one expression being compiled.
struct TokExprEvalInfo {
    std::unique_ptr<std::uint16_t[]> mpOperatorStack;  // operator ids
    std::int16_t mOpStackPos = -1;                      // top index, -1 when empty
    std::uint16_t mOpStackLen = 0;
    bool mfConstOnly = false;                           // constant mode: nothing is emitted
    std::unique_ptr<std::int32_t[]> mpConstStack;       // pending constants
    std::int16_t mConstStackPos = -1;
    std::uint16_t mConstStackLen = 0;
    std::uint16_t meVarType = KVLTYPE_ILLEGAL;          // the expression's simple type
    std::int32_t mnResult = 0;                          // value of a constant expression
    // Scan state.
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

// ---- the two stacks ----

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

// Applies a unary or binary operator to the pending constants. Operands that
// are not constants need code, which only the code mode writes.
ResultCode ExpApplyOperator(TokExprEvalInfo* pExprEvalInfo, int eStackOpId) {
    std::int32_t* pConst = pExprEvalInfo->mpConstStack.get();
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
    return TOK_TO_BE_CODED;
}

// Pops the top operator and applies it (a "(" is only removed).
ResultCode ExpPopAndApply(TokExprEvalInfo* pExprEvalInfo) {
    SYS_ASSERT(pExprEvalInfo->mOpStackPos >= 0);
    const int eStackOpId = pExprEvalInfo->mpOperatorStack[pExprEvalInfo->mOpStackPos--];
    if (eStackOpId == TOK_OP_OPEN_BRACKET) {
        --pExprEvalInfo->mnOpenBrackets;
        return SUCCESS;
    }
    return ExpApplyOperator(pExprEvalInfo, eStackOpId);
}

// The operator on top of a non-empty operator stack.
int ExpTopOperator(const TokExprEvalInfo* pExprEvalInfo) {
    return pExprEvalInfo->mpOperatorStack[pExprEvalInfo->mOpStackPos];
}

// Pushes a binary operator after applying every pending operator that binds
// at least as tightly (a lower or equal id), back to the nearest "(".
ResultCode ExpPushBinary(TokExprEvalInfo* pExprEvalInfo, int eStackOpId) {
    while (pExprEvalInfo->mOpStackPos >= 0 && ExpTopOperator(pExprEvalInfo) != TOK_OP_OPEN_BRACKET &&
           ExpTopOperator(pExprEvalInfo) <= eStackOpId) {
        if (const ResultCode rc = ExpPopAndApply(pExprEvalInfo); rc > 255) return rc;
    }
    return ExpPushOperator(pExprEvalInfo, eStackOpId);
}

// Applies operators down to and including the nearest "(";
// TOK_EXPR_RPN_UNDERFLOW when there is none.
ResultCode ExpCloseBracket(TokExprEvalInfo* pExprEvalInfo) {
    while (pExprEvalInfo->mOpStackPos >= 0) {
        const bool fOpen = ExpTopOperator(pExprEvalInfo) == TOK_OP_OPEN_BRACKET;
        if (const ResultCode rc = ExpPopAndApply(pExprEvalInfo); rc > 255) return rc;
        if (fOpen) return SUCCESS;
    }
    return TOK_EXPR_RPN_UNDERFLOW;
}

// ---- one round: the token handlers ----

// Offers the current token to one kind of operand or to the operators;
// *pfUsed tells whether the handler took it.
using TokExpHandler = ResultCode (*)(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed);

// Marks the round's token as a complete operand.
void ExpOperandDone(TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    *pfUsed = true;
    pExprEvalInfo->mfMayEnd = true;
    pExprEvalInfo->mfOperandExpected = false;
}

// A number literal in any of its forms (decimal, "0x", D', H', O', B').
ResultCode ExpTryNumber(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (TknPubGetConstantKind(&pLineExtract->msToken) < 0) return SUCCESS;
    if (pExprEvalInfo->meVarType == KVLTYPE_EMPTY) pExprEvalInfo->meVarType = KVLTYPE_SLONG;
    std::int32_t nValue = 0;
    if (const ResultCode rc = TknPubParseInteger(pLineExtract, &nValue); rc > 255) return rc;
    if (const ResultCode rc = ExpPushConstant(pExprEvalInfo, nValue); rc > 255) return rc;
    ExpOperandDone(pExprEvalInfo, pfUsed);
    return SUCCESS;
}

// A variable: always code, so refused in constant mode.
ResultCode ExpTryVariable(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    TokVarDef sVarDef{};
    const ResultCode rc = TokSymFindVar(pCtx, &pCtx->msLineExtract.msToken, &sVarDef);
    if (rc == TKS_VARIABLE_UNKNOWN) return SUCCESS;
    if (rc > 255) return rc;
    *pfUsed = true;
    return pExprEvalInfo->mfConstOnly ? TOK_EXPRESSION_NOT_CONSTANT : TOK_TO_BE_CODED;
}

// A built-in routine: a subroutine has no value; a function call is code.
ResultCode ExpTryBuiltin(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(&pCtx->msLineExtract);
    if (pRsrvdKey == nullptr) return SUCCESS;
    if (TokIsBuiltinSubroutine(pRsrvdKey)) return TOK_SUBROUTINE_IN_EXPR;
    if (!TokIsBuiltinFunction(pRsrvdKey)) return SUCCESS;
    *pfUsed = true;
    return pExprEvalInfo->mfConstOnly ? TOK_EXPRESSION_NOT_CONSTANT : TOK_TO_BE_CODED;
}

// A user routine: it must be a FUNCTION, whose call is code.
ResultCode ExpTryUserRoutine(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo, bool* pfUsed) {
    TokLabelInfo sLabel{};
    const ResultCode rc = TokSymFindLabel(pCtx, &pCtx->msLineExtract.msToken, &sLabel);
    if (rc == TOK_LABEL_MISSING) return SUCCESS;
    if (rc > 255) return rc;
    if (sLabel.meType != ETOK_LABEL_TYPE_FUNCTION) return TOK_TOKEN_IS_NOT_FUNCTION;
    *pfUsed = true;
    return pExprEvalInfo->mfConstOnly ? TOK_EXPRESSION_NOT_CONSTANT : TOK_TO_BE_CODED;
}

// A ")": closes the innermost "(" or, when none is open, is left to the
// caller (a call's closing bracket).
ResultCode ExpCloseBracketToken(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    // A ")" where an operand is due leaves an operator without its operand.
    if (pExprEvalInfo->mfOperandExpected) return TOK_EXPRESSION_INCOMPLETE;
    if (pExprEvalInfo->mnOpenBrackets == 0) {
        pExprEvalInfo->mfMayEnd = true;
        return TknPubUngetToken(&pCtx->msLineExtract);
    }
    if (const ResultCode rc = ExpCloseBracket(pExprEvalInfo); rc > 255) return rc;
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
    return ExpPushBinary(pExprEvalInfo, eStackOpId);
}

// Keep in the order in which a token is tried.
constexpr TokExpHandler kaRoundHandlers[] = {
    ExpTryNumber,
    ExpTryVariable,
    ExpTryBuiltin,
    ExpTryUserRoutine,
    ExpTryOperator,
};

// ---- the expression ----

// Sets *pfEnd when the next token cannot continue the expression: none, one
// of "]" "," ";" ":", a ")" that no "(" opened, or a keyword that is no
// built-in routine.
ResultCode ExpAtEnd(TokContext* pCtx, const TokExprEvalInfo* pExprEvalInfo, bool* pfEnd) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    const RbfRingBuf* pToken = &pLineExtract->msToken;
    if (pLineExtract->mnTokenLen == 0 || TokIsTokenChar(pToken, ']') || TokIsTokenChar(pToken, ',') ||
        TokIsTokenChar(pToken, ';') || TokIsTokenChar(pToken, ':')) {
        *pfEnd = true;
        return SUCCESS;
    }
    if (TokIsTokenChar(pToken, ')')) {
        *pfEnd = pExprEvalInfo->mnOpenBrackets == 0;
        return SUCCESS;
    }
    const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(pLineExtract);
    *pfEnd = pRsrvdKey != nullptr && !TokIsBuiltinFunction(pRsrvdKey) && !TokIsBuiltinSubroutine(pRsrvdKey);
    return SUCCESS;
}

// Takes the next token and offers it to the handlers in order.
ResultCode ExpRound(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    pExprEvalInfo->mfMayEnd = false;
    if (const ResultCode rc = TknPubGetNextToken(&pCtx->msLineExtract); rc > 255) return rc;
    bool fUsed = false;
    for (const TokExpHandler handler : kaRoundHandlers) {
        if (const ResultCode rc = handler(pCtx, pExprEvalInfo, &fUsed); rc > 255) return rc;
        if (fUsed) return SUCCESS;
    }
    return TOK_UNEXPECTED_TOKEN_IN_EXPR;
}

// Applies every pending operator and takes the value off the constant stack.
ResultCode ExpFinish(TokExprEvalInfo* pExprEvalInfo) {
    while (pExprEvalInfo->mOpStackPos >= 0) {
        if (ExpTopOperator(pExprEvalInfo) == TOK_OP_OPEN_BRACKET) return TOK_MISSING_CLOSE_BRACKET;
        if (const ResultCode rc = ExpPopAndApply(pExprEvalInfo); rc > 255) return rc;
    }
    if (pExprEvalInfo->mfConstOnly) {
        if (pExprEvalInfo->mConstStackPos != 0) return TOK_CONST_EXPR_ERROR;
        pExprEvalInfo->mnResult = pExprEvalInfo->mpConstStack[pExprEvalInfo->mConstStackPos--];
    }
    SYS_ASSERT(pExprEvalInfo->mConstStackPos < 0);
    SYS_ASSERT(pExprEvalInfo->mOpStackPos < 0);
    return SUCCESS;
}

// Compiles a numeric expression from the next token on.
ResultCode ExpCompileNumeric(TokContext* pCtx, TokExprEvalInfo* pExprEvalInfo) {
    if (KvlIsComplex(pExprEvalInfo->meVarType)) return TOK_INVALID_EXPRESSION_TYPE;
    bool fEnd = false;
    if (const ResultCode rc = ExpAtEnd(pCtx, pExprEvalInfo, &fEnd); rc > 255) return rc;
    if (fEnd) return TOK_EMPTY_EXPRESSION;
    pExprEvalInfo->mfOperandExpected = true;
    while (!fEnd) {
        if (const ResultCode rc = ExpRound(pCtx, pExprEvalInfo); rc > 255) return rc;
        if (const ResultCode rc = ExpAtEnd(pCtx, pExprEvalInfo, &fEnd); rc > 255) return rc;
    }
    if (!pExprEvalInfo->mfMayEnd) return TOK_EXPRESSION_INCOMPLETE;
    return ExpFinish(pExprEvalInfo);
}

// Allocates the record of a new expression with its stacks sized by the
// context's settings; MALLOC_FAIL when any allocation fails.
ResultCode ExpCreateRecord(TokContext* pCtx, bool fConstOnly, std::uint16_t eVarType,
                           std::unique_ptr<TokExprEvalInfo>* ppExprEvalInfo) {
    ppExprEvalInfo->reset(new (std::nothrow) TokExprEvalInfo);
    if (!*ppExprEvalInfo) return MALLOC_FAIL;
    (*ppExprEvalInfo)->mOpStackLen = pCtx->manLimit[TOK_LIMIT_OPSTACK];
    (*ppExprEvalInfo)->mConstStackLen = pCtx->manLimit[TOK_LIMIT_CONSTSTACK];
    SYS_ASSERT((*ppExprEvalInfo)->mOpStackLen>=16);
    SYS_ASSERT((*ppExprEvalInfo)->mConstStackLen>=4);
    TokExprEvalInfo* pExprEvalInfo = ppExprEvalInfo->get();
    pExprEvalInfo->mpOperatorStack.reset(new (std::nothrow) std::uint16_t[pExprEvalInfo->mOpStackLen]);
    pExprEvalInfo->mpConstStack.reset(new (std::nothrow) std::int32_t[pExprEvalInfo->mConstStackLen]);
    if (!pExprEvalInfo->mpOperatorStack || !pExprEvalInfo->mpConstStack) return MALLOC_FAIL;
    pExprEvalInfo->mfConstOnly = fConstOnly;
    pExprEvalInfo->meVarType = eVarType;
    return SUCCESS;
}

}  // namespace

ResultCode TokExpConstant(TokContext* pCtx, std::int32_t* pnValue) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    SYS_ASSERT(pnValue != nullptr);
    std::unique_ptr<TokExprEvalInfo> pExprEvalInfo;
    if (const ResultCode rc = ExpCreateRecord(pCtx, true, KVLTYPE_SLONG, &pExprEvalInfo); rc > 255) return rc;
    if (const ResultCode rc = ExpCompileNumeric(pCtx, pExprEvalInfo.get()); rc > 255) return rc;
    *pnValue = pExprEvalInfo->mnResult;
    return SUCCESS;
}

ResultCode TokExpCompile(TokContext*, std::uint16_t*) { return TOK_TO_BE_CODED; }
ResultCode TokExpString(TokContext*) { return TOK_TO_BE_CODED; }
ResultCode TokExpComplex(TokContext*, std::uint16_t) { return TOK_TO_BE_CODED; }
ResultCode TokExpIndexedVar(TokContext*, TokVarDef*) { return TOK_TO_BE_CODED; }
