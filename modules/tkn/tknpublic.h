// Token extraction: a line extract walks one source line and yields tokens on
// demand as views into the line (no token list is ever built), each with its
// length, its quick code and the white space that preceded it.
#pragma once

#include <cstdint>

#include "rbfpublic.h"
#include "sysassert.h"
#include "systypes.h"

struct TknLineExtract {
    const RbfRingBuf* mpLine;    // the line being read; not owned
    std::uint16_t mnOffset;      // position of the next scan across both segments
    RbfRingBuf msToken;          // the current token, a view into the line
    std::int16_t mnSpaceCount;   // white-space bytes skipped before the token
    std::uint16_t mnTokenLen;    // 0 = no token (end of line or comment)
    std::uint16_t mnQuickCode;   // length (max 255) << 8 | upper-cased first byte
    std::uint16_t mnTokenStart;  // position of the token's first byte in the line
    // The name hash of the token, once asked for (see TknPubTokenHash).
    bool mfTokenHashKept;
    std::uint16_t mnTokenHash;
    // The last scan, kept so that peeking at a token and then taking it scans
    // the line once: its key (see TknScanKey; 0 when none is kept) and its
    // result. The token fields above are that scan's.
    std::uint32_t mnScanKey;
    ResultCode mnScanResult;
};

// The key of a scan: the offset it starts from and whether it recognises
// comments, in one word that is never 0, so that a kept scan is found by one
// comparison.
constexpr std::uint32_t TknScanKey(std::uint16_t nOffset, bool fComments) {
    return (std::uint32_t{nOffset} << 2) | 2u | (fComments ? 1u : 0u);
}

// Quick code of a name: length (at most 255) times 256 plus its upper-cased
// first byte; 0 for an empty name. Vocabulary tables carry the same code in
// every row.
std::uint16_t TknPubQuickCode(const RbfRingBuf* pToken);

// Points the extract at a line (which must outlive it): offset 0, no token.
void TknPubLineExtractInit(TknLineExtract* pLineExtract, const RbfRingBuf* pSrcLine);
// Back to the start of the same line: offset 0, no token.
void TknPubLineExtractReset(TknLineExtract* pLineExtract);

// The token operations below scan from the offset, skip white space (every
// byte up to 0x20 and from 0x80 on), and fill the token view, its length,
// quick code and space count. The end of the line, and a comment when
// comments are recognised, give the empty token (length 0) and success; a
// comment also moves the offset to the end of the line. A failed scan
// (TKN_UNTERMINATED_STRING) leaves the offset unchanged and the length 0.

