// The disassembly listing of hand-made word streams, compared with the exact
// listing text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvgplatform.h"
#include "kvgresultcodes.h"
#include "toolslist.h"
#include "toolstestfiles.h"

namespace {

// Frame line printed around the listing's opening and closing text.
const std::string STARS = "**************************************************************\n";

// The smallest program this compiler writes: header, the name "E.KVC",
// the closing STATEMENT, END and ENDIMM.
const std::vector<std::uint16_t> EMPTY_PROGRAM = {0x90FE, 0x0200, 0x0012, 0x0000, 0x0000, 0xFFFF,
                                                  0xFFFF, 0x014E, 0xF0E6, 0x10FC, 0x50FB, 0x0005,
                                                  0x2E45, 0x564B, 0x0043, 0x1001, 0x10FD, 0x10F5};

class ListingTest : public testing::Test {
protected:
    // The language hash is computed once before any test, as the listing compares the file's hash
    // words with it.
    static void SetUpTestSuite() { KvgPubComputeLanguageHash(); }

    // Lists a file holding the bytes; keeps the result and the output.
    void List(const std::vector<std::uint8_t>& bytes) {
        // The temporary file lives only for this call, so the listing must happen inside this
        // scope.
        TempFile file(bytes);
        mName = file.Name();
        // ToolsListFile's printed output is captured as text, and its result code is kept in
        // mResult.
        mOutput = CaptureOutput([&] { mResult = ToolsListFile(mName.c_str()); });
    }
    void ListWords(const std::vector<std::uint16_t>& words) { List(WordBytes(words)); }
    // The listing's opening lines for the current file.
    std::string Opening() const { return STARS + "Compiled file <" + mName + "> ...\n" + STARS; }
    // The closing lines for a file of nBytes listed bytes.
    static std::string Closing(int nBytes) {
        // The byte count is what was listed, not the file size on disk: 2 for a 3-byte file and 16
        // when the listing stops after 8 words.
        return STARS + "File size <" + std::to_string(nBytes) + "> bytes\n" + STARS + "\n";
    }

