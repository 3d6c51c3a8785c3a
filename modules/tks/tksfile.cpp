// Word-level access to the compiled file: positions in words, reads and
// patches at a position, instruction read-back, the record reads and the one
// walk of the DIM and label chains, and the escape-decoded bytes of string
// literals.
//
// Words are stored low byte first whatever the host's byte order, so every
// transfer goes through an explicit byte encoding.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <limits>

#include "fsapublic.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tkslayout.h"
#include "tkspublic.h"

namespace {

constexpr std::size_t WORD_BYTES = 2;
// A host that keeps its words low byte first moves them to and from the file
// as they are; any other host encodes them a chunk at a time.
constexpr bool HOST_WORDS_LOW_BYTE_FIRST = std::endian::native == std::endian::little;
// Words moved through one stack buffer per file transfer.
constexpr std::size_t CHUNK_WORDS = 64;
// Words after the first that a read of a long-form instruction takes at most:
// together with the first word they fill the 15-word buffers of the callers.
constexpr std::size_t LONG_FORM_READ_MAX = 14;
// The low byte of an escape decoder's state value is the state itself.
constexpr std::uint16_t DEESC_STATE_MASK = 0x00FF;

// Seeks to a word position; 32 bits because a position computed from a
// damaged length may lie beyond the 16-bit range.
bool SeekWord(FsaFile* pFile, std::uint32_t nPos) {
    return FsaPubSeek(pFile, nPos * static_cast<std::uint32_t>(WORD_BYTES));
}

// Words from their bytes, low byte first.
void DecodeWords(const std::uint8_t* pBytes, std::size_t nWords, std::uint16_t* pWords) {
    for (std::size_t i = 0; i < nWords; ++i) {
        pWords[i] = static_cast<std::uint16_t>(pBytes[2 * i] | (pBytes[2 * i + 1] << 8));
    }
}

// Reads up to nCount words at the current position; returns the whole words
// read (fewer at the end of the file).
std::size_t ReadWords(FsaFile* pFile, std::uint16_t* pWords, std::size_t nCount) {
    if constexpr (HOST_WORDS_LOW_BYTE_FIRST) {
        return FsaPubRead(pFile, pWords, nCount * WORD_BYTES, 1) / WORD_BYTES;
    }
    std::size_t nDone = 0;
    while (nDone < nCount) {
        std::array<std::uint8_t, CHUNK_WORDS * WORD_BYTES> aBytes;  // only the bytes moved are used
        const std::size_t nWant = std::min(CHUNK_WORDS, nCount - nDone);
        const std::size_t nGot = FsaPubRead(pFile, aBytes.data(), nWant * WORD_BYTES, 1) / WORD_BYTES;
        DecodeWords(aBytes.data(), nGot, pWords + nDone);
        nDone += nGot;
        if (nGot < nWant) {
            break;
        }
    }
    return nDone;
}

// Reads up to nCount words at the word position nPos without moving the
// file's position; returns the whole words read (fewer at the end of the
// file, none when the read fails).
std::size_t ReadWordsAt(FsaFile* pFile, std::uint32_t nPos, std::uint16_t* pWords, std::size_t nCount) {
    SYS_ASSERT(nCount <= CHUNK_WORDS);
    if constexpr (HOST_WORDS_LOW_BYTE_FIRST) {
        return FsaPubReadAt(pFile, nPos * WORD_BYTES, pWords, nCount * WORD_BYTES) / WORD_BYTES;
    }
    std::array<std::uint8_t, CHUNK_WORDS * WORD_BYTES> aBytes;  // only the bytes read are used
    const std::size_t nGot = FsaPubReadAt(pFile, nPos * WORD_BYTES, aBytes.data(), nCount * WORD_BYTES) / WORD_BYTES;
    DecodeWords(aBytes.data(), nGot, pWords);
    return nGot;
}

// Runs an access that may seek anywhere and then returns to the byte position
// current before it. A failed return is TKS_FILE_SEEK_ERROR; otherwise the
// access's own result.
template <typename Access>
ResultCode KeepPosition(FsaFile* pFile, Access access) {
    std::uint32_t nHere = 0;
    if (!FsaPubTell(pFile, &nHere)) {
        return TKS_FILE_SEEK_ERROR;
    }
    const ResultCode rc = access();
    if (!FsaPubSeek(pFile, nHere)) {
        return TKS_FILE_SEEK_ERROR;
    }
    return rc;
}

// A chain's records are read straight by their known size: the largest,
// a FUNCTION label record, fits this buffer.
constexpr std::size_t RECORD_READ_WORDS = TKS_FUNC_WORDS;
using ReadBack = std::array<std::uint16_t, RECORD_READ_WORDS>;

// Reads the words at nPos (as many as there are, up to the buffer's size).
ResultCode ReadRecordWordsAt(FsaFile* pFile, std::uint16_t nPos, ReadBack& aWords, std::size_t* pnRead) {
    *pnRead = ReadWordsAt(pFile, nPos, aWords.data(), aWords.size());
    return *pnRead == 0 ? TKS_FILE_READ_ERROR : 0;
}

// Whether the words read are a whole record that begins with nFirstWord
// (its p-code and length): 0, TKS_PCODEFILE_INVALID for another first
// word, TKS_FILE_READ_ERROR when the file ends inside the record.
ResultCode CheckRecord(const ReadBack& aWords, std::size_t nRead, std::uint16_t nFirstWord) {
    if (aWords[0] != nFirstWord) {
        return TKS_PCODEFILE_INVALID;
    }
    return nRead >= TksLenOf(nFirstWord) ? 0 : TKS_FILE_READ_ERROR;
}

ResultCode ReadDimAt(FsaFile* pFile, std::uint16_t nPos, TksDimRecord* pRec) {
    ReadBack aWords{};
    std::size_t nRead = 0;
    if (const ResultCode rc = ReadRecordWordsAt(pFile, nPos, aWords, &nRead); rc != 0) {
        return rc;
    }
    if (const ResultCode rc = CheckRecord(aWords, nRead, TKS_DIM_FIRST_WORD); rc != 0) {
        return rc;
    }
    pRec->mnPos = nPos;
    pRec->mnLink = aWords[TKS_DIM_POS_LINK];
    pRec->mnHash = aWords[TKS_DIM_POS_HASH];
    pRec->mnOffset = aWords[TKS_DIM_POS_OFFSET];
    pRec->mnType = aWords[TKS_DIM_POS_TYPE] & TKS_DIM_TYPE_MASK;
    pRec->mnArrayLength = aWords[TKS_DIM_POS_ARRAY_LEN];
    return 0;
}

ResultCode ReadLabelAt(FsaFile* pFile, std::uint16_t nPos, TksLabelRecord* pRec) {
    ReadBack aWords{};
    std::size_t nRead = 0;
    if (const ResultCode rc = ReadRecordWordsAt(pFile, nPos, aWords, &nRead); rc != 0) {
        return rc;
    }
    const bool fFunction = aWords[0] == TKS_FUNC_FIRST_WORD;
    if (const ResultCode rc = CheckRecord(aWords, nRead, fFunction ? TKS_FUNC_FIRST_WORD : TKS_SUB_FIRST_WORD);
        rc != 0) {
        return rc;
    }
    pRec->mnPos = nPos;
    pRec->mfFunction = fFunction;
    pRec->mnLink = aWords[TKS_LABEL_POS_LINK];
    pRec->mnHash = aWords[TKS_LABEL_POS_HASH];
    pRec->mnNumArgs = aWords[TKS_LABEL_POS_NUM_ARGS];
    pRec->mnCodeStart = aWords[TKS_LABEL_POS_CODE_START];
    pRec->mnSimpleLocals = aWords[TKS_LABEL_POS_SIMPLE_LOCAL];
    pRec->mnComplexLocals = aWords[TKS_LABEL_POS_COMPLEX_LOCAL];
    pRec->mnRetType = fFunction ? aWords[TKS_LABEL_POS_RET_TYPE] : KVLTYPE_EMPTY;
    return 0;
}

// The one chain walk: from nHead, read each record with read until one has
// nHash (copied to *pRec when pRec is not null). The end of the chain, and
// a link that does not lead further on, give rcEnd. The file's position
// does not move.
template <typename Record, typename Read>
ResultCode WalkChain(FsaFile* pFile, std::uint16_t nHead, std::uint16_t nHash, Record* pRec, Read read,
                     ResultCode rcEnd) {
    if (nHead == TKS_PLACEHOLDER) {
        return rcEnd;
    }
    std::uint16_t nPos = nHead;
    for (;;) {
        Record sRec{};
        if (const ResultCode rc = read(pFile, nPos, &sRec); rc != 0) {
            return rc;
        }
        if (sRec.mnHash == nHash) {
            if (pRec != nullptr) {
                *pRec = sRec;
            }
            return 0;
        }
        // The last record's link is the placeholder, above every position; a
        // link back would walk in a circle.
        if (sRec.mnLink == TKS_PLACEHOLDER || sRec.mnLink <= nPos) {
            return rcEnd;
        }
        nPos = sRec.mnLink;
    }
}

// Byte sink of the string writer: one byte straight into the file.
bool FileSink(void* pSinkCtx, std::uint8_t byte) {
    return FsaPubWrite(static_cast<FsaFile*>(pSinkCtx), &byte, 1, 1) == 1;
}

}  // namespace

