// Token extraction. One scan finds the next token after the extract's offset
// and describes it as a view into the line; the public operations differ only
// in whether comments are recognised and whether the offset moves past the
// token. Scanning works on logical positions across the line's two segments
// and cuts the token view at the seam, so nothing is copied or allocated.
#include "tknpublic.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

#include "kvgresultcodes.h"
#include "mscpublic.h"
#include "sysassert.h"

namespace {

// Start value of the CRC-16 that serves as the name hash of identifiers.
constexpr std::uint16_t TKN_NAME_HASH_START = 0xFFFF;

// The quick code keeps the token length in its high byte.
constexpr std::uint16_t TKN_QUICKCODE_MAX_LEN = 0xFF;

// A byte whose value as a signed 8-bit number is at most this is white space:
// the control bytes, the space and every byte from 0x80 to 0xFF.
constexpr int TKN_WHITESPACE_MAX = 32;

// The space count is a signed 16-bit field; a longer run of white space is
// reported as this many. Offsets never depend on the reported count.
constexpr std::uint16_t TKN_SPACECOUNT_MAX = std::numeric_limits<std::int16_t>::max();

// Operator bytes that take the bytes directly after them into the same
// token, tried in this order. An empty follower set means "further copies of
// the first byte".
struct TknRunRule {
    std::string_view mFirst;   // bytes that start such a token
    std::string_view mFollow;  // bytes that continue it
};
constexpr TknRunRule TKN_RUN_RULES[] = {
    {":=&^|", ""},     // ::, ==, &&, ^^, ||, ===
    {"!", "="},        // !=
    {"<>?", "<>?="},   // <=, >=, <<, >>, <>
};

// The bytes that some run rule takes after the first byte of a token: its
// followers, or the first bytes themselves for the rules of repeated bytes.
constexpr std::array<bool, 256> TKN_RUN_BYTES = [] {
    std::array<bool, 256> aIsRun{};
    for (const TknRunRule& rule : TKN_RUN_RULES) {
        for (const char ch : rule.mFollow.empty() ? rule.mFirst : rule.mFollow) aIsRun[static_cast<std::uint8_t>(ch)] = true;
    }
    return aIsRun;
}();

// True when ch is one of the bytes of set (a handful at most).
constexpr bool TknInSet(std::string_view set, char ch) {
    for (const char member : set) {
        if (member == ch) return true;
    }
    return false;
}

// For each byte, 1 + the index of the first run rule it starts, or 0.
constexpr std::array<std::uint8_t, 256> TKN_RUN_RULE_OF = [] {
    std::array<std::uint8_t, 256> aRule{};
    for (std::size_t nRule = std::size(TKN_RUN_RULES); nRule-- > 0;) {
        for (const char ch : TKN_RUN_RULES[nRule].mFirst) aRule[static_cast<std::uint8_t>(ch)] = static_cast<std::uint8_t>(nRule + 1);
    }
    return aRule;
}();

// Integer bases, one row per base prefix in the order of the constant kinds
// 1 to 4 (D', H', O', B'); row 0 also serves plain decimal constants.
struct TknBase {
    const char* mpPrefix;            // the base prefix word, upper case
    std::uint32_t mnRadix;           // value of one digit position
    std::uint32_t mnMaxBeforeDigit;  // a larger value cannot take another digit
    std::uint32_t mnMaxValue;        // largest value of a constant in this base
};
constexpr TknBase TKN_BASES[] = {
    {"D'", 10, 214748364, 0x7FFFFFFF},  // decimal: signed 32-bit range
    {"H'", 16, 0x0FFFFFFF, 0xFFFFFFFF}, // hexadecimal: any 32-bit pattern
    {"O'", 8, 0x1FFFFFFF, 0xFFFFFFFF},  // octal
    {"B'", 2, 0x7FFFFFFF, 0xFFFFFFFF},  // binary
};
constexpr int TKN_BASE_DECIMAL = 0;
constexpr int TKN_BASE_HEX = 1;
static_assert(std::size(TKN_BASES) == TKN_CONSTKIND_BIN, "one base per prefix kind");

// True for the white-space bytes described at TKN_WHITESPACE_MAX.
bool TknIsWhiteSpace(std::uint8_t ch) { return static_cast<std::int8_t>(ch) <= TKN_WHITESPACE_MAX; }

// The bytes a word is made of: ASCII letters, digits, '_' and '$'.
constexpr std::array<bool, 256> TKN_WORD_BYTES = [] {
    std::array<bool, 256> aIsWord{};
    for (int ch = 0; ch < 256; ++ch) {
        aIsWord[ch] = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                      ch == '$';
    }
    return aIsWord;
}();

// True for the bytes a word is made of.
bool TknIsWordByte(std::uint8_t ch) { return TKN_WORD_BYTES[ch]; }

// Byte at a logical position of the line; the position must be below the
// line's length.
std::uint8_t TknByteAt(const RbfRingBuf& line, std::uint16_t nPos) {
    const std::uint16_t nLen0 = line.mBuffer[0].mnLen;
    return nPos < nLen0 ? line.mBuffer[0].u.mpuData[nPos] : line.mBuffer[1].u.mpuData[nPos - nLen0];
}

// View of nLen bytes of the line from nStart (both within the line), cut at
// the seam when the bytes cross it.
RbfRingBuf TknSliceOfLine(const RbfRingBuf& line, std::uint16_t nStart, std::uint16_t nLen) {
    const RbfSegment& seg0 = line.mBuffer[0];
    const RbfSegment& seg1 = line.mBuffer[1];
    RbfRingBuf slice{};
    if (nLen == 0) return slice;
    if (nStart >= seg0.mnLen) {
        RbfPubInitFromBuffer(&slice, seg1.u.mpuData + (nStart - seg0.mnLen), nLen);
        return slice;
    }
    const auto nInSeg0 = static_cast<std::uint16_t>(std::min<unsigned>(nLen, seg0.mnLen - nStart));
    RbfPubInitFromBuffer(&slice, seg0.u.mpuData + nStart, nInSeg0);
    if (nLen > nInSeg0) {
        slice.mBuffer[1].u.mpuData = seg1.u.mpuData;
        slice.mBuffer[1].mnLen = static_cast<std::uint16_t>(nLen - nInSeg0);
    }
    return slice;
}

// The bytes of a line as the scanner reads them, by logical position: from
// one piece of memory when the line lies in one segment (the usual case),
// across the seam otherwise. SliceInto sets a view to the nLen bytes from
// nStart.
struct TknLinearBytes {
    const std::uint8_t* mpData;
    std::uint8_t operator()(std::uint16_t nPos) const { return mpData[nPos]; }
    void SliceInto(RbfRingBuf* pSlice, std::uint16_t nStart, std::uint16_t nLen) const {
        pSlice->mBuffer[0].u.mpuData = mpData + nStart;
        pSlice->mBuffer[0].mnLen = nLen;
        pSlice->mBuffer[1].u.mpuData = nullptr;
        pSlice->mBuffer[1].mnLen = 0;
    }
};
struct TknSeamBytes {
    const RbfRingBuf* mpLine;
    std::uint8_t operator()(std::uint16_t nPos) const { return TknByteAt(*mpLine, nPos); }
    void SliceInto(RbfRingBuf* pSlice, std::uint16_t nStart, std::uint16_t nLen) const {
        *pSlice = TknSliceOfLine(*mpLine, nStart, nLen);
    }
};

// Position just after the bytes from nPos on that belong to the set
// (nPos..nEnd lie within the line).
template <typename Bytes>
std::uint16_t TknRunEnd(const Bytes& at, std::uint16_t nPos, std::uint16_t nEnd, std::string_view set) {
    while (nPos < nEnd && TknInSet(set, static_cast<char>(at(nPos)))) ++nPos;
    return nPos;
}

// End of the word starting at nStart: word bytes, then a single quote that
// closes the word when one follows directly (so H' is one word).
template <typename Bytes>
std::uint16_t TknWordEnd(const Bytes& at, std::uint16_t nStart, std::uint16_t nEnd) {
    std::uint16_t nPos = nStart;
    while (nPos < nEnd && TknIsWordByte(at(nPos))) ++nPos;
    if (nPos < nEnd && at(nPos) == '\'') ++nPos;
    return nPos;
}

// End of the string literal whose opening quote is at nStart. The literal
// ends before the first other byte that follows an odd number of quotes after
// the opening one, so a doubled quote stays inside. *pfClosed tells whether
// the closing quote was found before the end of the line.
template <typename Bytes>
std::uint16_t TknStringEnd(const Bytes& at, std::uint16_t nStart, std::uint16_t nEnd, bool* pfClosed) {
    unsigned nQuotes = 0;
    std::uint16_t nPos = static_cast<std::uint16_t>(nStart + 1);
    for (; nPos < nEnd; ++nPos) {
        const bool fQuote = at(nPos) == '"';
        if (!fQuote && (nQuotes & 1) != 0) break;
        if (fQuote) ++nQuotes;
    }
    *pfClosed = (nQuotes & 1) != 0;
    return nPos;
}

// End of the token that starts at nStart (not white space, not a comment).
// *pfClosed is false only for a string literal that the line cuts short.
template <typename Bytes>
std::uint16_t TknTokenEnd(const Bytes& at, std::uint16_t nStart, std::uint16_t nEnd, bool* pfClosed) {
    const std::uint8_t ch = at(nStart);
    *pfClosed = true;
    if (nEnd - nStart == 1) {
        *pfClosed = ch != '"';
        return nEnd;
    }
    if (TknIsWordByte(ch)) return TknWordEnd(at, nStart, nEnd);
    if (ch == '"') return TknStringEnd(at, nStart, nEnd, pfClosed);
    const char first = static_cast<char>(ch);
    if (const std::uint8_t nRule = TKN_RUN_RULE_OF[ch]; nRule != 0) {
        const TknRunRule& rule = TKN_RUN_RULES[nRule - 1];
        const std::string_view follow = rule.mFollow.empty() ? std::string_view(&first, 1) : rule.mFollow;
        return TknRunEnd(at, static_cast<std::uint16_t>(nStart + 1), nEnd, follow);
    }
    return static_cast<std::uint16_t>(nStart + 1);
}

// True when a comment starts at nPos: a single quote at the start of the line
// or after white space, or two slashes wherever a token would start.
template <typename Bytes>
bool TknIsCommentStart(const Bytes& at, std::uint16_t nPos, std::uint16_t nEnd, bool fAfterSpace) {
    const std::uint8_t ch = at(nPos);
    if (ch == '\'') return fAfterSpace;
    return ch == '/' && nPos + 1 < nEnd && at(static_cast<std::uint16_t>(nPos + 1)) == '/';
}

// Quick code of a token of nLen bytes (at least one) that begins with first.
std::uint16_t TknQuickCodeOf(std::uint8_t first, std::uint16_t nLen) {
    const std::uint16_t nLenPart = std::min(nLen, TKN_QUICKCODE_MAX_LEN);
    return static_cast<std::uint16_t>((nLenPart << 8) | MscPubFoldCase(first));
}

// Makes the current token the empty one: empty view, length and quick code.
void TknSetEmptyToken(TknLineExtract* pLineExtract) {
    pLineExtract->msToken = RbfRingBuf{};
    pLineExtract->mnTokenLen = 0;
    pLineExtract->mnQuickCode = 0;
    pLineExtract->mnTokenStart = 0;
}

// Clears the current token: empty view, length, quick code and space count.
void TknClearToken(TknLineExtract* pLineExtract) {
    TknSetEmptyToken(pLineExtract);
    pLineExtract->mnSpaceCount = 0;
    pLineExtract->mfTokenHashKept = false;
}

// The bytes that always make a token of their own: no white space, no word
// byte, no quote of either kind, no slash (a comment may start there) and no
// operator byte that takes further bytes into its token. Most operators,
// brackets and separators are such bytes.
constexpr std::array<bool, 256> TKN_LONE_BYTES = [] {
    std::array<bool, 256> aIsLone{};
    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<std::uint8_t>(ch);
        aIsLone[byte] = static_cast<std::int8_t>(byte) > TKN_WHITESPACE_MAX && !TKN_WORD_BYTES[byte] && byte != '"' &&
                        byte != '\'' && byte != '/' && TKN_RUN_RULE_OF[byte] == 0;
    }
    return aIsLone;
}();

