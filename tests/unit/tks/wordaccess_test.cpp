// Word-level access to the compiled file: read-back of words and
// instructions, patches, the DIM chain search and escape-decoded strings.
#include <gtest/gtest.h>

#include "compiledfile.h"
#include "fsapublic.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"

namespace {

using Words = std::vector<std::uint16_t>;

class WordAccessTest : public CompiledFileTest {
protected:
    void SetUp() override {
        CompiledFileTest::SetUp();
        ASSERT_EQ(Create(&mWriter), 0);
        ASSERT_EQ(TksPubWriteHeader(&mWriter), 0);
        mpFile = mWriter.mpFile;
    }

    // Writes raw words as one record; returns the position of the first.
    std::uint16_t Put(const Words& aWords) {
        const std::uint16_t nPos = TksPubGetPos(mpFile);
        EXPECT_EQ(TksPubWriteRecord(&mWriter, aWords), 0);
        return nPos;
    }

    TksWriter mWriter{};
    FsaFile* mpFile = nullptr;
};

TEST_F(WordAccessTest, ReadsInstructionsByTheirLengthNibble) {
    Words aLong{0x00FB, 16, 27};
    aLong.resize(17, 0x4141);
    const std::uint16_t nOne = Put({0x1001});
    const std::uint16_t nThree = Put({0x30D2, 0x0001, 0x2345});
    const std::uint16_t nLong = Put(aLong);
    const std::uint16_t nJump = Put({0x20F8, 0x0009});
    const std::uint16_t nEnd = TksPubGetPos(mpFile);

    struct Case {
        std::uint16_t nAt;
        std::uint16_t nBufLen;
        Words read;
        std::uint16_t nNext;
    };
    const Case cases[] = {
        {nOne, 15, {0x1001}, nThree},
        {nThree, 15, {0x30D2, 0x0001, 0x2345}, nLong},
        {nThree, 2, {0x30D2, 0x0001}, nLong},                       // cut to the buffer
        {nLong, 15, Words(aLong.begin(), aLong.begin() + 15), nJump},  // first word and 14 more
        {nLong, 2, {0x00FB, 16}, nJump},
        {nLong, 1, {0x00FB}, nJump},
        {nJump, 15, {0x20F8, 0x0009}, nEnd},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(TksPubSeek(mpFile, c.nAt));
        std::uint16_t aBuf[15] = {};
        std::uint16_t nRead = 0;
        ASSERT_EQ(TksPubReadInstruction(mpFile, aBuf, c.nBufLen, &nRead), 0) << "at " << c.nAt;
        EXPECT_EQ(Words(aBuf, aBuf + nRead), c.read) << "at " << c.nAt << " buffer " << c.nBufLen;
        EXPECT_EQ(TksPubGetPos(mpFile), c.nNext) << "at " << c.nAt << " buffer " << c.nBufLen;
    }
}

TEST_F(WordAccessTest, InstructionCutShortByTheEndOfTheFileIsAReadError) {
    Put({0x30D2, 0x0001});  // claims three words, holds two
    ASSERT_TRUE(TksPubSeek(mpFile, TKS_HDR_WORDS));
    std::uint16_t aBuf[15] = {};
    std::uint16_t nRead = 0;
    EXPECT_EQ(TksPubReadInstruction(mpFile, aBuf, 15, &nRead), TKS_FILE_READ_ERROR);
    ASSERT_TRUE(TksPubSeek(mpFile, TKS_HDR_WORDS + 2));
    EXPECT_EQ(TksPubReadInstruction(mpFile, aBuf, 15, &nRead), TKS_FILE_READ_ERROR);
}

TEST_F(WordAccessTest, WordReadsAndPatchesReturnToTheCurrentPosition) {
    const std::uint16_t nJump = Put({0x20F8, 0xFFFF});
    const std::uint16_t nEnd = TksPubGetPos(mpFile);
    const std::uint16_t nTarget = 0x1234;
    ASSERT_EQ(TksPubWriteWordsAt(mpFile, nJump + 1, &nTarget, 1), 0);
    EXPECT_EQ(TksPubGetPos(mpFile), nEnd);
    std::uint16_t nWord = 0;
    ASSERT_EQ(TksPubReadWordAt(mpFile, nJump + 1, &nWord), 0);
    EXPECT_EQ(nWord, nTarget);
    EXPECT_EQ(TksPubGetPos(mpFile), nEnd);
    EXPECT_EQ(TksPubReadWordAt(mpFile, nEnd, &nWord), TKS_FILE_READ_ERROR);
    EXPECT_EQ(TksPubGetPos(mpFile), nEnd);
}

class ChainSearchTest : public WordAccessTest {
protected:
    void SetUp() override {
        WordAccessTest::SetUp();
        std::uint16_t nUnused = 0;
        mnFirst = TksPubGetPos(mpFile);
        ASSERT_EQ(TksPubWriteDim(&mWriter, 0, KVLTYPE_SLONG, 0x1111, 1, &nUnused), 0);
        Put({0x1001});  // code between the declarations
        ASSERT_EQ(TksPubWriteDim(&mWriter, 3, KVLTYPE_STRING, 0x2222, 8, &nUnused), 0);
        mnEnd = TksPubGetPos(mpFile);
    }

