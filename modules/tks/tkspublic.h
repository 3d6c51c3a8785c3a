// Word-level access to the compiled file and its writer: header, file name,
// DIM and routine label records with their chains, and finishing.
//
// The compiled file is its own symbol table: declaration and routine records
// are chained through it and read back while the file is still being
// written, so the writer keeps the file open for reading and writing until
// it is closed (the file layer holds its image in memory).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mscpublic.h"
#include "rbfpublic.h"
#include "systypes.h"
#include "tkslayout.h"

struct FsaFile;

// Which DIM chain new records join.
enum class TksChain : std::uint8_t { Global, Local };

// Block-size slots (running offsets of the declarations).
enum TksBlock : std::uint8_t {
    TKS_BLOCK_GLOBAL_SIMPLE,
    TKS_BLOCK_LOCAL_SIMPLE,
    TKS_BLOCK_GLOBAL_COMPLEX,
    TKS_BLOCK_LOCAL_COMPLEX,
    TKS_BLOCK_COUNT
};

// Name index of one record chain, kept beside it as records are written:
// each name hash and the code position of the first record of the chain
// that carries it. It answers in constant time what a walk of the chain from
// its head answers (the walk stays the reference, TksPubFindVar and
// TksPubFindLabel); the file remains the only store of the records.
// The index is a small bucket table over the hashes (a script declares a few
// hundred names, not 65,536), so a compile touches only a few pages of it;
// emptying it touches only the buckets of the hashes added since.
class TksNameIndex {
public:
    TksNameIndex() { maHeads.fill(NONE); }
    // Records the position for the hash unless an earlier record has it.
    void Add(std::uint16_t nHash, std::uint16_t nPos) {
        std::uint32_t& nHead = maHeads[Bucket(nHash)];
        if (FindIn(nHead, nHash) != TKS_PLACEHOLDER) return;
        maEntries.push_back({nHash, nPos, nHead});
        nHead = static_cast<std::uint32_t>(maEntries.size() - 1);
    }
    // Position of the first record with the hash; TKS_PLACEHOLDER for none.
    std::uint16_t Find(std::uint16_t nHash) const { return FindIn(maHeads[Bucket(nHash)], nHash); }
    void Clear() {
        for (const Entry& sEntry : maEntries) maHeads[Bucket(sEntry.mnHash)] = NONE;
        maEntries.clear();
    }

private:
    struct Entry {
        std::uint16_t mnHash;
        std::uint16_t mnPos;
        std::uint32_t mnNext;  // next entry of the bucket, NONE in the last
    };
    static constexpr std::uint32_t NONE = 0xFFFFFFFF;
    static constexpr unsigned BUCKET_BITS = 10;
    // Multiplicative hashing spreads names that differ only in their last
    // characters over the buckets.
    static std::size_t Bucket(std::uint16_t nHash) {
        return static_cast<std::uint16_t>(nHash * 40503u) >> (16 - BUCKET_BITS);
    }
    std::uint16_t FindIn(std::uint32_t nEntry, std::uint16_t nHash) const {
        for (; nEntry != NONE; nEntry = maEntries[nEntry].mnNext) {
            if (maEntries[nEntry].mnHash == nHash) return maEntries[nEntry].mnPos;
        }
        return TKS_PLACEHOLDER;
    }
    std::array<std::uint32_t, std::size_t{1} << BUCKET_BITS> maHeads;
    std::vector<Entry> maEntries;
};

// Writer state of one compiled file (part of the compiler context).
struct TksWriter {
    FsaFile* mpFile;
    std::uint16_t mnWordsWritten;
    std::uint16_t mnCapacity;     // most words the file may hold
    std::uint32_t mnMedium;
    std::uint16_t mnFirstLabel;     // TKS_PLACEHOLDER when none
    std::uint16_t mnLastLabelLink;  // position of the last label's link word
    std::uint16_t mnGlobalHead;
    std::uint16_t mnGlobalLastLink;
    std::uint16_t mnLocalHead;
    std::uint16_t mnLocalLastLink;
    TksChain meCurrentChain;
    std::uint16_t manBlockSize[TKS_BLOCK_COUNT];
    TksNameIndex mGlobalIndex;  // the global DIM chain
    TksNameIndex mLocalIndex;   // the local DIM chain, emptied as it begins and ends
    TksNameIndex mLabelIndex;   // the routine label chain
    // Words of a string-constant record being built, kept so that its room
    // is allocated once for the file rather than once per string.
    std::vector<std::uint16_t> maStrWords;
    // One bit per name hash for each kind of record, set when a DIM or a
    // label record with that hash is written and never cleared: a clear bit
    // tells at once that every lookup of the hash fails (most tokens of an
    // expression are operators and numbers, looked up as names before
    // anything else, and most statements start with a variable, looked up as
    // a routine first).
    using HashBits = std::array<std::uint64_t, 0x10000 / 64>;
    HashBits manDimHashSeen{};
    HashBits manLabelHashSeen{};
};

