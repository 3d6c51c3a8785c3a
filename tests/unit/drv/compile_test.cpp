// The compile driver: output names, the statuses of a compile that cannot
// start or finish, and what a failed compile leaves under the output name.
// Each test runs in a fresh temporary folder made the working directory,
// as the command line does for a script.
#include "drvcompile.h"

#include <gtest/gtest.h>

#include "testfolder.h"
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "drvcopy.h"
#include "kvgplatform.h"

namespace {

namespace fs = std::filesystem;

class CompileTest : public ::testing::Test {
protected:
    void SetUp() override {
        KvgPubComputeLanguageHash();
        DrvClearIncludeStack();
        mDir = TestMakeFolder("drv");
        mOldDir = fs::current_path();
        fs::current_path(mDir);
    }
    void TearDown() override {
        fs::current_path(mOldDir);
        TestRemoveFolder(mDir);
    }

    static void Write(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs a compile and keeps what it printed in mOutput.
    int Compile(const std::string& script, const std::string& output, bool fKeepOnError = false) {
        DrvCompileOptions options;
        options.mfDeleteOnError = !fKeepOnError;
        ::testing::internal::CaptureStdout();
        const int status = Tarnlex(script, output, options);
        mOutput = ::testing::internal::GetCapturedStdout();
        return status;
    }

    fs::path mDir;
    fs::path mOldDir;
    std::string mOutput;
};

TEST(BuildOutputNameTest, TakesBaseNameAndExtensionFromTheRightPlace) {
    KvgPubComputeLanguageHash();
    const std::string suffix = DrvNameSuffix();
    struct Case {
        const char* oName;
        const char* script;
        bool fSuffix;
        std::string expected;
    };
    const Case cases[] = {
        {"", "prog.sb", false, "prog.kvc"},
        {"", "prog", false, "prog.kvc"},
        {"", "lib/prog.sb", false, "prog.kvc"},
        {"", "", false, "_$$$_.kvc"},
        {"out.bin", "prog.sb", false, "out.bin"},
        {"out", "prog.sb", false, "out"},            // the /O name's empty extension
        {"far/away/out.x", "prog.sb", false, "out.x"},  // always in the working folder
        {"", "prog.sb", true, "prog" + suffix + ".kvc"},
        {"out.bin", "prog.sb", true, "out" + suffix + ".bin"},
        {"", "", true, "_$$$_" + suffix + ".kvc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrvBuildOutputName(c.oName, c.script, c.fSuffix), c.expected) << c.oName << " " << c.script;
    }
    EXPECT_EQ(suffix, "_VK440_US_014E_F0E6");
}

TEST_F(CompileTest, StatusesOfACompileThatCannotStart) {
    EXPECT_EQ(Compile("", "x.kvc"), 10);
    EXPECT_EQ(mOutput, "\nTarnlex: Script Source File not specified\n");

    EXPECT_EQ(Compile("missing.sb", "missing.kvc"), 11);
    EXPECT_EQ(mOutput, "[ERROR] Failed to open input file <missing.sb> for processing\n\n");

    // A folder opens but cannot be read: no silent empty program.
    fs::create_directory("folder.sb");
    EXPECT_EQ(Compile("folder.sb", "folder.kvc"), 11);
    EXPECT_EQ(mOutput, "[ERROR] Failed to read input file <folder.sb>\n\n");
    EXPECT_FALSE(fs::exists("folder.kvc"));

    Write("s.sb", "STOP\n");
    EXPECT_EQ(Compile("s.sb", "nowhere/s.kvc"), 12);
    EXPECT_EQ(mOutput, "[ERROR] TokPubOpen() Failed with FSA_OPEN_FAIL\n\n");

    // An output that is the script under another name is refused.
    fs::create_hard_link("s.sb", "alias.kvc");
    EXPECT_EQ(Compile("s.sb", "alias.kvc"), 12);
    EXPECT_EQ(Read("s.sb"), "STOP\n");
}

// The first words of a compiled file: header word and format version.
const std::string STALE_COMPILED("\xFE\x90\x00\x02\x09\x00", 6);

// A failed compile removes a stale compiled file under the output name and
// nothing else: not a file it never wrote, nor a source, nor a link.
TEST_F(CompileTest, WhatAFailedCompileLeavesBehind) {
    Write("bad.sb", "STOP\nFOO\n");
    Write("bad.kvc", STALE_COMPILED);
    EXPECT_EQ(Compile("bad.sb", "bad.kvc"), 1);
    EXPECT_FALSE(fs::exists("bad.kvc"));

    EXPECT_EQ(Compile("bad.sb", "bad.kvc", true), 1);
    EXPECT_TRUE(fs::exists("bad.kvc")) << "/N keeps the failed compile's file";

    Write("notes.txt", "my notes");
    EXPECT_EQ(Compile("bad.sb", "notes.txt"), 1);
    EXPECT_EQ(Read("notes.txt"), "my notes");

    // Line 1 fails before the include line protects inc.sb.
    Write("main.sb", "FOO\n#include \"inc.sb\"\n");
    Write("inc.sb", "STOP\n");
    EXPECT_EQ(Compile("main.sb", "inc.sb"), 1);
    EXPECT_EQ(Read("inc.sb"), "STOP\n");

    // A link to a stale compiled file: neither the link nor its target goes.
    Write("target.kvc", STALE_COMPILED);
    fs::create_symlink("target.kvc", "link.kvc");
    EXPECT_EQ(Compile("bad.sb", "link.kvc"), 1);
    EXPECT_TRUE(fs::is_symlink("link.kvc"));
    EXPECT_EQ(Read("target.kvc"), STALE_COMPILED);

    fs::create_directory("dir.kvc");
    EXPECT_EQ(Compile("bad.sb", "dir.kvc"), 12);
    EXPECT_TRUE(fs::is_directory("dir.kvc"));

    // A script that cannot be opened: the stale compiled file goes all the same.
    Write("gone.kvc", STALE_COMPILED);
    EXPECT_EQ(Compile("gone.sb", "gone.kvc"), 11);
    EXPECT_FALSE(fs::exists("gone.kvc"));
    Write("gone.txt", "older file");
    EXPECT_EQ(Compile("gone.sb", "gone.txt"), 11);
    EXPECT_EQ(Read("gone.txt"), "older file");

    // Nothing but the files written here: no temporary file is left.
    std::size_t nEntries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(".")) ++nEntries;
    EXPECT_EQ(nEntries, 9u);
}

// "STOP : STOP ..." with n statements, 2 words each.
std::string Stops(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i % 20 == 0 ? (i == 0 ? "" : "\n") : " : ") + std::string("STOP");
    return text + "\n";
}

TEST_F(CompileTest, AFileWithoutRoomForItsClosingWordsIsAFailedCompile) {
    // 65280 words in all: 15 for the header and "s.kvc", 3 closing words.
    Write("s.sb", Stops((65280 - 15 - 3) / 2));
    EXPECT_EQ(Compile("s.sb", "s.kvc"), 0);
    EXPECT_EQ(fs::file_size("s.kvc"), 2u * 65280);

    Write("s.sb", Stops((65280 - 15 - 3) / 2 + 1));
    EXPECT_EQ(Compile("s.sb", "s.kvc"), 13);
    EXPECT_EQ(mOutput, "[ERROR] Failed to finish output file <s.kvc> with TOK_PCODE_WRITE_OVERRUN\n\n");
    EXPECT_FALSE(fs::exists("s.kvc"));
}

}  // namespace