// Sets the current token to the nLen bytes from nPos when fClosed; else the
// view is kept but the token is the failed scan of an unterminated string
// (length and quick code 0), TKN_UNTERMINATED_STRING.
template <typename Bytes>
ResultCode TknSetToken(TknLineExtract* pLineExtract, const Bytes& at, std::uint16_t nPos, std::uint16_t nLen,
                       bool fClosed) {
    at.SliceInto(&pLineExtract->msToken, nPos, nLen);
    if (!fClosed) {
        pLineExtract->mnTokenLen = 0;
        pLineExtract->mnQuickCode = 0;
        pLineExtract->mnTokenStart = 0;
        return TKN_UNTERMINATED_STRING;
    }
    pLineExtract->mnTokenLen = nLen;
    pLineExtract->mnTokenStart = nPos;
    pLineExtract->mnQuickCode = TknQuickCodeOf(at(nPos), nLen);
    return SUCCESS;
}

// The rest of a scan when the byte at nPos (not white space) is no word
// byte: a comment, a string literal or an operator. Out of line, so that the
// scan of words, most tokens, stays small.
template <typename Bytes>
[[gnu::noinline]] ResultCode TknScanOther(TknLineExtract* pLineExtract, bool fComments, const Bytes& at,
                                          std::uint16_t nEnd, std::uint16_t nPos, bool fAfterSpace) {
    if (fComments && TknIsCommentStart(at, nPos, nEnd, fAfterSpace)) {
        pLineExtract->mnOffset = nEnd;
        TknSetEmptyToken(pLineExtract);
        return SUCCESS;
    }
    bool fClosed = true;
    const std::uint16_t nTokenEnd = TknTokenEnd(at, nPos, nEnd, &fClosed);
    return TknSetToken(pLineExtract, at, nPos, static_cast<std::uint16_t>(nTokenEnd - nPos), fClosed);
}