    std::uint16_t mnFirst = 0;
    std::uint16_t mnEnd = 0;
};

TEST_F(ChainSearchTest, FindsAVariableByItsHashAndKeepsThePosition) {
    struct Case {
        std::uint16_t nHead;
        std::uint16_t nHash;
        ResultCode nResult;
        TksVarInfo info;
    };
    const Case cases[] = {
        {mnFirst, 0x1111, 0, {0, KVLTYPE_SLONG, 1}},
        {mnFirst, 0x2222, 0, {3, KVLTYPE_STRING, 8}},
        {mnFirst, 0x3333, TKS_VARIABLE_UNKNOWN, {}},
        {TKS_PLACEHOLDER, 0x1111, TKS_VARIABLE_UNKNOWN, {}},
    };
    for (const Case& c : cases) {
        TksVarInfo info{};
        EXPECT_EQ(TksPubFindVar(mpFile, c.nHead, c.nHash, &info), c.nResult) << std::hex << c.nHash;
        EXPECT_EQ(info.mnOffset, c.info.mnOffset) << std::hex << c.nHash;
        EXPECT_EQ(info.mnType, c.info.mnType) << std::hex << c.nHash;
        EXPECT_EQ(info.mnArrayLength, c.info.mnArrayLength) << std::hex << c.nHash;
        EXPECT_EQ(TksPubGetPos(mpFile), mnEnd);
    }
}

TEST_F(ChainSearchTest, DamagedChainIsRefusedNotFollowed) {
    TksVarInfo info{};
    // A head that is not a DIM record.
    EXPECT_EQ(TksPubFindVar(mpFile, TKS_HDR_WORDS - 1, 0x2222, &info), TKS_PCODEFILE_INVALID);
    // A link back to the first record would loop for ever.
    ASSERT_EQ(TksPubWriteWordsAt(mpFile, static_cast<std::uint16_t>(mnFirst + TKS_DIM_POS_LINK), &mnFirst, 1), 0);
    EXPECT_EQ(TksPubFindVar(mpFile, mnFirst, 0x2222, &info), TKS_PCODEFILE_INVALID);
    EXPECT_EQ(TksPubGetPos(mpFile), mnEnd);
}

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
        const std::uint16_t nStart = TksPubGetPos(mpFile);
        const RbfRingBuf sRing = RingOf(c.text, c.nSplit);
        std::uint16_t nBytes = 0xFFFF;
        EXPECT_EQ(TksPubWriteStrBytes(mpFile, &sRing, &nBytes), c.nResult) << c.text;
        EXPECT_EQ(nBytes, c.bytes.size()) << c.text;
        std::string written(c.bytes.size() + 1, '\0');
        ASSERT_TRUE(FsaPubSeek(mpFile, nStart * 2u));
        written.resize(FsaPubRead(mpFile, written.data(), written.size(), 1));
        EXPECT_EQ(written, c.bytes) << c.text;
        // Pad to a whole word for the next case.
        ASSERT_TRUE(FsaPubSeek(mpFile, (nStart * 2u + c.bytes.size() + 1) / 2 * 2));
    }
}

TEST(DeEscapeRingTest, RefusedByteStopsWithTruncation) {
    struct Bounded {
        std::string bytes;
    } sink;
    const auto take3 = [](void* pCtx, std::uint8_t byte) {
        auto* p = static_cast<Bounded*>(pCtx);
        if (p->bytes.size() >= 3) return false;
        p->bytes.push_back(static_cast<char>(byte));
        return true;
    };
    const RbfRingBuf sRing = RingOf("abcd", 2);
    std::uint16_t nBytes = 0;
    EXPECT_EQ(TksPubDeEscapeRing(&sRing, take3, &sink, &nBytes), TKS_FILEWRITE_TRUNCATED);
    EXPECT_EQ(nBytes, 3);
    EXPECT_EQ(sink.bytes, "abc");
}

}  // namespace
