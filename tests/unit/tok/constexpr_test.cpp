// The constant-expression evaluator: precedence by operator id, folding in
// wrapping signed 32-bit arithmetic, the end of an expression, the stack
// limits and every refusal.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "contextfixture.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tokexp.h"

namespace {

class ConstExprTest : public ContextTest {
protected:
    // Evaluates the expression at the start of a line.
    ResultCode Eval(const std::string& text, std::int32_t* pnValue) {
        StartLine(text);
        return TokExpConstant(mpCtx, pnValue);
    }
};

TEST_F(ConstExprTest, FoldsByOperatorIdAndWraps) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        // Each operator has a level of its own; lower ids bind tighter.
        {"10 - 4 + 3", 3},         // 10 - (4 + 3)
        {"8 / 4 * 2", 1},          // 8 / (4 * 2)
        {"6 - 3 - 2", 1},          // equal ids group to the left
        {"2 * 3 + 4", 10},
        {"2 + 3 * 4", 14},
        {"1 << 2 >> 1", 2},        // (1 << 2) >> 1
        {"16 >> 2 << 1", 1},       // 16 >> (2 << 1)
        {"1 && 0 || 1", 1},
        {"1 + 2 == 3 & 6", 0},     // ((1 + 2) == 3) & 6
        {"((2 + 1)) * (4 - 1)", 9},
        // Unary operators bind tightest and stack.
        {"-(-5)", 5},
        {"- - 5", 5},
        {"-5 * 2", -10},
        {"2 - -3 * 4", 14},        // 2 - ((-3) * 4)
        {"+7", 7},
        {"~0", -1},
        {"!0", 1},
        {"!7", 0},
        // Signed comparisons and the logical operators.
        {"H'FFFFFFFF < 0", 1},
        {"-1 <= -1", 1},
        {"3 > 4", 0},
        {"3 >= 3", 1},
        {"5 != 5", 0},
        {"3 ^^ 0", 1},
        {"3 ^^ 4", 0},
        {"12 ^ 10", 6},
        {"12 | 3", 15},
        {"7 % 3", 1},
        {"-7 / 2", -3},            // truncated towards zero
        {"-7 % 2", -1},
        // Every constant form.
        {"H'FF + B'101 + O'17 + D'9 + 0x10", 255 + 5 + 15 + 9 + 16},
        // Wrap-around instead of overflow.
        {"-2147483647 - 1", INT32_MIN},
        {"2147483647 + 1", INT32_MIN},
        {"65536 * 65536", 0},
        {"(-2147483647 - 1) / -1", INT32_MIN},
        {"(-2147483647 - 1) % -1", 0},
        {"-(-2147483647 - 1)", INT32_MIN},
        {"1 << 33", 2},            // shift counts are taken modulo 32
        {"-8 >> 1", -4},           // arithmetic shift
        {"-1 >> 31", -1},
        {"4 ' comment", 4},
    };
    for (const Case& c : cases) {
        std::int32_t nValue = 12345;
        EXPECT_EQ(Eval(c.text, &nValue), 0) << c.text;
        EXPECT_EQ(nValue, c.value) << c.text;
    }
}

TEST_F(ConstExprTest, EndsBeforeWhatCannotContinueIt) {
    struct Case {
        const char* text;
        std::int32_t value;
        std::uint16_t offset;  // where the line extract stands afterwards
    };
    const Case cases[] = {
        {"1 + 2 , 9", 3, 5},
        {"4 : STOP", 4, 1},
        {"(4) ] x", 4, 3},
        {"4 ; x", 4, 1},
        {"4 ) x", 4, 1},           // a ")" that no "(" opened belongs to the caller
        {"4 THEN 5", 4, 1},        // a keyword that is no built-in routine
    };
    for (const Case& c : cases) {
        std::int32_t nValue = 0;
        ASSERT_EQ(Eval(c.text, &nValue), 0) << c.text;
        EXPECT_EQ(nValue, c.value) << c.text;
        EXPECT_EQ(TknPubGetOffset(&mpCtx->msLineExtract), c.offset) << c.text;
    }
}

