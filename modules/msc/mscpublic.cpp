// CRC-16, hex digit values, the file-name character test and the byte search.
// The escape decoder lives in mscpubescape.cpp.
#include "mscpublic.h"

#include <array>
#include <cctype>

#include "sysassert.h"

namespace {

// Reflected form of the CRC-16 polynomial 0x1021.
constexpr std::uint16_t CRC16_POLY_REFLECTED = 0x8408;

// Feeds the 8 bits of one byte, least significant first, into the register.
constexpr std::uint16_t CrcUpdateByte(std::uint16_t nReg, std::uint8_t ch) {
    for (int nBit = 0; nBit < 8; ++nBit) {
        const bool fFeedback = ((nReg ^ ch) & 1) != 0;
        nReg = static_cast<std::uint16_t>(nReg >> 1);
        if (fFeedback) nReg ^= CRC16_POLY_REFLECTED;
        ch = static_cast<std::uint8_t>(ch >> 1);
    }
    return nReg;
}

// The register change of each byte value, so that a byte costs one lookup:
// (reg >> 8) ^ table[(reg ^ byte) & 0xFF] equals eight bit steps.
constexpr std::array<std::uint16_t, 256> BuildCrcTable() {
    std::array<std::uint16_t, 256> anTable{};
    for (unsigned n = 0; n < 256; ++n) anTable[n] = CrcUpdateByte(0, static_cast<std::uint8_t>(n));
    return anTable;
}
constexpr std::array<std::uint16_t, 256> kanCrcTable = BuildCrcTable();

constexpr std::uint16_t CrcUpdateByteFast(std::uint16_t nReg, std::uint8_t ch) {
    return static_cast<std::uint16_t>((nReg >> 8) ^ kanCrcTable[(nReg ^ ch) & 0xFF]);
}
static_assert(CrcUpdateByteFast(0xFFFF, 'A') == CrcUpdateByte(0xFFFF, 'A'));
static_assert(CrcUpdateByteFast(0x1234, 0xC3) == CrcUpdateByte(0x1234, 0xC3));

// The case folding of every byte value, so that a name byte costs one
// lookup more than a plain one.
constexpr std::array<std::uint8_t, 256> kaFoldedBytes = [] {
    std::array<std::uint8_t, 256> aFolded{};
    for (unsigned n = 0; n < 256; ++n) aFolded[n] = MscPubFoldCase(static_cast<std::uint8_t>(n));
    return aFolded;
}();

// Characters that may never appear in a file name besides the control and
// non-ASCII bytes.
constexpr char FILE_NAME_FORBIDDEN[] = "\"*:<>?|";

}  // namespace

std::uint16_t MscPubCrc16UpdateNoCase(std::uint16_t nReg, const std::uint8_t* pData, std::size_t nLen) {
    for (std::size_t i = 0; i < nLen; ++i) nReg = CrcUpdateByteFast(nReg, kaFoldedBytes[pData[i]]);
    return nReg;
}

std::uint16_t MscPubCrc16Final(std::uint16_t nReg) {
    const std::uint16_t c = static_cast<std::uint16_t>(~nReg);
    return static_cast<std::uint16_t>((c << 8) | (c >> 8));
}

std::uint16_t MscPubCrc16(std::uint16_t nStart, const std::uint8_t* pData, std::size_t nLen) {
    std::uint16_t nReg = nStart;
    for (std::size_t i = 0; i < nLen; ++i) nReg = CrcUpdateByteFast(nReg, pData[i]);
    return MscPubCrc16Final(nReg);
}

std::uint8_t MscPubHexDigitValue(char chIn) {
    const unsigned char ch = static_cast<unsigned char>(chIn);
    SYS_ASSERT(isxdigit((ch)));
    if (ch <= '9') return static_cast<std::uint8_t>(ch - '0');
    return static_cast<std::uint8_t>(MscPubFoldCase(ch) - 'A' + 10);
}

bool MscPubIsFileNameChar(char chIn) {
    const unsigned char ch = static_cast<unsigned char>(chIn);
    if (ch < 32 || ch >= 128) return false;
    for (const char* p = FILE_NAME_FORBIDDEN; *p; ++p) {
        if (ch == static_cast<unsigned char>(*p)) return false;
    }
    return true;
}

int MscPubFindByte(const std::uint8_t* pBuf, std::size_t nBufLen, std::uint8_t ch) {
    // The index of a hit must fit a positive 16-bit signed value.
    SYS_ASSERT(nBufLen<=0x7FFF);
    for (std::size_t i = 0; i < nBufLen; ++i) {
        if (pBuf[i] == ch) return static_cast<int>(i);
    }
    return -1;
}

void MscPubModuleCheck() {}
void MscPubModuleInit() {}
