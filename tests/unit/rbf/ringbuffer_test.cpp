// Two-segment views: comparisons and cuts across the seam, quote stripping,
// the bounded linear copy and the name hash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rbfpublic.h"

namespace {

// A view whose text lies in two pieces, like the tail and head of a
// circular store.
RbfRingBuf Split(const char* pFirst, const char* pSecond) {
    // Segment 0 comes from the first string. Segment 1 is pointed at the second text by hand, with
    // its length taken from strlen.
    RbfRingBuf ring;
    RbfPubInitFromString(&ring, pFirst);
    ring.mBuffer[1].u.mpuData = reinterpret_cast<const std::uint8_t*>(pSecond);
    ring.mBuffer[1].mnLen = static_cast<std::uint16_t>(std::strlen(pSecond));
    return ring;
}

// Builds a view whose text lies in segment 0 alone.
RbfRingBuf Whole(const char* pText) {
    RbfRingBuf ring;
    RbfPubInitFromString(&ring, pText);
    return ring;
}

// The view's bytes as a string.
std::string Text(const RbfRingBuf& ring) {
    // Reads byte by byte through RbfPubGetChar, so the seam between segments leaves no trace in
    // the result.
    std::string s;
    for (std::uint16_t i = 0; i < RbfPubGetDataLen(&ring); ++i) s.push_back(static_cast<char>(RbfPubGetChar(&ring, i)));
    return s;
}

// A null text, a null buffer of length 0 and a null view all give length 0.
TEST(RbfRingBuf, InitAndLength) {
    RbfRingBuf ring = Whole("hello");
    EXPECT_EQ(RbfPubGetDataLen(&ring), 5);
    RbfPubInitFromString(&ring, nullptr);
    EXPECT_EQ(RbfPubGetDataLen(&ring), 0);
    EXPECT_EQ(RbfPubGetDataLen(nullptr), 0);
    RbfPubInitFromBuffer(&ring, "a\0b", 3);  // zero bytes are data
    EXPECT_EQ(Text(ring), std::string("a\0b", 3));
    RbfPubInitFromBuffer(&ring, nullptr, 0);
    EXPECT_EQ(RbfPubGetDataLen(&ring), 0);
    RbfPubInitEmpty(nullptr);  // ignored

    const RbfRingBuf split = Split("PRI", "NT");
    EXPECT_EQ(RbfPubGetDataLen(&split), 5);
    EXPECT_EQ(Text(split), "PRINT");
}

// mfExact is the expected result of the exact comparison, mfNoCase that of the case-folded one.
// Lengths must match, so a prefix or a longer text never compares equal.
TEST(RbfRingBuf, EqualStringAcrossSeam) {
    struct Case {
        RbfRingBuf mRing;
        const char* mpText;
        bool mfExact;
        bool mfNoCase;
    };
    const Case cases[] = {
        {Whole(""), "", true, true},
        {Whole(""), "a", false, false},
        {Whole("a"), "", false, false},
        {Split("PRI", "NT"), "PRINT", true, true},
        {Split("PRI", "NT"), "print", false, true},
        {Split("PRI", "NT"), "PRINTX", false, false},
        {Split("PRI", "NT"), "PRIN", false, false},
        {Split("PRI", "NT"), "PRI", false, false},
        {Whole("Abc"), "aBC", false, true},
        {Whole("["), "{", false, false},  // only a..z fold
    };
    // Each view is checked with both comparisons.
    for (const Case& c : cases) {
        EXPECT_EQ(RbfPubIsEqualString(&c.mRing, c.mpText), c.mfExact) << Text(c.mRing) << " vs " << c.mpText;
        EXPECT_EQ(RbfPubIsEqualStringNoCase(&c.mRing, c.mpText), c.mfNoCase) << Text(c.mRing) << " vs " << c.mpText;
    }
}

TEST(RbfRingBuf, ZeroByteInBufferDoesNotMatchShorterText) {
    // The text's terminator must never be matched against a zero data byte
    // and the walk must not read past it.
    RbfRingBuf ring;
    RbfPubInitFromBuffer(&ring, "ab\0", 3);
    EXPECT_FALSE(RbfPubIsEqualString(&ring, "ab"));
    // Here more data follows the zero byte, so a match that stopped at the zero would also be
    // wrong.
    RbfPubInitFromBuffer(&ring, "ab\0cd", 5);
    EXPECT_FALSE(RbfPubIsEqualStringNoCase(&ring, "ab"));
}

// The third argument asks for case to be compared: true requires equal case and false folds it.
// Seams in different places never matter.
TEST(RbfRingBuf, EqualRingsWithDifferentSeams) {
    const RbfRingBuf a = Split("PRI", "NT");
    const RbfRingBuf b = Split("pr", "int");
    const RbfRingBuf c = Whole("PRINT");
    EXPECT_TRUE(RbfPubIsEqual(&a, &b, false));
    EXPECT_FALSE(RbfPubIsEqual(&a, &b, true));
    EXPECT_TRUE(RbfPubIsEqual(&a, &c, true));
    const RbfRingBuf d = Whole("PRINTS");
    EXPECT_FALSE(RbfPubIsEqual(&a, &d, false));
    const RbfRingBuf e = Split("PRI", "NX");
    EXPECT_FALSE(RbfPubIsEqual(&a, &e, false));
}

// The last argument has the same meaning, so d matches D only when case is ignored. An index equal
// to the length gives false.
TEST(RbfRingBuf, IsCharAt) {
    const RbfRingBuf ring = Split("ab", "cD");
    EXPECT_TRUE(RbfPubIsCharAt(&ring, 1, 'b', true));
    EXPECT_TRUE(RbfPubIsCharAt(&ring, 2, 'c', true));
    EXPECT_FALSE(RbfPubIsCharAt(&ring, 3, 'd', true));
    EXPECT_TRUE(RbfPubIsCharAt(&ring, 3, 'd', false));
    EXPECT_FALSE(RbfPubIsCharAt(&ring, 4, 'D', true));  // beyond the data
}

// The size given includes the terminator, so at most size - 1 bytes are copied and the returned
// count leaves the terminator out. Sizes 6, 8 and 16 copy 5, 7 and all 10 bytes.
TEST(RbfRingBuf, CopyToLinear) {
    const RbfRingBuf ring = Split("01234", "56789");
    char ba[16];
    // Filling with x makes any write past the given size visible.
    std::memset(ba, 'x', sizeof ba);
    EXPECT_EQ(RbfPubCopyToLinear(&ring, ba, 6), 5);
    EXPECT_STREQ(ba, "01234");
    EXPECT_EQ(ba[6], 'x');  // nothing written beyond the destination
    EXPECT_EQ(RbfPubCopyToLinear(&ring, ba, 8), 7);
    EXPECT_STREQ(ba, "0123456");
    EXPECT_EQ(RbfPubCopyToLinear(&ring, ba, sizeof ba), 10);
    EXPECT_STREQ(ba, "0123456789");
    const RbfRingBuf empty = Whole("");
    EXPECT_EQ(RbfPubCopyToLinear(&empty, ba, 2), 0);
    EXPECT_STREQ(ba, "");
}

// A size of 1 leaves room only for the terminator; the call ends the run with exit code 1 instead
// of copying nothing.
TEST(RbfRingBufDeathTest, CopyNeedsRoomForOneByte) {
    const RbfRingBuf ring = Whole("abc");
    char ba[1];
    EXPECT_EXIT(RbfPubCopyToLinear(&ring, ba, 1), testing::ExitedWithCode(1), "");
}

// Skip returns the length that remains. When the skipped bytes use up segment 0 exactly, or run
// into segment 1, the rest moves into segment 0 and segment 1 is emptied.
TEST(RbfRingBuf, Skip) {
    RbfRingBuf ring = Split("abc", "def");
    EXPECT_EQ(RbfPubSkip(&ring, 1), 5);
    EXPECT_EQ(Text(ring), "bcdef");
    EXPECT_EQ(RbfPubSkip(&ring, 2), 3);  // exactly segment 0: segment 1 moves up
    EXPECT_EQ(ring.mBuffer[0].mnLen, 3);
    EXPECT_EQ(ring.mBuffer[1].mnLen, 0);
    EXPECT_EQ(Text(ring), "def");

    ring = Split("abc", "def");
    EXPECT_EQ(RbfPubSkip(&ring, 4), 2);  // into segment 1
    EXPECT_EQ(Text(ring), "ef");
    EXPECT_EQ(ring.mBuffer[1].mnLen, 0);
    EXPECT_EQ(RbfPubSkip(&ring, 9), 0);
    EXPECT_EQ(RbfPubGetDataLen(&ring), 0);
}

// Truncating to the length or beyond changes nothing. A cut at or inside segment 0 drops segment
// 1, and a cut to 0 also clears the data pointer.
TEST(RbfRingBuf, Truncate) {
    RbfRingBuf ring = Split("abc", "def");
    RbfPubTruncate(&ring, 9);
    EXPECT_EQ(Text(ring), "abcdef");
    RbfPubTruncate(&ring, 5);
    EXPECT_EQ(Text(ring), "abcde");
    RbfPubTruncate(&ring, 3);
    EXPECT_EQ(ring.mBuffer[1].mnLen, 0);
    EXPECT_EQ(Text(ring), "abc");
    RbfPubTruncate(&ring, 0);
    EXPECT_EQ(RbfPubGetDataLen(&ring), 0);
    EXPECT_EQ(ring.mBuffer[0].u.mpuData, nullptr);
}

// The view is cut after the first occurrence, searching across the seam. A failed search returns
// false and leaves the view as it was; an empty view finds nothing.
TEST(RbfRingBuf, CutAfterChar) {
    RbfRingBuf ring = Split("a,b", "c,d");
    EXPECT_TRUE(RbfPubCutAfterChar(&ring, ','));
    EXPECT_EQ(Text(ring), "a,");  // the view ends at the byte, segment 1 dropped
    ring = Split("ab", "c,d");
    EXPECT_TRUE(RbfPubCutAfterChar(&ring, ','));
    EXPECT_EQ(Text(ring), "abc,");
    EXPECT_FALSE(RbfPubCutAfterChar(&ring, ';'));
    EXPECT_EQ(Text(ring), "abc,");
    RbfRingBuf empty = Whole("");
    EXPECT_FALSE(RbfPubCutAfterChar(&empty, ','));
}

// A leading quote is removed, and a trailing quote only when a leading one was removed. A lone
// opening quote goes even with no closing one.
TEST(RbfRingBuf, StripQuotes) {
    struct Case {
        RbfRingBuf mRing;
        const char* mpExpected;
    };
    const Case cases[] = {
        {Whole("\"abc\""), "abc"},
        {Whole("\"abc"), "abc"},
        {Whole("abc\""), "abc\""},  // no opening quote: unchanged
        {Whole("\""), ""},
        {Whole("\"\""), ""},
        {Whole(""), ""},
        {Split("\"ab", "c\""), "abc"},
        {Split("\"", "abc\""), "abc"},  // segment 1 moves up
        {Split("\"", "\""), ""},
        {Split("\"ab", "c"), "abc"},
    };
    for (const Case& c : cases) {
        RbfRingBuf ring = c.mRing;
        RbfPubStripQuotes(&ring);
        EXPECT_EQ(Text(ring), c.mpExpected);
        // After every strip, segment 1 may hold data only while segment 0 does.
        EXPECT_FALSE(ring.mBuffer[0].mnLen == 0 && ring.mBuffer[1].mnLen != 0) << c.mpExpected;
    }
}

// Case is folded and the seam's position does not change the value. All three spellings give
// 0x2F9F, the value NameHash gives for abc in the CRC test.
TEST(RbfRingBuf, NameHash) {
    const RbfRingBuf lower = Whole("abc");
    const RbfRingBuf upper = Whole("ABC");
    const RbfRingBuf split = Split("a", "Bc");
    EXPECT_EQ(RbfPubCrc16(0xFFFF, &lower), 0x2F9F);
    EXPECT_EQ(RbfPubCrc16(0xFFFF, &upper), 0x2F9F);
    EXPECT_EQ(RbfPubCrc16(0xFFFF, &split), 0x2F9F);
    const RbfRingBuf empty = Whole("");
    EXPECT_EQ(RbfPubCrc16(0xFFFF, &empty), 0xFFFF);  // start value, not finalised
    EXPECT_EQ(RbfPubCrc16(0x1234, &empty), 0x1234);
}

// Both broken contracts end the run with exit code 1. One is a view with data in segment 1 and
// none in segment 0; the other is GetChar at an index equal to the length.
TEST(RbfRingBufDeathTest, BrokenContractsAssert) {
    RbfRingBuf broken = Split("", "x");  // segment 1 without segment 0
    EXPECT_EXIT(RbfPubGetDataLen(&broken), testing::ExitedWithCode(1), "");
    const RbfRingBuf ring = Whole("ab");
    EXPECT_EXIT(RbfPubGetChar(&ring, 2), testing::ExitedWithCode(1), "");
}

}  // namespace
