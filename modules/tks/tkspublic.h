// Word-level access to the compiled file and its writer: header, file name,
// DIM and routine label records with their chains, and finishing.
//
// The compiled file is its own symbol table: declaration and routine records
// are chained through it and read back while the file is still being
// written, so the writer keeps the file open for reading and writing until
// it is closed (the file layer holds its image in memory).
#pragma once

#include <cstdint>

#include "rbfpublic.h"
#include "systypes.h"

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
};

// What a DIM chain search found.
struct TksVarInfo {
    std::uint16_t mnOffset;
    std::uint16_t mnType;
    std::uint16_t mnArrayLength;
};

// ---- word-level access ----
// Current position in words (asserted below 0x10000).
std::uint16_t TksPubGetPos(FsaFile* pFile);
bool TksPubSeek(FsaFile* pFile, std::uint16_t nPos);
// Reads the word at a position and returns to the current one.
ResultCode TksPubReadWordAt(FsaFile* pFile, std::uint16_t nPos, std::uint16_t* pnWord);
// Writes words at a position (a patch) and returns to the current one;
// TOK_PCODE_WRITE_ERROR when not all were written.
ResultCode TksPubWriteWordsAt(FsaFile* pFile, std::uint16_t nPos, const std::uint16_t* pWords,
                              std::uint16_t nCount);
// Writes words at the current position; returns the number written.
std::uint16_t TksPubWriteWords(FsaFile* pFile, const std::uint16_t* pWords, std::uint16_t nCount);
// Reads one instruction at the current position into pBuf (room for nBufLen
// words, callers use 15) and leaves the position just behind it.
ResultCode TksPubReadInstruction(FsaFile* pFile, std::uint16_t* pBuf, std::uint16_t nBufLen,
                                 std::uint16_t* pnRead);
// Walks a DIM chain from nHead for a search hash; TKS_VARIABLE_UNKNOWN when
// absent. The current position is restored.
ResultCode TksPubFindVar(FsaFile* pFile, std::uint16_t nHead, std::uint16_t nHash, TksVarInfo* pInfo);
// Decodes a string literal's bytes (both segments, escape state carried
// across) straight into the file; *pnBytes gets the count written.
// MSC_INVALID_STRING for a bad escape, TKS_FILEWRITE_TRUNCATED when a byte
// could not be written.
ResultCode TksPubWriteStrBytes(FsaFile* pFile, const RbfRingBuf* pString, std::uint16_t* pnBytes);

// ---- writer ----
// Resets the state, sets the capacity (the smaller of nMaxWords, half the
// medium and 0xFFF0; TOK_DISK_FULL below 128) and creates the file.
ResultCode TksPubCreate(TksWriter* pWriter, std::uint32_t nMedium, const RbfRingBuf* pName,
                        std::uint16_t nMaxWords);
// Room left in words.
std::uint16_t TksPubRoom(const TksWriter* pWriter);
ResultCode TksPubWriteHeader(TksWriter* pWriter);
// SCRIPTNAME and the upper-cased name as a STRCONST (nothing for an empty name).
ResultCode TksPubWriteFileName(TksWriter* pWriter, const RbfRingBuf* pName);
// A DIM record in the current chain; nArrayLength 0 reserves the word and
// returns its position in *pnArrayLenPos. The caller sets the chain head.
ResultCode TksPubWriteDim(TksWriter* pWriter, std::uint16_t nOffset, std::uint16_t nType,
                          std::uint16_t nHash, std::uint16_t nArrayLength, std::uint16_t* pnArrayLenPos);
// A SUB or FUNCTION label record linked into the routine chain.
ResultCode TksPubWriteLabel(TksWriter* pWriter, std::uint16_t nHash, bool fFunction, std::uint16_t nRetType);
// Closing sequence and header patch; then TOK_CANNOT_END_IN_ROUTINE_BLOCK or
// TOK_OPEN_CODE_BLOCK when a routine or block is still open.
ResultCode TksPubFinish(TksWriter* pWriter, bool fRoutineOpen, bool fBlockOpen);
// Closes the file, storing it (fStore) or leaving the disk untouched.
ResultCode TksPubClose(TksWriter* pWriter, bool fStore);

// Module start-up entries (empty).
void TksPubModuleCheck();
void TksPubModuleInit();
