// Word-level access to the compiled file: read-back of words and
// instructions, patches, record reads and chain walks, and escape-decoded
// strings.
#include <gtest/gtest.h>

#include "compiledfile.h"
#include "fsapublic.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"

namespace {

using Words = std::vector<std::uint16_t>;

// Fixture for every test in this file: each test starts with out.kvc created and its header
// written, so the first record lands at TKS_HDR_WORDS, and it reaches the file through mpFile.
class WordAccessTest : public CompiledFileTest {
protected:
    // The base SetUp must run first, because it makes the folder and computes the language hash
    // that Create and the header rely on; a failed ASSERT here stops the test before its body
    // runs.
    void SetUp() override {
        CompiledFileTest::SetUp();
        ASSERT_EQ(Create(&mWriter), 0);
        ASSERT_EQ(TksPubWriteHeader(&mWriter), 0);
        // Cached only after Create, since the writer holds the file only once it has been created.
        mpFile = mWriter.mpFile;
    }

    // Writes raw words as one record; returns the position of the first.
    std::uint16_t Put(const Words& aWords) {
        // The position is taken before the write, so the value returned is the record's first word
        // rather than the word after it.
        const std::uint16_t nPos = TksPubGetPos(mpFile);
        EXPECT_EQ(TksPubWriteRecord(&mWriter, aWords), 0);
        return nPos;
    }

