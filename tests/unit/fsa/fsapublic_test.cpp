// The file access layer: open refusals, the in-memory image, and storing it.
#include "fsapublic.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "kvgresultcodes.h"
#include "fsatarget.h"
#include "rbfpublic.h"
#include "tempdir.h"

namespace {

// Medium 1 is inside the accepted range 1 to 3, and its size is checked below as 0x20000 bytes.
constexpr std::uint16_t MEDIUM = 1;

// Builds on the temporary-folder fixture and adds helpers that open names through the file access
// layer.
class FsaTest : public TempDirTest {
protected:
    // Opens a name (as given, not inside the folder) and returns the record.
    static FsaFile* Open(const std::string& name, std::uint16_t nMode, ResultCode* pResult,
                         std::uint16_t nMedium = MEDIUM) {
        RbfRingBuf ring;
        // The length is passed explicitly instead of relying on a terminator, so a name with an
        // embedded zero byte reaches the open whole.
        RbfPubInitFromBuffer(&ring, name.data(), static_cast<std::uint16_t>(name.size()));
        return FsaPubOpen(nMedium, &ring, nMode, 0, pResult);
    }
    // Opens a file of the folder, expecting success.
    FsaFile* OpenOk(const std::string& name, std::uint16_t nMode) const {
        // The result starts at a non-zero value, so a call that never sets it fails the check
        // below.
        ResultCode nResult = 0xFFFF;
        FsaFile* pFile = Open(Path(name), nMode, &nResult);
        EXPECT_EQ(nResult, 0);
        EXPECT_NE(pFile, nullptr);
        return pFile;
    }
};

// The empty name is refused as empty, modes 0 and 4 are refused before the file is looked at, and
// a 255-character name is too long. A write into a missing folder already fails at open, not at
// close.
TEST_F(FsaTest, OpenRefusalsGiveTheirCodesAndNoRecord) {
    WriteFile("exists.kvc", "x");
    std::filesystem::create_directory(mDir / "folder");
    const struct {
        std::string name;
        std::uint16_t nMode;
        ResultCode nExpected;
    } cases[] = {
        {"", FSA_MODE_READ, FSA_FILENAME_EMPTY},
        {Path("exists.kvc"), 0, FSA_OPENMODE_NOTALLOWED},
        {Path("exists.kvc"), 4, FSA_OPENMODE_NOTALLOWED},
        {Path("missing.kvc"), FSA_MODE_READ, FSA_OPEN_FAIL},
        {Path("folder"), FSA_MODE_READ, FSA_OPEN_FAIL},
        {Path("folder"), FSA_MODE_READWRITE, FSA_OPEN_FAIL},
        {Path("nofolder/out.kvc"), FSA_MODE_WRITE, FSA_OPEN_FAIL},
        {std::string(255, 'a'), FSA_MODE_WRITE, FSA_FILENAME_TOO_LONG},
        {std::string("a\0b", 3), FSA_MODE_WRITE, FSA_FILENAME_INVALID_CHR},
    };
    for (const auto& c : cases) {
        ResultCode nResult = 0;
        EXPECT_EQ(Open(c.name, c.nMode, &nResult), nullptr) << c.name.size() << " mode " << c.nMode;
        EXPECT_EQ(nResult, c.nExpected) << c.name.size() << " mode " << c.nMode;
    }
    // A failed read-mode open must not create the file it was asked for.
    EXPECT_FALSE(std::filesystem::exists(mDir / "missing.kvc"));
}

TEST_F(FsaTest, MediumOutsideOneToThreeIsADeveloperFailure) {
    const std::string name = Path("out.kvc");
    for (const std::uint16_t nMedium : {0, 4}) {
        // EXPECT_EXIT runs the block in a child process and matches the pattern against its
        // standard error. The report is printed to standard output, so standard output is first
        // pointed at standard error.
        EXPECT_EXIT(
            {
                ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the report goes to standard output
                ResultCode nResult = 0;
                Open(name, FSA_MODE_WRITE, &nResult, nMedium);
            },
            ::testing::ExitedWithCode(1), "DEVFAIL>\"Code to be written in FsaPubOpen\\(\\)\"");
    }
}

TEST_F(FsaTest, WritingLeavesTheOldFileAloneUntilClose) {
    WriteFile("script.sb", "PRINT 1\n");
    // Read-write mode does not load the old content: the image starts empty, and the disk file
    // stays unchanged until close.
    FsaFile* pFile = OpenOk("script.sb", FSA_MODE_READWRITE);
    EXPECT_EQ(ReadFile("script.sb"), "PRINT 1\n");
    char baByte = 0;
    EXPECT_EQ(FsaPubRead(pFile, &baByte, 1, 1), 0u) << "the image starts empty";
    // The two numeric arguments are an item count and an item size, and the return value counts
    // items: here one item of two bytes.
    EXPECT_EQ(FsaPubWrite(pFile, "AB", 1, 2), 1u);
    EXPECT_EQ(ReadFile("script.sb"), "PRINT 1\n");
    // Abandoning throws the image away, sets the handle to null and leaves the file on disk as it
    // was.
    FsaPubAbandon(&pFile);
    EXPECT_EQ(pFile, nullptr);
    EXPECT_EQ(ReadFile("script.sb"), "PRINT 1\n");

    pFile = OpenOk("script.sb", FSA_MODE_WRITE);
    EXPECT_EQ(FsaPubWrite(pFile, "new", 3, 1), 3u);
    EXPECT_EQ(FsaPubClose(&pFile), 0);
    EXPECT_EQ(pFile, nullptr);
    EXPECT_EQ(ReadFile("script.sb"), "new");
}

TEST_F(FsaTest, AWrittenFileAppearsWholeAtCloseAndNoTemporaryFileRemains) {
    FsaFile* pFile = OpenOk("out.kvc", FSA_MODE_WRITE);
    // While the file is open, nothing exists under the final name. After close, the folder holds
    // exactly one entry, so no temporary file is left behind.
    EXPECT_FALSE(std::filesystem::exists(mDir / "out.kvc")) << "nothing under the final name before close";
    EXPECT_EQ(FsaPubWrite(pFile, "abc", 3, 1), 3u);
    EXPECT_EQ(FsaPubClose(&pFile), 0);
    EXPECT_EQ(ReadFile("out.kvc"), "abc");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir), std::filesystem::directory_iterator()), 1);

    pFile = OpenOk("gone.kvc", FSA_MODE_WRITE);
    // Abandoning a new file leaves no trace of it in the folder.
    FsaPubAbandon(&pFile);
    EXPECT_FALSE(std::filesystem::exists(mDir / "gone.kvc"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir), std::filesystem::directory_iterator()), 1);
}

