// Developer reports: path shortening, the three report forms and their exit
// behaviour, and the shutdown list that the compiler leaves inert.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "sysassert.h"

namespace {

TEST(SysShortenPath, KeepsLastFourComponents) {
    struct Case {
        const char* mpPath;
        const char* mpShort;
    };
    const Case cases[] = {
        {"c:\\a\\b\\modules\\rbf\\rbfpublic.cpp", "\\b\\modules\\rbf\\rbfpublic.cpp"},
        {"/work/main/modules/rbf/rbfpublic.cpp", "/main/modules/rbf/rbfpublic.cpp"},
        {"c:/a\\b/modules\\rbf/x.cpp", "\\b/modules\\rbf/x.cpp"},  // both separators count
        {"/a/b/c/d", "/a/b/c/d"},                                  // exactly four: from the first
        {"a/b/c", "a/b/c"},                                        // two separators: whole
        {"file.cpp", "file.cpp"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(SysPubShortenPath(c.mpPath), c.mpShort) << c.mpPath;
}

// Sends standard output to standard error so that a death test can match it.
void StdoutToStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

TEST(SysDevReportDeathTest, AssertionReportsAndExits) {
    EXPECT_EXIT(
        {
            StdoutToStderr();
            const int nLen = 1;
            SYS_ASSERT(nLen>1);
        },
        testing::ExitedWithCode(1), "\nDEVASSERT>nLen>1\nFile: .*/tests/unit/sys/devreport_test\\.cpp, Line: [0-9]+\n");
}

TEST(SysDevReportDeathTest, FailureReportsAndExits) {
    EXPECT_EXIT(
        {
            StdoutToStderr();
            SYS_FAIL("Unexpected define type");
        },
        testing::ExitedWithCode(1), "\nDEVFAIL>\"Unexpected define type\"\nFile: .*, Line: [0-9]+\n");
}

TEST(SysDevReportDeathTest, FailureExitsEvenWhenIgnored) {
    // With the pause setting on and 'I' at the console, an assertion carries
    // on but a failure still ends the process.
    EXPECT_EXIT(
        {
            int aPipe[2];
            if (pipe(aPipe) != 0 || write(aPipe[1], "ii", 2) != 2) _exit(3);
            dup2(aPipe[0], STDIN_FILENO);
            StdoutToStderr();
            gfSysPauseOnAssert = true;
            SYS_ASSERT(false);
            SysPubDevReport("after %s %s %d\n", "assert", "", 0, 0);
            SYS_FAIL("stop");
        },
        testing::ExitedWithCode(1), "Press \\(I\\) to ignore.*after assert.*DEVFAIL>\"stop\"");
}

TEST(SysDevReport, WarningCarriesOn) {
    testing::internal::CaptureStdout();
    SYS_WARN("odd but harmless");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("\nDEVMSG>odd but harmless\nFile: ", 0), 0u) << out;
    EXPECT_NE(out.find("/tests/unit/sys/devreport_test.cpp, Line: "), std::string::npos) << out;
}

TEST(SysDevReport, PassingAssertionIsSilent) {
    testing::internal::CaptureStdout();
    SYS_ASSERT(1 + 1 == 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Counts calls and reports done on the given call.
struct CountingFunc {
    int mnCalls = 0;
    int mnDoneAt = 1;
    std::string* mpOrder = nullptr;
    char mcTag = '?';

    static bool Run(void* pCookie) {
        auto* p = static_cast<CountingFunc*>(pCookie);
        if (p->mpOrder) p->mpOrder->push_back(p->mcTag);
        return ++p->mnCalls >= p->mnDoneAt;
    }
};

TEST(SysShutdownList, InertWithoutList) {
    CountingFunc func;
    EXPECT_EQ(SysPubRegisterShutdownFunc(&CountingFunc::Run, &func, 0), SYS_NO_SHUTDOWN_LIST);
    EXPECT_EQ(SysPubRunShutdownFuncs(), SYS_NO_SHUTDOWN_LIST);
    EXPECT_EQ(func.mnCalls, 0);
}

TEST(SysShutdownList, RunsRowsInOrderNewestFirst) {
    std::string order;
    CountingFunc a{0, 1, &order, 'a'};
    CountingFunc b{0, 3, &order, 'b'};
    CountingFunc c{0, 1, &order, 'c'};
    SysPubCreateShutdownList();
    EXPECT_EQ(SysPubRegisterShutdownFunc(&CountingFunc::Run, &c, 1), 0);
    EXPECT_EQ(SysPubRegisterShutdownFunc(&CountingFunc::Run, &a, 0), 0);
    EXPECT_EQ(SysPubRegisterShutdownFunc(&CountingFunc::Run, &b, 0), 0);
    EXPECT_EQ(SysPubRegisterShutdownFunc(&CountingFunc::Run, &a, 2), 0x2401);  // no such row
    EXPECT_EQ(SysPubRunShutdownFuncs(), 0);
    EXPECT_EQ(order, "bbbac");  // b repeats until done
    // The list is gone after running.
    EXPECT_EQ(SysPubRunShutdownFuncs(), SYS_NO_SHUTDOWN_LIST);
}

// A shutdown function that creates a new list while the old one runs breaks
// the contract: the report names the established condition.
TEST(SysShutdownListDeathTest, ANewListCreatedDuringTheRunAsserts) {
    EXPECT_EXIT(
        {
            StdoutToStderr();
            SysPubCreateShutdownList();
            SysPubRegisterShutdownFunc(
                [](void*) {
                    SysPubCreateShutdownList();
                    return true;
                },
                nullptr, 0);
            SysPubRunShutdownFuncs();
        },
        testing::ExitedWithCode(1), "\nDEVASSERT>gpShutdownFuncList==\\(\\(void\\*\\) 0\\)\nFile: .*, Line: [0-9]+\n");
}

}  // namespace
