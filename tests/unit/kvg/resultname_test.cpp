// Names of result codes: both tables, the two formatted run-time ranges,
// unknown codes and the shared text buffer.
#include <gtest/gtest.h>

#include <string>

#include "kvgresultcodes.h"
#include "kvgresultname.h"

namespace {

// Each case pairs a code with the exact name ResultCodeName must return. The raw numbers reach
// codes that have no constant here, from the run-time group and from both tables.
TEST(KvgResultName, NamedCodes) {
    struct Case {
        ResultCode mnCode;
        const char* mpName;
    };
    const Case cases[] = {
        {SUCCESS, "SUCCESS"},
        {RC_EOF, "EOF"},
        {INVALID_PARAM, "INVALID_PARAM"},
        {TOK_SCRIPTNAME_TOO_LONG, "TOK_SCRIPTNAME_TOO_LONG"},
        {TOK_NAME_DUPLICATEorCOLLISION, "TOK_NAME_DUPLICATEorCOLLISION"},
        {0x0601, "RUN_INDEX_TOO_LARGE"},
        {0x073E, "RUN_COMPILER_MISMATCH"},
        {PPR_INCLUDE_FILE_MISSING, "PPR_INCLUDE_FILE_MISSING"},
        {RBF_WRAP_BUF_WAS_FULL, "RBF_WRAP_BUF_WAS_FULL"},
        {0x5200, "DRIVER_NOT_FOUND"},          // first table
        {0x524B, "DRIVER_INVALID_ANGLE"},
        {0x6FFF, "BLE_HIGHEST_ERROR"},
        {0xE001, "PARM_OUT_OF_RANGE"},
        {0xE01D, "NULL_POINTER"},              // shares the generic name
        {0xE00E, "INCORRECT_MODE"},
        {0xE011, "OPEN_FAIL"},
        {0xE044, "RTC_INVALID_DATE_STRING"},
    };
    // With std::hex, a failing case prints its code in hexadecimal, the same form the codes are
    // written in above.
    for (const Case& c : cases) EXPECT_STREQ(ResultCodeName(c.mnCode), c.mpName) << std::hex << c.mnCode;
}

// The low seven bits of a formatted code become the number in its text: 0x0690 & 0x7F = 0x10 = 16,
// and 0x07FF gives 0x7F = 127. A code in no table and no range is printed as four hex digits.
TEST(KvgResultName, FormattedAndUnknownCodes) {
    struct Case {
        ResultCode mnCode;
        const char* mpName;
    };
    const Case cases[] = {
        {0x0680, "NON-FATAL DIZ ERROR = 0x00 (0)"},
        {0x0690, "NON-FATAL DIZ ERROR = 0x10 (16)"},
        {0x06FF, "NON-FATAL DIZ ERROR = 0x7F (127)"},
        {0x0781, "FATAL DIZ ERROR = 0x01 (1)"},
        {0x07FF, "FATAL DIZ ERROR = 0x7F (127)"},
        {0x0203, "UNKNOWN RESULT CODE 0x0203"},
        {0x0400, "UNKNOWN RESULT CODE 0x0400"},  // gaps in the compiler group
        {0x0475, "UNKNOWN RESULT CODE 0x0475"},
        {0x3C00, "UNKNOWN RESULT CODE 0x3C00"},
        {0xFFFF, "UNKNOWN RESULT CODE 0xFFFF"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ResultCodeName(c.mnCode), c.mpName) << std::hex << c.mnCode;
}

// Formatted and unknown names come from one buffer, so a second such call overwrites the text
// behind the first pointer. A caller that keeps a name must copy it first.
TEST(KvgResultName, FormattedNamesShareOneBuffer) {
    const char* pFirst = ResultCodeName(0x0690);
    // The copy is made before the second call, so this text keeps the first name.
    const std::string first = pFirst;
    const char* pSecond = ResultCodeName(0x3C00);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_STREQ(pFirst, "UNKNOWN RESULT CODE 0x3C00");
    EXPECT_EQ(first, "NON-FATAL DIZ ERROR = 0x10 (16)");
    // Named codes never touch the buffer.
    ResultCodeName(TOK_EMPTY);
    EXPECT_STREQ(pSecond, "UNKNOWN RESULT CODE 0x3C00");
}

// Codes from 0x0100 upward are failures, and codes up to 0x00FF, SUCCESS among them, are not. Only
// the values on each side of that threshold are checked.
TEST(KvgResultCodes, FailureThreshold) {
    EXPECT_TRUE(RcIsFailure(0x0100));
    EXPECT_FALSE(RcIsFailure(0x00FF));
    EXPECT_FALSE(RcIsFailure(SUCCESS));
}

}  // namespace
