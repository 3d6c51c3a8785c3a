// File access layer: every medium is the host's file system, and a file
// record holds the whole image of its file in memory.
//
// A file opened for reading is loaded at open. A file opened for writing
// starts with an empty image; open starts a temporary file beside the final
// name (refusing a name that is a folder, a pipe or a device) and leaves any
// existing file alone, so a name that happens to collide with a source file
// never costs that file its content before the compile has decided to keep
// its output. Close writes the image to the temporary file, flushes it to
// disk and renames it onto the final name: a file under the final name is
// always whole.
#include "fsapublic.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "fsatarget.h"
#include "kvgresultcodes.h"
#include "rbfpublic.h"
#include "sysassert.h"

namespace {

// Room of the record's name field; a name takes at most 254 characters, one
// less than the field holds besides its terminator. Longer names are refused
// with FSA_FILENAME_TOO_LONG.
constexpr std::size_t FSA_FILENAME_FIELD = 256;
constexpr std::size_t FSA_FILENAME_MAX_LEN = FSA_FILENAME_FIELD - 2;

// The filler byte of reserved words in the compiled file.
constexpr std::uint8_t FSA_FILLER_BYTE = 0xFF;

// Write filler reports its item count in 16 bits.
constexpr std::size_t FSA_FILLER_MAX_ITEMS = 0x10000;

}  // namespace

// Allocator of the image: memory from calloc, so that a vector sized without
// a fill value starts out as zeros without writing them (fresh pages of a
// large block cost nothing until the compile writes them).
template <typename T>
struct FsaZeroedAllocator {
    using value_type = T;
    FsaZeroedAllocator() = default;
    template <typename U>
    explicit FsaZeroedAllocator(const FsaZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // Value-initialising a byte of fresh calloc memory leaves its zero.
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const FsaZeroedAllocator<U>&) const noexcept { return true; }
};

// The record of one open file.
struct FsaFile {
    std::uint32_t mnReserved = 0;
    std::uint16_t mnOpenMode = 0;
    std::uint16_t mnMediumType = 0;
    struct {
        char baFilename[FSA_FILENAME_FIELD] = {};
    } sPcScript;
    // The file's content: its first mnLength bytes. A file open for writing
    // has room for a whole medium from the start, zero bytes beyond its end,
    // so that a write is a copy.
    std::vector<std::uint8_t, FsaZeroedAllocator<std::uint8_t>> mImage;
    // What the medium type and the open mode allow, decided once at open,
    // since every record read and write asks.
    bool mfReadable = false;
    bool mfWritable = false;
    std::size_t mnLength = 0;
    std::size_t mnPos = 0;             // byte position of the next read or write
    FsaTgtOutput mOutput;              // where a written image is stored
};

