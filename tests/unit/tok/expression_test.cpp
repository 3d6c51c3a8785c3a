// The expression compiler in code mode: the postfix code of numeric
// expressions with folding, the operand forms and their type rules, string
// expressions, variable references, and every refusal with what was written
// before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "contextfixture.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tokexp.h"

namespace {

using Words = std::vector<std::uint16_t>;

// Instruction words (p-code | context << 8 | length << 12) of what the
// expressions below write.
constexpr std::uint16_t PUSHIMM = 0x30D2;        // + high word, low word
constexpr std::uint16_t PUSHVARSG2 = 0x22EF;     // + offset
constexpr std::uint16_t PUSHVARARRSG2 = 0x32E3;  // + offset, length
constexpr std::uint16_t IPUSHVARCG2 = 0x22D7;    // + offset
constexpr std::uint16_t PUSHVARCG1 = 0x21EC;     // + offset
constexpr std::uint16_t NEWCOMPLEX = 0x21CE;     // + 16
constexpr std::uint16_t NEWREFERENCE = 0x30CF;   // + offset, type | 0x80 + 256 * space
constexpr std::uint16_t REFOFFSETADD = 0x20B1;   // + length
constexpr std::uint16_t STRCAT0 = 0x10CC;
constexpr std::uint16_t STRCAT1 = 0x21CC;        // + code position
constexpr std::uint16_t DROP1 = 0x21CA;          // + count
constexpr std::uint16_t STRCONST_LONG = 0x00FB;  // + words, bytes, data
constexpr std::uint16_t GLOBAL_STRING_REF = 0x0190;
// Operators typed SLONG (context 4) and one typed ULONG (context 3).
constexpr std::uint16_t NEGATE = 0x14B3;
constexpr std::uint16_t SUBTRACT = 0x14C4;
constexpr std::uint16_t ADD = 0x14C5;
constexpr std::uint16_t DIV = 0x14C7;
constexpr std::uint16_t MUL = 0x14C8;
constexpr std::uint16_t ADD_ULONG = 0x13C5;

constexpr std::uint16_t SLONG_REF = KVLTYPE_SLONG | KVLTYPE_REFTYPE_MASK;
constexpr std::uint16_t STRING_REF = KVLTYPE_STRING | KVLTYPE_REFTYPE_MASK;

// Global variables at known offsets:
//   simple block:  r (reference to SLONG) 2, x 4, u (ULONG) 6, a[3] 8
//   complex block: A$ 0, B$ 1, t$[4] 2, q$ (reference to STRING) 6
// and the routines f (FUNCTION SLONG), f$ (FUNCTION STRING) and s (SUB).
class ExpressionTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        Declare("r", 2, SLONG_REF, 1);
        Declare("x", 4, KVLTYPE_SLONG, 1);
        Declare("u", 6, KVLTYPE_ULONG, 1);
        Declare("a", 8, KVLTYPE_SLONG, 3);
        Declare("A$", 0, KVLTYPE_STRING, 1);
        Declare("B$", 1, KVLTYPE_STRING, 1);
        Declare("t$", 2, KVLTYPE_STRING, 4);
        Declare("q$", 6, STRING_REF, 1);
        DeclareRoutine("f", true, KVLTYPE_SLONG);
        DeclareRoutine("f$", true, KVLTYPE_STRING);
        DeclareRoutine("s", false, KVLTYPE_ILLEGAL);
    }

    // A global DIM record with an offset and an array length of its own.
    void Declare(const std::string& name, std::uint16_t nOffset, std::uint16_t nType, std::uint16_t nLength) {
        const RbfRingBuf sName = Ring(name);
        const std::uint16_t nPos = mpCtx->msWriter.mnWordsWritten;
        ASSERT_EQ(TksPubWriteDim(&mpCtx->msWriter, nOffset, nType, RbfPubCrc16(0xFFFF, &sName), nLength, nullptr), 0);
        if (mpCtx->msWriter.mnGlobalHead == 0xFFFF) mpCtx->msWriter.mnGlobalHead = nPos;
    }

    // Runs one entry point over a line; mnStart is where its code begins.
    template <typename Run>
    ResultCode On(const std::string& text, Run run) {
        StartLine(text);
        mnStart = mpCtx->msWriter.mnWordsWritten;
        return run();
    }
    ResultCode Numeric(const std::string& text, std::uint16_t* peType) {
        return On(text, [&] { return TokExpCompile(mpCtx, peType); });
    }
    ResultCode String(const std::string& text) {
        return On(text, [&] { return TokExpString(mpCtx); });
    }

    // The words written since the last entry point started.
    Words Written() const {
        const Words all = CodeWords();
        return Words(all.begin() + (mnStart - mnCodeStart), all.end());
    }
    std::uint16_t Offset() const { return TknPubGetOffset(&mpCtx->msLineExtract); }

    std::uint16_t mnStart = 0;
};