std::uint16_t TksPubGetPos(FsaFile* pFile) {
    std::uint32_t nBytePos = 0;
    const bool fTold = FsaPubTell(pFile, &nBytePos);
    SYS_ASSERT(fTold);
    const std::uint32_t nCurFilePos = nBytePos / WORD_BYTES;
    SYS_ASSERT_TEXT(nCurFilePos < TKS_MAX_POSITIONS, "nCurFilePos<0x10000");
    return static_cast<std::uint16_t>(nCurFilePos);
}

bool TksPubSeek(FsaFile* pFile, std::uint16_t nPos) { return SeekWord(pFile, nPos); }

ResultCode TksPubReadWordAt(FsaFile* pFile, std::uint16_t nPos, std::uint16_t* pnWord) {
    SYS_ASSERT(pnWord != nullptr);
    return ReadWordsAt(pFile, nPos, pnWord, 1) == 1 ? 0 : TKS_FILE_READ_ERROR;
}

std::uint16_t TksPubWriteWords(FsaFile* pFile, const std::uint16_t* pWords, std::uint16_t nCount) {
    if constexpr (HOST_WORDS_LOW_BYTE_FIRST) {
        return static_cast<std::uint16_t>(FsaPubWrite(pFile, pWords, nCount * WORD_BYTES, 1) / WORD_BYTES);
    }
    std::size_t nDone = 0;
    while (nDone < nCount) {
        std::array<std::uint8_t, CHUNK_WORDS * WORD_BYTES> aBytes;  // only the bytes moved are used
        const std::size_t nWant = std::min(CHUNK_WORDS, nCount - nDone);
        for (std::size_t i = 0; i < nWant; ++i) {
            aBytes[2 * i] = static_cast<std::uint8_t>(pWords[nDone + i] & 0xFF);
            aBytes[2 * i + 1] = static_cast<std::uint8_t>(pWords[nDone + i] >> 8);
        }
        const std::size_t nPut = FsaPubWrite(pFile, aBytes.data(), nWant * WORD_BYTES, 1) / WORD_BYTES;
        nDone += nPut;
        if (nPut < nWant) {
            break;
        }
    }
    return static_cast<std::uint16_t>(nDone);
}

