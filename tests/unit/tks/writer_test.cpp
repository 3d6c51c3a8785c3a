// The compiled-file writer: capacity, header, file name, DIM and label
// records with their chains, finishing and closing.
#include <gtest/gtest.h>

#include "compiledfile.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"

namespace {

using Words = std::vector<std::uint16_t>;

// Fixture with a single writer; tests call Open themselves so each can choose its capacity.
class WriterTest : public CompiledFileTest {
protected:
    // Creates the file and writes the header.
    void Open(std::uint16_t nMaxWords = 0xFF00) {
        // Create also registers the writer, so a test that never closes it leaves no stored file.
        ASSERT_EQ(Create(&mWriter, nMaxWords), 0);
        ASSERT_EQ(TksPubWriteHeader(&mWriter), 0);
    }

    TksWriter mWriter{};
};

// On disk, an empty program is the header, the file-name record and the three closing words, 18
// words in all.
TEST_F(WriterTest, EmptyProgramIsHeaderNameAndClosingWords) {
    Open();
    const RbfRingBuf sName = RingOf("e.kvc");
    ASSERT_EQ(TksPubWriteFileName(&mWriter, &sName), 0);
    ASSERT_EQ(TksPubFinish(&mWriter), 0);
    ASSERT_EQ(TksPubClose(&mWriter, true), 0);
    // Closing with storing set clears the file pointer, so no later call can reach the closed
    // file.
    EXPECT_EQ(mWriter.mpFile, nullptr);
    const Words expected{0x90FE, 0x0200, 0x0012, 0x0000, 0x0000, 0xFFFF, 0xFFFF, 0x014E, 0xF0E6,
                         0x10FC, 0x50FB, 0x0005, 0x2E45, 0x564B, 0x0043, 0x1001, 0x10FD, 0x10F5};
    // The three words after 0x0005 are "E.KVC" upper-cased, low byte first, with a zero pad byte.
    EXPECT_EQ(DiskWords("out.kvc"), expected);
}

TEST_F(WriterTest, FileNameIsUpperCasedShortBelow27BytesLongFrom27) {
    struct Case {
        std::string name;
        Words prefix;  // SCRIPTNAME and the STRCONST words before the data
    };
    // 5 and 26 bytes both get three prefix words; at 27 bytes the prefix grows to four.
    const Case cases[] = {
        {"abcde", {0x10FC, 0x50FB, 5}},
        {std::string(26, 'q'), {0x10FC, 0xF0FB, 26}},
        {std::string(27, 'q'), {0x10FC, 0x00FB, 16, 27}},
    };
    for (const Case& c : cases) {
        // Each case gets its own writer and file, so the cases share no position or header.
        TksWriter* pWriter = NewWriter();
        ASSERT_EQ(Create(pWriter, 0xFF00, "n" + std::to_string(c.name.size())), 0);
        ASSERT_EQ(TksPubWriteHeader(pWriter), 0);
        const RbfRingBuf sName = RingOf(c.name);
        ASSERT_EQ(TksPubWriteFileName(pWriter, &sName), 0);

        Words expected = c.prefix;
        std::string upper = c.name;
        // Turns lower-case letters into capitals only, which is enough because every name here is
        // made of lower-case letters.
        for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
        // "abcde" becomes "ABCDE" plus a zero byte, packed into 3 words.
        upper.resize((upper.size() + 1) / 2 * 2, '\0');  // zero pad byte for an odd length
        for (std::size_t i = 0; i < upper.size(); i += 2) {
            expected.push_back(static_cast<std::uint16_t>(upper[i] | (upper[i + 1] << 8)));
        }
        EXPECT_EQ(Tail(ImageWords(pWriter), TKS_HDR_WORDS), expected) << c.name.size() << " bytes";
    }
}

TEST_F(WriterTest, EmptyFileNameWritesNothing) {
    Open();
    const RbfRingBuf sName = RingOf("");
    EXPECT_EQ(TksPubWriteFileName(&mWriter, &sName), 0);
    // Nothing is written after the header, so the count stays at TKS_HDR_WORDS.
    EXPECT_EQ(mWriter.mnWordsWritten, TKS_HDR_WORDS);
}

TEST_F(WriterTest, CapacityIsTheSmallestLimitAndAtLeast128Words) {
    struct Case {
        std::uint16_t nMaxWords;
        ResultCode nResult;
        std::uint16_t nCapacity;
    };
    // Capacity is nMaxWords capped at 0xFFF0; below 128 the create fails with TOK_DISK_FULL,
    // though mnCapacity still records the value asked for.
    const Case cases[] = {
        {0xFF00, 0, 0xFF00},  // what the compile driver asks for
        {0xFFFF, 0, 0xFFF0},  // never above 0xFFF0
        {128, 0, 128},
        {127, TOK_DISK_FULL, 127},
    };
    for (const Case& c : cases) {
        TksWriter* pWriter = NewWriter();
        const std::string name = "cap" + std::to_string(c.nMaxWords);
        EXPECT_EQ(Create(pWriter, c.nMaxWords, name), c.nResult) << c.nMaxWords;
        EXPECT_EQ(pWriter->mnCapacity, c.nCapacity) << c.nMaxWords;
        // A file pointer is set exactly when the create succeeds.
        EXPECT_EQ(pWriter->mpFile != nullptr, c.nResult == 0) << c.nMaxWords;
        if (c.nResult != 0) {
            // A refused create leaves no file on disk.
            EXPECT_FALSE(std::filesystem::exists(Path(name))) << c.nMaxWords;
        }
    }
}

TEST_F(WriterTest, HeaderOnlyAtWordZero) {
    Open();
    // A second header is refused once words follow word zero, and nothing is added.
    EXPECT_EQ(TksPubWriteHeader(&mWriter), TOK_HEADER_POS_NOT_AS_EXPECTED);
    EXPECT_EQ(mWriter.mnWordsWritten, TKS_HDR_WORDS);
    EXPECT_EQ(TksPubGetPos(mWriter.mpFile), TKS_HDR_WORDS);
}

TEST_F(WriterTest, RecordEndingAtCapacityFitsOneWordMoreDoesNot) {
    Open(128);
    // Sized so header plus filler ends at word 126, two words short of the capacity.
    const Words filler(128 - TKS_HDR_WORDS - 2, 0x1001);
    ASSERT_EQ(TksPubWriteRecord(&mWriter, filler), 0);
    const Words aThree{0x30F8, 1, 2};
    // Three words from 126 would end at 129, past 128; the whole record is refused and nothing is
    // written.
    EXPECT_EQ(TksPubWriteRecord(&mWriter, aThree), TOK_PCODE_WRITE_OVERRUN);
    EXPECT_EQ(mWriter.mnWordsWritten, 126);
    EXPECT_EQ(TksPubGetPos(mWriter.mpFile), 126);
    // Two words end exactly at 128, which fits and leaves no room.
    EXPECT_EQ(TksPubWriteRecord(&mWriter, std::span(aThree).first(2)), 0);
    EXPECT_EQ(TksPubRoom(&mWriter), 0);
    ASSERT_EQ(TksPubClose(&mWriter, true), 0);
    const Words disk = DiskWords("out.kvc");
    ASSERT_EQ(disk.size(), 128u);
    EXPECT_EQ(Tail(disk, 126), (Words{0x30F8, 1}));
}

TEST_F(WriterTest, GlobalDimRecordsFormAChainFromTheHeader) {
    Open();
    std::uint16_t nUnused = 0;
    const std::uint16_t nFirst = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x1111, 1, &nUnused), 0);
    // The first call fixes the chain head that Finish writes into the header.
    TksPubSetDimHead(&mWriter, nFirst);
    const std::uint16_t nSecond = TksPubGetPos(mWriter.mpFile);
    std::uint16_t nArrayLenPos = 0;
    // An array length of 0 is stored as 0xFFFF; nArrayLenPos tells the caller where to patch it
    // later.
    ASSERT_EQ(TksPubWriteDim(&mWriter, 2, KVLTYPE_STRING, 0x2222, 0, &nArrayLenPos), 0);
    EXPECT_EQ(nArrayLenPos, nSecond + TKS_DIM_POS_ARRAY_LEN);
    // Block sizes are set by hand; Finish copies them into the header words.
    mWriter.manBlockSize[TKS_BLOCK_GLOBAL_SIMPLE] = 2;
    mWriter.manBlockSize[TKS_BLOCK_GLOBAL_COMPLEX] = 1;
    ASSERT_EQ(TksPubFinish(&mWriter), 0);

    // Read from the open file, since it has not been closed.
    const Words image = ImageWords(&mWriter);
    EXPECT_EQ(image[TKS_HDR_POS_FIRST_DIM], nFirst);
    EXPECT_EQ(image[TKS_HDR_POS_GLOBAL_SIMPLE], 2);
    EXPECT_EQ(image[TKS_HDR_POS_GLOBAL_COMPLEX], 1);
    EXPECT_EQ(Words(image.begin() + nFirst, image.begin() + nFirst + TKS_DIM_WORDS),
              (Words{0x6080, nSecond, 0x1111, 0, KVLTYPE_SLONG, 1}));
    EXPECT_EQ(Words(image.begin() + nSecond, image.begin() + nSecond + TKS_DIM_WORDS),
              (Words{0x6080, 0xFFFF, 0x2222, 2, KVLTYPE_STRING, 0xFFFF}));
}