    // Create adds this writer to the fixture's open list, so TearDown drops the file unstored even
    // when a test fails partway.
    TksWriter mWriter{};
    FsaFile* mpFile = nullptr;
};

// Four records are laid end to end; each case seeks to one of them and checks both the words
// copied out and where the cursor lands afterwards.
TEST_F(WordAccessTest, ReadsInstructionsByTheirLengthNibble) {
    Words aLong{0x00FB, 16, 27};
    // Pads aLong to 17 words; the fill value only has to differ from the three leading words.
    aLong.resize(17, 0x4141);
    const std::uint16_t nOne = Put({0x1001});
    const std::uint16_t nThree = Put({0x30D2, 0x0001, 0x2345});
    const std::uint16_t nLong = Put(aLong);
    const std::uint16_t nJump = Put({0x20F8, 0x0009});
    // The jump record's successor is the end of the file, so this is where reading it must leave
    // the cursor.
    const std::uint16_t nEnd = TksPubGetPos(mpFile);

    struct Case {
        std::uint16_t nAt;
        std::uint16_t nBufLen;
        Words read;
        std::uint16_t nNext;
    };
    // The read copies at most nBufLen words but still moves past the whole instruction: at nLong
    // with a 2-word buffer it copies 0x00FB and 16, yet lands on nJump, 17 words on.
    const Case cases[] = {
        {nOne, 15, {0x1001}, nThree},
        {nThree, 15, {0x30D2, 0x0001, 0x2345}, nLong},
        {nThree, 2, {0x30D2, 0x0001}, nLong},                       // cut to the buffer
        {nLong, 15, Words(aLong.begin(), aLong.begin() + 15), nJump},  // first word and 14 more
        {nLong, 2, {0x00FB, 16}, nJump},
        {nLong, 1, {0x00FB}, nJump},
        {nJump, 15, {0x20F8, 0x0009}, nEnd},
    };
    // Each case seeks before reading, so the cases do not depend on one another's order.
    for (const Case& c : cases) {
        ASSERT_TRUE(TksPubSeek(mpFile, c.nAt));
        // Zeroed and 15 words long, the largest nBufLen used; only the first nRead words are
        // compared.
        std::uint16_t aBuf[15] = {};
        std::uint16_t nRead = 0;
        ASSERT_EQ(TksPubReadInstruction(mpFile, aBuf, c.nBufLen, &nRead), 0) << "at " << c.nAt;
        EXPECT_EQ(Words(aBuf, aBuf + nRead), c.read) << "at " << c.nAt << " buffer " << c.nBufLen;
        EXPECT_EQ(TksPubGetPos(mpFile), c.nNext) << "at " << c.nAt << " buffer " << c.nBufLen;
    }
}

// The read fails when the instruction runs past the end of the file, and also when it starts
// exactly at the end.
TEST_F(WordAccessTest, InstructionCutShortByTheEndOfTheFileIsAReadError) {
    Put({0x30D2, 0x0001});  // claims three words, holds two
    ASSERT_TRUE(TksPubSeek(mpFile, TKS_HDR_WORDS));
    std::uint16_t aBuf[15] = {};
    std::uint16_t nRead = 0;
    EXPECT_EQ(TksPubReadInstruction(mpFile, aBuf, 15, &nRead), TKS_FILE_READ_ERROR);
    // Two words were written from TKS_HDR_WORDS, so this offset is the end of the file.
    ASSERT_TRUE(TksPubSeek(mpFile, TKS_HDR_WORDS + 2));
    EXPECT_EQ(TksPubReadInstruction(mpFile, aBuf, 15, &nRead), TKS_FILE_READ_ERROR);
}

TEST_F(WordAccessTest, WordReadsAndPatchesReturnToTheCurrentPosition) {
    // 0xFFFF stands in the slot that the patch below fills in.
    const std::uint16_t nJump = Put({0x20F8, 0xFFFF});
    const std::uint16_t nEnd = TksPubGetPos(mpFile);
    const std::uint16_t nTarget = 0x1234;
    // The patch writes one word behind the cursor; the check after it shows the cursor is put back
    // at nEnd.
    ASSERT_EQ(TksPubWriteWordsAt(mpFile, nJump + 1, &nTarget, 1), 0);
    EXPECT_EQ(TksPubGetPos(mpFile), nEnd);
    std::uint16_t nWord = 0;
    ASSERT_EQ(TksPubReadWordAt(mpFile, nJump + 1, &nWord), 0);
    EXPECT_EQ(nWord, nTarget);
    EXPECT_EQ(TksPubGetPos(mpFile), nEnd);
    // nEnd is one past the last word, so the read fails, but the cursor is still restored.
    EXPECT_EQ(TksPubReadWordAt(mpFile, nEnd, &nWord), TKS_FILE_READ_ERROR);
    EXPECT_EQ(TksPubGetPos(mpFile), nEnd);
}

// Adds two DIM records with a code word between them, then a sub label and a function label,
// recording where each starts.
class ChainSearchTest : public WordAccessTest {
protected:
    void SetUp() override {
        WordAccessTest::SetUp();
        // Receives the position of the array-length slot, which these tests do not use.
        std::uint16_t nUnused = 0;
        mnFirst = TksPubGetPos(mpFile);
        // Arguments in order: offset, type, hash, array length; the lookup cases below read them
        // back in those fields.
        ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x1111, 1, &nUnused), 0);
        // The chain link of the first DIM has to jump over this word to reach mnSecond.
        Put({0x1001});  // code between the declarations
        mnSecond = TksPubGetPos(mpFile);
        ASSERT_EQ(TksPubWriteDim(&mWriter, 3, KVLTYPE_STRING | KVLTYPE_REFTYPE_MASK, 0x2222, 8, &nUnused), 0);
        mnSub = TksPubGetPos(mpFile);
        // false with KVLTYPE_ILLEGAL writes a sub; the next call writes a function returning a
        // string.
        ASSERT_EQ(TksPubWriteLabel(&mWriter, 0x3333, false, KVLTYPE_ILLEGAL), 0);
        mnFunc = TksPubGetPos(mpFile);
        ASSERT_EQ(TksPubWriteLabel(&mWriter, 0x4444, true, KVLTYPE_STRING), 0);
        mnEnd = TksPubGetPos(mpFile);
    }

    // Makes the link word of the record at nRecord point to nTarget.
    void Relink(std::uint16_t nRecord, std::uint16_t nTarget) {
        // Label records are relinked through this too, so their link word sits at the same offset
        // as a DIM's.
        ASSERT_EQ(TksPubWriteWordsAt(mpFile, static_cast<std::uint16_t>(nRecord + TKS_DIM_POS_LINK), &nTarget, 1), 0);
    }

    std::uint16_t mnFirst = 0;
    std::uint16_t mnSecond = 0;
    std::uint16_t mnSub = 0;
    std::uint16_t mnFunc = 0;
    std::uint16_t mnEnd = 0;
};

TEST_F(ChainSearchTest, FindsAVariableByItsHashAndKeepsThePosition) {
    struct Case {
        std::uint16_t nHead;
        std::uint16_t nHash;
        ResultCode nResult;
        TksDimRecord rec;
    };
    // A walk follows links forward from the head: starting at mnSecond misses 0x1111, a label hash
    // is not in the DIM chain, and TKS_PLACEHOLDER is an empty chain. The second record's link is
    // TKS_PLACEHOLDER because no DIM followed it.
    const Case cases[] = {
        {mnFirst, 0x1111, 0, {mnFirst, mnSecond, 0x1111, 0, KVLTYPE_SLONG, 1}},
        {mnFirst, 0x2222, 0, {mnSecond, TKS_PLACEHOLDER, 0x2222, 3, KVLTYPE_STRING | KVLTYPE_REFTYPE_MASK, 8}},
        {mnSecond, 0x1111, TKS_VARIABLE_UNKNOWN, {}},
        {mnFirst, 0x3333, TKS_VARIABLE_UNKNOWN, {}},
        {TKS_PLACEHOLDER, 0x1111, TKS_VARIABLE_UNKNOWN, {}},
    };
    for (const Case& c : cases) {
        // Failures are compared against an all-zero record, so a failed search must leave this
        // zeroed record's fields at zero.
        TksDimRecord rec{};
        EXPECT_EQ(TksPubFindVar(mpFile, c.nHead, c.nHash, &rec), c.nResult) << std::hex << c.nHash;
        EXPECT_EQ(rec.mnPos, c.rec.mnPos) << std::hex << c.nHash;
        EXPECT_EQ(rec.mnLink, c.rec.mnLink) << std::hex << c.nHash;
        EXPECT_EQ(rec.mnOffset, c.rec.mnOffset) << std::hex << c.nHash;
        EXPECT_EQ(rec.mnType, c.rec.mnType) << std::hex << c.nHash;
        EXPECT_EQ(rec.mnArrayLength, c.rec.mnArrayLength) << std::hex << c.nHash;
        EXPECT_EQ(TksPubGetPos(mpFile), mnEnd);
    }
    // A null record pointer is accepted; only the result is reported.
    EXPECT_EQ(TksPubFindVar(mpFile, mnFirst, 0x2222, nullptr), 0);
}