ResultCode TksPubWriteWordsAt(FsaFile* pFile, std::uint16_t nPos, const std::uint16_t* pWords,
                              std::uint16_t nCount) {
    return KeepPosition(pFile, [&]() -> ResultCode {
        if (!SeekWord(pFile, nPos)) {
            return TKS_FILE_SEEK_ERROR;
        }
        return TksPubWriteWords(pFile, pWords, nCount) == nCount ? 0 : TOK_PCODE_WRITE_ERROR;
    });
}

ResultCode TksPubReadInstruction(FsaFile* pFile, std::uint16_t* pBuf, std::uint16_t nBufLen,
                                 std::uint16_t* pnRead) {
    SYS_ASSERT(pBuf != nullptr && pnRead != nullptr && nBufLen > 0);
    *pnRead = 0;
    const std::uint32_t nStart = TksPubGetPos(pFile);
    if (ReadWords(pFile, pBuf, 1) != 1) {
        return TKS_FILE_READ_ERROR;
    }
    std::size_t nTaken = 1;      // words stored in pBuf
    std::uint32_t nWhole = 0;    // words of the whole instruction
    const std::uint16_t nLen = TksLenOf(pBuf[0]);
    if (nLen != 0) {
        nWhole = nLen;
        const std::size_t nMore = std::min<std::size_t>(nLen, nBufLen) - 1;
        if (ReadWords(pFile, pBuf + 1, nMore) != nMore) {
            return TKS_FILE_READ_ERROR;
        }
        nTaken += nMore;
    } else {
        // Long form: the count covers every word after the first, itself included.
        std::uint16_t nCount = 0;
        if (ReadWords(pFile, &nCount, 1) != 1) {
            return TKS_FILE_READ_ERROR;
        }
        nWhole = 1u + nCount;
        const std::size_t nAfter = std::min({std::size_t{nCount}, LONG_FORM_READ_MAX, std::size_t{nBufLen} - 1u});
        if (nAfter > 0) {
            pBuf[1] = nCount;
            if (ReadWords(pFile, pBuf + 2, nAfter - 1) != nAfter - 1) {
                return TKS_FILE_READ_ERROR;
            }
        }
        nTaken += nAfter;
    }
    // Behind the whole instruction, whatever was read; a position the 16-bit
    // word index cannot hold only comes from a damaged length.
    const std::uint32_t nNext = nStart + nWhole;
    if (nNext >= TKS_MAX_POSITIONS || !SeekWord(pFile, nNext)) {
        return TKS_FILE_SEEK_ERROR;
    }
    *pnRead = static_cast<std::uint16_t>(nTaken);
    return 0;
}

