// The descriptive name suffix: module name rules and hash digits.

#include <gtest/gtest.h>

#include "toolsnamesuffix.h"

namespace {

TEST(NameSuffix, BuildsModuleNameAndHashWords) {
    struct Case {
        const char* pModuleName;
        std::uint16_t nHash0;
        std::uint16_t nHash1;
        const char* pExpected;
    };
    const Case cases[] = {
        {"VK440_US", 0x014E, 0xF0E6, "_VK440_US_014E_F0E6"},
        {"VK 440.US", 0x000A, 0xBEEF, "_VK_440_US_000A_BEEF"},
        {"Ab-9/\\x", 0x0000, 0xFFFF, "_Ab_9__x_0000_FFFF"},
        // At most 18 characters of the module name.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0x1234, 0x5678, "_ABCDEFGHIJKLMNOPQR_1234_5678"},
        {"", 0x1234, 0x5678, "__1234_5678"},
        {"\xC3\xA9t\xE9", 0x0001, 0x0002, "___t__0001_0002"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToolsNameSuffix(c.pModuleName, c.nHash0, c.nHash1), c.pExpected) << c.pModuleName;
    }
}

}  // namespace