TEST_F(ChainSearchTest, FindsALabelByItsHashWithItsKind) {
    TksLabelRecord rec{};
    // The search starts at the sub and follows its link to the function record.
    ASSERT_EQ(TksPubFindLabel(mpFile, mnSub, 0x4444, &rec), 0);
    EXPECT_EQ(rec.mnPos, mnFunc);
    EXPECT_TRUE(rec.mfFunction);
    EXPECT_EQ(rec.mnLink, TKS_PLACEHOLDER);
    EXPECT_EQ(rec.mnRetType, KVLTYPE_STRING);
    EXPECT_EQ(rec.mnNumArgs, TKS_PLACEHOLDER);  // filled in by the routine handling
    ASSERT_EQ(TksPubFindLabel(mpFile, mnSub, 0x3333, &rec), 0);
    EXPECT_EQ(rec.mnPos, mnSub);
    EXPECT_FALSE(rec.mfFunction);
    EXPECT_EQ(rec.mnLink, mnFunc);
    // The sub was written with KVLTYPE_ILLEGAL but reads back with KVLTYPE_EMPTY as its return
    // type.
    EXPECT_EQ(rec.mnRetType, KVLTYPE_EMPTY);
    // 0x1111 belongs to a DIM record, which the label chain does not reach.
    EXPECT_EQ(TksPubFindLabel(mpFile, mnSub, 0x1111, &rec), TOK_LABEL_MISSING);
    EXPECT_EQ(TksPubFindLabel(mpFile, TKS_PLACEHOLDER, 0x3333, nullptr), TOK_LABEL_MISSING);
    EXPECT_EQ(TksPubGetPos(mpFile), mnEnd);
}

TEST_F(ChainSearchTest, ReadsOneRecordAtAnAddressOfItsKindOnly) {
    TksDimRecord dim{};
    ASSERT_EQ(TksPubReadDim(mpFile, mnSecond, &dim), 0);
    EXPECT_EQ(dim.mnHash, 0x2222);
    EXPECT_EQ(dim.mnArrayLength, 8);
    TksLabelRecord label{};
    ASSERT_EQ(TksPubReadLabel(mpFile, mnFunc, &label), 0);
    EXPECT_EQ(label.mnHash, 0x4444);
    // The words at an address must be a whole record of the kind asked for.
    EXPECT_EQ(TksPubReadDim(mpFile, mnSub, &dim), TKS_PCODEFILE_INVALID);
    EXPECT_EQ(TksPubReadDim(mpFile, static_cast<std::uint16_t>(mnSecond + 1), &dim), TKS_PCODEFILE_INVALID);
    EXPECT_EQ(TksPubReadLabel(mpFile, mnFirst, &label), TKS_PCODEFILE_INVALID);
    // Past the end of the file the error is a read error rather than an invalid record.
    EXPECT_EQ(TksPubReadDim(mpFile, mnEnd, &dim), TKS_FILE_READ_ERROR);
    EXPECT_EQ(TksPubGetPos(mpFile), mnEnd);
}