TEST_F(FsaTest, ANameThatIsNoRegularFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(Path("fifo.kvc").c_str(), 0600), 0);
    std::filesystem::create_directory(mDir / "dir.kvc");
    for (const char* pName : {"fifo.kvc", "dir.kvc"}) {
        ResultCode nResult = 0;
        // A fifo and a folder are both refused with FSA_OPEN_FAIL in either mode, and the fifo is
        // left in place rather than replaced.
        EXPECT_EQ(Open(Path(pName), FSA_MODE_READWRITE, &nResult), nullptr) << pName;
        EXPECT_EQ(nResult, FSA_OPEN_FAIL) << pName;
        EXPECT_EQ(Open(Path(pName), FSA_MODE_READ, &nResult), nullptr) << pName;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(mDir / "fifo.kvc"));
}

TEST_F(FsaTest, ALinkUnderTheNameIsFollowedAndKept) {
    WriteFile("real.kvc", "old");
    std::filesystem::create_symlink("real.kvc", mDir / "link.kvc");
    // Storing through a link writes the link's target, and the link itself stays a link.
    FsaFile* pFile = OpenOk("link.kvc", FSA_MODE_WRITE);
    EXPECT_EQ(FsaPubWrite(pFile, "new", 3, 1), 3u);
    EXPECT_EQ(FsaPubClose(&pFile), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(mDir / "link.kvc"));
    EXPECT_EQ(ReadFile("real.kvc"), "new");
}