// Scans the token after the offset into the extract (view, length, quick
// code, space count) without moving the offset, except that a recognised
// comment moves it to the end of the line. The end of the line gives the
// empty token. On failure the length and quick code stay 0.
template <typename Bytes>
ResultCode TknScanBytes(TknLineExtract* pLineExtract, bool fComments, const Bytes& at, std::uint16_t nEnd) {
    const std::uint16_t nScanFrom = pLineExtract->mnOffset;
    std::uint16_t nPos = nScanFrom;
    while (nPos < nEnd && TknIsWhiteSpace(at(nPos))) ++nPos;
    const std::uint16_t nSkipped = nPos > nScanFrom ? static_cast<std::uint16_t>(nPos - nScanFrom) : 0;
    pLineExtract->mnSpaceCount = static_cast<std::int16_t>(std::min(nSkipped, TKN_SPACECOUNT_MAX));
    pLineExtract->mfTokenHashKept = false;
    if (nPos >= nEnd) {
        TknSetEmptyToken(pLineExtract);
        return SUCCESS;
    }
    const std::uint8_t ch = at(nPos);
    if (TKN_LONE_BYTES[ch]) return TknSetToken(pLineExtract, at, nPos, 1, true);
    if (TknIsWordByte(ch)) {
        return TknSetToken(pLineExtract, at, nPos, static_cast<std::uint16_t>(TknWordEnd(at, nPos, nEnd) - nPos), true);
    }
    // An operator byte that could take further bytes, followed by none that
    // any operator takes (an assignment's "=" or a lone "<"), is a token of
    // its own.
    if (TKN_RUN_RULE_OF[ch] != 0 && (nPos + 1 >= nEnd || !TKN_RUN_BYTES[at(static_cast<std::uint16_t>(nPos + 1))])) {
        return TknSetToken(pLineExtract, at, nPos, 1, true);
    }
    return TknScanOther(pLineExtract, fComments, at, nEnd, nPos, nScanFrom == 0 || nSkipped > 0);
}