ResultCode TksPubReadDim(FsaFile* pFile, std::uint16_t nPos, TksDimRecord* pRec) {
    SYS_ASSERT(pRec != nullptr);
    return ReadDimAt(pFile, nPos, pRec);
}

ResultCode TksPubReadLabel(FsaFile* pFile, std::uint16_t nPos, TksLabelRecord* pRec) {
    SYS_ASSERT(pRec != nullptr);
    return ReadLabelAt(pFile, nPos, pRec);
}

ResultCode TksPubFindVar(FsaFile* pFile, std::uint16_t nHead, std::uint16_t nHash, TksDimRecord* pRec) {
    return WalkChain(pFile, nHead, nHash, pRec, ReadDimAt, TKS_VARIABLE_UNKNOWN);
}

ResultCode TksPubFindLabel(FsaFile* pFile, std::uint16_t nHead, std::uint16_t nHash, TksLabelRecord* pRec) {
    return WalkChain(pFile, nHead, nHash, pRec, ReadLabelAt, TOK_LABEL_MISSING);
}

ResultCode TksPubDeEscapeRing(const RbfRingBuf* pString, MscByteSink pSink, void* pSinkCtx,
                              std::uint16_t* pnBytes) {
    SYS_ASSERT(pString != nullptr && pSink != nullptr && pnBytes != nullptr);
    SYS_ASSERT(std::size_t{pString->mBuffer[0].mnLen} + pString->mBuffer[1].mnLen <=
               std::numeric_limits<std::uint16_t>::max());
    std::uint16_t nState = MSC_DEESC_NORMAL;
    std::size_t nTotal = 0;
    for (const RbfSegment& seg : pString->mBuffer) {
        if (seg.mnLen == 0) {
            continue;  // an empty segment may keep a stale pointer
        }
        std::size_t nLen = seg.mnLen;
        nState = MscPubDeEscape(pSink, pSinkCtx, nState, seg.u.mpuData, &nLen);
        nTotal += nLen;
        const std::uint16_t nStopState = nState & DEESC_STATE_MASK;
        if (nStopState == MSC_DEESC_INVALID || nStopState == MSC_DEESC_REFUSED) {
            break;
        }
    }
    *pnBytes = static_cast<std::uint16_t>(nTotal);
    switch (nState & DEESC_STATE_MASK) {
        case MSC_DEESC_INVALID:
        case MSC_DEESC_HEX1:  // a hex escape cut short by the end of the literal
            return MSC_INVALID_STRING;
        case MSC_DEESC_REFUSED:
            return TKS_FILEWRITE_TRUNCATED;
        default:
            return 0;  // a trailing lone backslash or double quote produces nothing
    }
}

ResultCode TksPubWriteStrBytes(FsaFile* pFile, const RbfRingBuf* pString, std::uint16_t* pnBytes) {
    SYS_ASSERT(pFile != nullptr);
    return TksPubDeEscapeRing(pString, FileSink, pFile, pnBytes);
}