struct NumericCase {
    const char* text;
    std::uint16_t eTypeIn;
    ResultCode result;
    std::uint16_t eTypeOut;  // checked on success
    Words words;             // written, also on failure
};

TEST_F(ExpressionTest, NumericCodeIsPostfixWithConstantsFolded) {
    const NumericCase cases[] = {
        {"x * 2 + 3", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHVARSG2, 4, PUSHIMM, 0, 2, MUL, PUSHIMM, 0, 3, ADD}},
        {"2 * 3 + x", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHIMM, 0, 6, PUSHVARSG2, 4, ADD}},
        {"- -x", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHVARSG2, 4, NEGATE, NEGATE}},
        {"-(-5)", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHIMM, 0, 5}},
        {"+x", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHVARSG2, 4}},  // unary "+" writes nothing
        {"7 / x", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHIMM, 0, 7, PUSHVARSG2, 4, DIV}},
        {"-2147483647 - 1", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHIMM, 0x8000, 0}},
        // x - (2 + 3): "+" binds tighter than "-".
        {"x - 2 + 3", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHVARSG2, 4, PUSHIMM, 0, 5, SUBTRACT}},
        // (x + 2) - 3: the pending constant is written before the operator.
        {"x + 2 - 3", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHVARSG2, 4, PUSHIMM, 0, 2, ADD, PUSHIMM, 0, 3, SUBTRACT}},
        // Constants before a variable are written in order, oldest first.
        {"1 + 2 * x", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHIMM, 0, 1, PUSHIMM, 0, 2, PUSHVARSG2, 4, MUL, ADD}},
        {"1 + x * (2 - 3)", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHIMM, 0, 1, PUSHVARSG2, 4, PUSHIMM, 0xFFFF, 0xFFFF, MUL, ADD}},
        // Constant indexes are folded into the offset (two units per element).
        {"a[2]", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHVARSG2, 12}},
        {"a[1 + 1] * a[0]", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHVARSG2, 12, PUSHVARSG2, 8, MUL}},
        {"a[x]", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHVARSG2, 4, PUSHVARARRSG2, 8, 3}},
        {"a[x - 1] + 1", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHVARSG2, 4, PUSHIMM, 0, 1, SUBTRACT, PUSHVARARRSG2, 8, 3, PUSHIMM, 0, 1, ADD}},
        // The value behind a BYREF parameter; its type decides an open type.
        {"r + 1", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {IPUSHVARCG2, 2, PUSHIMM, 0, 1, ADD}},
        // ULONG: operators typed ULONG, PUSHIMM unchanged.
        {"u + 1", KVLTYPE_EMPTY, 0, KVLTYPE_ULONG, {PUSHVARSG2, 6, PUSHIMM, 0, 1, ADD_ULONG}},
        {"5", KVLTYPE_ULONG, 0, KVLTYPE_ULONG, {PUSHIMM, 0, 5}},
        {"7 / (x - x)", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {PUSHIMM, 0, 7, PUSHVARSG2, 4, PUSHVARSG2, 4, SUBTRACT, DIV}},
    };
    for (const NumericCase& c : cases) {
        std::uint16_t eType = c.eTypeIn;
        EXPECT_EQ(Numeric(c.text, &eType), c.result) << c.text;
        EXPECT_EQ(eType, c.eTypeOut) << c.text;
        EXPECT_EQ(Written(), c.words) << c.text;
    }
}

