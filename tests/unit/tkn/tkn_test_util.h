// Helpers shared by the token-extraction tests: a line that owns its bytes
// and may be split into two segments, and a token's text as a string.
#pragma once

#include <string>

#include "rbfpublic.h"
#include "tknpublic.h"

// A source line held in two strings and viewed through a ring buffer whose
// segment 0 is mHead and segment 1 is mTail. Not copyable: the view points
// into the strings.
class TestLine {
public:
    explicit TestLine(std::string head, std::string tail = "") : mHead(std::move(head)), mTail(std::move(tail)) {
        RbfPubInitEmpty(&mRing);
        if (mHead.empty()) return;
        RbfPubInitFromBuffer(&mRing, mHead.data(), static_cast<std::uint16_t>(mHead.size()));
        mRing.mBuffer[1].u.mpuData = reinterpret_cast<const std::uint8_t*>(mTail.data());
        mRing.mBuffer[1].mnLen = static_cast<std::uint16_t>(mTail.size());
    }
    TestLine(const TestLine&) = delete;
    TestLine& operator=(const TestLine&) = delete;

    const RbfRingBuf* Ring() const { return &mRing; }
    std::uint16_t Length() const { return static_cast<std::uint16_t>(mHead.size() + mTail.size()); }

private:
    std::string mHead;
    std::string mTail;
    RbfRingBuf mRing;
};

// The bytes of a view, segment 0 then segment 1.
inline std::string TextOf(const RbfRingBuf& ring) {
    std::string text;
    for (const RbfSegment& seg : ring.mBuffer) {
        if (seg.mnLen != 0) text.append(reinterpret_cast<const char*>(seg.u.mpuData), seg.mnLen);
    }
    return text;
}