TEST_F(ConstExprTest, RefusesWhatIsNoConstantExpression) {
    DeclareGlobal("x", KVLTYPE_SLONG);
    DeclareRoutine("f", true, KVLTYPE_SLONG);
    DeclareRoutine("s", false, KVLTYPE_ILLEGAL);
    struct Case {
        const char* text;
        ResultCode result;
    };
    const Case cases[] = {
        {"", TOK_EMPTY_EXPRESSION},
        {"   ", TOK_EMPTY_EXPRESSION},
        {", 1", TOK_EMPTY_EXPRESSION},
        {"THEN", TOK_EMPTY_EXPRESSION},
        {"7 / 0", TOK_DIVIDE_BY_0_IN_CONST_EXPR},
        {"7 % (1 - 1)", TOK_DIVIDE_BY_0_IN_CONST_EXPR},
        {"1 +", TOK_EXPRESSION_INCOMPLETE},
        {"-", TOK_EXPRESSION_INCOMPLETE},
        {"(1 + )", TOK_UNEXPECTED_OPERATOR_IN_EXPR},  // ")" where an operand is due
        {"()", TOK_UNEXPECTED_OPERATOR_IN_EXPR},
        {"((1)", TOK_EXPRESSION_INCOMPLETE},
        {"(1", TOK_MISSING_CLOSE_BRACKET},
        {"* 2", TOK_UNEXPECTED_OPERATOR_IN_EXPR},
        {"1 + * 2", TOK_UNEXPECTED_OPERATOR_IN_EXPR},
        {"1 !", TOK_UNEXPECTED_OPERATOR_IN_EXPR},
        {"1 ~ 2", TOK_UNEXPECTED_OPERATOR_IN_EXPR},
        {"2 (3)", TOK_UNEXPECTED_OPERATOR_IN_EXPR},
        {"1 2", TOK_CONST_EXPR_ERROR},
        {"\"text\"", TOK_UNEXPECTED_TOKEN_IN_EXPR},
        {"nothing", TOK_UNEXPECTED_TOKEN_IN_EXPR},
        {"1 = 1", TOK_UNEXPECTED_TOKEN_IN_EXPR},
        {"x + 1", TOK_EXPRESSION_NOT_CONSTANT},
        {"1 + X", TOK_EXPRESSION_NOT_CONSTANT},  // names are case-insensitive
        {"ABS(1)", TOK_EXPRESSION_NOT_CONSTANT},
        {"f(1)", TOK_EXPRESSION_NOT_CONSTANT},
        {"s", TOK_TOKEN_IS_NOT_FUNCTION},
        {"1 + RESET", TOK_SUBROUTINE_IN_EXPR},
        {"2147483648", TKN_CONSTANT_TOO_BIG},
        {"0X1F", TKN_INVALID_CONSTANT_CHAR},
        {"H' FF", TKN_UNEXPECTED_WHITESPACE_IN_CONST},
        {"1 + \"open", TKN_UNTERMINATED_STRING},
    };
    for (const Case& c : cases) {
        std::int32_t nValue = 0;
        EXPECT_EQ(Eval(c.text, &nValue), c.result) << c.text;
    }
}

// "n1+(n2+(...(nN)...))" keeps N constants pending.
std::string NestedSum(int nConstants) {
    std::string text = "1";
    for (int i = 2; i <= nConstants; ++i) text += "+(" + std::to_string(i);
    return text + std::string(static_cast<std::size_t>(nConstants - 1), ')');
}

TEST_F(ConstExprTest, StackLimitsFollowTheSettings) {
    std::int32_t nValue = 0;
    // Default lengths: 8 constants and 32 operators pending are the most.
    EXPECT_EQ(Eval(NestedSum(8), &nValue), 0);
    EXPECT_EQ(nValue, 36);
    EXPECT_EQ(Eval(NestedSum(9), &nValue), TOK_CONST_STACK_OVERFLOW);
    EXPECT_EQ(Eval(std::string(32, '-') + "5", &nValue), 0);
    EXPECT_EQ(nValue, 5);
    EXPECT_EQ(Eval(std::string(33, '-') + "5", &nValue), TOK_EXPR_RPN_OVERFLOW);
    EXPECT_EQ(Eval(std::string(33, '(') + "5" + std::string(33, ')'), &nValue), TOK_EXPR_RPN_OVERFLOW);

    // The tokeniser commands change them for later expressions.
    ASSERT_EQ(Line("#SET $4, 4"), 0);
    ASSERT_EQ(Line("#SET $3, 16"), 0);
    EXPECT_EQ(Eval(NestedSum(4), &nValue), 0);
    EXPECT_EQ(Eval(NestedSum(5), &nValue), TOK_CONST_STACK_OVERFLOW);
    EXPECT_EQ(Eval(std::string(16, '~') + "5", &nValue), 0);
    EXPECT_EQ(Eval(std::string(17, '~') + "5", &nValue), TOK_EXPR_RPN_OVERFLOW);
    ASSERT_EQ(Line("#SET $3, 256"), 0);
    EXPECT_EQ(Eval(std::string(256, '-') + "5", &nValue), 0);
    EXPECT_EQ(nValue, 5);
}

}  // namespace