TEST_F(ExpressionTest, NumericRefusalsKeepWhatWasWrittenBefore) {
    const NumericCase cases[] = {
        {"", KVLTYPE_EMPTY, TOK_EMPTY_EXPRESSION, 0, {}},
        {"THEN", KVLTYPE_EMPTY, TOK_EMPTY_EXPRESSION, 0, {}},
        {") x", KVLTYPE_EMPTY, TOK_EMPTY_EXPRESSION, 0, {}},
        {"x", KVLTYPE_STRING, TOK_INVALID_EXPRESSION_TYPE, 0, {}},
        {"x", SLONG_REF, TOK_INVALID_EXPRESSION_TYPE, 0, {}},
        // An operand where an operator is due, whatever the operand.
        {"x x", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {PUSHVARSG2, 4}},
        {"1 2", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"x 0X1", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {PUSHVARSG2, 4}},
        {"1 UARTCLOSE", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"1 f(1)", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"1 s", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"1 \"a\"", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"r[0]", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {IPUSHVARCG2, 2}},
        // Operators in the wrong place.
        {"x (1)", KVLTYPE_EMPTY, TOK_UNEXPECTED_OPERATOR_IN_EXPR, 0, {PUSHVARSG2, 4}},
        {"()", KVLTYPE_EMPTY, TOK_UNEXPECTED_OPERATOR_IN_EXPR, 0, {}},
        {"(1 + )", KVLTYPE_EMPTY, TOK_UNEXPECTED_OPERATOR_IN_EXPR, 0, {}},
        {"1 + * 2", KVLTYPE_EMPTY, TOK_UNEXPECTED_OPERATOR_IN_EXPR, 0, {}},
        {"x ~", KVLTYPE_EMPTY, TOK_UNEXPECTED_OPERATOR_IN_EXPR, 0, {PUSHVARSG2, 4}},
        {"x +", KVLTYPE_EMPTY, TOK_EXPRESSION_INCOMPLETE, 0, {PUSHVARSG2, 4}},
        {"((x)", KVLTYPE_EMPTY, TOK_EXPRESSION_INCOMPLETE, 0, {PUSHVARSG2, 4}},
        {"(x + 1", KVLTYPE_EMPTY, TOK_MISSING_CLOSE_BRACKET, 0, {PUSHVARSG2, 4, PUSHIMM, 0, 1, ADD}},
        {"1 = 1", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"nothing", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"7 / 0", KVLTYPE_EMPTY, TOK_DIVIDE_BY_0_IN_CONST_EXPR, 0, {}},
        // Types: a settled type admits only its own variables and functions.
        {"A$", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {}},
        {"1 + A$", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {PUSHIMM, 0, 1}},
        {"x", KVLTYPE_ULONG, TOK_TYPE_MISMATCH, 0, {}},
        {"x + u", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {PUSHVARSG2, 4}},
        {"q$", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {}},
        {"r", KVLTYPE_ULONG, TOK_TYPE_MISMATCH, 0, {}},
        {"f$(1)", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {}},
        {"f(1)", KVLTYPE_ULONG, TOK_TYPE_MISMATCH, 0, {}},
        {"s", KVLTYPE_EMPTY, TOK_TOKEN_IS_NOT_FUNCTION, 0, {}},
        {"2 * LEFT$(A$, 1)", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {PUSHIMM, 0, 2}},
        {"ABS 1", KVLTYPE_EMPTY, TOK_MISSING_OPEN_BRACKET, 0, {}},
        {"1 + RESET(1)", KVLTYPE_EMPTY, TOK_SUBROUTINE_IN_EXPR, 0, {}},
        // Arrays and indexes.
        {"a", KVLTYPE_EMPTY, TOK_VARIABLE_IS_ARRAY, 0, {}},
        {"x[0]", KVLTYPE_EMPTY, TOK_VARIABLE_NOT_AN_ARRAY, 0, {}},
        {"a[3]", KVLTYPE_EMPTY, TOK_ARRINDEX_OUTOF_RANGE, 0, {}},
        {"a[-1]", KVLTYPE_EMPTY, TOK_ARRINDEX_OUTOF_RANGE, 0, {}},
        {"a[1", KVLTYPE_EMPTY, TOK_MISSING_CLOSING_SQUARE_BRACKET, 0, {PUSHVARSG2, 10}},
        {"a[x", KVLTYPE_EMPTY, TOK_MISSING_CLOSING_SQUARE_BRACKET, 0, {PUSHVARSG2, 4, PUSHVARARRSG2, 8, 3}},
        // A failed constant attempt goes back and compiles the index as code.
        {"a[1 2]", KVLTYPE_EMPTY, TOK_UNEXPECTED_TOKEN_IN_EXPR, 0, {}},
        {"a[]", KVLTYPE_EMPTY, TOK_EMPTY_EXPRESSION, 0, {}},
        {"a[", KVLTYPE_EMPTY, TOK_EMPTY_EXPRESSION, 0, {}},
        {"a[A$]", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {}},
    };
    for (const NumericCase& c : cases) {
        std::uint16_t eType = c.eTypeIn;
        EXPECT_EQ(Numeric(c.text, &eType), c.result) << c.text;
        EXPECT_EQ(eType, c.eTypeIn) << c.text << ": the type is returned only on success";
        EXPECT_EQ(Written(), c.words) << c.text;
    }
}

