// Two-segment ring buffer: a non-owning view of a byte string that lies in at
// most two contiguous pieces. Every line, token, name, file name and string
// literal travels through the compiler as one of these; nothing is copied
// while text is inspected, compared, split or hashed.
//
// Invariant: segment 1 is empty whenever segment 0 is empty. A segment of
// length 0 may keep a stale pointer; only the length says whether it holds
// data. The bytes are not terminated and may hold any value.
#pragma once

#include <cstdint>

struct RbfSegment {
    union {
        const std::uint8_t* mpuData;
    } u;
    std::uint16_t mnLen;
};

struct RbfRingBuf {
    RbfSegment mBuffer[2];
};

// Both pointers null, both lengths 0; a null ring is ignored.
void RbfPubInitEmpty(RbfRingBuf* pRingBuf);
// Segment 0 = the NUL-terminated text (null gives an empty buffer); a text
// longer than 65535 bytes is viewed up to its first 65535 bytes.
void RbfPubInitFromString(RbfRingBuf* pRingBuf, const char* pText);
// Segment 0 = (pData, nLen); a null pointer requires nLen 0.
void RbfPubInitFromBuffer(RbfRingBuf* pRingBuf, const void* pData, std::uint16_t nLen);

// Total length of both segments (0 for a null ring); asserts the segment
// invariant.
std::uint16_t RbfPubGetDataLen(const RbfRingBuf* pRingBuf);
// The byte of a one-byte view (which lies in segment 0), or -1 for any
// other length. Inline: operators, brackets and separators are tested so.
inline int RbfPubSoleByte(const RbfRingBuf* pRingBuf) {
    const bool fOneByte = pRingBuf->mBuffer[0].mnLen == 1 && pRingBuf->mBuffer[1].mnLen == 0;
    return fOneByte ? pRingBuf->mBuffer[0].u.mpuData[0] : -1;
}
// Byte at a logical index across the seam; the index must be in range.
std::uint8_t RbfPubGetChar(const RbfRingBuf* pRingBuf, std::uint16_t nIndex);
// Copies at most nLinearBufLen-1 bytes and a terminating zero; returns the
// number of bytes copied (the text is cut silently when it does not fit).
std::uint16_t RbfPubCopyToLinear(const RbfRingBuf* pRingBuf, char* pLinearBuf,
                                 std::uint16_t nLinearBufLen);

// True when the NUL-terminated text holds exactly the buffer's bytes.
bool RbfPubIsEqualString(const RbfRingBuf* pRingBuf, const char* pText);
// The same, case-folded (letters a..z only): the comparison for keywords,
// operators, directive words and event names.
bool RbfPubIsEqualStringNoCase(const RbfRingBuf* pRingBuf, const char* pText);
// True when the byte at nPos equals ch (exactly, or case-folded when fExact
// is false); false when nPos is beyond the data.
bool RbfPubIsCharAt(const RbfRingBuf* pRingBuf, std::uint16_t nPos, std::uint8_t ch, bool fExact);
// True when both views hold the same bytes, wherever their seams lie.
bool RbfPubIsEqual(const RbfRingBuf* pA, const RbfRingBuf* pB, bool fExact);

// Shortens the view to nNewLen bytes (0 also clears the pointers); a length
// at or beyond the data changes nothing.
void RbfPubTruncate(RbfRingBuf* pRingBuf, std::uint16_t nNewLen);
// Drops nCount bytes from the front (all of them when nCount is at least the
// length); returns the remaining length.
std::uint16_t RbfPubSkip(RbfRingBuf* pRingBuf, std::uint16_t nCount);
// Cuts the view just after the first occurrence of ch (searching segment 0,
// then segment 1); false, and no change, when absent.
bool RbfPubCutAfterChar(RbfRingBuf* pRingBuf, std::uint8_t ch);
// Removes an opening double quote and, only then, a closing one; a lone
// opening quote is removed too.
void RbfPubStripQuotes(RbfRingBuf* pRingBuf);
// Case-folded CRC-16 over both segments, finalised; an empty buffer returns
// nStart unchanged. With nStart 0xFFFF this is the name hash.
std::uint16_t RbfPubCrc16(std::uint16_t nStart, const RbfRingBuf* pRingBuf);

// Module start-up entries (empty).
void RbfPubModuleCheck();
void RbfPubModuleInit();