// The line across the seam of its two segments, out of line: nearly every
// line lies in one piece.
[[gnu::noinline]] ResultCode TknScanAcrossSeam(TknLineExtract* pLineExtract, bool fComments) {
    const RbfRingBuf& line = *pLineExtract->mpLine;
    const std::uint16_t nEnd = RbfPubGetDataLen(&line);  // asserts the segment invariant
    return TknScanBytes(pLineExtract, fComments, TknSeamBytes{&line}, nEnd);
}

// Scans the token after the offset, reading the line the cheaper way it allows.
ResultCode TknScanLine(TknLineExtract* pLineExtract, bool fComments) {
    const RbfRingBuf& line = *pLineExtract->mpLine;
    if (line.mBuffer[1].mnLen == 0) {
        return TknScanBytes(pLineExtract, fComments, TknLinearBytes{line.mBuffer[0].u.mpuData}, line.mBuffer[0].mnLen);
    }
    return TknScanAcrossSeam(pLineExtract, fComments);
}

}  // namespace

// Scans the line and keeps the scan. Kept out of line so that a scan
// answered from the kept one does not pay for the scanner's set-up.
[[gnu::noinline]] ResultCode TknPubScanAndKeep(TknLineExtract* pLineExtract, bool fComments) {
    const std::uint16_t nScanFrom = pLineExtract->mnOffset;
    const ResultCode nResult = TknScanLine(pLineExtract, fComments);
    // A comment moves the offset: such a scan is not kept.
    pLineExtract->mnScanKey = pLineExtract->mnOffset == nScanFrom ? TknScanKey(nScanFrom, fComments) : 0;
    pLineExtract->mnScanResult = nResult;
    return nResult;
}