TEST_F(ExpressionTest, EndsBeforeTheTokenThatCannotContinueIt) {
    struct Case {
        const char* text;
        std::uint16_t offset;
    };
    const Case cases[] = {
        {"x + (x)) rest", 7},  // a call's closing bracket is left to the caller
        {"(x , 1", 2},         // "," ends even inside brackets
        {"x : STOP", 1},
        {"x ; 1", 1},
        {"x ] 1", 1},
        {"x TO 9", 1},
    };
    for (const Case& c : cases) {
        std::uint16_t eType = KVLTYPE_EMPTY;
        const ResultCode rc = Numeric(c.text, &eType);
        if (c.text[0] == '(') {
            EXPECT_EQ(rc, TOK_MISSING_CLOSE_BRACKET) << c.text;
        } else {
            EXPECT_EQ(rc, 0) << c.text;
        }
        EXPECT_EQ(Offset(), c.offset) << c.text;
    }
}

// "1+(2+(...(n)...))" keeps n constants pending.
std::string NestedSum(int nConstants) {
    std::string text = "1";
    for (int i = 2; i <= nConstants; ++i) text += "+(" + std::to_string(i);
    return text + std::string(static_cast<std::size_t>(nConstants - 1), ')');
}

// "x+(" n times, the inner text, and the n closing brackets: 2n operators
// pending around the inner text.
std::string Nested(int n, const std::string& inner) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "x+(";
    return text + inner + std::string(static_cast<std::size_t>(n), ')');
}

TEST_F(ExpressionTest, StackLimitsApplyPerNestingLevel) {
    std::uint16_t eType = KVLTYPE_EMPTY;
    EXPECT_EQ(Numeric(NestedSum(8), &eType), 0);
    EXPECT_EQ(Written(), (Words{PUSHIMM, 0, 36}));
    EXPECT_EQ(Numeric(NestedSum(9), &eType), TOK_CONST_STACK_OVERFLOW);
    EXPECT_EQ(Numeric(Nested(16, "x"), &eType), 0);
    EXPECT_EQ(Numeric(Nested(16, "x+x"), &eType), TOK_EXPR_RPN_OVERFLOW);
    EXPECT_EQ(Numeric(Nested(16, "-x"), &eType), TOK_EXPR_RPN_OVERFLOW);  // a unary operator too
    // An index has stacks of its own.
    EXPECT_EQ(Numeric(Nested(16, "a[" + Nested(16, "x") + "]"), &eType), 0);
}

TEST_F(ExpressionTest, EveryOperatorInEveryPositionIsAnswered) {
    const char* const aOperators[] = {"!", "~", "-", "+", "*", "/", "%", "<<", ">>", "<", "<=", ">",
                                      ">=", "==", "!=", "&", "^", "|", "&&", "^^", "||", "(", ")"};
    const char* const aShapes[] = {"@", "@ x", "x @", "x @ 1", "1 @ 1", "(@)", "x @ @ x", "a[@]", "a[1 @ x]",
                                   "(x @ 1", "x @ (1)", "@ @ 1"};
    const ResultCode aExpected[] = {0,
                                    TOK_EMPTY_EXPRESSION,
                                    TOK_EXPRESSION_INCOMPLETE,
                                    TOK_MISSING_CLOSE_BRACKET,
                                    TOK_UNEXPECTED_OPERATOR_IN_EXPR,
                                    TOK_UNEXPECTED_TOKEN_IN_EXPR,
                                    TOK_DIVIDE_BY_0_IN_CONST_EXPR,
                                    TOK_MISSING_CLOSING_SQUARE_BRACKET};
    for (const char* pOperator : aOperators) {
        for (std::string shape : aShapes) {
            for (std::size_t n = shape.find('@'); n != std::string::npos; n = shape.find('@')) {
                shape.replace(n, 1, pOperator);
            }
            std::uint16_t eType = KVLTYPE_EMPTY;
            const ResultCode rc = Numeric(shape, &eType);
            EXPECT_NE(std::find(std::begin(aExpected), std::end(aExpected), rc), std::end(aExpected))
                << shape << " gave " << rc;
        }
    }
}

