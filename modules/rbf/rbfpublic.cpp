// Two-segment ring buffer views: construction, length and byte access,
// comparisons, narrowing and the case-folded name hash. No operation copies
// or allocates; every walk runs directly over the two segments.
#include "rbfpublic.h"

#include <algorithm>
#include <cstring>

#include "mscpublic.h"
#include "sysassert.h"

namespace {

// Longest text a view can describe: lengths are 16-bit.
constexpr std::size_t RBF_MAX_LEN = 0xFFFF;

// Byte at a logical index that the caller knows to be in range.
std::uint8_t ByteAt(const RbfRingBuf& ring, std::uint16_t nIndex) {
    const std::uint16_t nLen0 = ring.mBuffer[0].mnLen;
    return nIndex < nLen0 ? ring.mBuffer[0].u.mpuData[nIndex] : ring.mBuffer[1].u.mpuData[nIndex - nLen0];
}

// Byte equality, exact or case-folded.
bool SameByte(std::uint8_t a, std::uint8_t b, bool fExact) {
    return fExact ? a == b : MscPubFoldCase(a) == MscPubFoldCase(b);
}

// True when the NUL-terminated text holds exactly the buffer's bytes. The
// walk stops at the text's terminator, so a buffer longer than the text (even
// one holding a zero byte at the terminator's place) never reads past it.
bool EqualsText(const RbfRingBuf* pRingBuf, const char* pText, bool fExact) {
    SYS_ASSERT(pRingBuf);
    SYS_ASSERT(pText);
    const auto* pChar = reinterpret_cast<const std::uint8_t*>(pText);
    for (const RbfSegment& seg : pRingBuf->mBuffer) {
        for (std::uint16_t i = 0; i < seg.mnLen; ++i, ++pChar) {
            if (*pChar == 0 || !SameByte(seg.u.mpuData[i], *pChar, fExact)) return false;
        }
    }
    return *pChar == 0;
}

// Makes segment 0 the given piece and empties segment 1.
void SetSingle(RbfRingBuf* pRingBuf, const std::uint8_t* pData, std::uint16_t nLen) {
    pRingBuf->mBuffer[0].u.mpuData = pData;
    pRingBuf->mBuffer[0].mnLen = nLen;
    pRingBuf->mBuffer[1].mnLen = 0;
}

// Position just after the first ch in a segment, or 0 when it holds none.
std::uint16_t EndAfterChar(const RbfSegment& seg, std::uint8_t ch) {
    if (seg.mnLen == 0) return 0;
    const void* pHit = std::memchr(seg.u.mpuData, ch, seg.mnLen);
    if (!pHit) return 0;
    return static_cast<std::uint16_t>(static_cast<const std::uint8_t*>(pHit) - seg.u.mpuData + 1);
}

// True when the segment holds data ending in a double quote.
bool EndsInQuote(const RbfSegment& seg) { return seg.mnLen != 0 && seg.u.mpuData[seg.mnLen - 1] == '"'; }

}  // namespace

void RbfPubInitEmpty(RbfRingBuf* pRingBuf) {
    if (!pRingBuf) return;
    for (RbfSegment& seg : pRingBuf->mBuffer) {
        seg.u.mpuData = nullptr;
        seg.mnLen = 0;
    }
}

// A text longer than a view can describe is viewed up to its first 65535
// bytes rather than wrapping the 16-bit length.
void RbfPubInitFromString(RbfRingBuf* pRingBuf, const char* pText) {
    RbfPubInitEmpty(pRingBuf);
    if (!pRingBuf || !pText) return;
    const std::size_t nLen = std::min(std::strlen(pText), RBF_MAX_LEN);
    SetSingle(pRingBuf, reinterpret_cast<const std::uint8_t*>(pText), static_cast<std::uint16_t>(nLen));
}