namespace {

// TknScanLine, answered from the kept scan when the same scan was the last
// one: the parsers peek at most tokens before they take them. A comment moves
// the offset, so its scan is never kept.
ResultCode TknScan(TknLineExtract* pLineExtract, bool fComments) {
    SYS_ASSERT(pLineExtract);
    SYS_ASSERT(pLineExtract->mpLine);
    if (pLineExtract->mnScanKey == TknScanKey(pLineExtract->mnOffset, fComments)) return pLineExtract->mnScanResult;
    return TknPubScanAndKeep(pLineExtract, fComments);
}

// Scans the next token and, when the scan succeeds, moves past it.
ResultCode TknTakeToken(TknLineExtract* pLineExtract, bool fComments) {
    const ResultCode nResult = TknScan(pLineExtract, fComments);
    if (RcIsFailure(nResult)) return nResult;
    return TknPubAcceptToken(pLineExtract);
}

// Value of the digit ch in a base, or -1 when ch is no digit of that base.
int TknDigitValue(std::uint8_t ch, const TknBase& base) {
    if (!MscPubIsHexDigit(ch)) return -1;
    const std::uint32_t nValue = MscPubHexDigitValue(static_cast<char>(ch));
    return nValue < base.mnRadix ? static_cast<int>(nValue) : -1;
}

// Converts every byte of the digits view (both segments) in the given base;
// an empty view converts to 0. *pnValue is written only on success.
ResultCode TknConvertDigits(const RbfRingBuf& digits, const TknBase& base, std::uint32_t* pnValue) {
    std::uint32_t nValue = 0;
    for (const RbfSegment& seg : digits.mBuffer) {
        for (std::uint16_t i = 0; i < seg.mnLen; ++i) {
            const int nDigit = TknDigitValue(seg.u.mpuData[i], base);
            if (nDigit < 0) return TKN_INVALID_CONSTANT_CHAR;
            if (nValue > base.mnMaxBeforeDigit) return TKN_CONSTANT_TOO_BIG;
            const std::uint32_t nNext = nValue * base.mnRadix + static_cast<std::uint32_t>(nDigit);
            if (nNext > base.mnMaxValue) return TKN_CONSTANT_TOO_BIG;
            nValue = nNext;
        }
    }
    *pnValue = nValue;
    return SUCCESS;
}

// True when a decimal-looking digits view is really a hexadecimal constant:
// "0x" (lower-case x only) followed by at least one more byte.
bool TknHasHexMarker(const RbfRingBuf& digits) {
    return RbfPubGetDataLen(&digits) > 2 && RbfPubGetChar(&digits, 0) == '0' && RbfPubGetChar(&digits, 1) == 'x';
}

// True when the current token is exactly the text (case-sensitive).
bool TknTokenIs(const TknLineExtract* pLineExtract, const char* pText) {
    return RbfPubIsEqualString(&pLineExtract->msToken, pText);
}

// Takes the next token (comments recognised); the end of the line is
// TKN_END_OF_LINE.
ResultCode TknTakeRequiredToken(TknLineExtract* pLineExtract) {
    const ResultCode nResult = TknPubGetNextToken(pLineExtract);
    if (RcIsFailure(nResult)) return nResult;
    return pLineExtract->mnTokenLen == 0 ? TKN_END_OF_LINE : SUCCESS;
}

}  // namespace