// True when the hash's bit is set.
inline bool TksPubHashBit(const TksWriter::HashBits& bits, std::uint16_t nHash) {
    return (bits[nHash / 64] >> (nHash % 64)) & 1;
}

// Sets the hash's bit.
inline void TksPubSetHashBit(TksWriter::HashBits& bits, std::uint16_t nHash) {
    bits[nHash / 64] |= std::uint64_t{1} << (nHash % 64);
}

// False when no DIM record with the hash was ever written, so that
// TksPubLookupVar fails for it in both chains; true says nothing.
inline bool TksPubMayHoldVar(const TksWriter* pWriter, std::uint16_t nHash) {
    return TksPubHashBit(pWriter->manDimHashSeen, nHash);
}

// False when no label record with the hash was ever written, so that
// TksPubLookupLabel fails for it; true says nothing.
inline bool TksPubMayHoldLabel(const TksWriter* pWriter, std::uint16_t nHash) {
    return TksPubHashBit(pWriter->manLabelHashSeen, nHash);
}

// Form of a STRCONST record.
enum class TksStrForm : std::uint8_t {
    Fit,   // short form up to TKS_STRCONST_SHORT_MAX_BYTES, long form beyond
    Long,  // always the long form (string literals inside expressions)
};

// A DIM record as read back.
struct TksDimRecord {
    std::uint16_t mnPos;          // code position of the record
    std::uint16_t mnLink;         // next record of its chain, TKS_PLACEHOLDER in the last
    std::uint16_t mnHash;         // name hash
    std::uint16_t mnOffset;       // in the units of its memory block
    std::uint16_t mnType;         // the type word's low byte
    std::uint16_t mnArrayLength;  // 1 for a plain variable
};

// A SUB or FUNCTION label record as read back.
struct TksLabelRecord {
    std::uint16_t mnPos;             // code position of the record
    bool mfFunction;
    std::uint16_t mnLink;            // next label record, TKS_PLACEHOLDER in the last
    std::uint16_t mnHash;            // name hash
    std::uint16_t mnNumArgs;
    std::uint16_t mnCodeStart;
    std::uint16_t mnSimpleLocals;
    std::uint16_t mnComplexLocals;
    std::uint16_t mnRetType;         // FUNCTION only (KVLTYPE_EMPTY for a SUB)
};

// ---- word-level access ----
// Current position in words (asserted below 0x10000).
std::uint16_t TksPubGetPos(FsaFile* pFile);
// Moves to a word position; false when the file refuses it.
bool TksPubSeek(FsaFile* pFile, std::uint16_t nPos);
// Reads the word at a position and returns to the current one;
// TKS_FILE_READ_ERROR beyond the end, TKS_FILE_SEEK_ERROR for a failed seek.
ResultCode TksPubReadWordAt(FsaFile* pFile, std::uint16_t nPos, std::uint16_t* pnWord);
// Writes words at a position (a patch) and returns to the current one;
// TOK_PCODE_WRITE_ERROR when not all were written, TKS_FILE_SEEK_ERROR for
// a failed seek.
ResultCode TksPubWriteWordsAt(FsaFile* pFile, std::uint16_t nPos, const std::uint16_t* pWords,
                              std::uint16_t nCount);
// Writes words at the current position; returns the number written.
std::uint16_t TksPubWriteWords(FsaFile* pFile, const std::uint16_t* pWords, std::uint16_t nCount);
// Reads one instruction at the current position into pBuf (room for nBufLen
// words, callers use 15) and leaves the position just behind it; *pnRead
// gets the words stored. A long-form instruction yields at most its first 15
// words. TKS_FILE_READ_ERROR when the file ends inside the words to be read,
// TKS_FILE_SEEK_ERROR when the position behind it cannot be reached.
ResultCode TksPubReadInstruction(FsaFile* pFile, std::uint16_t* pBuf, std::uint16_t nBufLen,
                                 std::uint16_t* pnRead);