TEST_F(ChainSearchTest, DamagedChainIsAResultCodeNeverAHang) {
    TksDimRecord dim{};
    TksLabelRecord label{};
    // A head that is not a DIM record.
    EXPECT_EQ(TksPubFindVar(mpFile, TKS_HDR_WORDS - 1, 0x2222, &dim), TKS_PCODEFILE_INVALID);
    // A link to code that is no record of the chain's kind.
    Relink(mnFirst, static_cast<std::uint16_t>(mnSecond - 1));
    // mnSecond - 1 is the code word written between the two declarations.
    EXPECT_EQ(TksPubFindVar(mpFile, mnFirst, 0x2222, &dim), TKS_PCODEFILE_INVALID);
    // A link beyond the end of the file.
    Relink(mnFirst, static_cast<std::uint16_t>(mnEnd + 10));
    EXPECT_EQ(TksPubFindVar(mpFile, mnFirst, 0x2222, &dim), TKS_FILE_READ_ERROR);
    // Links back to the record itself or to an earlier one end the walk.
    Relink(mnFirst, mnFirst);
    // A record that links to itself would loop without end; the walk stops with "unknown" instead.
    EXPECT_EQ(TksPubFindVar(mpFile, mnFirst, 0x2222, &dim), TKS_VARIABLE_UNKNOWN);
    Relink(mnFirst, mnSecond);
    Relink(mnSecond, mnFirst);
    // The two records now link to each other, and 0x9999 is in neither, so only the check for a
    // backward link ends this walk.
    EXPECT_EQ(TksPubFindVar(mpFile, mnFirst, 0x9999, &dim), TKS_VARIABLE_UNKNOWN);
    // mnSub precedes mnFunc, so this closes a loop in the label chain.
    Relink(mnFunc, mnSub);
    EXPECT_EQ(TksPubFindLabel(mpFile, mnSub, 0x9999, &label), TOK_LABEL_MISSING);
    // Even the failing walks put the cursor back where the writing stands.
    EXPECT_EQ(TksPubGetPos(mpFile), mnEnd);
}

// The ring is split at nSplit, so escape state has to carry from the first segment into the
// second; the byte count and the bytes in the file are checked for each case.
TEST_F(WordAccessTest, StringBytesAreDecodedAcrossBothSegments) {
    struct Case {
        std::string text;
        std::size_t nSplit;
        ResultCode nResult;
        std::string bytes;  // what reaches the file
    };
    const Case cases[] = {
        {"ab\\n", 3, 0, "ab\n"},  // escape state carried over the seam
        {"\\41\\42", 2, 0, "AB"},  // hex escape split between its digits
        {"say \"\"hi\"\"", 5, 0, "say \"hi\""},
        {"ab\\", std::string::npos, 0, "ab"},  // a trailing lone backslash produces nothing
        {"A\\x41", std::string::npos, MSC_INVALID_STRING, "A"},
        {"\\4", std::string::npos, MSC_INVALID_STRING, ""},  // hex escape cut short
        {"", std::string::npos, 0, ""},
    };
    for (const Case& c : cases) {
        // Each case writes where the previous one's padding left the cursor.
        const std::uint16_t nStart = TksPubGetPos(mpFile);
        const RbfRingBuf sRing = RingOf(c.text, c.nSplit);
        // Starts at 0xFFFF so a call that never sets the count fails the check.
        std::uint16_t nBytes = 0xFFFF;
        // On failure the count still covers what went out before it: "A\\x41" writes the "A",
        // reports 1 byte and then fails.
        EXPECT_EQ(TksPubWriteStrBytes(mpFile, &sRing, &nBytes), c.nResult) << c.text;
        EXPECT_EQ(nBytes, c.bytes.size()) << c.text;
        // One byte longer than expected, so any extra byte written shows up as a longer read.
        std::string written(c.bytes.size() + 1, '\0');
        // FsaPubSeek takes a byte offset, while positions count 16-bit words, hence the doubling.
        ASSERT_TRUE(FsaPubSeek(mpFile, nStart * 2u));
        written.resize(FsaPubRead(mpFile, written.data(), written.size(), 1));
        EXPECT_EQ(written, c.bytes) << c.text;
        // Pad to a whole word for the next case.
        ASSERT_TRUE(FsaPubSeek(mpFile, (nStart * 2u + c.bytes.size() + 1) / 2 * 2));
    }
}

// The sink refuses the fourth byte, so decoding stops early and reports a truncation.
TEST(DeEscapeRingTest, RefusedByteStopsWithTruncation) {
    struct Bounded {
        std::string bytes;
    } sink;
    const auto take3 = [](void* pCtx, std::uint8_t byte) {
        auto* p = static_cast<Bounded*>(pCtx);
        // Returning false is the refusal; this byte is not stored.
        if (p->bytes.size() >= 3) return false;
        p->bytes.push_back(static_cast<char>(byte));
        return true;
    };
    // Split after "ab", so the refused byte comes from the second segment.
    const RbfRingBuf sRing = RingOf("abcd", 2);
    std::uint16_t nBytes = 0;
    EXPECT_EQ(TksPubDeEscapeRing(&sRing, take3, &sink, &nBytes), TKS_FILEWRITE_TRUNCATED);
    // Counts only the bytes the sink accepted.
    EXPECT_EQ(nBytes, 3);
    EXPECT_EQ(sink.bytes, "abc");
}

}  // namespace