void RbfPubInitFromBuffer(RbfRingBuf* pRingBuf, const void* pData, std::uint16_t nLen) {
    RbfPubInitEmpty(pRingBuf);
    if (!pRingBuf) return;
    if (!pData) {
        SYS_ASSERT(nLen==0);
        return;
    }
    SetSingle(pRingBuf, static_cast<const std::uint8_t*>(pData), nLen);
}

std::uint16_t RbfPubGetDataLen(const RbfRingBuf* pRingBuf) {
    if (!pRingBuf) return 0;
    SYS_ASSERT(!((pRingBuf->mBuffer[1].mnLen!=0)&&(pRingBuf->mBuffer[0].mnLen==0)));
    const unsigned nTotal = unsigned{pRingBuf->mBuffer[0].mnLen} + pRingBuf->mBuffer[1].mnLen;
    SYS_ASSERT(nTotal<=0xFFFF);
    return static_cast<std::uint16_t>(nTotal);
}

std::uint8_t RbfPubGetChar(const RbfRingBuf* pRingBuf, std::uint16_t nIndex) {
    SYS_ASSERT(nIndex < RbfPubGetDataLen(pRingBuf));
    return ByteAt(*pRingBuf, nIndex);
}

std::uint16_t RbfPubCopyToLinear(const RbfRingBuf* pRingBuf, char* pLinearBuf, std::uint16_t nLinearBufLen) {
    SYS_ASSERT(pRingBuf);
    SYS_ASSERT(pLinearBuf);
    SYS_ASSERT(nLinearBufLen>1);
    std::uint16_t nLeft = std::min<std::uint16_t>(RbfPubGetDataLen(pRingBuf), nLinearBufLen - 1);
    std::uint16_t nCopied = 0;
    for (const RbfSegment& seg : pRingBuf->mBuffer) {
        const std::uint16_t nPiece = std::min(nLeft, seg.mnLen);
        if (nPiece != 0) std::memcpy(pLinearBuf + nCopied, seg.u.mpuData, nPiece);
        nCopied = static_cast<std::uint16_t>(nCopied + nPiece);
        nLeft = static_cast<std::uint16_t>(nLeft - nPiece);
    }
    pLinearBuf[nCopied] = '\0';
    return nCopied;
}

bool RbfPubIsEqualString(const RbfRingBuf* pRingBuf, const char* pText) {
    return EqualsText(pRingBuf, pText, true);
}

bool RbfPubIsEqualStringNoCase(const RbfRingBuf* pRingBuf, const char* pText) {
    return EqualsText(pRingBuf, pText, false);
}

bool RbfPubIsCharAt(const RbfRingBuf* pRingBuf, std::uint16_t nPos, std::uint8_t ch, bool fExact) {
    if (nPos >= RbfPubGetDataLen(pRingBuf)) return false;
    if (nPos >= pRingBuf->mBuffer[0].mnLen) {
        SYS_ASSERT(pRingBuf->mBuffer[1].u.mpuData);
        SYS_ASSERT(pRingBuf->mBuffer[1].mnLen);
    }
    return SameByte(ByteAt(*pRingBuf, nPos), ch, fExact);
}

bool RbfPubIsEqual(const RbfRingBuf* pA, const RbfRingBuf* pB, bool fExact) {
    const std::uint16_t nLen = RbfPubGetDataLen(pA);
    if (nLen != RbfPubGetDataLen(pB)) return false;
    for (std::uint16_t i = 0; i < nLen; ++i) {
        if (!SameByte(ByteAt(*pA, i), ByteAt(*pB, i), fExact)) return false;
    }
    return true;
}

void RbfPubTruncate(RbfRingBuf* pRingBuf, std::uint16_t nNewLen) {
    const std::uint16_t nTotal = RbfPubGetDataLen(pRingBuf);
    if (nNewLen >= nTotal) return;
    if (nNewLen == 0) {
        RbfPubInitEmpty(pRingBuf);
    } else if (nNewLen <= pRingBuf->mBuffer[0].mnLen) {
        pRingBuf->mBuffer[0].mnLen = nNewLen;
        pRingBuf->mBuffer[1].mnLen = 0;
    } else {
        pRingBuf->mBuffer[1].mnLen = static_cast<std::uint16_t>(nNewLen - pRingBuf->mBuffer[0].mnLen);
    }
}

