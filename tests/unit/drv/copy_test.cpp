// The executable copy: what it writes, and that it never harms the running
// executable or leaves a broken copy behind. The "executable" here is this
// test program itself.
#include "drvcopy.h"

#include <gtest/gtest.h>

#include "testfolder.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fsatarget.h"
#include "kvgplatform.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        KvgPubComputeLanguageHash();
        mDir = TestMakeFolder("copy");
    }
    void TearDown() override {
        TestRemoveFolder(mDir);
    }

    // Runs the copy into folder and returns its status; the console text goes to *pOut.
    static int Copy(const std::string& folder, std::string* pOut) {
        testing::internal::CaptureStdout();
        const int nStatus = DrvCopyExecutable(folder);
        *pOut = testing::internal::GetCapturedStdout();
        return nStatus;
    }

    fs::path CopyPath() const { return mDir / ("Tarnx" + DrvNameSuffix() + ".exe"); }

    fs::path mDir;
};

TEST_F(CopyTest, WritesAnExecutableTwinUnderTheDescriptiveName) {
    std::string out;
    ASSERT_EQ(Copy(mDir.string(), &out), 0);
    EXPECT_EQ(ReadAll(CopyPath()), ReadAll(FsaTgtOwnExecutable()));
    EXPECT_NE(fs::status(CopyPath()).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(out.find("\nFile <" + mDir.string() + "\\Tarnx_VK440_US_014E_F0E6.exe> has been created\n"),
              std::string::npos);
}

TEST_F(CopyTest, MissingFolderFailsWithoutCreatingAnything) {
    std::string out;
    const std::string folder = (mDir / "missing").string();
    EXPECT_EQ(Copy(folder, &out), 2000);
    EXPECT_EQ(out, "\nCopy file <" + folder + "\\Tarnx_VK440_US_014E_F0E6.exe> could not be created\n");
    EXPECT_FALSE(fs::exists(mDir / "missing"));
}

// When the copy name is the running executable itself (the copy was started
// and asked to copy itself into its own folder), opening it for writing
// would empty it: the copy is already there, so nothing is written.
TEST_F(CopyTest, CopyOntoTheRunningExecutableLeavesItIntact) {
    const std::string exe = FsaTgtOwnExecutable();
    const std::string before = ReadAll(exe);
    fs::create_symlink(exe, CopyPath());
    std::string out;
    EXPECT_EQ(Copy(mDir.string(), &out), 0);
    EXPECT_EQ(ReadAll(exe), before);
    EXPECT_TRUE(fs::is_symlink(CopyPath()));
}

}  // namespace
