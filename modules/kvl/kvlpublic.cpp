// Value types and variable spaces: sizes, display names, the default type of
// a name, and the start-up self-checks that end with the language hash.
#include "kvlpublic.h"

#include <string.h>

#include <cstdio>
#include <iterator>

#include "kvgplatform.h"
#include "rbfpublic.h"
#include "sysassert.h"

namespace {

// Marks a simple type that must never be sized.
constexpr std::uint16_t KVL_NO_SIZE = 0xFFFF;

// Size in 16-bit units of each simple type, indexed by type code; simple
// memory blocks count in the same unit, so this is also the base-item size.
constexpr std::uint16_t gKvlSimpleSizeUnits[] = {
    0,            // KVLTYPE_EMPTY
    KVL_NO_SIZE,  // KVLTYPE_UWORD
    KVL_NO_SIZE,  // KVLTYPE_SWORD
    2,            // KVLTYPE_ULONG
    2,            // KVLTYPE_SLONG
};

// A complex item (and a reference, which is one) takes one complex slot.
constexpr std::uint16_t KVL_COMPLEX_SIZE_UNITS = sizeof(UKvlComplexVar) / sizeof(UI16);
constexpr std::uint16_t KVL_COMPLEX_SIZE_ITEMS = 1;

struct TypeNameRow {
    std::uint16_t mnType;
    const char* mpName;
};

// Display names of the named type codes.
constexpr TypeNameRow TYPE_NAMES[] = {
    {KVLTYPE_EMPTY, "EMPTY ?????"},
    {KVLTYPE_UWORD, "UWORD_donotuse"},
    {KVLTYPE_SWORD, "SWORD_donotuse"},
    {KVLTYPE_ULONG, "ULONG"},
    {KVLTYPE_SLONG, "SLONG"},
    {KVLTYPE_STRING, "STRING"},
    {KVLTYPE_REFTYPE_MASK | KVLTYPE_UWORD, "POINTER to UWORD_donotuse"},
    {KVLTYPE_REFTYPE_MASK | KVLTYPE_SWORD, "POINTER to SWORD_donotuse"},
    {KVLTYPE_REFTYPE_MASK | KVLTYPE_ULONG, "POINTER to ULONG"},
    {KVLTYPE_REFTYPE_MASK | KVLTYPE_SLONG, "POINTER to SLONG"},
    {KVLTYPE_REFTYPE_MASK | KVLTYPE_STRING, "POINTER to STRING"},
};

struct SpaceRow {
    const char* mpName;
    char mcLetter;  // suffix of the p-code mnemonics
};

// Variable spaces, indexed by space code.
constexpr SpaceRow SPACES[] = {
    {"Local", 'L'},   // KVLVARSPACE_LOCAL
    {"Global", 'G'},  // KVLVARSPACE_GLOBAL
    {"Super", 'S'},   // KVLVARSPACE_SUPER
};
static_assert(std::size(SPACES) == KVLVARSPACE_NUMOF);

// Unnamed type and space codes are formatted here; the next one overwrites it.
char gaKvlNameBuffer[40];

// Size of a simple type from the table, or KVL_NO_SIZE for codes 1, 2 and
// 5..15 (no size exists for them).
std::uint16_t SimpleSize(std::uint16_t nType) {
    return nType < std::size(gKvlSimpleSizeUnits) ? gKvlSimpleSizeUnits[nType] : KVL_NO_SIZE;
}

// Formats the number 0 with pFormat into baBuf.
template <std::size_t N>
void FormatZero(char (&baBuf)[N], const char* pFormat) {
    std::snprintf(baBuf, N, pFormat, 0);
}

}  // namespace

std::uint16_t KvlPubSizeOfInUI16(std::uint16_t nType) {
    if (KvlIsComplex(nType)) return KVL_COMPLEX_SIZE_UNITS;
    const std::uint16_t nSize = SimpleSize(nType);
    if (nSize == KVL_NO_SIZE) SYS_FAIL("Routine KvlPubSizeOfInUI16() needs to be updated");
    return nSize;
}