std::uint16_t RbfPubSkip(RbfRingBuf* pRingBuf, std::uint16_t nCount) {
    SYS_ASSERT(pRingBuf);
    const std::uint16_t nTotal = RbfPubGetDataLen(pRingBuf);
    RbfSegment& seg0 = pRingBuf->mBuffer[0];
    RbfSegment& seg1 = pRingBuf->mBuffer[1];
    if (nCount >= nTotal) {
        seg0.mnLen = 0;
        seg1.mnLen = 0;
        return 0;
    }
    if (nCount < seg0.mnLen) {
        seg0.u.mpuData += nCount;
        seg0.mnLen = static_cast<std::uint16_t>(seg0.mnLen - nCount);
    } else {
        const std::uint16_t nInSeg1 = static_cast<std::uint16_t>(nCount - seg0.mnLen);
        SetSingle(pRingBuf, seg1.u.mpuData + nInSeg1, static_cast<std::uint16_t>(seg1.mnLen - nInSeg1));
    }
    return static_cast<std::uint16_t>(nTotal - nCount);
}

// A hit in segment 0 also empties segment 1, so that the view always ends
// just after the byte.
bool RbfPubCutAfterChar(RbfRingBuf* pRingBuf, std::uint8_t ch) {
    SYS_ASSERT(pRingBuf);
    RbfSegment& seg0 = pRingBuf->mBuffer[0];
    RbfSegment& seg1 = pRingBuf->mBuffer[1];
    if (const std::uint16_t nEnd = EndAfterChar(seg0, ch)) {
        seg0.mnLen = nEnd;
        seg1.mnLen = 0;
        return true;
    }
    if (const std::uint16_t nEnd = EndAfterChar(seg1, ch)) {
        seg1.mnLen = nEnd;
        return true;
    }
    return false;
}

void RbfPubStripQuotes(RbfRingBuf* pRingBuf) {
    if (RbfPubGetDataLen(pRingBuf) == 0 || pRingBuf->mBuffer[0].u.mpuData[0] != '"') return;
    RbfSegment& seg0 = pRingBuf->mBuffer[0];
    RbfSegment& seg1 = pRingBuf->mBuffer[1];
    seg0.u.mpuData += 1;
    seg0.mnLen = static_cast<std::uint16_t>(seg0.mnLen - 1);
    if (seg1.mnLen != 0) {
        if (EndsInQuote(seg1)) seg1.mnLen = static_cast<std::uint16_t>(seg1.mnLen - 1);
        if (seg0.mnLen == 0) SetSingle(pRingBuf, seg1.u.mpuData, seg1.mnLen);
    } else if (EndsInQuote(seg0)) {
        seg0.mnLen = static_cast<std::uint16_t>(seg0.mnLen - 1);
    }
}

std::uint16_t RbfPubCrc16(std::uint16_t nStart, const RbfRingBuf* pRingBuf) {
    if (pRingBuf == nullptr) return nStart;
    const RbfSegment& seg0 = pRingBuf->mBuffer[0];
    const RbfSegment& seg1 = pRingBuf->mBuffer[1];
    if (seg0.mnLen == 0 && seg1.mnLen == 0) return nStart;
    // Names are hashed often and nearly always lie in one segment.
    std::uint16_t nReg = MscPubCrc16UpdateNoCase(nStart, seg0.u.mpuData, seg0.mnLen);
    if (seg1.mnLen != 0) nReg = MscPubCrc16UpdateNoCase(nReg, seg1.u.mpuData, seg1.mnLen);
    return MscPubCrc16Final(nReg);
}

void RbfPubModuleCheck() {}
void RbfPubModuleInit() {}
