// The diagnostics line: its text, and the path it gives a file of the compile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "drvdiagnostics.h"
#include "kvgresultcodes.h"
#include "testfolder.h"

namespace {

namespace fs = std::filesystem;

TEST(DrvDiagFormat, LineColumnNameAndCodeInTheCompilerForm) {
    EXPECT_EQ(DrvDiagFormat("src/s.sb", 12, 7, TOK_UNKNOWN_KEYWORD), "src/s.sb:12:7: error: TOK_UNKNOWN_KEYWORD (0x0405)");
    // No known column: the first one.
    EXPECT_EQ(DrvDiagFormat("s.sb", 3, 0, PPR_DEFINE_VALUE_DIFF), "s.sb:3:1: error: PPR_DEFINE_VALUE_DIFF (0x2D04)");
    // No line: the path alone.
    EXPECT_EQ(DrvDiagFormat("o.kvc", 0, 5, FSA_OPEN_FAIL), "o.kvc: error: FSA_OPEN_FAIL (0x1806)");
}

// The path is taken from the folder the process started in; the test moves
// the working directory as the command line does and moves it back.
class DrvDiagUserPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStart = fs::current_path();
        mFolder = TestMakeFolder("diag");
        fs::create_directories(mFolder / "inc");
        std::ofstream(mFolder / "inc" / "util.sbi") << "STOP\n";
    }
    void TearDown() override {
        fs::current_path(mStart);
        TestRemoveFolder(mFolder);
    }
    fs::path mStart;
    fs::path mFolder;
};

TEST_F(DrvDiagUserPathTest, AFileInsideTheStartFolderIsRelativeToIt) {
    fs::create_directories(mStart / "diag-test-sub");
    std::ofstream(mStart / "diag-test-sub" / "s.sb") << "STOP\n";
    fs::current_path(mStart / "diag-test-sub");
    EXPECT_EQ(DrvDiagUserPath("s.sb"), "diag-test-sub/s.sb");
    fs::current_path(mStart);
    fs::remove_all(mStart / "diag-test-sub");
}

TEST_F(DrvDiagUserPathTest, AFileOutsideTheStartFolderIsAbsoluteAndResolvedAsTheCompileOpensIt) {
    fs::current_path(mFolder);
    const fs::path real = fs::canonical(mFolder);
    // Written with a backslash folder and in another case: the file on disk.
    EXPECT_EQ(DrvDiagUserPath("INC\\Util.SBI"), (real / "inc" / "util.sbi").string());
    // A file that cannot be found keeps its name.
    EXPECT_EQ(DrvDiagUserPath("gone.sbi"), (real / "gone.sbi").string());
}

}  // namespace
