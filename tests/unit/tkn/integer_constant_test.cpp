// Integer constants: constant kinds, all bases and their overflow limits,
// base prefixes, the 0x form, and signed constants.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "kvgresultcodes.h"
#include "tkn_test_util.h"
#include "tknpublic.h"

namespace {

// One row of a conversion table: the line's text, the result expected from the conversion, and the
// value expected on success; on failure the output must instead keep its prior value.
struct ConstantCase {
    const char* mpLine;
    ResultCode mnResult;
    std::int32_t mnValue;  // meaningful when mnResult is SUCCESS
};

// Value untouched by a failing conversion.
constexpr std::int32_t UNTOUCHED = 12345;

// Takes the first token of the line and converts the constant it begins.
ResultCode ParseFirst(const TestLine& line, std::int32_t* pnValue, TknLineExtract* pExtract) {
    // The extract belongs to the caller so a test can keep scanning past the digits; a failure
    // from taking the token is passed back unchanged and no conversion is tried.
    TknPubLineExtractInit(pExtract, line.Ring());
    const ResultCode nResult = TknPubGetNextToken(pExtract);
    if (RcIsFailure(nResult)) return nResult;
    return TknPubParseInteger(pExtract, pnValue);
}

// Plain decimal stops at 2147483647, while the 0x, H', O' and B' forms take the full 32 bits and
// wrap, so H'FFFFFFFF gives -1 and one more digit is too big. Prefix letters may be lower case but
// the x of 0x may not, an empty H' gives 0, and D'0x10 gives 16.
const ConstantCase INTEGER_CASES[] = {
    {"0", SUCCESS, 0},
    {"007", SUCCESS, 7},
    {"2147483647", SUCCESS, 2147483647},
    {"2147483648", TKN_CONSTANT_TOO_BIG, 0},
    {"2147483650", TKN_CONSTANT_TOO_BIG, 0},
    {"99999999999", TKN_CONSTANT_TOO_BIG, 0},
    {"12a", TKN_INVALID_CONSTANT_CHAR, 0},
    {"abc", TKN_INVALID_CONSTANT_CHAR, 0},
    {"-", TKN_INVALID_CONSTANT_CHAR, 0},
    {"0x1F", SUCCESS, 31},
    {"0xffffffff", SUCCESS, -1},
    {"0x100000000", TKN_CONSTANT_TOO_BIG, 0},
    {"0X1F", TKN_INVALID_CONSTANT_CHAR, 0},
    {"0x", TKN_INVALID_CONSTANT_CHAR, 0},
    {"0xG", TKN_INVALID_CONSTANT_CHAR, 0},
    {"H'FF", SUCCESS, 255},
    {"h'ff", SUCCESS, 255},
    {"H'FFFFFFFF", SUCCESS, -1},
    {"H'100000000", TKN_CONSTANT_TOO_BIG, 0},
    {"H' FF", TKN_UNEXPECTED_WHITESPACE_IN_CONST, 0},
    {"H'", SUCCESS, 0},
    {"H'//x", SUCCESS, 0},
    {"H'FG", TKN_INVALID_CONSTANT_CHAR, 0},
    {"H'FF$", TKN_INVALID_CONSTANT_CHAR, 0},
    {"H'(", TKN_INVALID_CONSTANT_CHAR, 0},
    {"H'\"1", TKN_UNTERMINATED_STRING, 0},
    {"D'12", SUCCESS, 12},
    {"D'0x10", SUCCESS, 16},
    {"D'2147483648", TKN_CONSTANT_TOO_BIG, 0},
    {"O'777", SUCCESS, 511},
    {"O'37777777777", SUCCESS, -1},
    {"O'40000000000", TKN_CONSTANT_TOO_BIG, 0},
    {"O'8", TKN_INVALID_CONSTANT_CHAR, 0},
    {"B'101", SUCCESS, 5},
    {"B'102", TKN_INVALID_CONSTANT_CHAR, 0},
    {"B'11111111111111111111111111111111", SUCCESS, -1},
    {"B'100000000000000000000000000000000", TKN_CONSTANT_TOO_BIG, 0},
};

TEST(TknConstant, IntegersInEveryBase) {
    for (const ConstantCase& c : INTEGER_CASES) {
        SCOPED_TRACE(c.mpLine);
        const TestLine line(c.mpLine);
        TknLineExtract extract;
        std::int32_t nValue = UNTOUCHED;
        EXPECT_EQ(ParseFirst(line, &nValue, &extract), c.mnResult);
        // A failing conversion must leave the output alone, so the sentinel is still expected
        // there.
        EXPECT_EQ(nValue, c.mnResult == SUCCESS ? c.mnValue : UNTOUCHED);
    }
}

TEST(TknConstant, ConversionLeavesTheExtractAfterTheDigits) {
    const TestLine line("H'FF+1");
    TknLineExtract extract;
    std::int32_t nValue = 0;
    ASSERT_EQ(ParseFirst(line, &nValue, &extract), SUCCESS);
    EXPECT_EQ(nValue, 255);
    // The conversion consumed only FF, so the next take starts at the plus sign.
    ASSERT_EQ(TknPubGetNextToken(&extract), SUCCESS);
    EXPECT_EQ(TextOf(extract.msToken), "+");
}

TEST(TknConstant, DigitsAcrossTheSeam) {
    struct SeamCase {
        const char* mpHead;
        const char* mpTail;
        ResultCode mnResult;
        std::int32_t mnValue;
    };
    // Each case splits the digits between segment 0 and segment 1, so the value and the overflow
    // limit must carry over the split, as 21474 then 83648 shows.
    const SeamCase cases[] = {
        {"21474", "83647", SUCCESS, 2147483647},
        {"21474", "83648", TKN_CONSTANT_TOO_BIG, 0},
        {"H'F", "F", SUCCESS, 255},
        {"0", "x1f", SUCCESS, 31},
    };
    for (const SeamCase& c : cases) {
        SCOPED_TRACE(std::string(c.mpHead) + "|" + c.mpTail);
        const TestLine line(c.mpHead, c.mpTail);
        TknLineExtract extract;
        std::int32_t nValue = UNTOUCHED;
        EXPECT_EQ(ParseFirst(line, &nValue, &extract), c.mnResult);
        EXPECT_EQ(nValue, c.mnResult == SUCCESS ? c.mnValue : UNTOUCHED);
    }
}

// A sign may stand apart from its digits, but a minus before 2147483648 is still too big.
// -H'80000000 is expected to give the int32 minimum and -H'FFFFFFFF to give 1, the negation of the
// -1 that H'FFFFFFFF gives. A sign or line with no constant after it gives end of line.
const ConstantCase SIGNED_CASES[] = {
    {"5", SUCCESS, 5},
    {"-5", SUCCESS, -5},
    {"+ 7", SUCCESS, 7},
    {"  -   H'10", SUCCESS, -16},
    {"-2147483647", SUCCESS, -2147483647},
    {"-2147483648", TKN_CONSTANT_TOO_BIG, 0},
    {"-H'80000000", SUCCESS, std::numeric_limits<std::int32_t>::min()},
    {"-H'FFFFFFFF", SUCCESS, 1},
    {"-", TKN_END_OF_LINE, 0},
    {"", TKN_END_OF_LINE, 0},
    {"  ' only a comment", TKN_END_OF_LINE, 0},
    {"x", TKN_INVALID_CONSTANT_CHAR, 0},
    {"-x", TKN_INVALID_CONSTANT_CHAR, 0},
    {"--5", TKN_INVALID_CONSTANT_CHAR, 0},
    {"- \"5", TKN_UNTERMINATED_STRING, 0},
    {"B'2", TKN_INVALID_CONSTANT_CHAR, 0},
};

TEST(TknConstant, SignedIntegers) {
    for (const ConstantCase& c : SIGNED_CASES) {
        SCOPED_TRACE(c.mpLine);
        const TestLine line(c.mpLine);
        TknLineExtract extract;
        // The signed conversion takes its own tokens, so the extract is only set over the line
        // here.
        TknPubLineExtractInit(&extract, line.Ring());
        std::int32_t nValue = UNTOUCHED;
        EXPECT_EQ(TknPubParseSignedInteger(&extract, &nValue), c.mnResult);
        EXPECT_EQ(nValue, c.mnResult == SUCCESS ? c.mnValue : UNTOUCHED);
    }
}

// A line of spaces has no token to convert, so the result is end of line and the output stays
// untouched.
TEST(TknConstant, ParseIntegerWithoutATokenIsEndOfLine) {
    const TestLine line("   ");
    TknLineExtract extract;
    std::int32_t nValue = UNTOUCHED;
    EXPECT_EQ(ParseFirst(line, &nValue, &extract), TKN_END_OF_LINE);
    EXPECT_EQ(nValue, UNTOUCHED);
}

TEST(TknConstant, KindsAndDigitTest) {
    struct KindCase {
        const char* mpHead;
        const char* mpTail;
        int mnKind;
        bool mfAllDigits;
    };
    // Kind needs a prefix letter followed directly by an apostrophe, even across the seam;
    // anything after the apostrophe, as in H'F, or another letter gives no kind. All-digits holds
    // only when every byte of both segments is a decimal digit, so 0x1F has the digits kind
    // without passing it.
    const KindCase cases[] = {
        {"123", "", TKN_CONSTKIND_DIGITS, true},
        {"12", "34", TKN_CONSTKIND_DIGITS, true},
        {"12", "3x", TKN_CONSTKIND_DIGITS, false},
        {"0x1F", "", TKN_CONSTKIND_DIGITS, false},
        {"d'", "", TKN_CONSTKIND_DEC, false},
        {"H'", "", TKN_CONSTKIND_HEX, false},
        {"H", "'", TKN_CONSTKIND_HEX, false},
        {"o'", "", TKN_CONSTKIND_OCT, false},
        {"B'", "", TKN_CONSTKIND_BIN, false},
        {"H", "", TKN_CONSTKIND_NONE, false},
        {"H'F", "", TKN_CONSTKIND_NONE, false},
        {"X'", "", TKN_CONSTKIND_NONE, false},
        {"\"1\"", "", TKN_CONSTKIND_NONE, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(std::string(c.mpHead) + "|" + c.mpTail);
        const TestLine token(c.mpHead, c.mpTail);
        EXPECT_EQ(TknPubGetConstantKind(token.Ring()), c.mnKind);
        EXPECT_EQ(TknPubIsAllDigits(token.Ring()), c.mfAllDigits);
    }
}

}  // namespace