namespace {

// Closes a stream that was only read.
struct FileCloser {
    void operator()(std::FILE* fp) const { FsaTgtClose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// True for a record that may be read or written.
bool IsUsable(const FsaFile* pFile) {
    return pFile != nullptr && pFile->mnMediumType >= FSA_MEDIUM_FIRST &&
           pFile->mnMediumType <= FSA_MEDIUM_LAST;
}

// True for a usable record whose mode allows reading (a "wb" file does not).
bool CanRead(const FsaFile* pFile) { return pFile != nullptr && pFile->mfReadable; }

// True for a usable record whose mode allows writing (an "rb" file does not).
bool CanWrite(const FsaFile* pFile) { return pFile != nullptr && pFile->mfWritable; }

// Copies nBytes between two buffers that do not overlap. Records are a few
// words long, so copies of 2 to 16 bytes are done as two fixed-size moves
// that may overlap each other, without a call.
template <typename Unit>
void CopyTwoUnits(std::uint8_t* pDst, const std::uint8_t* pSrc, std::size_t nBytes) {
    Unit first;
    Unit last;
    std::memcpy(&first, pSrc, sizeof first);
    std::memcpy(&last, pSrc + nBytes - sizeof last, sizeof last);
    std::memcpy(pDst, &first, sizeof first);
    std::memcpy(pDst + nBytes - sizeof last, &last, sizeof last);
}
void CopyBytes(std::uint8_t* pDst, const std::uint8_t* pSrc, std::size_t nBytes) {
    if (nBytes > 16 || nBytes < 2) {
        if (nBytes > 0) std::memcpy(pDst, pSrc, nBytes);
    } else if (nBytes >= 8) {
        CopyTwoUnits<std::uint64_t>(pDst, pSrc, nBytes);
    } else if (nBytes >= 4) {
        CopyTwoUnits<std::uint32_t>(pDst, pSrc, nBytes);
    } else {
        CopyTwoUnits<std::uint16_t>(pDst, pSrc, nBytes);
    }
}

// Bytes in nCount items of nSize; false when the product does not fit.
bool ByteCount(std::size_t nCount, std::size_t nSize, std::size_t* pnBytes) {
    if (nSize != 0 && nCount > std::numeric_limits<std::size_t>::max() / nSize) {
        return false;
    }
    *pnBytes = nCount * nSize;
    return true;
}

// Copies the ring-buffer name into the record; 0 or the refusal code.
ResultCode CopyName(const RbfRingBuf* pName, FsaFile* pFile) {
    const std::uint16_t nLen = pName == nullptr ? 0 : RbfPubGetDataLen(pName);
    if (nLen == 0) {
        return FSA_FILENAME_EMPTY;
    }
    if (nLen > FSA_FILENAME_MAX_LEN) {
        return FSA_FILENAME_TOO_LONG;
    }
    for (std::uint16_t i = 0; i < nLen; ++i) {
        const std::uint8_t ch = RbfPubGetChar(pName, i);
        if (ch == 0) {
            return FSA_FILENAME_INVALID_CHR;  // the host cannot name such a file
        }
        pFile->sPcScript.baFilename[i] = static_cast<char>(ch);
    }
    pFile->sPcScript.baFilename[nLen] = '\0';
    return 0;
}

// Loads the whole file into the image; false when it cannot be read.
bool LoadImage(FsaFile* pFile) {
    FilePtr fp(FsaTgtOpenRead(pFile->sPcScript.baFilename));
    if (!fp) {
        return false;
    }
    std::uint8_t baChunk[4096];
    std::size_t nRead = 0;
    while ((nRead = FsaTgtRead(baChunk, 1, sizeof baChunk, fp.get())) > 0) {
        pFile->mImage.insert(pFile->mImage.end(), baChunk, baChunk + nRead);
    }
    pFile->mnLength = pFile->mImage.size();
    return !FsaTgtReadFailed(fp.get());  // a folder opens but cannot be read
}

// Opens the record's file in its mode; 0 or the refusal code.
ResultCode OpenOnHost(FsaFile* pFile) {
    switch (pFile->mnOpenMode) {
        case FSA_MODE_READ:
            return LoadImage(pFile) ? 0 : FSA_OPEN_FAIL;
        case FSA_MODE_WRITE:
        case FSA_MODE_READWRITE:
            // The image is empty here, so the new bytes are fresh (zero) memory.
            pFile->mImage.resize(FSA_MEDIUM_SIZE);
            return FsaTgtOutputBegin(&pFile->mOutput, pFile->sPcScript.baFilename) ? 0 : FSA_OPEN_FAIL;
        default:
            return FSA_OPENMODE_NOTALLOWED;
    }
}

// Writes nBytes from pData at the position (or filler bytes when pData is
// null). Only files opened for writing are written, and their image holds a
// whole medium from the start, so a write is a copy cut at the medium's end.
// Returns the bytes written.
std::size_t PutBytes(FsaFile* pFile, const std::uint8_t* pData, std::size_t nBytes) {
    const std::size_t nPos = pFile->mnPos;
    constexpr std::size_t nMediumBytes = FSA_MEDIUM_SIZE;
    if (nPos >= nMediumBytes) {
        return 0;
    }
    nBytes = std::min(nBytes, nMediumBytes - nPos);
    const std::size_t nEnd = nPos + nBytes;
    pFile->mnLength = std::max(pFile->mnLength, nEnd);
    std::uint8_t* pDst = pFile->mImage.data() + nPos;
    if (pData != nullptr) {
        CopyBytes(pDst, pData, nBytes);
    } else {
        std::memset(pDst, FSA_FILLER_BYTE, nBytes);
    }
    pFile->mnPos = nEnd;
    return nBytes;
}

// Copies up to nBytes of the image from the byte position nPos; returns the
// bytes copied (none from the end of the image on).
std::size_t CopyFromImage(const FsaFile* pFile, std::size_t nPos, void* pBuf, std::size_t nBytes) {
    const std::size_t nAvailable = nPos < pFile->mnLength ? pFile->mnLength - nPos : 0;
    nBytes = std::min(nBytes, nAvailable);
    CopyBytes(static_cast<std::uint8_t*>(pBuf), pFile->mImage.data() + nPos, nBytes);
    return nBytes;
}

// Writes whole items (null data: filler); returns the whole items written.
std::size_t PutItems(FsaFile* pFile, const void* pData, std::size_t nCount, std::size_t nSize) {
    std::size_t nBytes = 0;
    if (!CanWrite(pFile) || nSize == 0 || !ByteCount(nCount, nSize, &nBytes) || FsaTgtFaultDue(FsaTgtOp::Write)) {
        return 0;
    }
    return PutBytes(pFile, static_cast<const std::uint8_t*>(pData), nBytes) / nSize;
}

// Stores the image as the file's whole content; 0 or the failure code.
ResultCode StoreImage(FsaFile* pFile) {
    FsaTgtOutputWrite(&pFile->mOutput, pFile->mImage.data(), pFile->mnLength);
    switch (FsaTgtOutputCommit(&pFile->mOutput, 0)) {
        case FsaTgtStored::Stored:
            return 0;
        case FsaTgtStored::RenameFailed:
            return FSA_RENAME_ERROR;
        case FsaTgtStored::WriteFailed:
            break;
    }
    return FSA_MEDIA_FULL;
}

// The file layer has nothing to flush at shutdown: images are stored at close.
bool FsaShutdown(void* /*pCookie*/) { return true; }

}  // namespace

FsaFile* FsaPubOpen(std::uint16_t nMedium, const RbfRingBuf* pName, std::uint16_t nMode,
                    std::uint32_t /*nSizeHint: the image grows as it is written*/,
                    ResultCode* pResult) {
    SYS_ASSERT(pResult != nullptr);
    std::unique_ptr<FsaFile> pFile(new (std::nothrow) FsaFile{});
    if (!pFile) {
        *pResult = MALLOC_FAIL;
        return nullptr;
    }
    *pResult = CopyName(pName, pFile.get());
    if (*pResult != 0) {
        return nullptr;
    }
    if (nMedium < FSA_MEDIUM_FIRST || nMedium > FSA_MEDIUM_LAST) {
        SYS_FAIL("Code to be written in FsaPubOpen()");
    }
    pFile->mnMediumType = nMedium;
    pFile->mnOpenMode = nMode;
    pFile->mfReadable = IsUsable(pFile.get()) && nMode != FSA_MODE_WRITE;
    pFile->mfWritable = IsUsable(pFile.get()) && nMode != FSA_MODE_READ;
    try {
        *pResult = OpenOnHost(pFile.get());
    } catch (const std::bad_alloc&) {
        *pResult = MALLOC_FAIL;  // a file too large to hold in memory
    }
    return *pResult == 0 ? pFile.release() : nullptr;
}

std::size_t FsaPubRead(FsaFile* pFile, void* pBuf, std::size_t nCount, std::size_t nSize) {
    std::size_t nBytes = 0;
    if (!CanRead(pFile) || pBuf == nullptr || nSize == 0 || !ByteCount(nCount, nSize, &nBytes) ||
        FsaTgtFaultDue(FsaTgtOp::Read)) {
        return 0;
    }
    nBytes = CopyFromImage(pFile, pFile->mnPos, pBuf, nBytes);
    pFile->mnPos += nBytes;
    return nBytes / nSize;
}

std::size_t FsaPubReadAt(FsaFile* pFile, std::uint32_t nPos, void* pBuf, std::size_t nBytes) {
    if (!CanRead(pFile) || pBuf == nullptr || FsaTgtFaultDue(FsaTgtOp::Read)) {
        return 0;
    }
    return CopyFromImage(pFile, nPos, pBuf, nBytes);
}

std::size_t FsaPubWrite(FsaFile* pFile, const void* pData, std::size_t nCount, std::size_t nSize) {
    if (pData == nullptr) {
        return 0;
    }
    return PutItems(pFile, pData, nCount, nSize);
}

std::size_t FsaPubWriteFiller(FsaFile* pFile, std::size_t nCount, std::size_t nSize) {
    const std::size_t nWritten = PutItems(pFile, nullptr, nCount, nSize);
    SYS_ASSERT(nWritten < FSA_FILLER_MAX_ITEMS);
    return nWritten;
}

bool FsaPubSeek(FsaFile* pFile, std::uint32_t nPos) {
    if (!IsUsable(pFile) || nPos > std::max<std::size_t>(FSA_MEDIUM_SIZE, pFile->mnLength) ||
        FsaTgtFaultDue(FsaTgtOp::Seek)) {
        return false;
    }
    pFile->mnPos = nPos;
    return true;
}

bool FsaPubTell(FsaFile* pFile, std::uint32_t* pnPos) {
    if (!IsUsable(pFile) || pnPos == nullptr) {
        return false;
    }
    *pnPos = static_cast<std::uint32_t>(pFile->mnPos);
    return true;
}

ResultCode FsaPubClose(FsaFile** ppFile) {
    if (ppFile == nullptr || *ppFile == nullptr) {
        return 0;
    }
    std::unique_ptr<FsaFile> pFile(*ppFile);
    *ppFile = nullptr;
    return CanWrite(pFile.get()) ? StoreImage(pFile.get()) : 0;
}

void FsaPubAbandon(FsaFile** ppFile) {
    if (ppFile == nullptr) {
        return;
    }
    delete *ppFile;
    *ppFile = nullptr;
}

std::uint32_t FsaPubMediumSize(std::uint16_t /*nMedium: every medium is the host disk*/) {
    return FSA_MEDIUM_SIZE;
}

void FsaPubModuleCheck() {}

void FsaPubModuleInit() {
    // No shutdown list exists in this tool, so the registration has no effect;
    // its result is deliberately ignored.
    (void)SysPubRegisterShutdownFunc(&FsaShutdown, nullptr, 0);
}
