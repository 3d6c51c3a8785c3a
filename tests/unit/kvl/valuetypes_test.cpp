// Value types and spaces: sizes, display names, default types of names and
// type keywords, and the start-up self-check.
#include <gtest/gtest.h>

#include <string>

#include "kvgplatform.h"
#include "kvlpublic.h"
#include "rbfpublic.h"

namespace {

// Each type has two sizes, one in 16-bit units and one in base items. ULONG and SLONG take two of
// each. STRING, any reference and ILLEGAL take four units that count as one item.
TEST(KvlSizes, SizedTypes) {
    struct Case {
        std::uint16_t mnType;
        std::uint16_t mnUnits;
        std::uint16_t mnItems;
    };
    const Case cases[] = {
        {KVLTYPE_EMPTY, 0, 0},
        {KVLTYPE_ULONG, 2, 2},
        {KVLTYPE_SLONG, 2, 2},
        {KVLTYPE_STRING, 4, 1},
        {KVLTYPE_REFTYPE_MASK | KVLTYPE_STRING, 4, 1},
        {KVLTYPE_REFTYPE_MASK | KVLTYPE_SLONG, 4, 1},  // a reference is a complex item
        {KVLTYPE_ILLEGAL, 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KvlPubSizeOfInUI16(c.mnType), c.mnUnits) << c.mnType;
        EXPECT_EQ(KvlPubSizeOfInBaseItems(c.mnType), c.mnItems) << c.mnType;
    }
}

// A type code with no size ends the process with exit code 1 instead of returning a size. This
// covers the word types and the unnamed codes 5 and 15. Each call therefore runs in its own
// death-test child.
TEST(KvlSizesDeathTest, UnsizedTypesStopTheRun) {
    for (const std::uint16_t nType : {KVLTYPE_UWORD, KVLTYPE_SWORD, std::uint16_t{5}, std::uint16_t{15}}) {
        EXPECT_EXIT(KvlPubSizeOfInUI16(nType), testing::ExitedWithCode(1), "") << nType;
        EXPECT_EXIT(KvlPubSizeOfInBaseItems(nType), testing::ExitedWithCode(1), "") << nType;
    }
}

// A named code gets fixed text, and setting the 0x80 bit adds the POINTER to prefix. Any other
// code is shown as two hex digits: the whole byte, with the prefix when the bit is set. For
// example, 0x85 becomes VarType = POINTER to 85.
TEST(KvlNames, TypeNames) {
    struct Case {
        std::uint16_t mnType;
        const char* mpName;
    };
    const Case cases[] = {
        {0x00, "EMPTY ?????"},
        {0x01, "UWORD_donotuse"},
        {0x02, "SWORD_donotuse"},
        {0x03, "ULONG"},
        {0x04, "SLONG"},
        {0x10, "STRING"},
        {0x81, "POINTER to UWORD_donotuse"},
        {0x82, "POINTER to SWORD_donotuse"},
        {0x83, "POINTER to ULONG"},
        {0x84, "POINTER to SLONG"},
        {0x90, "POINTER to STRING"},
        {0x85, "VarType = POINTER to 85"},
        {0x05, "VarType = 05"},
        {0xFF, "VarType = POINTER to FF"},
    };
    for (const Case& c : cases) EXPECT_STREQ(KvlPubTypeName(c.mnType), c.mpName) << c.mnType;
}

// Unnamed codes are formatted into one shared buffer, so the second call overwrites the text the
// first pointer sees.
TEST(KvlNames, UnnamedCodesShareOneBuffer) {
    const char* pFirst = KvlPubTypeName(0x05);
    const char* pSecond = KvlPubTypeName(0x06);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_STREQ(pFirst, "VarType = 06");
}

// Space values past the named ones, KVLVARSPACE_NUMOF itself among them, are named Unknown_
// followed by the value in decimal.
TEST(KvlNames, Spaces) {
    EXPECT_STREQ(KvlPubSpaceName(KVLVARSPACE_LOCAL), "Local");
    EXPECT_STREQ(KvlPubSpaceName(KVLVARSPACE_GLOBAL), "Global");
    EXPECT_STREQ(KvlPubSpaceName(KVLVARSPACE_SUPER), "Super");
    EXPECT_STREQ(KvlPubSpaceName(KVLVARSPACE_NUMOF), "Unknown_3");
    EXPECT_STREQ(KvlPubSpaceName(200), "Unknown_200");
    EXPECT_EQ(KvlPubSpaceLetter(KVLVARSPACE_LOCAL), 'L');
    EXPECT_EQ(KvlPubSpaceLetter(KVLVARSPACE_GLOBAL), 'G');
    EXPECT_EQ(KvlPubSpaceLetter(KVLVARSPACE_SUPER), 'S');
}

// A trailing $ makes a name a STRING. Any other non-empty name is SLONG, even one with a leading
// $. The empty name gets the EMPTY type.
TEST(KvlTypes, DefaultTypeOfName) {
    struct Case {
        const char* mpName;
        std::uint16_t mnType;
    };
    const Case cases[] = {
        {"A$", KVLTYPE_STRING},
        {"name$", KVLTYPE_STRING},
        {"A", KVLTYPE_SLONG},
        {"A1", KVLTYPE_SLONG},
        {"$A", KVLTYPE_SLONG},
        {"", KVLTYPE_EMPTY},
    };
    for (const Case& c : cases) {
        RbfRingBuf name;
        RbfPubInitFromString(&name, c.mpName);
        EXPECT_EQ(KvlPubTypeOfName(&name), c.mnType) << c.mpName;
    }
}

// Running the self-check also sets the language hash, so the two words read here are the ones the
// language hash test expects.
TEST(KvlModuleCheck, PassesAndComputesLanguageHash) {
    KvlPubModuleCheck();
    EXPECT_EQ(KvgPubLanguageHash(0), 0x014E);
    EXPECT_EQ(KvgPubLanguageHash(1), 0xF0E6);
}

}  // namespace