std::uint16_t TknPubQuickCode(const RbfRingBuf* pToken) {
    const std::uint16_t nLen = RbfPubGetDataLen(pToken);
    return nLen == 0 ? 0 : TknQuickCodeOf(pToken->mBuffer[0].u.mpuData[0], nLen);
}

void TknPubLineExtractInit(TknLineExtract* pLineExtract, const RbfRingBuf* pSrcLine) {
    SYS_ASSERT(pLineExtract);
    SYS_ASSERT(pSrcLine);
    pLineExtract->mpLine = pSrcLine;
    TknPubLineExtractReset(pLineExtract);
}

void TknPubLineExtractReset(TknLineExtract* pLineExtract) {
    SYS_ASSERT(pLineExtract);
    pLineExtract->mnOffset = 0;
    pLineExtract->mnScanKey = 0;
    TknClearToken(pLineExtract);
}

ResultCode TknPubGetNextTokenNoComment(TknLineExtract* pLineExtract) { return TknTakeToken(pLineExtract, false); }

// The empty token passes the white space that preceded the end of the line.
ResultCode TknPubAcceptEmptyToken(TknLineExtract* pLineExtract) {
    const std::uint16_t nLineLen = RbfPubGetDataLen(pLineExtract->mpLine);
    if (pLineExtract->mnOffset < nLineLen) {
        const unsigned nAdvanced = unsigned{pLineExtract->mnOffset} + std::max<int>(pLineExtract->mnSpaceCount, 0);
        pLineExtract->mnOffset = static_cast<std::uint16_t>(std::min<unsigned>(nAdvanced, nLineLen));
    }
    return SUCCESS;
}

// The token start is taken from the token's view, so an unget after a peek
// is as safe as one after a take.
ResultCode TknPubUngetToken(TknLineExtract* pLineExtract) {
    SYS_ASSERT(pLineExtract);
    if (pLineExtract->mnTokenLen != 0) pLineExtract->mnOffset = pLineExtract->mnTokenStart;
    return SUCCESS;
}

std::uint16_t TknPubGetOffset(const TknLineExtract* pLineExtract) {
    SYS_ASSERT(pLineExtract);
    return pLineExtract->mnOffset;
}

ResultCode TknPubSetOffset(TknLineExtract* pLineExtract, std::uint16_t nOffset) {
    SYS_ASSERT(pLineExtract);
    if (nOffset >= RbfPubGetDataLen(pLineExtract->mpLine)) return TOK_INVALID_LINE_POSITION;
    pLineExtract->mnOffset = nOffset;
    return SUCCESS;
}

std::uint16_t TknPubNameHash(const RbfRingBuf* pName) {
    SYS_ASSERT(pName);
    return RbfPubCrc16(TKN_NAME_HASH_START, pName);
}

namespace {

// Name hashes of the one-byte tokens (operators, brackets, separators), which
// are looked up as names like every other token; made at start-up.
const std::array<std::uint16_t, 256> kaOneByteHashes = [] {
    std::array<std::uint16_t, 256> aHashes{};
    for (int nByte = 0; nByte < 256; ++nByte) {
        const auto byte = static_cast<std::uint8_t>(nByte);
        RbfRingBuf sName{};
        RbfPubInitFromBuffer(&sName, &byte, 1);
        aHashes[byte] = TknPubNameHash(&sName);
    }
    return aHashes;
}();

}  // namespace

std::uint16_t TknPubTokenHash(TknLineExtract* pLineExtract) {
    SYS_ASSERT(pLineExtract);
    if (!pLineExtract->mfTokenHashKept) {
        const int nByte = RbfPubSoleByte(&pLineExtract->msToken);
        pLineExtract->mnTokenHash = nByte >= 0 ? kaOneByteHashes[static_cast<std::size_t>(nByte)]
                                               : TknPubNameHash(&pLineExtract->msToken);
        pLineExtract->mfTokenHashKept = true;
    }
    return pLineExtract->mnTokenHash;
}