// ---- record chains ----
// Every chain walk and record read below has one failure policy: it reads
// at the records' positions and never moves the file's position;
// TKS_FILE_READ_ERROR when the file cannot be read there;
// TKS_PCODEFILE_INVALID when the words at a position are not a whole record
// of the kind asked for. Records are only ever appended and linked to later
// records, so a link that does not lead further on (a damaged or looping
// chain) ends the walk as the end of the chain does: never an assertion or
// an endless walk.
//
// Reads the DIM record at nPos.
ResultCode TksPubReadDim(FsaFile* pFile, std::uint16_t nPos, TksDimRecord* pRec);
// Reads the SUB or FUNCTION label record at nPos.
ResultCode TksPubReadLabel(FsaFile* pFile, std::uint16_t nPos, TksLabelRecord* pRec);
// Walks a DIM chain from nHead (TKS_PLACEHOLDER: an empty chain, nothing is
// read) for a name hash; TKS_VARIABLE_UNKNOWN when no record has it. pRec
// (may be null) gets the record found.
ResultCode TksPubFindVar(FsaFile* pFile, std::uint16_t nHead, std::uint16_t nHash, TksDimRecord* pRec);
// Walks the label chain the same way; TOK_LABEL_MISSING when no record has
// the hash.
ResultCode TksPubFindLabel(FsaFile* pFile, std::uint16_t nHead, std::uint16_t nHash, TksLabelRecord* pRec);
// The same answers through the writer's name index: the record that a walk
// of the global or local DIM chain (or of the label chain) from its head
// finds for the hash, read back from the file. An empty chain (no head yet)
// finds nothing, as its walk does.
ResultCode TksPubLookupVar(const TksWriter* pWriter, TksChain eChain, std::uint16_t nHash, TksDimRecord* pRec);
ResultCode TksPubLookupLabel(const TksWriter* pWriter, std::uint16_t nHash, TksLabelRecord* pRec);
// Decodes a string literal's bytes (both segments, escape state carried
// across) straight into the file; *pnBytes gets the count written.
// MSC_INVALID_STRING for a bad escape, TKS_FILEWRITE_TRUNCATED when a byte
// could not be written. The caller pads an odd count and counts the words.
ResultCode TksPubWriteStrBytes(FsaFile* pFile, const RbfRingBuf* pString, std::uint16_t* pnBytes);
// Decodes a string literal (both segments, state carried across the seam)
// into any byte sink; *pnBytes gets the count output. Same results as
// TksPubWriteStrBytes, with TKS_FILEWRITE_TRUNCATED for a refused byte.
ResultCode TksPubDeEscapeRing(const RbfRingBuf* pString, MscByteSink pSink, void* pSinkCtx,
                              std::uint16_t* pnBytes);

// ---- writer ----
// Resets the state, sets the capacity (the smaller of nMaxWords, half the
// medium and 0xFFF0; TOK_DISK_FULL below 128) and creates the file.
ResultCode TksPubCreate(TksWriter* pWriter, std::uint32_t nMedium, const RbfRingBuf* pName,
                        std::uint16_t nMaxWords);
// Room left in words.
std::uint16_t TksPubRoom(const TksWriter* pWriter);
// Writes one whole record (an instruction) at the current position and
// counts it: TOK_PCODE_WRITE_OVERRUN, with nothing written, when it does not
// fit into the room left; TOK_PCODE_WRITE_ERROR when fewer words reached the
// file. Every record of the compiled file is written through here; only
// patches of words already written go elsewhere (TksPubWriteWordsAt).
ResultCode TksPubWriteRecord(TksWriter* pWriter, std::span<const std::uint16_t> words);
// A STRCONST record holding the string's bytes, upper-cased when asked.
ResultCode TksPubWriteStrConst(TksWriter* pWriter, const RbfRingBuf* pString, bool fUpperCase,
                               TksStrForm eForm);
// The HEADER record at word 0 (TOK_HEADER_POS_NOT_AS_EXPECTED anywhere
// else), its totals written as placeholders until the file is finished.
ResultCode TksPubWriteHeader(TksWriter* pWriter);
// SCRIPTNAME and the upper-cased name as a STRCONST (nothing for an empty name).
ResultCode TksPubWriteFileName(TksWriter* pWriter, const RbfRingBuf* pName);
// A DIM record in the current chain; nArrayLength 0 reserves the word and
// returns its position in *pnArrayLenPos. The caller sets the chain head.
ResultCode TksPubWriteDim(TksWriter* pWriter, std::uint16_t nOffset, std::uint16_t nType,
                          std::uint16_t nHash, std::uint16_t nArrayLength, std::uint16_t* pnArrayLenPos);
// Sets the current DIM chain's head to nPos when the chain has none yet
// (the declarations set it once a statement's records are all accepted).
void TksPubSetDimHead(TksWriter* pWriter, std::uint16_t nPos);
// Starts a routine's local chain: it is empty and current, and the local
// block sizes restart at 0.
void TksPubBeginLocalChain(TksWriter* pWriter);
// Ends it: the global chain is current again and the local one forgotten
// (its records stay in the file).
void TksPubEndLocalChain(TksWriter* pWriter);
// A SUB or FUNCTION label record linked into the routine chain; the first
// one also becomes the chain's head (mnFirstLabel). A FUNCTION's type word
// stays a placeholder while nRetType is KVLTYPE_ILLEGAL.
ResultCode TksPubWriteLabel(TksWriter* pWriter, std::uint16_t nHash, bool fFunction, std::uint16_t nRetType);
// Closing sequence and header patch. When a closing word does not fit
// (TOK_PCODE_WRITE_OVERRUN) or is cut short, that failure is returned and the
// header totals stay placeholders.
ResultCode TksPubFinish(TksWriter* pWriter);
// Closes the file, storing it (fStore) or leaving the disk untouched.
ResultCode TksPubClose(TksWriter* pWriter, bool fStore);

// Module start-up entries (empty).
void TksPubModuleCheck();
void TksPubModuleInit();