std::uint16_t KvlPubSizeOfInBaseItems(std::uint16_t nType) {
    if (KvlIsComplex(nType)) return KVL_COMPLEX_SIZE_ITEMS;
    const std::uint16_t nSize = SimpleSize(nType);
    if (nSize == KVL_NO_SIZE) SYS_FAIL("Routine KvlPubSizeOfInBaseItems() needs to be updated");
    return nSize;
}

const char* KvlPubTypeName(std::uint16_t nType) {
    for (const TypeNameRow& row : TYPE_NAMES) {
        if (row.mnType == nType) return row.mpName;
    }
    if (nType & KVLTYPE_REFTYPE_MASK) {
        std::snprintf(gaKvlNameBuffer, sizeof gaKvlNameBuffer, "VarType = POINTER to %02X", nType);
    } else {
        std::snprintf(gaKvlNameBuffer, sizeof gaKvlNameBuffer, "VarType = %02X", nType);
    }
    return gaKvlNameBuffer;
}

const char* KvlPubSpaceName(std::uint16_t nSpace) {
    if (nSpace < KVLVARSPACE_NUMOF) return SPACES[nSpace].mpName;
    std::snprintf(gaKvlNameBuffer, sizeof gaKvlNameBuffer, "Unknown_%d", nSpace);
    return gaKvlNameBuffer;
}

char KvlPubSpaceLetter(std::uint16_t nSpace) { return nSpace < KVLVARSPACE_NUMOF ? SPACES[nSpace].mcLetter : '?'; }

std::uint16_t KvlPubTypeOfName(const RbfRingBuf* pName) {
    const std::uint16_t nLen = RbfPubGetDataLen(pName);
    if (nLen == 0) return KVLTYPE_EMPTY;
    return RbfPubGetChar(pName, nLen - 1) == '$' ? KVLTYPE_STRING : KVLTYPE_SLONG;
}

void KvlPubModuleCheck() {
    SYS_ASSERT(sizeof(SKvlComplexTEMPLATE1)==(sizeof(UI16)*4));
    SYS_ASSERT(sizeof(SKvlComplexUI16ARRAY)==(sizeof(UI16)*4));
    SYS_ASSERT(sizeof(SKvlComplexTEMPLATE1)==sizeof(SKvlComplexTEMPLATE2));
    SYS_ASSERT(sizeof(SKvlComplexTEMPLATE1)==sizeof(UKvlComplexVar));

    // A simple type travels in the 4-bit context field of a p-code word; a
    // complex type with the reference flag must still fit in 8 bits.
    SYS_ASSERT(KVLTYPE_NUMOF_SIMPLE <= 0x0F);
    SYS_ASSERT(KVLTYPE_NUMOF_COMPLEX <= 0x6F);

    SYS_ASSERT(KvlPubSizeOfInUI16(KVLTYPE_STRING)==(sizeof(SKvlComplexTEMPLATE1)/sizeof(UI16)));
    SYS_ASSERT(KvlPubSizeOfInUI16(KVLTYPE_EMPTY)==0);
    SYS_ASSERT(KvlPubSizeOfInBaseItems(KVLTYPE_EMPTY)==0);

    SYS_ASSERT(std::size(gKvlSimpleSizeUnits) <= KVLTYPE_NUMOF_SIMPLE);

    // The listing relies on these widths.
    char baBuf[16];
    FormatZero(baBuf, "%02X"); SYS_ASSERT(strlen((baBuf))==2);
    FormatZero(baBuf, "%04X"); SYS_ASSERT(strlen((baBuf))==4);
    FormatZero(baBuf, "%02d"); SYS_ASSERT(strlen((baBuf))==2);
    FormatZero(baBuf, "%05d"); SYS_ASSERT(strlen((baBuf))==5);
    FormatZero(baBuf, "%02o"); SYS_ASSERT(strlen((baBuf))==2);
    FormatZero(baBuf, "%05o"); SYS_ASSERT(strlen((baBuf))==5);

    KvgPubComputeLanguageHash();
}

void KvlPubModuleInit() {}