TEST_F(WriterTest, LocalDimRecordsChainApartFromTheGlobalOnes) {
    Open();
    std::uint16_t nUnused = 0;
    const std::uint16_t nGlobal = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x1111, 1, &nUnused), 0);
    TksPubSetDimHead(&mWriter, nGlobal);
    mWriter.manBlockSize[TKS_BLOCK_LOCAL_SIMPLE] = 6;  // left over from an earlier routine
    TksPubBeginLocalChain(&mWriter);
    // Starting a local chain resets the local block size.
    EXPECT_EQ(mWriter.manBlockSize[TKS_BLOCK_LOCAL_SIMPLE], 0);
    const std::uint16_t nLocal1 = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x3333, 1, &nUnused), 0);
    TksPubSetDimHead(&mWriter, nLocal1);
    const std::uint16_t nLocal2 = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteDim(&mWriter, 2, KVLTYPE_SLONG, 0x4444, 1, &nUnused), 0);
    TksPubSetDimHead(&mWriter, nLocal2);  // a head is set once
    EXPECT_EQ(mWriter.mnLocalHead, nLocal1);
    EXPECT_EQ(mWriter.mnGlobalHead, nGlobal);
    // Ending a local chain clears its head back to the placeholder.
    TksPubEndLocalChain(&mWriter);
    EXPECT_EQ(mWriter.mnLocalHead, TKS_PLACEHOLDER);
    const std::uint16_t nGlobal2 = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteDim(&mWriter, 2, KVLTYPE_SLONG, 0x5555, 1, &nUnused), 0);
    // A second routine's chain starts afresh.
    TksPubBeginLocalChain(&mWriter);
    const std::uint16_t nLocal3 = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x6666, 1, &nUnused), 0);
    TksPubEndLocalChain(&mWriter);

    const Words image = ImageWords(&mWriter);
    // The global link skips the local records written between the two globals.
    EXPECT_EQ(image[nGlobal + TKS_DIM_POS_LINK], nGlobal2);
    EXPECT_EQ(image[nLocal1 + TKS_DIM_POS_LINK], nLocal2);
    // The local chain ends at 0xFFFF and is not linked on to the global record after it.
    EXPECT_EQ(image[nLocal2 + TKS_DIM_POS_LINK], 0xFFFF);
    EXPECT_EQ(image[nGlobal2 + TKS_DIM_POS_LINK], 0xFFFF);
    // A new local chain does not link from the previous routine's last record.
    EXPECT_EQ(image[nLocal3 + TKS_DIM_POS_LINK], 0xFFFF);
}