    std::string mName;
    std::string mOutput;
    // Starts at 0xFFFF so a listing that never sets a result does not meet the SUCCESS check by
    // chance.
    ResultCode mResult = 0xFFFF;
};

TEST_F(ListingTest, ListsTheEmptyProgramWordByWord) {
    ListWords(EMPTY_PROGRAM);
    EXPECT_EQ(mResult, SUCCESS);
    // Each line gives word index, value in hex and decimal, a printable-character column and the
    // name or meaning; the instruction's own word shows its low byte in the brackets, e.g. 0x90fe
    // gives 254.
    EXPECT_EQ(mOutput, Opening() +
                           "0000: 0x90fe          [HEADER] (254)\n"
                           "0001:   0x0200 (  512)         ;Version\n"
                           "0002:   0x0012 (   18)         ;Pcode File Size\n"
                           "0003:   0x0000 (    0)         ;Simple Global Block\n"
                           "0004:   0x0000 (    0)         ;Complex Global Block\n"
                           "0005:   0xffff (65535)         ;First Var DECLARE offset\n"
                           "0006:   0xffff (65535)         ;First Label offset\n"
                           "0007:   0x014e (  334)  N      ;Language Hash word[0]\n"
                           "0008:   0xf0e6 (61670)         ;Language Hash word[1]\n"
                           "0009: 0x10fc          [SCRIPTNAME] (252)\n"
                           "000a: 0x50fb          [STRCONST] (251)\n"
                           "000b:   0x0005 (    5)   \n"
                           "000c:   0x2e45 (11845) .E\n"
                           "000d:   0x564b (22091) VK\n"
                           "000e:   0x0043 (   67)  C      [..E.KVC.]\n"
                           "\n"
                           "000f: 0x1001          [STATEMENT] (  1)\n"
                           "0010: 0x10fd          [END] (253)\n"
                           "0011: 0x10f5          [ENDIMM] (245)\n" +
                           Closing(36));
}

// A header hash word that differs from ours stops the listing right after
// that word, with the trailer still printed.
TEST_F(ListingTest, StopsAtAForeignHashWord) {
    struct Case {
        std::size_t nWord;
        const char* pLastLine;
        const char* pMessage;
    };
    const Case cases[] = {
        {7, "0007:   0x014f (  335)  O      ;Language Hash word[0]", "\nERROR: First Hash Word Mismatch\n"},
        {8, "0008:   0xf0e7 (61671)         ;Language Hash word[1]", "\nERROR: Second Hash Word Mismatch\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> words = EMPTY_PROGRAM;
        // Adding one to word 7 or 8 makes it differ from the computed hash, e.g. 0x014E becomes
        // 0x014F.
        ++words[c.nWord];
        ListWords(words);
        EXPECT_EQ(mResult, TOK_HASH_MISMATCH) << c.nWord;
        // The listing stops after the failing word, so word 7 leaves 8 words, 2 * (7 + 1) = 16
        // bytes, in the closing.
        const std::string tail = std::string(c.pLastLine) + c.pMessage + Closing(2 * int(c.nWord + 1));
        // Only the tail is compared; the lines before the failing word match the full program
        // listing.
        ASSERT_GE(mOutput.size(), tail.size());
        EXPECT_EQ(mOutput.substr(mOutput.size() - tail.size()), tail) << c.nWord;
    }
}

// Files that end early or oddly list what they hold and end quietly.
TEST_F(ListingTest, ListsWhatAShortFileHolds) {
    struct Case {
        const char* pTitle;
        std::vector<std::uint8_t> bytes;
        std::string body;
        int nListedBytes;
    };
    // Bytes are stored low byte first, so 0x01, 0x10 list as 0x1001; the third byte cannot make a
    // word and is not counted.
    const Case cases[] = {
        {"empty file", {}, "", 0},
        {"odd size: the last byte is ignored",
         {0x01, 0x10, 0xAB},
         "\n0000: 0x1001          [STATEMENT] (  1)\n",
         2},
        {"operand word missing",
         WordBytes({0x30F9, 0x0001}),
         "0000: 0x30f9          [BUILTSUB0] (249)\n0001:   0x0001 (    1)         ;",
         4},
        {"count word missing", WordBytes({0x00FB}), "0000: 0x00fb          [STRCONST] (251)\n", 2},
    };
    for (const Case& c : cases) {
        List(c.bytes);
        EXPECT_EQ(mResult, SUCCESS) << c.pTitle;
        // The built-in's name is not part of what this case checks.
        const std::string expectedStart = Opening() + c.body;
        EXPECT_EQ(mOutput.substr(0, expectedStart.size()), expectedStart) << c.pTitle;
        const std::string closing = Closing(c.nListedBytes);
        // The closing must still appear, with the size of the words read, even when the file ends
        // inside an instruction.
        EXPECT_EQ(mOutput.substr(mOutput.size() - closing.size()), closing) << c.pTitle;
    }
}

TEST_F(ListingTest, LongFormShowsItsCountWordAndCollectedText) {
    // A count of 0 leaves nothing to list; the next instruction follows.
    ListWords({0x00FB, 0x0004, 0x0003, 0x4241, 0x0043, 0x00FB, 0x0000, 0x1001});
    EXPECT_EQ(mResult, SUCCESS);
    // The long form puts the count in its own word, shown unindented; the text words then follow
    // with the collected characters in brackets.
    EXPECT_EQ(mOutput, Opening() +
                           "0000: 0x00fb          [STRCONST] (251)\n"
                           "0001: 0x0004   (    4)\n"
                           "0002:   0x0003 (    3)   \n"
                           "0003:   0x4241 (16961) BA\n"
                           "0004:   0x0043 (   67)  C      [..ABC.]\n"
                           "0005: 0x00fb          [STRCONST] (251)\n"
                           "0006: 0x0000   (    0)\n"
                           "\n"
                           "0007: 0x1001          [STATEMENT] (  1)\n" +
                           Closing(16));
}

// Annotations of instruction words and record words, one instruction per case.
TEST_F(ListingTest, AnnotatesInstructionsAndRecords) {
    struct Case {
        std::vector<std::uint16_t> words;
        const char* pExpectedLine;
    };
    // Each case builds one instruction and searches for a single expected line anywhere in the
    // output, so other lines are not pinned.
    const Case cases[] = {
        {{0x14C5}, "0000: 0x14c5          [ADD] (197) type:slong\n"},
        {{0x23F6, 0x0020}, "0000: 0x23f6          [JMPEQ] (246) type:ulong\n"},
        {{0x1781}, "0000: 0x1781          [SUB] (129) type:unknown ERROR\n"},
        {{0x14C4}, "0000: 0x14c4          [SUBTRACT] (196)\n"},
        {{0x3ED9, 0x0000, 0x0005}, "0000: 0x3ed9          [POPVARARRCL] (217) mem:complex:local <14 units>\n"},
        {{0x22EF, 0x0010}, "0000: 0x22ef          [PUSHVARSG] (239) mem:simple:global <2 units>\n"},
        {{0x21E7, 0x0010}, "0000: 0x21e7          [POPVARCS] (231) mem:complex:super <1 units>\n"},
        {{0x6080, 0xFFFF, 0x1234, 0x0002, 0x0010, 0x0001},
         "0004:   0x0010 (   16)         ;Variable type : STRING\n"},
        {{0x6080, 0xFFFF, 0x1234, 0x0002, 0x0085, 0x0001},
         "0004:   0x0085 (  133)         ;Variable type : VarType = POINTER to 85\n"},
        {{0x7081, 0xFFFF, 0x1234, 0x0001, 0x0020, 0x0002, 0x0000},
         "0006:   0x0000 (    0)         ;Complex Local Block\n"},
        {{0x30A3, 0x0000, 0x0002}, "0002:   0x0002 (    2)         ;Format 1=Dec,2=Hex,3=Oct,4=Bin\n"},
        {{0x20A5, 0x0000}, "0001:   0x0000 (    0)         ;Width Field\n"},
        {{0x30CF, 0x0004, 0x0190}, "0002:   0x0190 (  400)         ;Space=Global Type=STRING\n"},
        {{0x30CF, 0x0004, 0x0590}, "0002:   0x0590 ( 1424)         ;Space=Unknown_5 Type=STRING\n"},
        // Numbers beyond each built-in name table.
        {{0x30F9, 0x0020, 0x0000}, "0001:   0x0020 (   32)         ;UNKNOWN\n"},
        {{0x30D1, 0x0004, 0x0000}, "0001:   0x0004 (    4)         ;UNKNOWN\n"},
        {{0x30FA, 0x0100, 0x0000}, "0001:   0x0100 (  256)         ;UNKNOWN\n"},
        {{0x30D0, 0x0040, 0x0000}, "0001:   0x0040 (   64)  @      ;UNKNOWN\n"},
        // Words of other opcodes stay bare.
        {{0x20F8, 0x0041}, "0001:   0x0041 (   65)  A\n"},
    };
    for (const Case& c : cases) {
        ListWords(c.words);
        // Unknown types and numbers are marked in the text while the listing itself still
        // succeeds.
        EXPECT_EQ(mResult, SUCCESS) << c.pExpectedLine;
        EXPECT_NE(mOutput.find(c.pExpectedLine), std::string::npos)
            << "expected line: " << c.pExpectedLine << "in:\n"
            << mOutput;
    }
}

TEST_F(ListingTest, RefusesFilesItCannotOpen) {
    // A path that cannot be opened returns an error and prints a message naming the file.
    std::string output = CaptureOutput([&] { mResult = ToolsListFile("/nonexistent/folder/x.kvc"); });
    EXPECT_EQ(mResult, TOK_FILE_OPEN_ERROR);
    EXPECT_EQ(output, "\n[ERROR] Compiled Script file </nonexistent/folder/x.kvc> failed to open\n\n");

    // An empty name is refused as invalid before any open is tried.
    output = CaptureOutput([&] { mResult = ToolsListFile(""); });
    EXPECT_EQ(mResult, TOK_INVALID_FILENAME);
    EXPECT_EQ(output, "\n[ERROR] Compiled Script file not specifid\n\n");
}

}  // namespace
