// Small shared text and checksum routines: CRC-16, the escape decoder of
// string literals, hex digit values, the file-name character test and a byte
// search. Character classes are plain byte values, independent of locale.
#pragma once

#include <cstddef>
#include <cstdint>

// Reflected CRC-16 (polynomial 0x8408) from nStart over the bytes, then
// finalised (complemented, bytes swapped).
std::uint16_t MscPubCrc16(std::uint16_t nStart, const std::uint8_t* pData, std::size_t nLen);
// The register after the case-folded update (letters a..z upper-cased first).
std::uint16_t MscPubCrc16UpdateNoCase(std::uint16_t nReg, const std::uint8_t* pData, std::size_t nLen);
// Finalisation: complement, then swap the two bytes.
std::uint16_t MscPubCrc16Final(std::uint16_t nReg);

// Upper-cases the letters a..z only; every other byte is returned unchanged.
// This is the case folding of every case-insensitive comparison and hash.
constexpr std::uint8_t MscPubFoldCase(std::uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - ('a' - 'A')) : ch;
}

// True for 0-9, A-F and a-f.
constexpr bool MscPubIsHexDigit(std::uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (MscPubFoldCase(ch) >= 'A' && MscPubFoldCase(ch) <= 'F');
}

// Escape decoder states. The low byte of a state value is the state; in
// state MSC_DEESC_HEX1 bits 12-15 hold the first hex digit.
constexpr std::uint16_t MSC_DEESC_NORMAL = 0;
constexpr std::uint16_t MSC_DEESC_BACKSLASH = 1;
constexpr std::uint16_t MSC_DEESC_HEX1 = 2;
constexpr std::uint16_t MSC_DEESC_QUOTE = 3;
constexpr std::uint16_t MSC_DEESC_INVALID = 4;
constexpr std::uint16_t MSC_DEESC_REFUSED = 5;

// Receives one decoded byte; returns true when it stored it.
using MscByteSink = bool (*)(void* pSinkCtx, std::uint8_t byte);

// Decodes pText from nStartState, handing each byte to pSink. *pnLen is the
// text length on entry and the number of bytes output on return. Returns the
// end state (carry it into the next piece of the same text). Decoding stops
// in MSC_DEESC_INVALID at a bad escape and in MSC_DEESC_REFUSED when the sink
// refuses a byte; a start state that is already one of these two is returned
// unchanged with nothing output. An empty or null text, or a null sink,
// returns the start state with *pnLen 0.
std::uint16_t MscPubDeEscape(MscByteSink pSink, void* pSinkCtx, std::uint16_t nStartState,
                             const std::uint8_t* pText, std::size_t* pnLen);

// Value 0..15 of a hexadecimal digit character (asserts on anything else).
std::uint8_t MscPubHexDigitValue(char ch);
// True when the character may appear in a file name.
bool MscPubIsFileNameChar(char ch);
// Index of the first byte equal to ch, or -1 (nBufLen at most 0x7FFF).
int MscPubFindByte(const std::uint8_t* pBuf, std::size_t nBufLen, std::uint8_t ch);

// Module start-up entries (empty).
void MscPubModuleCheck();
void MscPubModuleInit();
