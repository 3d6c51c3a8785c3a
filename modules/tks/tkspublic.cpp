// The compiled-file writer: creation with its capacity, the header, the file
// name, DIM and routine label records with their chains, string constants,
// finishing and closing.
//
// Every record goes through TksPubWriteRecord, which refuses a record that
// does not fit whole, so a file cut short by a failure still holds only
// whole records.

#include <algorithm>
#include <array>
#include <vector>

#include "fsapublic.h"
#include "kvgplatform.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tkslayout.h"
#include "tkspublic.h"

namespace {

constexpr std::uint32_t WORD_BYTES = 2;
// A DIM record keeps the variable's type code in the low byte of its word.
constexpr std::uint16_t MAX_DIM_TYPE_CODE = TKS_DIM_TYPE_MASK;

// Words of a STRCONST record after its first word in the long form: the
// count word and the byte count word.
constexpr std::uint16_t STRCONST_LONG_COUNT_EXTRA = TKS_STRCONST_LONG_PREFIX - 1;

// Upper case of a byte; only the letters a..z change, whatever the locale.
constexpr std::uint8_t UpperAscii(std::uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

// Total bytes of both segments of a ring (a ring holds at most 0xFFFF).
std::uint16_t RingLength(const RbfRingBuf* pRing) {
    const std::size_t nLen = std::size_t{pRing->mBuffer[0].mnLen} + pRing->mBuffer[1].mnLen;
    SYS_ASSERT(nLen <= TKS_PLACEHOLDER);
    return static_cast<std::uint16_t>(nLen);
}

// Appends the STRCONST record of the ring's bytes to aWords: the short form
// when eForm allows it and the string is short enough, else the long form.
void AppendStrConst(std::vector<std::uint16_t>& aWords, const RbfRingBuf* pString, bool fUpperCase,
                    TksStrForm eForm) {
    const std::uint16_t nBytes = RingLength(pString);
    const std::uint16_t nData = static_cast<std::uint16_t>((nBytes + 1u) / 2u);
    aWords.reserve(aWords.size() + TKS_STRCONST_LONG_PREFIX + nData);
    if (eForm == TksStrForm::Fit && nBytes <= TKS_STRCONST_SHORT_MAX_BYTES) {
        aWords.push_back(TksMakeWord(TKS_STRCONST_PCODE, 0, TKS_STRCONST_SHORT_PREFIX + nData));
    } else {
        aWords.push_back(TksMakeWord(TKS_STRCONST_PCODE, 0, 0));
        aWords.push_back(static_cast<std::uint16_t>(nData + STRCONST_LONG_COUNT_EXTRA));
    }
    aWords.push_back(nBytes);
    bool fHigh = false;  // the next byte goes into the high half of the last word
    for (const RbfSegment& seg : pString->mBuffer) {
        for (std::uint16_t i = 0; i < seg.mnLen; ++i) {
            const std::uint8_t ch = fUpperCase ? UpperAscii(seg.u.mpuData[i]) : seg.u.mpuData[i];
            if (fHigh) {
                aWords.back() = static_cast<std::uint16_t>(aWords.back() | (ch << 8));
            } else {
                aWords.push_back(ch);  // an odd count leaves the zero pad byte
            }
            fHigh = !fHigh;
        }
    }
}

// The last-link position of the DIM chain that new records join.
std::uint16_t& CurrentDimLastLink(TksWriter* pWriter) {
    return pWriter->meCurrentChain == TksChain::Global ? pWriter->mnGlobalLastLink
                                                       : pWriter->mnLocalLastLink;
}

// Links the record at nRecordPos behind the chain whose last link word is at
// nLastLink, and makes the record's own link word (at nLinkOffset inside
// it) the chain's new last link.
ResultCode LinkRecord(TksWriter* pWriter, std::uint16_t& nLastLink, std::uint16_t nRecordPos,
                      std::uint16_t nLinkOffset) {
    if (nLastLink != TKS_PLACEHOLDER) {
        const ResultCode rc = TksPubWriteWordsAt(pWriter->mpFile, nLastLink, &nRecordPos, 1);
        if (rc != 0) {
            return rc;
        }
    }
    nLastLink = static_cast<std::uint16_t>(nRecordPos + nLinkOffset);
    return 0;
}

// Checks that the writer has an open file.
void CheckOpen(const TksWriter* pWriter) {
    SYS_ASSERT(pWriter != nullptr);
    SYS_ASSERT(pWriter->mpFile != nullptr);
}

}  // namespace

ResultCode TksPubCreate(TksWriter* pWriter, std::uint32_t nMedium, const RbfRingBuf* pName,
                        std::uint16_t nMaxWords) {
    SYS_ASSERT(pWriter != nullptr && pWriter->mpFile == nullptr);
    const auto nMediumId = static_cast<std::uint16_t>(nMedium);
    const std::uint32_t nCapacity =
        std::min({std::uint32_t{nMaxWords}, FsaPubMediumSize(nMediumId) / WORD_BYTES, std::uint32_t{TKS_MAX_CAPACITY_WORDS}});
    *pWriter = TksWriter{};
    pWriter->mnCapacity = static_cast<std::uint16_t>(nCapacity);
    pWriter->mnMedium = nMedium;
    pWriter->mnFirstLabel = TKS_PLACEHOLDER;
    pWriter->mnLastLabelLink = TKS_PLACEHOLDER;
    pWriter->mnGlobalHead = TKS_PLACEHOLDER;
    pWriter->mnGlobalLastLink = TKS_PLACEHOLDER;
    pWriter->mnLocalHead = TKS_PLACEHOLDER;
    pWriter->mnLocalLastLink = TKS_PLACEHOLDER;
    pWriter->meCurrentChain = TksChain::Global;
    if (nCapacity < TKS_MIN_CAPACITY_WORDS) {
        return TOK_DISK_FULL;
    }
    ResultCode rc = 0;
    pWriter->mpFile = FsaPubOpen(nMediumId, pName, FSA_MODE_READWRITE, nCapacity * WORD_BYTES, &rc);
    if (pWriter->mpFile == nullptr) {
        SYS_ASSERT(rc != 0);
        return rc;
    }
    return 0;
}

// The word count grows only here after the room check, so it never passes
// the capacity; the room is still computed so that it could not wrap.
std::uint16_t TksPubRoom(const TksWriter* pWriter) {
    return pWriter->mnWordsWritten < pWriter->mnCapacity
               ? static_cast<std::uint16_t>(pWriter->mnCapacity - pWriter->mnWordsWritten)
               : 0;
}

// The writer of an open context always has its file; without one the file
// layer writes nothing and the record fails as a write error.
ResultCode TksPubWriteRecord(TksWriter* pWriter, std::span<const std::uint16_t> words) {
    if (words.size() > TksPubRoom(pWriter)) {
        return TOK_PCODE_WRITE_OVERRUN;
    }
    const auto nCount = static_cast<std::uint16_t>(words.size());
    const std::uint16_t nWritten = TksPubWriteWords(pWriter->mpFile, words.data(), nCount);
    // Count what reached the file, so that the count stays its length.
    pWriter->mnWordsWritten = static_cast<std::uint16_t>(pWriter->mnWordsWritten + nWritten);
    return nWritten == nCount ? 0 : TOK_PCODE_WRITE_ERROR;
}

ResultCode TksPubWriteHeader(TksWriter* pWriter) {
    CheckOpen(pWriter);
    if (TksPubGetPos(pWriter->mpFile) != 0) {
        return TOK_HEADER_POS_NOT_AS_EXPECTED;
    }
    std::array<std::uint16_t, TKS_HDR_WORDS> aHeader{};
    aHeader.fill(TKS_PLACEHOLDER);  // the totals are patched in when the file is finished
    aHeader[0] = TKS_HDR_FIRST_WORD;
    aHeader[TKS_HDR_POS_VERSION] = TKS_HDR_VERSION;
    aHeader[TKS_HDR_POS_HASH0] = KvgPubLanguageHash(0);
    aHeader[TKS_HDR_POS_HASH1] = KvgPubLanguageHash(1);
    return TksPubWriteRecord(pWriter, aHeader);
}

ResultCode TksPubWriteStrConst(TksWriter* pWriter, const RbfRingBuf* pString, bool fUpperCase,
                               TksStrForm eForm) {
    CheckOpen(pWriter);
    SYS_ASSERT(pString != nullptr);
    std::vector<std::uint16_t>& aWords = pWriter->maStrWords;
    aWords.clear();
    AppendStrConst(aWords, pString, fUpperCase, eForm);
    return TksPubWriteRecord(pWriter, aWords);
}

ResultCode TksPubWriteFileName(TksWriter* pWriter, const RbfRingBuf* pName) {
    CheckOpen(pWriter);
    SYS_ASSERT(pName != nullptr);
    if (RingLength(pName) == 0) {
        return 0;
    }
    // SCRIPTNAME and its STRCONST go in as one record: a name that does not
    // fit leaves no SCRIPTNAME without its string behind.
    std::vector<std::uint16_t> aWords{TKS_SCRIPTNAME_WORD};
    AppendStrConst(aWords, pName, true, TksStrForm::Fit);
    return TksPubWriteRecord(pWriter, aWords);
}

ResultCode TksPubWriteDim(TksWriter* pWriter, std::uint16_t nOffset, std::uint16_t nType,
                          std::uint16_t nHash, std::uint16_t nArrayLength, std::uint16_t* pnArrayLenPos) {
    CheckOpen(pWriter);
    SYS_ASSERT(nType <= MAX_DIM_TYPE_CODE);
    SYS_ASSERT(nArrayLength != 0 || pnArrayLenPos != nullptr);
    const std::uint16_t nStart = TksPubGetPos(pWriter->mpFile);
    std::array<std::uint16_t, TKS_DIM_WORDS> aRec{};
    aRec[0] = TKS_DIM_FIRST_WORD;
    aRec[TKS_DIM_POS_LINK] = TKS_PLACEHOLDER;
    aRec[TKS_DIM_POS_HASH] = nHash;
    aRec[TKS_DIM_POS_OFFSET] = nOffset;
    aRec[TKS_DIM_POS_TYPE] = nType;
    aRec[TKS_DIM_POS_ARRAY_LEN] = nArrayLength != 0 ? nArrayLength : TKS_PLACEHOLDER;
    ResultCode rc = TksPubWriteRecord(pWriter, aRec);
    if (rc == 0) {
        rc = LinkRecord(pWriter, CurrentDimLastLink(pWriter), nStart, TKS_DIM_POS_LINK);
    }
    if (rc == 0) {
        // Only the first record of a hash is ever found in chain order.
        TksNameIndex& index =
            pWriter->meCurrentChain == TksChain::Global ? pWriter->mGlobalIndex : pWriter->mLocalIndex;
        index.Add(nHash, nStart);
        TksPubSetHashBit(pWriter->manDimHashSeen, nHash);  // see TksPubMayHoldVar
    }
    if (rc == 0 && nArrayLength == 0) {
        *pnArrayLenPos = static_cast<std::uint16_t>(nStart + TKS_DIM_POS_ARRAY_LEN);
    }
    return rc;
}

void TksPubSetDimHead(TksWriter* pWriter, std::uint16_t nPos) {
    SYS_ASSERT(pWriter != nullptr);
    std::uint16_t& nHead = pWriter->meCurrentChain == TksChain::Global ? pWriter->mnGlobalHead : pWriter->mnLocalHead;
    if (nHead == TKS_PLACEHOLDER) {
        nHead = nPos;
    }
}

void TksPubBeginLocalChain(TksWriter* pWriter) {
    SYS_ASSERT(pWriter != nullptr);
    pWriter->mLocalIndex.Clear();
    pWriter->mnLocalHead = TKS_PLACEHOLDER;
    pWriter->mnLocalLastLink = TKS_PLACEHOLDER;
    pWriter->manBlockSize[TKS_BLOCK_LOCAL_SIMPLE] = 0;
    pWriter->manBlockSize[TKS_BLOCK_LOCAL_COMPLEX] = 0;
    pWriter->meCurrentChain = TksChain::Local;
}

void TksPubEndLocalChain(TksWriter* pWriter) {
    SYS_ASSERT(pWriter != nullptr);
    pWriter->mLocalIndex.Clear();
    pWriter->mnLocalHead = TKS_PLACEHOLDER;
    pWriter->mnLocalLastLink = TKS_PLACEHOLDER;
    pWriter->meCurrentChain = TksChain::Global;
}

ResultCode TksPubWriteLabel(TksWriter* pWriter, std::uint16_t nHash, bool fFunction, std::uint16_t nRetType) {
    CheckOpen(pWriter);
    const std::uint16_t nStart = TksPubGetPos(pWriter->mpFile);
    // Number of arguments, code start and block sizes are patched in by the
    // routine handling; so is a FUNCTION's type while it is not yet known.
    std::array<std::uint16_t, TKS_FUNC_WORDS> aRec{};
    aRec.fill(TKS_PLACEHOLDER);
    aRec[0] = fFunction ? TKS_FUNC_FIRST_WORD : TKS_SUB_FIRST_WORD;
    aRec[TKS_LABEL_POS_HASH] = nHash;
    if (fFunction && nRetType != KVLTYPE_ILLEGAL) {
        aRec[TKS_LABEL_POS_RET_TYPE] = nRetType;
    }
    const std::size_t nWords = fFunction ? TKS_FUNC_WORDS : TKS_SUB_WORDS;
    ResultCode rc = TksPubWriteRecord(pWriter, std::span<const std::uint16_t>(aRec.data(), nWords));
    if (rc == 0) {
        rc = LinkRecord(pWriter, pWriter->mnLastLabelLink, nStart, TKS_LABEL_POS_LINK);
    }
    if (rc == 0) {
        pWriter->mLabelIndex.Add(nHash, nStart);
        TksPubSetHashBit(pWriter->manLabelHashSeen, nHash);  // see TksPubMayHoldLabel
    }
    if (rc == 0 && pWriter->mnFirstLabel == TKS_PLACEHOLDER) {
        pWriter->mnFirstLabel = nStart;
    }
    return rc;
}

ResultCode TksPubLookupVar(const TksWriter* pWriter, TksChain eChain, std::uint16_t nHash, TksDimRecord* pRec) {
    const bool fGlobal = eChain == TksChain::Global;
    const std::uint16_t nHead = fGlobal ? pWriter->mnGlobalHead : pWriter->mnLocalHead;
    const TksNameIndex& index = fGlobal ? pWriter->mGlobalIndex : pWriter->mLocalIndex;
    const std::uint16_t nFound = index.Find(nHash);
    if (nHead == TKS_PLACEHOLDER || nFound == TKS_PLACEHOLDER) return TKS_VARIABLE_UNKNOWN;
    if (const ResultCode rc = TksPubReadDim(pWriter->mpFile, nFound, pRec); rc != 0) return rc;
    return pRec->mnHash == nHash ? ResultCode{0} : TKS_PCODEFILE_INVALID;
}

ResultCode TksPubLookupLabel(const TksWriter* pWriter, std::uint16_t nHash, TksLabelRecord* pRec) {
    const std::uint16_t nFound = pWriter->mLabelIndex.Find(nHash);
    if (pWriter->mnFirstLabel == TKS_PLACEHOLDER || nFound == TKS_PLACEHOLDER) return TOK_LABEL_MISSING;
    if (const ResultCode rc = TksPubReadLabel(pWriter->mpFile, nFound, pRec); rc != 0) return rc;
    return pRec->mnHash == nHash ? ResultCode{0} : TKS_PCODEFILE_INVALID;
}

ResultCode TksPubFinish(TksWriter* pWriter) {
    CheckOpen(pWriter);
    // The closing instructions, each a record of its own. When one does not
    // fit the file stays unfinished, its header totals still placeholders.
    for (const std::uint16_t nWord : {TKS_CLOSE_STATEMENT, TKS_CLOSE_END, TKS_CLOSE_ENDIMM}) {
        const ResultCode rc = TksPubWriteRecord(pWriter, std::span<const std::uint16_t>(&nWord, 1));
        if (rc != 0) {
            return rc;
        }
    }
    std::array<std::uint16_t, TKS_HDR_PATCHED_WORDS> aTotals{};
    const auto slot = [&aTotals](std::uint16_t nHeaderPos) -> std::uint16_t& {
        return aTotals.at(nHeaderPos - TKS_HDR_POS_FILE_SIZE);
    };
    slot(TKS_HDR_POS_FILE_SIZE) = TksPubGetPos(pWriter->mpFile);
    slot(TKS_HDR_POS_GLOBAL_SIMPLE) = pWriter->manBlockSize[TKS_BLOCK_GLOBAL_SIMPLE];
    slot(TKS_HDR_POS_GLOBAL_COMPLEX) = pWriter->manBlockSize[TKS_BLOCK_GLOBAL_COMPLEX];
    slot(TKS_HDR_POS_FIRST_DIM) = pWriter->mnGlobalHead;
    slot(TKS_HDR_POS_FIRST_LABEL) = pWriter->mnFirstLabel;
    return TksPubWriteWordsAt(pWriter->mpFile, TKS_HDR_POS_FILE_SIZE, aTotals.data(), TKS_HDR_PATCHED_WORDS);
}

ResultCode TksPubClose(TksWriter* pWriter, bool fStore) {
    SYS_ASSERT(pWriter != nullptr);
    if (fStore) {
        return FsaPubClose(&pWriter->mpFile);
    }
    FsaPubAbandon(&pWriter->mpFile);
    return 0;
}

void TksPubModuleCheck() {}
void TksPubModuleInit() {}