// Scans the next token (comments recognised) without taking it. The last
// scan is kept, so that peeking at a token and then taking it scans the line
// once: a scan from the same offset in the same comment mode is answered
// from it (a comment moves the offset, so its scan is never kept).
ResultCode TknPubScanAndKeep(TknLineExtract* pLineExtract, bool fComments);
inline ResultCode TknPubPeekNextToken(TknLineExtract* pLineExtract) {
    if (pLineExtract->mnScanKey == TknScanKey(pLineExtract->mnOffset, true)) return pLineExtract->mnScanResult;
    return TknPubScanAndKeep(pLineExtract, true);
}
// Takes the next token (comments recognised): the offset moves past it.
// Inline, like the peek it is made of.
inline ResultCode TknPubGetNextToken(TknLineExtract* pLineExtract);
// Takes the next token with comments not recognised (' and // are then
// ordinary one-byte tokens).
ResultCode TknPubGetNextTokenNoComment(TknLineExtract* pLineExtract);
// Takes the token last scanned: the offset moves just past it (for the empty
// token, past the white space before the end of the line). Inline, as the
// parsers take nearly every token they peek at.
ResultCode TknPubAcceptEmptyToken(TknLineExtract* pLineExtract);
inline ResultCode TknPubAcceptToken(TknLineExtract* pLineExtract) {
    // A non-empty token is passed by placing the offset just after it, so
    // that accepting twice does no harm.
    if (pLineExtract->mnTokenLen == 0) return TknPubAcceptEmptyToken(pLineExtract);
    pLineExtract->mnOffset = static_cast<std::uint16_t>(pLineExtract->mnTokenStart + pLineExtract->mnTokenLen);
    return 0;
}
inline ResultCode TknPubGetNextToken(TknLineExtract* pLineExtract) {
    const ResultCode nResult = TknPubPeekNextToken(pLineExtract);
    if (nResult > 255) return nResult;  // a failed scan is no token to take
    return TknPubAcceptToken(pLineExtract);
}
// Moves the offset back to the first byte of the current token, so that the
// next scan yields it again; with the empty token nothing changes.
ResultCode TknPubUngetToken(TknLineExtract* pLineExtract);
// Position of the next scan, in bytes from the start of the line.
std::uint16_t TknPubGetOffset(const TknLineExtract* pLineExtract);
// Sets the position of the next scan; an offset at or beyond the line length
// gives TOK_INVALID_LINE_POSITION and changes nothing.
ResultCode TknPubSetOffset(TknLineExtract* pLineExtract, std::uint16_t nOffset);
// Name hash of a name: case-insensitive CRC-16 from 0xFFFF. Every symbol
// (variable, routine) is found by this hash alone.
std::uint16_t TknPubNameHash(const RbfRingBuf* pName);
// Name hash of the current token, computed once per token: the lookups of
// a token as a variable and then as a routine share it.
std::uint16_t TknPubTokenHash(TknLineExtract* pLineExtract);
// True when the token is not empty and begins with a double quote.
bool TknPubIsStringToken(const RbfRingBuf* pToken);
// True when every byte of a non-empty token is a decimal digit.
bool TknPubIsAllDigits(const RbfRingBuf* pToken);

// Constant kinds of a token, as TknPubGetConstantKind returns them.
constexpr int TKN_CONSTKIND_NONE = -1;   // cannot start a constant
constexpr int TKN_CONSTKIND_DIGITS = 0;  // begins with a digit
constexpr int TKN_CONSTKIND_DEC = 1;     // D'
constexpr int TKN_CONSTKIND_HEX = 2;     // H'
constexpr int TKN_CONSTKIND_OCT = 3;     // O'
constexpr int TKN_CONSTKIND_BIN = 4;     // B'
// The base prefix kind of a two-byte token (TKN_CONSTKIND_DEC to _BIN), or
// TKN_CONSTKIND_NONE.
int TknPubGetPrefixKind(const RbfRingBuf* pToken);
// Kind of a non-empty token: digit first, one of the base prefixes D', H',
// O', B' (any case), or none. Inline: every operand is asked first whether
// it is a number, and nearly every token is ruled out by its first byte and
// its length (every base prefix is a letter and a single quote).
inline int TknPubGetConstantKind(const RbfRingBuf* pToken) {
    SYS_ASSERT(pToken->mBuffer[0].mnLen > 0);
    const std::uint8_t first = pToken->mBuffer[0].u.mpuData[0];
    if (first >= '0' && first <= '9') return TKN_CONSTKIND_DIGITS;
    if (pToken->mBuffer[0].mnLen + pToken->mBuffer[1].mnLen != 2) return TKN_CONSTKIND_NONE;
    return TknPubGetPrefixKind(pToken);
}
// Converts the integer constant that begins at the current token (a base
// prefix takes the next token as its digits, with no white space between).
// Fails with TKN_INVALID_CONSTANT_CHAR, TKN_CONSTANT_TOO_BIG,
// TKN_UNEXPECTED_WHITESPACE_IN_CONST, or TKN_END_OF_LINE for no token;
// *pnValue is written only on success.
ResultCode TknPubParseInteger(TknLineExtract* pLineExtract, std::int32_t* pnValue);
// Takes the next token and converts it as a constant; an optional "-" or "+"
// token may precede it, white space allowed between. No constant at all is
// TKN_END_OF_LINE.
ResultCode TknPubParseSignedInteger(TknLineExtract* pLineExtract, std::int32_t* pnValue);

// Module start-up entries (empty).
void TknPubModuleCheck();
void TknPubModuleInit();
