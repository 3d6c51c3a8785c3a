// Option parsing, the /llbytes value and the first-argument rule.
#include "drvoptions.h"

#include <gtest/gtest.h>

#include "testfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Parses the arguments (argument 0 is added) from index 1.
int Parse(std::vector<const char*> args, DrvRunSettings* pSettings) {
    // The vector is taken by value, so putting the program name in front changes only this copy;
    // index 1 then points at the caller's first argument, as it would in a real argument list.
    args.insert(args.begin(), "tarnlex");
    return DrvParseOptions(args, 1, pSettings);
}

// Each row is traced from a fresh settings record. A later mode option replaces an earlier one
// ("/h %X /I" ends in Info), and "/O /I" compiles because "/I" is taken as the value of /O.
// Options are case-sensitive and an empty argument is refused with 1000. A missing value gives a
// status that depends on the option: 1001, 1003 or 1004.
TEST(DrvOptionsTest, StatusesAndTheModeChosen) {
    const struct {
        std::vector<const char*> args;
        int nStatus;
        DrvRunMode eMode;
    } cases[] = {
        {{"."}, 0, DrvRunMode::Compile},
        {{".", "/list"}, 0, DrvRunMode::List},
        {{"/loadlist"}, 0, DrvRunMode::LoadList},
        {{"/I"}, 0, DrvRunMode::Info},
        {{"/H"}, 0, DrvRunMode::AtHash},
        {{"/h", "%X"}, 0, DrvRunMode::FormattedHash},
        {{"/list", "/copy"}, 0, DrvRunMode::Copy},
        {{"/h", "%X", "/I"}, 0, DrvRunMode::Info},
        {{"/O", "/I"}, 0, DrvRunMode::Compile},
        {{"/i"}, 1000, DrvRunMode::Compile},
        {{"/LIST"}, 1000, DrvRunMode::Compile},
        {{"", "/I"}, 1000, DrvRunMode::Compile},
        {{"/I", "/nope", "/H"}, 1000, DrvRunMode::Info},
        {{"/llbytes"}, 1001, DrvRunMode::Compile},
        {{"/I", "/h"}, 1001, DrvRunMode::Info},
        {{"/f"}, 1003, DrvRunMode::Compile},
        {{"/ll"}, 1004, DrvRunMode::Compile},
        {{"/O"}, 1004, DrvRunMode::Compile},
        {{"/Y", "/I"}, 1050, DrvRunMode::Compile},
    };
    // A new record per row keeps a mode or flag set by one row from showing up in the next.
    for (const auto& c : cases) {
        DrvRunSettings settings;
        EXPECT_EQ(Parse(c.args, &settings), c.nStatus) << c.args.size() << " args, first " << c.args[0];
        EXPECT_EQ(settings.meRunMode, c.eMode) << c.args.size() << " args, first " << c.args[0];
    }
}

// /N is the one flag here that turns a setting off: mfDeleteOnError starts true and /N clears it.
TEST(DrvOptionsTest, ValuesAndFlagsLandInTheirSettings) {
    DrvRunSettings settings;
    ASSERT_EQ(Parse({"/N", "/V", "/X", "/W", "/O", "out.bin", "/ll", "app", "/llbytes", "7", "/f", "dir", "/h", "%d"},
                    &settings),
              0);
    EXPECT_FALSE(settings.mfDeleteOnError);
    EXPECT_TRUE(settings.mfVerbose);
    EXPECT_TRUE(settings.mfAddSuffix);
    EXPECT_TRUE(settings.mfWaitOnFailure);
    EXPECT_EQ(settings.mOutputName, "out.bin");
    EXPECT_EQ(settings.mLoadListName, "app");
    EXPECT_EQ(settings.mnLoadListBytes, 7);
    EXPECT_EQ(settings.mCopyFolder, "dir");
    EXPECT_EQ(settings.mHashFormat, "%d");

    // A default-built record carries the values that apply when no option is given: a copy folder
    // of ".\\" and 24 load-list bytes.
    const DrvRunSettings defaults;
    EXPECT_TRUE(defaults.mfDeleteOnError);
    EXPECT_FALSE(defaults.mfWaitOnFailure || defaults.mfVerbose || defaults.mfAddSuffix);
    EXPECT_EQ(defaults.mCopyFolder, ".\\");
    EXPECT_EQ(defaults.mnLoadListBytes, 24);
}

// /V comes before the refused "/nope" and is applied; /W and /N come after it and never are, so
// their settings keep their defaults.
TEST(DrvOptionsTest, ParsingStopsAtTheFirstRefusedArgument) {
    DrvRunSettings settings;
    EXPECT_EQ(Parse({"/V", "/nope", "/W", "/N"}, &settings), 1000);
    EXPECT_TRUE(settings.mfVerbose);
    EXPECT_FALSE(settings.mfWaitOnFailure);
    EXPECT_TRUE(settings.mfDeleteOnError);
}