TEST_F(ExpressionTest, LongAndDeepExpressionsStayWithinTheirLimits) {
    std::uint16_t eType = KVLTYPE_EMPTY;
    std::string sum = "x";
    while (sum.size() < 500) sum += "+x";
    EXPECT_EQ(Numeric(sum, &eType), 0);
    EXPECT_EQ(Written().size(), 2u + 3u * (sum.size() / 2));  // each further term: PUSHVARSG, ADD
    EXPECT_EQ(Numeric(std::string(250, '(') + "x" + std::string(250, ')'), &eType), TOK_EXPR_RPN_OVERFLOW);
    // Indexes nest as deep as a line allows, each with stacks of its own.
    std::string nested = "x";
    for (int i = 0; i < 120; ++i) nested = "a[" + nested + "]";
    EXPECT_EQ(Numeric(nested, &eType), 0);
    EXPECT_EQ(Written().size(), 2u + 120u * 3u);
    std::string calls = "x";
    for (int i = 0; i < 100; ++i) calls = "ABS(" + calls + ")";
    EXPECT_EQ(Numeric(calls, &eType), 0);
    EXPECT_EQ(Written().size(), 2u + 100u * 3u);
}

TEST_F(ExpressionTest, FullFileStopsBetweenInstructions) {
    // Room for PUSHVARSG x and the first word of a PUSHIMM: the PUSHIMM is
    // refused whole.
    mpCtx->msWriter.mnCapacity = static_cast<std::uint16_t>(mpCtx->msWriter.mnWordsWritten + 3);
    std::uint16_t eType = KVLTYPE_EMPTY;
    EXPECT_EQ(Numeric("x * 2 + 3", &eType), TOK_PCODE_WRITE_OVERRUN);
    EXPECT_EQ(Written(), (Words{PUSHVARSG2, 4}));
    mpCtx->msWriter.mnCapacity = static_cast<std::uint16_t>(mpCtx->msWriter.mnWordsWritten + 1);
    EXPECT_EQ(String("A$"), TOK_PCODE_WRITE_OVERRUN);
    EXPECT_EQ(Written(), Words{});
}

struct StringCase {
    const char* text;
    ResultCode result;
    Words words;  // after NEWCOMPLEX; the operand of STRCAT 1 is filled in below
};