TEST_F(WriterTest, LabelRecordsChainFromTheHeader) {
    Open();
    const std::uint16_t nSub = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteLabel(&mWriter, 0xAAAA, false, KVLTYPE_ILLEGAL), 0);
    const std::uint16_t nFunc = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteLabel(&mWriter, 0xBBBB, true, KVLTYPE_SLONG), 0);
    const std::uint16_t nFuncUnknown = TksPubGetPos(mWriter.mpFile);
    ASSERT_EQ(TksPubWriteLabel(&mWriter, 0xCCCC, true, KVLTYPE_ILLEGAL), 0);
    // The first label sets the head without any call to set it.
    EXPECT_EQ(mWriter.mnFirstLabel, nSub);
    ASSERT_EQ(TksPubFinish(&mWriter), 0);

    const Words image = ImageWords(&mWriter);
    EXPECT_EQ(image[TKS_HDR_POS_FIRST_LABEL], nSub);
    // A sub record is 7 words; the function record holds one more for its return type.
    EXPECT_EQ(Words(image.begin() + nSub, image.begin() + nFunc),
              (Words{0x7081, nFunc, 0xAAAA, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(Words(image.begin() + nFunc, image.begin() + nFuncUnknown),
              (Words{0x8084, nFuncUnknown, 0xBBBB, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, KVLTYPE_SLONG}));
    // A function whose return type is still unknown has 0xFFFF in that word, and as the last label
    // its link is 0xFFFF too.
    EXPECT_EQ(Words(image.begin() + nFuncUnknown, image.begin() + nFuncUnknown + TKS_FUNC_WORDS),
              (Words{0x8084, 0xFFFF, 0xCCCC, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
}

// The seen-hash filter may only rule out hashes that no record carries; a
// local name ruled out after its scope ended would hide nothing, but one
// ruled out while declared would make its lookups fail.
TEST_F(WriterTest, EveryWrittenHashStaysPossibleAndOnlyThose) {
    Open();
    std::uint16_t nUnused = 0;
    // Before anything is written, every hash is ruled out.
    EXPECT_FALSE(TksPubMayHoldVar(&mWriter, 0x1111));
    ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x1111, 1, &nUnused), 0);
    TksPubBeginLocalChain(&mWriter);
    ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x3333, 1, &nUnused), 0);
    TksPubEndLocalChain(&mWriter);
    ASSERT_EQ(TksPubWriteLabel(&mWriter, 0xAAAA, false, KVLTYPE_ILLEGAL), 0);
    // Variable and label hashes are kept apart: a DIM hash does not make a label possible, and the
    // reverse holds too.
    for (const std::uint16_t nHash : {0x1111, 0x3333}) {
        EXPECT_TRUE(TksPubMayHoldVar(&mWriter, nHash));
        EXPECT_FALSE(TksPubMayHoldLabel(&mWriter, nHash));
    }
    EXPECT_TRUE(TksPubMayHoldLabel(&mWriter, 0xAAAA));
    EXPECT_FALSE(TksPubMayHoldVar(&mWriter, 0xAAAA));
    // Near misses such as 0x1110 and 0x1112 are ruled out, and lookups on them give the same
    // not-found results as a chain walk would.
    for (const std::uint16_t nHash : {0x0000, 0x1110, 0x1112, 0x3373, 0xFFFF}) {
        EXPECT_FALSE(TksPubMayHoldVar(&mWriter, nHash));
        EXPECT_FALSE(TksPubMayHoldLabel(&mWriter, nHash));
        TksDimRecord sDim{};
        TksLabelRecord sLabel{};
        EXPECT_EQ(TksPubLookupVar(&mWriter, TksChain::Global, nHash, &sDim), TKS_VARIABLE_UNKNOWN);
        EXPECT_EQ(TksPubLookupLabel(&mWriter, nHash, &sLabel), TOK_LABEL_MISSING);
    }
}

TEST_F(WriterTest, FinishWithoutRoomLeavesTheFileUnfinished) {
    Open(128);
    ASSERT_EQ(TksPubWriteRecord(&mWriter, Words(128 - TKS_HDR_WORDS - 2, 0x1001)), 0);
    // After the 126 filler words, two of the three closing words seen in the empty-program file
    // fit at 126 and 127; the third overruns.
    EXPECT_EQ(TksPubFinish(&mWriter), TOK_PCODE_WRITE_OVERRUN);
    const Words image = ImageWords(&mWriter);
    ASSERT_EQ(image.size(), 128u);
    // The header words that Finish patches keep their 0xFFFF placeholders, so the file stays
    // marked unfinished.
    EXPECT_EQ(Words(image.begin() + TKS_HDR_POS_FILE_SIZE, image.begin() + TKS_HDR_POS_HASH0),
              Words(TKS_HDR_PATCHED_WORDS, 0xFFFF));
    EXPECT_EQ(Tail(image, 126), (Words{0x1001, 0x10FD}));
}

TEST_F(WriterTest, CloseWithoutStoringLeavesAnExistingFileAlone) {
    // A file already stored under the same name before Create runs.
    std::ofstream(Path("out.kvc"), std::ios::binary) << "keep me";
    Open();
    ASSERT_EQ(TksPubFinish(&mWriter), 0);
    EXPECT_EQ(TksPubClose(&mWriter, false), 0);
    EXPECT_EQ(mWriter.mpFile, nullptr);
    std::ifstream in(Path("out.kvc"), std::ios::binary);
    // Closing without storing left the earlier contents in place.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

}  // namespace