// Three of the four text options are cut to DRV_OPTION_TEXT_MAX characters; the copy folder keeps
// all 300.
TEST(DrvOptionsTest, TextValuesKeepTheirFirst256Characters) {
    const std::string longName(300, 'n');
    DrvRunSettings settings;
    ASSERT_EQ(Parse({"/O", longName.c_str(), "/ll", longName.c_str(), "/h", longName.c_str(), "/f", longName.c_str()},
                    &settings),
              0);
    EXPECT_EQ(settings.mOutputName, longName.substr(0, DRV_OPTION_TEXT_MAX));
    EXPECT_EQ(settings.mLoadListName, longName.substr(0, DRV_OPTION_TEXT_MAX));
    EXPECT_EQ(settings.mHashFormat, longName.substr(0, DRV_OPTION_TEXT_MAX));
    EXPECT_EQ(settings.mCopyFolder, longName) << "the copy folder is taken whole";
}

// Leading digits are read and the result is clamped to 2..64. No digits, an empty value or a minus
// sign give the lower bound 2, "12abc" gives 12, and a number too big for any integer still gives
// 64.
TEST(DrvOptionsTest, LoadListBytesTakeLeadingDigitsAndAreClamped) {
    const struct {
        const char* pValue;
        int nExpected;
    } cases[] = {
        {"24", 24}, {"2", 2},   {"64", 64},   {"1", 2},    {"0", 2},
        {"100", 64}, {"x", 2},  {"", 2},      {"12abc", 12}, {"-5", 2},
        {"99999999999999999999999", 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrvLoadListBytes(c.pValue), c.nExpected) << c.pValue;
    }
}

// Runs in a fresh temporary folder and goes back afterwards.
class DrvFirstArgumentTest : public ::testing::Test {
protected:
    // Creates and enters the folder.
    void SetUp() override {
        // The old folder is saved before entering the new one, so TearDown can go back to it
        // before removing the folder; otherwise the process would be left in a deleted folder.
        mDir = TestMakeFolder("drv");
        mOld = std::filesystem::current_path();
        std::filesystem::current_path(mDir);
    }
    // Leaves and removes the folder.
    void TearDown() override {
        std::filesystem::current_path(mOld);
        TestRemoveFolder(mDir);
    }
    std::filesystem::path mDir;
    std::filesystem::path mOld;
};

// A first argument that names an existing file returns 2, so option parsing starts after it. The
// working folder becomes the file's folder, the script name keeps only the base name, and a stale
// output name is cleared.
TEST_F(DrvFirstArgumentTest, AFileInAFolderMakesThatFolderTheWorkingFolder) {
    std::filesystem::create_directory("sub");
    std::ofstream("sub/app.sb") << "PRINT 1\n";
    DrvRunSettings settings;
    settings.mOutputName = "stale";
    EXPECT_EQ(DrvTakeFirstArgument("sub/app.sb", &settings), 2u);
    EXPECT_TRUE(settings.mfScriptExists);
    EXPECT_EQ(settings.mScriptName, "app.sb");
    EXPECT_EQ(settings.mOutputName, "");
    EXPECT_EQ(std::filesystem::current_path(), mDir / "sub");
}

TEST_F(DrvFirstArgumentTest, ABareFileNameKeepsTheWorkingFolder) {
    std::ofstream("app.sb") << "PRINT 1\n";
    DrvRunSettings settings;
    EXPECT_EQ(DrvTakeFirstArgument("app.sb", &settings), 2u);
    EXPECT_EQ(settings.mScriptName, "app.sb");
    EXPECT_EQ(std::filesystem::current_path(), mDir);
}

TEST_F(DrvFirstArgumentTest, NoFileMeansArgumentOneIsAnOption) {
    // A folder named like a script, a missing file, an option or an empty string each return 1, so
    // that argument is parsed as an option. The script name still records it, and the working
    // folder does not move.
    std::filesystem::create_directory("folder.sb");
    for (const char* pArg : {".", "folder.sb", "missing.sb", "/I", ""}) {
        DrvRunSettings settings;
        EXPECT_EQ(DrvTakeFirstArgument(pArg, &settings), 1u) << pArg;
        EXPECT_FALSE(settings.mfScriptExists) << pArg;
        EXPECT_EQ(settings.mScriptName, pArg);
        EXPECT_EQ(std::filesystem::current_path(), mDir);
    }
}

}  // namespace