TEST_F(FsaTest, FillerSeekTellAndReadBackWorkOnTheImage) {
    FsaFile* pFile = OpenOk("out.kvc", FSA_MODE_READWRITE);
    // Five items of two bytes each give ten filler bytes of 0xFF, so tell reports 10.
    EXPECT_EQ(FsaPubWriteFiller(pFile, 5, 2), 5u);
    std::uint32_t nPos = 0;
    ASSERT_TRUE(FsaPubTell(pFile, &nPos));
    EXPECT_EQ(nPos, 10u);

    // Beyond the end: the gap reads as zeros and the write extends the file.
    ASSERT_TRUE(FsaPubSeek(pFile, 14));
    EXPECT_EQ(FsaPubWrite(pFile, "\x12\x34", 1, 2), 1u);
    ASSERT_TRUE(FsaPubSeek(pFile, 2));
    EXPECT_EQ(FsaPubWrite(pFile, "\x01", 1, 1), 1u);

    ASSERT_TRUE(FsaPubSeek(pFile, 0));
    std::uint16_t awWords[10] = {};
    EXPECT_EQ(FsaPubRead(pFile, awWords, 10, 2), 8u) << "only whole items are counted";
    EXPECT_EQ(FsaPubClose(&pFile), 0);
    const std::string expected = std::string("\xFF\xFF\x01") + std::string(7, '\xFF') + std::string(4, '\0') + "\x12\x34";
    EXPECT_EQ(ReadFile("out.kvc"), expected);
}

TEST_F(FsaTest, ReadModeLoadsTheFileAndRefusesWrites) {
    WriteFile("in.kvc", "0123456789");
    FsaFile* pFile = OpenOk("in.kvc", FSA_MODE_READ);
    char baBuf[8] = {};
    ASSERT_TRUE(FsaPubSeek(pFile, 6));
    // From position 6 only 4 of the 10 bytes remain. That is one whole three-byte item, so the
    // call returns 1, yet the buffer holds all four remaining bytes.
    EXPECT_EQ(FsaPubRead(pFile, baBuf, 2, 3), 1u);
    EXPECT_EQ(std::string(baBuf, 4), "6789");
    // In read mode both write calls return 0, and close leaves the disk file unchanged.
    EXPECT_EQ(FsaPubWrite(pFile, "x", 1, 1), 0u);
    EXPECT_EQ(FsaPubWriteFiller(pFile, 1, 1), 0u);
    EXPECT_EQ(FsaPubClose(&pFile), 0);
    EXPECT_EQ(ReadFile("in.kvc"), "0123456789");
}

TEST_F(FsaTest, WriteModeCannotBeReadBack) {
    FsaFile* pFile = OpenOk("out.kvc", FSA_MODE_WRITE);
    EXPECT_EQ(FsaPubWrite(pFile, "ab", 2, 1), 2u);
    ASSERT_TRUE(FsaPubSeek(pFile, 0));
    char baBuf[2] = {};
    // Write mode gives no read access, even after seeking back over bytes that were just written.
    EXPECT_EQ(FsaPubRead(pFile, baBuf, 2, 1), 0u);
    FsaPubAbandon(&pFile);
}

