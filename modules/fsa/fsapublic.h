// File access layer for the compiled file: the compiler names a medium and a
// file and then reads, writes, seeks and closes through a file record.
//
// The compiled file is read back all the time while it is built (symbol
// chains, routine records, patches), so the record keeps the file's whole
// image in memory: reads, writes and seeks never cost a system call. The
// image reaches the disk when the file is closed; a file opened for reading
// is loaded whole at open. A written image is stored through a temporary
// file that replaces the final name only once complete and flushed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "systypes.h"

struct RbfRingBuf;
struct FsaFile;

constexpr std::uint16_t FSA_MODE_READ = 1;       // existing file, "rb"
constexpr std::uint16_t FSA_MODE_WRITE = 2;      // new or emptied file, "wb"
constexpr std::uint16_t FSA_MODE_READWRITE = 3;  // new or emptied file, "wb+"

constexpr std::uint16_t FSA_MEDIUM_FIRST = 1;
constexpr std::uint16_t FSA_MEDIUM_LAST = 3;
// Bytes a medium holds; the compiled-file writer halves it into words.
constexpr std::uint32_t FSA_MEDIUM_SIZE = 0x20000;

// Opens a file; null on failure with *pResult set (FSA_FILENAME_EMPTY,
// FSA_OPENMODE_NOTALLOWED, FSA_OPEN_FAIL, MALLOC_FAIL). Opening for writing
// refuses a name that exists and is not a regular file (FSA_OPEN_FAIL, at
// once: a pipe never blocks it) and starts the temporary file; an existing
// file under the name keeps its bytes until the file is closed.
FsaFile* FsaPubOpen(std::uint16_t nMedium, const RbfRingBuf* pName, std::uint16_t nMode,
                    std::uint32_t nSizeHint, ResultCode* pResult);

// Items read / written (0 for no file or an invalid record).
std::size_t FsaPubRead(FsaFile* pFile, void* pBuf, std::size_t nCount, std::size_t nSize);
std::size_t FsaPubWrite(FsaFile* pFile, const void* pData, std::size_t nCount, std::size_t nSize);
// Reads up to nBytes at the byte position nPos, leaving the file's position
// where it was; returns the bytes read (fewer at the end of the file, 0 for
// no file, an invalid record or a failed read).
std::size_t FsaPubReadAt(FsaFile* pFile, std::uint32_t nPos, void* pBuf, std::size_t nBytes);
// Writes nCount*nSize bytes of 0xFF; returns the whole items written.
std::size_t FsaPubWriteFiller(FsaFile* pFile, std::size_t nCount, std::size_t nSize);
// Byte position from the start; a position beyond the end is allowed and the
// next write extends the file (the gap reads as zero bytes).
bool FsaPubSeek(FsaFile* pFile, std::uint32_t nPos);
bool FsaPubTell(FsaFile* pFile, std::uint32_t* pnPos);

// Closes the file, stores a written image on disk, frees the record and
// clears *ppFile. Returns 0, or FSA_MEDIA_FULL (the image could not be
// written whole) / FSA_RENAME_ERROR (it could not replace the final name);
// either way the final name keeps what it held. An empty pointer is ignored.
ResultCode FsaPubClose(FsaFile** ppFile);
// Closes without storing anything: the file on disk stays as it was, and no
// temporary file is left.
void FsaPubAbandon(FsaFile** ppFile);

std::uint32_t FsaPubMediumSize(std::uint16_t nMedium);

// Module start-up entries; the initialise entry registers the (inert)
// shutdown handler.
void FsaPubModuleCheck();
void FsaPubModuleInit();
