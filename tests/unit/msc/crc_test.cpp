// CRC-16 check values: the plain form behind the language hash and the
// case-folded form behind every name hash.
#include <gtest/gtest.h>

#include <cstring>

#include "mscpublic.h"

namespace {

const std::uint8_t* Bytes(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }

std::uint16_t PlainCrc(const char* pText) { return MscPubCrc16(0xFFFF, Bytes(pText), std::strlen(pText)); }

std::uint16_t NameHash(const char* pText) {
    return MscPubCrc16Final(MscPubCrc16UpdateNoCase(0xFFFF, Bytes(pText), std::strlen(pText)));
}

TEST(MscCrc16, PlainCheckValues) {
    EXPECT_EQ(PlainCrc("123456789"), 0x6E90);  // the standard check string, bytes swapped
    EXPECT_EQ(PlainCrc("abc"), 0x259E);
    EXPECT_NE(PlainCrc("abc"), PlainCrc("ABC"));
}

TEST(MscCrc16, CaseFoldedNameHash) {
    EXPECT_EQ(NameHash("abc"), 0x2F9F);
    EXPECT_EQ(NameHash("ABC"), 0x2F9F);
    EXPECT_EQ(NameHash("aBc"), 0x2F9F);
    // Only a..z fold: bytes above 'z' and the byte below 'a' stay distinct.
    EXPECT_NE(NameHash("{"), NameHash("["));
    EXPECT_NE(NameHash("\xE1"), NameHash("\xC1"));
}

TEST(MscCrc16, EmptyInputAndFinalisation) {
    EXPECT_EQ(MscPubCrc16(0x1234, nullptr, 0), MscPubCrc16Final(0x1234));
    EXPECT_EQ(MscPubCrc16UpdateNoCase(0x1234, nullptr, 0), 0x1234);
    EXPECT_EQ(MscPubCrc16Final(0x0000), 0xFFFF);
    EXPECT_EQ(MscPubCrc16Final(0x12F0), 0x0FED);  // ~0x12F0 = 0xED0F, bytes swapped
}

TEST(MscCrc16, UpdateCarriesAcrossPieces) {
    const std::uint16_t nWhole = MscPubCrc16UpdateNoCase(0xFFFF, Bytes("print"), 5);
    const std::uint16_t nSplit = MscPubCrc16UpdateNoCase(MscPubCrc16UpdateNoCase(0xFFFF, Bytes("PRI"), 3), Bytes("nt"), 2);
    EXPECT_EQ(nWhole, nSplit);
}

}  // namespace