TEST_F(ExpressionTest, StringExpressionsAppendToANewString) {
    const StringCase cases[] = {
        // A literal is appended straight from its constant at position P.
        {"A$ + \"xy\" + B$", 0,
         {NEWREFERENCE, 0, GLOBAL_STRING_REF, STRCAT0, DROP1, 1, STRCONST_LONG, 3, 2, 0x7978, STRCAT1, 0xFFFF,
          NEWREFERENCE, 1, GLOBAL_STRING_REF, STRCAT0, DROP1, 1}},
        {"\"a\"\"b\"", 0, {STRCONST_LONG, 4, 3, 0x2261, 0x0062, STRCAT1, 0xFFFF}},
        {"\"\"", 0, {STRCONST_LONG, 2, 0, STRCAT1, 0xFFFF}},
        {"t$[2]", 0, {NEWREFERENCE, 2, GLOBAL_STRING_REF, PUSHIMM, 0, 2, REFOFFSETADD, 4, STRCAT0, DROP1, 1}},
        {"t$[x]", 0,
         {NEWREFERENCE, 2, GLOBAL_STRING_REF, PUSHVARSG2, 4, REFOFFSETADD, 4, STRCAT0, DROP1, 1}},
        {"q$ , x", 0, {PUSHVARCG1, 6, STRCAT0, DROP1, 1}},
        {"A$ )", 0, {NEWREFERENCE, 0, GLOBAL_STRING_REF, STRCAT0, DROP1, 1}},
        // Refusals.
        {"", TOK_EMPTY_EXPRESSION, {}},
        {", x", TOK_EXPRESSION_INCOMPLETE, {}},
        {"THEN", TOK_EXPRESSION_INCOMPLETE, {}},
        {"A$ +", TOK_EXPRESSION_INCOMPLETE, {NEWREFERENCE, 0, GLOBAL_STRING_REF, STRCAT0, DROP1, 1}},
        {"A$ B$", TOK_UNEXPECTED_TOKEN_IN_EXPR, {NEWREFERENCE, 0, GLOBAL_STRING_REF, STRCAT0, DROP1, 1}},
        {"A$ - B$", TOK_UNEXPECTED_TOKEN_IN_EXPR, {NEWREFERENCE, 0, GLOBAL_STRING_REF, STRCAT0, DROP1, 1}},
        {"q$[0]", TOK_UNEXPECTED_TOKEN_IN_EXPR, {PUSHVARCG1, 6, STRCAT0, DROP1, 1}},
        {"(A$)", TOK_UNEXPECTED_TOKEN_IN_EXPR, {}},
        {"nothing", TOK_UNEXPECTED_TOKEN_IN_EXPR, {}},
        {"RESET(1)", TOK_UNEXPECTED_TOKEN_IN_EXPR, {}},
        {"x", TOK_TYPE_MISMATCH, {}},
        {"r", TOK_TYPE_MISMATCH, {}},
        {"f(1)", TOK_TYPE_MISMATCH, {}},
        {"s", TOK_TOKEN_IS_NOT_FUNCTION, {}},
        {"ABS(1)", TOK_TYPE_MISMATCH, {}},
        {"LEFT$ A$", TOK_MISSING_OPEN_BRACKET, {}},
        {"\"a\\q\"", MSC_INVALID_STRING, {}},
        {"t$", TOK_VARIABLE_IS_ARRAY, {NEWREFERENCE, 2, GLOBAL_STRING_REF}},
        {"A$[0]", TOK_VARIABLE_NOT_AN_ARRAY, {NEWREFERENCE, 0, GLOBAL_STRING_REF}},
        {"t$[4]", TOK_ARRINDEX_OUTOF_RANGE, {NEWREFERENCE, 2, GLOBAL_STRING_REF}},
        {"t$[1", TOK_MISSING_CLOSING_SQUARE_BRACKET, {NEWREFERENCE, 2, GLOBAL_STRING_REF, PUSHIMM, 0, 1}},
    };
    for (const StringCase& c : cases) {
        const ResultCode rc = String(c.text);
        EXPECT_EQ(rc, c.result) << c.text;
        Words expected{NEWCOMPLEX, KVLTYPE_STRING};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        // STRCAT 1 carries the code position of the STRCONST before it.
        std::size_t nConst = 0;
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
            if (expected[i] == STRCONST_LONG) nConst = i;
            if (expected[i] == STRCAT1) expected[i + 1] = static_cast<std::uint16_t>(mnStart + nConst);
        }
        EXPECT_EQ(Written(), expected) << c.text;
    }
}