TEST_F(FsaTest, TheImageNeverGrowsBeyondTheMedium) {
    EXPECT_EQ(FsaPubMediumSize(MEDIUM), 0x20000u);
    FsaFile* pFile = OpenOk("out.kvc", FSA_MODE_READWRITE);
    // A seek may reach the medium size but not go past it.
    EXPECT_FALSE(FsaPubSeek(pFile, FSA_MEDIUM_SIZE + 1));
    ASSERT_TRUE(FsaPubSeek(pFile, FSA_MEDIUM_SIZE - 3));
    // At FSA_MEDIUM_SIZE - 3, two two-byte items need 4 bytes but only 3 are left, so one item is
    // counted. The file still ends exactly at FSA_MEDIUM_SIZE, so the third byte was stored as
    // well, and the next one-byte write finds no room.
    EXPECT_EQ(FsaPubWrite(pFile, "abcd", 2, 2), 1u);
    EXPECT_EQ(FsaPubWrite(pFile, "abcd", 1, 1), 0u);
    EXPECT_EQ(FsaPubClose(&pFile), 0);
    EXPECT_EQ(std::filesystem::file_size(mDir / "out.kvc"), FSA_MEDIUM_SIZE);
}

// Null handles and null handle pointers give zero counts or false, and close reports 0; none of
// these calls aborts.
TEST_F(FsaTest, InvalidRecordsAndEmptyPointersAreRefusedQuietly) {
    char baBuf[1] = {};
    std::uint32_t nPos = 0;
    EXPECT_EQ(FsaPubRead(nullptr, baBuf, 1, 1), 0u);
    EXPECT_EQ(FsaPubWrite(nullptr, baBuf, 1, 1), 0u);
    EXPECT_FALSE(FsaPubSeek(nullptr, 0));
    EXPECT_FALSE(FsaPubTell(nullptr, &nPos));
    FsaFile* pNone = nullptr;
    EXPECT_EQ(FsaPubClose(&pNone), 0);
    EXPECT_EQ(FsaPubClose(nullptr), 0);
    FsaPubAbandon(&pNone);
    FsaPubAbandon(nullptr);
}

TEST_F(FsaTest, CloseReportsAFolderThatVanished) {
    std::filesystem::create_directory(mDir / "sub");
    FsaFile* pFile = OpenOk("sub/out.kvc", FSA_MODE_WRITE);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(FsaPubWrite(pFile, "data", 4, 1), 4u);
    // Removing the folder before close makes storing fail with FSA_RENAME_ERROR, and the handle is
    // set to null anyway.
    std::filesystem::remove_all(mDir / "sub");
    EXPECT_EQ(FsaPubClose(&pFile), FSA_RENAME_ERROR);
    EXPECT_EQ(pFile, nullptr);
}

// Every failure while storing (write, flush, close, rename) leaves
// the old file whole under the name and no temporary file.
TEST_F(FsaTest, AFailureWhileStoringKeepsTheOldFile) {
    // A fault is injected into one platform step of storing. Faults are cleared both before the
    // close and after it, so the injection reaches only that close and never the test's own file
    // reads or the next row. Write, sync and close failures report FSA_MEDIA_FULL, while a rename
    // failure reports FSA_RENAME_ERROR.
    const struct {
        FsaTgtOp eOp;
        ResultCode nExpected;
    } cases[] = {
        {FsaTgtOp::Write, FSA_MEDIA_FULL},
        {FsaTgtOp::Sync, FSA_MEDIA_FULL},
        {FsaTgtOp::Close, FSA_MEDIA_FULL},
        {FsaTgtOp::Rename, FSA_RENAME_ERROR},
    };
    for (const auto& c : cases) {
        WriteFile("out.kvc", "old");
        FsaFile* pFile = OpenOk("out.kvc", FSA_MODE_WRITE);
        EXPECT_EQ(FsaPubWriteFiller(pFile, 100, 2), 100u);
        FsaTgtClearFaults();
        FsaTgtFailAt(c.eOp, 1);
        EXPECT_EQ(FsaPubClose(&pFile), c.nExpected) << static_cast<int>(c.eOp);
        FsaTgtClearFaults();
        EXPECT_EQ(ReadFile("out.kvc"), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir), std::filesystem::directory_iterator()), 1);
    }
}

}  // namespace
