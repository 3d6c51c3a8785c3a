// Value types and variable spaces shared by the compiler, the compiled file
// and the module firmware: type codes, the reference flag, sizes in 16-bit
// units and in base items, display names, and the start-up self-checks.
#pragma once

#include <cstdint>

#include "systypes.h"

struct RbfRingBuf;

constexpr std::uint16_t KVLTYPE_EMPTY = 0;
constexpr std::uint16_t KVLTYPE_UWORD = 1;  // display only, never sized
constexpr std::uint16_t KVLTYPE_SWORD = 2;  // display only, never sized
constexpr std::uint16_t KVLTYPE_ULONG = 3;
constexpr std::uint16_t KVLTYPE_SLONG = 4;
// Simple types are 1..4; the limit must fit the 4-bit context field.
constexpr std::uint16_t KVLTYPE_NUMOF_SIMPLE = 5;
constexpr std::uint16_t KVLTYPE_COMPLEX_TYPE = 16;  // first complex code
constexpr std::uint16_t KVLTYPE_STRING = 16;
constexpr std::uint16_t KVLTYPE_NUMOF_COMPLEX = 17;
constexpr std::uint16_t KVLTYPE_ILLEGAL = 255;  // no type decided yet
// Set in a type code, makes it a reference to a variable of the base type.
constexpr std::uint16_t KVLTYPE_REFTYPE_MASK = 0x80;

constexpr std::uint16_t KVLVARSPACE_LOCAL = 0;
constexpr std::uint16_t KVLVARSPACE_GLOBAL = 1;
constexpr std::uint16_t KVLVARSPACE_SUPER = 2;
constexpr std::uint16_t KVLVARSPACE_NUMOF = 3;

// Base type of a code (reference flag cleared).
constexpr std::uint16_t KvlBaseType(std::uint16_t nType) { return nType & 0xFF7F; }
// True for complex codes (and for every reference code, which is above them).
constexpr bool KvlIsComplex(std::uint16_t nType) { return nType >= KVLTYPE_COMPLEX_TYPE; }

// A complex item: 4 words whose first word is the type code. The module
// firmware builds these; the compiler only needs their size.
struct SKvlComplexTEMPLATE1 {
    UI16 mType;
    UI16 mnWord1;
    UI32 mnLong;
};
struct SKvlComplexTEMPLATE2 {
    UI16 mType;
    UI16 maWords[3];
};
struct SKvlComplexUI16ARRAY {
    UI16 maWords[4];
};
// A script string: length in bytes and the firmware's 32-bit data address.
struct SKvlComplexSTRING {
    UI16 mType;
    UI16 mnLen;
    UI32 mnData;
};
// A reference (type = base type | KVLTYPE_REFTYPE_MASK): two words that
// locate the target, set by whoever creates the reference, and its space.
struct SKvlComplexREFERENCE {
    UI16 mType;
    UI16 maLocation[2];
    UI16 mnMemSpace;
};
union UKvlComplexVar {
    SKvlComplexTEMPLATE1 msGeneric;
    SKvlComplexTEMPLATE2 msTemplate2;
    SKvlComplexUI16ARRAY msWords;
    SKvlComplexSTRING msString;
    SKvlComplexREFERENCE msReference;
};

// Size of one value in 16-bit units: EMPTY 0, ULONG/SLONG 2, any code >= 16
// is 4. Any other code is a developer failure.
std::uint16_t KvlPubSizeOfInUI16(std::uint16_t nType);
// Size in the unit of the holding memory block: EMPTY 0, ULONG/SLONG 2, any
// code >= 16 is 1. Any other code is a developer failure.
std::uint16_t KvlPubSizeOfInBaseItems(std::uint16_t nType);

// Display name of a type code ("SLONG", "POINTER to STRING", ...); unnamed
// codes are formatted into a shared buffer that the next call overwrites.
const char* KvlPubTypeName(std::uint16_t nType);
// Display name of a variable space ("Local", "Global", "Super", "Unknown_%d"
// in a shared buffer).
const char* KvlPubSpaceName(std::uint16_t nSpace);
// The p-code suffix letter of a space: 'L', 'G' or 'S'.
char KvlPubSpaceLetter(std::uint16_t nSpace);

// Default type of a variable, argument or FUNCTION name: STRING when it ends
// in '$', SLONG otherwise, EMPTY for an empty name.
std::uint16_t KvlPubTypeOfName(const RbfRingBuf* pName);

// Module start-up check: the value-type self-checks, then the language hash.
void KvlPubModuleCheck();
void KvlPubModuleInit();