bool TknPubIsStringToken(const RbfRingBuf* pToken) {
    return RbfPubGetDataLen(pToken) != 0 && pToken->mBuffer[0].u.mpuData[0] == '"';
}

bool TknPubIsAllDigits(const RbfRingBuf* pToken) {
    SYS_ASSERT(pToken->mBuffer[0].mnLen > 0);
    for (const RbfSegment& seg : pToken->mBuffer) {
        for (std::uint16_t i = 0; i < seg.mnLen; ++i) {
            if (seg.u.mpuData[i] < '0' || seg.u.mpuData[i] > '9') return false;
        }
    }
    return true;
}

int TknPubGetPrefixKind(const RbfRingBuf* pToken) {
    const RbfSegment& seg0 = pToken->mBuffer[0];
    const RbfSegment& seg1 = pToken->mBuffer[1];
    const std::uint8_t second = seg0.mnLen == 2 ? seg0.u.mpuData[1] : seg1.u.mpuData[0];
    if (second != '\'') return TKN_CONSTKIND_NONE;
    for (int nRow = 0; nRow < static_cast<int>(std::size(TKN_BASES)); ++nRow) {
        if (RbfPubIsEqualStringNoCase(pToken, TKN_BASES[nRow].mpPrefix)) return TKN_CONSTKIND_DEC + nRow;
    }
    return TKN_CONSTKIND_NONE;
}

// An empty current token is TKN_END_OF_LINE rather than an assertion: a
// caller may reach here with whatever the script holds.
ResultCode TknPubParseInteger(TknLineExtract* pLineExtract, std::int32_t* pnValue) {
    SYS_ASSERT(pLineExtract);
    SYS_ASSERT(pnValue);
    if (pLineExtract->mnTokenLen == 0) return TKN_END_OF_LINE;
    const int nKind = TknPubGetConstantKind(&pLineExtract->msToken);
    SYS_ASSERT(nKind <= TKN_CONSTKIND_BIN);
    if (nKind == TKN_CONSTKIND_NONE) return TKN_INVALID_CONSTANT_CHAR;

    if (nKind != TKN_CONSTKIND_DIGITS) {
        const ResultCode nResult = TknPubGetNextToken(pLineExtract);
        if (RcIsFailure(nResult)) return nResult;
        if (pLineExtract->mnSpaceCount != 0) return TKN_UNEXPECTED_WHITESPACE_IN_CONST;
    }
    RbfRingBuf digits = pLineExtract->msToken;
    int nBase = nKind == TKN_CONSTKIND_DIGITS ? TKN_BASE_DECIMAL : nKind - TKN_CONSTKIND_DEC;
    if (nBase == TKN_BASE_DECIMAL && TknHasHexMarker(digits)) {
        RbfPubSkip(&digits, 2);
        nBase = TKN_BASE_HEX;
    }
    std::uint32_t nValue = 0;
    const ResultCode nResult = TknConvertDigits(digits, TKN_BASES[nBase], &nValue);
    if (RcIsFailure(nResult)) return nResult;
    *pnValue = static_cast<std::int32_t>(nValue);
    return SUCCESS;
}

// A negated constant wraps in 32 bits, so "-H'80000000" gives the most
// negative value instead of overflowing.
ResultCode TknPubParseSignedInteger(TknLineExtract* pLineExtract, std::int32_t* pnValue) {
    SYS_ASSERT(pLineExtract);
    SYS_ASSERT(pnValue);
    ResultCode nResult = TknTakeRequiredToken(pLineExtract);
    if (RcIsFailure(nResult)) return nResult;
    const bool fNegative = TknTokenIs(pLineExtract, "-");
    if (fNegative || TknTokenIs(pLineExtract, "+")) {
        nResult = TknTakeRequiredToken(pLineExtract);
        if (RcIsFailure(nResult)) return nResult;
    }
    if (TknPubGetConstantKind(&pLineExtract->msToken) == TKN_CONSTKIND_NONE) return TKN_INVALID_CONSTANT_CHAR;
    std::int32_t nValue = 0;
    nResult = TknPubParseInteger(pLineExtract, &nValue);
    if (RcIsFailure(nResult)) return nResult;
    *pnValue = fNegative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(nValue)) : nValue;
    return SUCCESS;
}

void TknPubModuleCheck() {}
void TknPubModuleInit() {}
