// The /h formatter: integer conversions with the two hash words, everything
// else printed as it stands, and never a third value.
#include "drvhashformat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint16_t WORD0 = 0x014E;
constexpr std::uint16_t WORD1 = 0xF0E6;

TEST(DrvHashFormatTest, FormatsLikePrintfForTheTwoWordsOnly) {
    const struct {
        const char* pFormat;
        const char* pExpected;
    } cases[] = {
        {"%04X-%04x", "014E-f0e6"},
        {"%d %i", "334 61670"},
        {"%u/%o", "334/170346"},
        {"[%#x] [%#o]", "[0x14e] [0170346]"},
        {"[%#d] [%#5u]", "[334] [61670]"},  // no alternate form for decimal
        {"[%-6X] [%06d]", "[14E   ] [061670]"},
        {"[%+d] [% d]", "[+334] [ 61670]"},
        {"[%.5x] [%8.6X]", "[0014e] [  00F0E6]"},
        {"[%.X]", "[14E]"},
        {"hash %%%X%%", "hash %14E%"},
        {"", ""},
        {"no conversions", "no conversions"},
        // Only two values exist: a third conversion stands as written.
        {"%X%X%X%X", "14EF0E6%X%X"},
        {"%%%X %X %X", "%14E F0E6 %X"},
        // Conversions that would read other arguments, or write through one.
        {"%s%n%s", "%s%n%s"},
        {"%p %c %f %e %g %a", "%p %c %f %e %g %a"},
        {"%5s then %X", "%5s then 14E"},
        // Length modifiers, '*' and positional arguments are not understood.
        {"%lX %hX %llu %zu %jd", "%lX %hX %llu %zu %jd"},
        {"%*X %.*X %X", "%*X %.*X 14E"},
        {"%1$X", "%1$X"},
        // A lone percent sign at the end.
        {"100%", "100%"},
        {"%", "%"},
        {"%-", "%-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrvFormatHash(c.pFormat, WORD0, WORD1), c.pExpected) << "format: " << c.pFormat;
    }
}

TEST(DrvHashFormatTest, FieldsWiderThanTheLimitStandAsWritten) {
    const std::string widest = "%" + std::to_string(DRV_HASH_FIELD_MAX) + "X";
    EXPECT_EQ(DrvFormatHash(widest, WORD0, WORD1), std::string(DRV_HASH_FIELD_MAX - 3, ' ') + "14E");
    const std::string precise = "%." + std::to_string(DRV_HASH_FIELD_MAX) + "d";
    EXPECT_EQ(DrvFormatHash(precise, WORD0, WORD1), std::string(DRV_HASH_FIELD_MAX - 3, '0') + "334");
    for (const char* pFormat : {"%257X", "%.257X", "%99999999999999999999X", "%1.99999999999999999999X"}) {
        EXPECT_EQ(DrvFormatHash(pFormat, WORD0, WORD1), pFormat);
    }
    // The longest output: the alternate-form prefix and the widest precision.
    const std::string longest = "%-#" + std::to_string(DRV_HASH_FIELD_MAX) + "." +
                                std::to_string(DRV_HASH_FIELD_MAX) + "X";
    EXPECT_EQ(DrvFormatHash(longest, WORD0, WORD1), "0X" + std::string(DRV_HASH_FIELD_MAX - 3, '0') + "14E");
}

}  // namespace