TEST_F(ExpressionTest, BuiltinFunctionCallsTakeTheirArgumentsAndClosingBracket) {
    constexpr std::uint16_t BUILTFNC0 = 0x30FA;  // + number, argument word
    constexpr std::uint16_t BUILTFNC1 = 0x30D0;
    constexpr std::uint16_t ABS = 0x0008;        // signature "DD"
    constexpr std::uint16_t MAX = 0x0007;        // "DDD"
    const NumericCase cases[] = {
        // The argument ends at the call's own ")" (the last one).
        {"ABS(x + (x))", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHVARSG2, 4, PUSHVARSG2, 4, ADD, BUILTFNC0, ABS, 0x0002}},
        {"2 * ABS(-1)", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHIMM, 0, 2, PUSHIMM, 0xFFFF, 0xFFFF, BUILTFNC0, ABS, 0x0002, MUL}},
        {"MAX(x, 3) - 1", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHVARSG2, 4, PUSHIMM, 0, 3, BUILTFNC0, MAX, 0x0004, PUSHIMM, 0, 1, SUBTRACT}},
        {"RAND()", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG, {BUILTFNC1, 0x0001, 0x0000}},  // number 0x101
        // A by-reference STRING argument counts as one complex item.
        {"STRLEN(t$[1])", KVLTYPE_EMPTY, 0, KVLTYPE_SLONG,
         {PUSHIMM, 0, 1, NEWREFERENCE, 2, GLOBAL_STRING_REF, REFOFFSETADD, 4, BUILTFNC0, 0x0000, 0x0100}},
        {"MAX(1, )", KVLTYPE_EMPTY, TOK_EMPTY_EXPRESSION, 0, {PUSHIMM, 0, 1}},
        {"ABS(1 +)", KVLTYPE_EMPTY, TOK_EXPRESSION_INCOMPLETE, 0, {}},
        {"ABS()", KVLTYPE_EMPTY, TOK_EMPTY_EXPRESSION, 0, {}},
        {"ABS(1, 2)", KVLTYPE_EMPTY, TOK_MISSING_CLOSE_BRACKET, 0, {PUSHIMM, 0, 1, BUILTFNC0, ABS, 0x0002}},
        {"ABS(A$)", KVLTYPE_EMPTY, TOK_TYPE_MISMATCH, 0, {}},
        {"ABS(x)", KVLTYPE_ULONG, TOK_TYPE_MISMATCH, 0, {}},
    };
    for (const NumericCase& c : cases) {
        std::uint16_t eType = c.eTypeIn;
        EXPECT_EQ(Numeric(c.text, &eType), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(eType, c.eTypeOut) << c.text;
        }
        EXPECT_EQ(Written(), c.words) << c.text;
    }
    // A string built-in as a string operand; "(" is checked before the type.
    EXPECT_EQ(String("LEFT$(A$, 1) + \"!\""), 0);
    const std::uint16_t nConst = static_cast<std::uint16_t>(mnStart + 14);
    EXPECT_EQ(Written(), (Words{NEWCOMPLEX, KVLTYPE_STRING, NEWREFERENCE, 0, GLOBAL_STRING_REF, PUSHIMM, 0, 1,
                                BUILTFNC0, 0x0002, 0x0102, STRCAT0, DROP1, 1, STRCONST_LONG, 3, 1, 0x0021, STRCAT1,
                                nConst}));
    EXPECT_EQ(String("STRLEN A$"), TOK_MISSING_OPEN_BRACKET);
}

TEST_F(ExpressionTest, ComplexTypesOtherThanStringAreNotCompiled) {
    EXPECT_EQ(On("A$", [&] { return TokExpComplex(mpCtx, KVLTYPE_STRING); }), 0);
    EXPECT_EQ(Written(), (Words{NEWCOMPLEX, KVLTYPE_STRING, NEWREFERENCE, 0, GLOBAL_STRING_REF, STRCAT0, DROP1, 1}));
    EXPECT_EQ(On("A$", [&] { return TokExpComplex(mpCtx, KVLTYPE_NUMOF_COMPLEX); }), CODE_TOBE_WRITTEN);
    EXPECT_EQ(Written(), Words{});
}

TEST_F(ExpressionTest, IndexedVariableLeavesTheIndexForTheCaller) {
    struct Case {
        const char* text;
        ResultCode result;
        std::uint16_t nOffset;  // of the definition found, on success
        Words words;
    };
    const Case cases[] = {
        {"x = 1", 0, 4, {}},
        {"a[1]", 0, 8, {PUSHIMM, 0, 1}},
        {"a[x + 1] = 2", 0, 8, {PUSHVARSG2, 4, PUSHIMM, 0, 1, ADD}},
        {"t$[3]", 0, 2, {PUSHIMM, 0, 3}},
        {"q$", 0, 6, {}},
        {"", TOK_EMPTY_EXPRESSION, 0, {}},
        {"nothing", TKS_VARIABLE_UNKNOWN, 0, {}},
        {"a", TOK_VARIABLE_IS_ARRAY, 0, {}},
        {"x[1]", TOK_VARIABLE_NOT_AN_ARRAY, 0, {}},
        {"r[1]", TOK_VARIABLE_NOT_AN_ARRAY, 0, {}},
        {"a[3]", TOK_ARRINDEX_OUTOF_RANGE, 0, {}},
        {"a[1", TOK_MISSING_CLOSING_SQUARE_BRACKET, 0, {PUSHIMM, 0, 1}},
    };
    for (const Case& c : cases) {
        TokVarDef sVarDef{};
        EXPECT_EQ(On(c.text, [&] { return TokExpIndexedVar(mpCtx, &sVarDef); }), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(sVarDef.mnOffset, c.nOffset) << c.text;
            EXPECT_EQ(sVarDef.mMemSpace, KVLVARSPACE_GLOBAL) << c.text;
        }
        EXPECT_EQ(Written(), c.words) << c.text;
    }
}

}  // namespace
