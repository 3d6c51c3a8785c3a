// The platform layer: paths, file identity, the working directory, the own
// executable, the one-key read and case-insensitive source names.
#include "fsatarget.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tempdir.h"

namespace {

// The directory part keeps its trailing separator, and either slash counts as one. The extension
// begins at the last dot of the base, unless that dot is the first character. The drive stays
// empty, and joining the parts gives back the input exactly.
TEST(FsaTgtPathTest, SplitAndJoin) {
    const struct {
        const char* pPath;
        const char* pDir;
        const char* pBase;
        const char* pExt;
    } cases[] = {
        {"a/b/c.sb", "a/b/", "c", ".sb"},
        {"dir\\x.y.z", "dir\\", "x.y", ".z"},
        {"mixed\\sub/f", "mixed\\sub/", "f", ""},
        {"name", "", "name", ""},
        {".hidden", "", ".hidden", ""},
        {"/abs/f.", "/abs/", "f", "."},
        {"..", "", "..", ""},
        {"dir.d/", "dir.d/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const FsaTgtPath parts = FsaTgtSplitPath(c.pPath);
        EXPECT_EQ(parts.mDrive, "") << c.pPath;
        EXPECT_EQ(parts.mDir, c.pDir) << c.pPath;
        EXPECT_EQ(parts.mBase, c.pBase) << c.pPath;
        EXPECT_EQ(parts.mExt, c.pExt) << c.pPath;
        EXPECT_EQ(FsaTgtJoinPath(parts), c.pPath);
    }
    // Joining adds a "/" after a directory that lacks a separator.
    EXPECT_EQ(FsaTgtJoinPath({"", "out", "x", ".kvc"}), "out/x.kvc");
}

// Runs a test in the temporary folder and goes back afterwards.
class FsaTgtDirTest : public TempDirTest {
protected:
    // Enters the temporary folder.
    void SetUp() override {
        // The base SetUp must run first so that the folder exists before it is entered; TearDown
        // leaves the folder before the base removes it.
        TempDirTest::SetUp();
        mOld = std::filesystem::current_path();
        std::filesystem::current_path(mDir);
    }
    // Returns to the folder the test started in.
    void TearDown() override {
        std::filesystem::current_path(mOld);
        TempDirTest::TearDown();
    }
    std::filesystem::path mOld;
};

TEST_F(FsaTgtDirTest, OnlyReadableRegularFilesAreFiles) {
    WriteFile("f.sb", "x");
    std::filesystem::create_directory("folder");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    WriteFile("secret.sb", "x");
    ::chmod("secret.sb", 0);
    EXPECT_TRUE(FsaTgtIsReadableFile("f.sb"));
    EXPECT_FALSE(FsaTgtIsReadableFile("folder"));
    EXPECT_FALSE(FsaTgtIsReadableFile("."));
    EXPECT_FALSE(FsaTgtIsReadableFile("pipe")) << "and the test does not block";
    EXPECT_FALSE(FsaTgtIsReadableFile("missing.sb"));
    EXPECT_FALSE(FsaTgtIsReadableFile(""));
    EXPECT_FALSE(FsaTgtIsReadableFile(nullptr));
    if (::geteuid() != 0) {
        EXPECT_FALSE(FsaTgtIsReadableFile("secret.sb"));
    }
}

// Two names count as the same file when they lead to one file, whether through "..", a hard link
// or an absolute path. A missing file matches nothing, not even itself.
TEST_F(FsaTgtDirTest, SameFileFollowsIdentityNotNames) {
    WriteFile("a.sb", "x");
    WriteFile("b.sb", "x");
    std::filesystem::create_directory("sub");
    std::filesystem::create_hard_link("a.sb", "link.sb");
    EXPECT_TRUE(FsaTgtSameFile("a.sb", "sub/../a.sb"));
    EXPECT_TRUE(FsaTgtSameFile("a.sb", "link.sb"));
    EXPECT_TRUE(FsaTgtSameFile("a.sb", Path("a.sb").c_str()));
    EXPECT_FALSE(FsaTgtSameFile("a.sb", "b.sb"));
    EXPECT_FALSE(FsaTgtSameFile("a.sb", "missing.sb"));
    EXPECT_FALSE(FsaTgtSameFile("missing.sb", "missing.sb"));
}

// Backslashes work as separators, and a failed change leaves the working folder where it was.
TEST_F(FsaTgtDirTest, ChangeDirAcceptsEitherSeparator) {
    std::filesystem::create_directories("a/b");
    EXPECT_TRUE(FsaTgtChangeDir("a\\b\\"));
    EXPECT_EQ(std::filesystem::current_path(), mDir / "a/b");
    EXPECT_TRUE(FsaTgtChangeDir("../"));
    EXPECT_EQ(std::filesystem::current_path(), mDir / "a");
    EXPECT_FALSE(FsaTgtChangeDir("missing/"));
    EXPECT_FALSE(FsaTgtChangeDir(""));
    EXPECT_EQ(std::filesystem::current_path(), mDir / "a");
}

// Each path component is matched against the disk without regard to case. The result uses the
// on-disk spelling, "/" separators and any "." or ".." components as given. A folder or a missing
// component resolves to an empty string.
TEST_F(FsaTgtDirTest, SourceNamesResolveWithoutCase) {
    WriteFile("Inc/Sub/File.SB", "x");
    WriteFile("exact.sb", "x");
    std::filesystem::create_directory("Folder.sb");
    const struct {
        const char* pName;
        const char* pExpected;
    } cases[] = {
        {"exact.sb", "exact.sb"},
        {"Inc/Sub/File.SB", "Inc/Sub/File.SB"},
        {"Inc\\Sub\\File.SB", "Inc/Sub/File.SB"},
        {"inc\\sub\\file.sb", "Inc/Sub/File.SB"},
        {"./INC/./sub/../Sub/FILE.sb", "./Inc/./Sub/../Sub/File.SB"},
        {"EXACT.SB", "exact.sb"},
        {"folder.sb", ""},
        {"inc/sub", ""},
        {"inc/missing.sb", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FsaTgtResolveSourceName(c.pName), c.pExpected) << c.pName;
    }
    const std::string absolute = Path("INC/sub/file.sb");
    EXPECT_EQ(FsaTgtResolveSourceName(absolute), Path("Inc/Sub/File.SB"));
}

// /proc/self/exe is the Linux link to the running program, so the result must be the same file as
// it.
TEST(FsaTgtProcessTest, OwnExecutableIsThisTestProgram) {
    const std::string exe = FsaTgtOwnExecutable();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(FsaTgtIsReadableFile(exe.c_str()));
    EXPECT_TRUE(FsaTgtSameFile(exe.c_str(), "/proc/self/exe"));
}

}  // namespace
