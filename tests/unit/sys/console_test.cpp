/*
 * Points standard input at a pipe holding two bytes and checks that SysPubReadKey returns one byte
 * per call, then EOF once the closed pipe is drained.
 */
#include "sysconsole.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace {

TEST(SysConsoleTest, ReadKeyTakesOneByteFromAPipeAndStopsAtEnd) {
    int aPipe[2] = {};
    ASSERT_EQ(::pipe(aPipe), 0);
    // Saved so the test can put the real standard input back at the end.
    const int nSavedStdin = ::dup(STDIN_FILENO);
    ASSERT_GE(nSavedStdin, 0);
    ASSERT_EQ(::dup2(aPipe[0], STDIN_FILENO), STDIN_FILENO);
    ASSERT_EQ(::write(aPipe[1], "xy", 2), 2);
    ::close(aPipe[1]);
    EXPECT_EQ(SysPubReadKey(), 'x');
    EXPECT_EQ(SysPubReadKey(), 'y');
    EXPECT_EQ(SysPubReadKey(), EOF);
    ::dup2(nSavedStdin, STDIN_FILENO);
    ::close(nSavedStdin);
    ::close(aPipe[0]);
}

}  // namespace
