// The compile driver: reads the script line by line (following include files
// through a stack of suspended files), passes every line through the
// preprocessor and every expanded line to the compiler context, stops at the
// first failing line with the error report, and removes the output after a
// failure unless told to keep it.
//
// It is the only code that knows about source files, line numbers and the
// console report; everything below it works on one line at a time.

#include "drvcompile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "drvcopy.h"
#include "drvdiagnostics.h"
#include "fsapublic.h"
#include "fsatarget.h"
#include "kvgresultcodes.h"
#include "kvgresultname.h"
#include "pprpublic.h"
#include "rbfpublic.h"
#include "sysconsole.h"
#include "tkslayout.h"
#include "tokpublic.h"
#include "tokvocabulary.h"

namespace {

// Size of the line buffer allocated per compile.
constexpr std::size_t DRV_LINE_BUFFER_SIZE = 1032;
// Most characters read as one line; a longer source line is read as several.
constexpr std::size_t DRV_MAX_LINE_CHARS = 511;
// File names in the error report are cut to this many characters.
constexpr std::size_t DRV_MAX_FILE_NAME = 64;
// Include files may nest this deep.
constexpr int DRV_INCLUDE_DEPTH = 16;
// The source echo of the error report comes in chunks of this width; the
// report's separator lines are as wide.
constexpr std::size_t DRV_REPORT_WIDTH = 70;
// Trailing bytes up to this value (compared as signed bytes, so 0x80..0xFF
// too) are blanks and control characters that the line reader drops.
constexpr int DRV_MAX_BLANK = 32;
// Output name when neither /O nor a script name gives one.
constexpr const char* DRV_DEFAULT_OUTPUT = "_$$$_.kvc";
constexpr const char* DRV_OUTPUT_EXT = ".kvc";

// Driver statuses.
constexpr int DRV_OK = 0;
constexpr int DRV_LINE_FAILED = 1;
constexpr int DRV_NO_LINE_BUFFER = 4;
constexpr int DRV_NO_OUTPUT_NAME = 5;
constexpr int DRV_NO_SCRIPT_NAME = 10;
constexpr int DRV_SCRIPT_NOT_OPENED = 11;
constexpr int DRV_OPEN_FAILED = 12;
constexpr int DRV_FINISH_FAILED = 13;
constexpr int DRV_UNEXPECTED_END = 20;

constexpr const char* DRV_STARS = "**********************************\n";
constexpr const char* DRV_REPORT_PREFIX_FIRST = "Source : ";
constexpr const char* DRV_REPORT_PREFIX_NEXT = "       : ";

// Owners of the open source files and of the preprocessor.
struct FileCloser {
    void operator()(std::FILE* pFile) const { FsaTgtClose(pFile); }
};
using DrvFile = std::unique_ptr<std::FILE, FileCloser>;

struct PprCloser {
    void operator()(PprManager* pManager) const { PprPubClose(&pManager); }
};
using DrvPreprocessor = std::unique_ptr<PprManager, PprCloser>;

// Bytes of a source file read at a time.
constexpr std::size_t DRV_READ_BLOCK = 16384;

// A source file read a block at a time: lines are cut from the block in
// memory rather than read from the file byte by byte.
struct DrvInputFile {
    DrvFile mpFile;
    std::vector<char> mBlock;  // the last block read
    std::size_t mnNext = 0;    // its first byte not yet taken
    bool mfReadFailed = false; // a read of the file failed (only reads change it)
    bool mfBlockHasZero = false;  // a zero byte stands somewhere in the block
};

// A file suspended by an include request.
struct DrvIncludeLevel {
    DrvInputFile mFile;
    std::string mName;
    std::uint32_t mnLineNumber = 0;
};

// The script and include files being read: the current file with its
// report name and line number, and the files suspended under it. One per
// process; it is emptied at start-up and after every compile.
struct DrvSourceReader {
    DrvInputFile mInput;
    std::string mCurrentName;
    std::uint32_t mnLineNumber = 0;
    std::array<DrvIncludeLevel, DRV_INCLUDE_DEPTH> maStack;
    int mnTop = -1;
    // The compile's output file: an include request for it is refused, and
    // mfOutputProtected then keeps it from being written or deleted.
    std::string mOutputName;
    bool mfOutputProtected = false;
    bool mfReadFailed = false;
};

// The process's one reader.
DrvSourceReader& Reader() {
    static DrvSourceReader sReader;
    return sReader;
}

// Closes every file of the reader and forgets the compile.
void ResetReader(DrvSourceReader* pReader) {
    for (DrvIncludeLevel& level : pReader->maStack) level = DrvIncludeLevel{};
    pReader->mnTop = -1;
    pReader->mInput = DrvInputFile{};
    pReader->mCurrentName.clear();
    pReader->mnLineNumber = 0;
    pReader->mOutputName.clear();
    pReader->mfOutputProtected = false;
    pReader->mfReadFailed = false;
}

// A file name as the report shows it.
std::string CutFileName(std::string_view name) { return std::string(name.substr(0, DRV_MAX_FILE_NAME)); }

// True when both names are one existing file.
bool IsSameFile(const std::string& a, const std::string& b) { return FsaTgtSameFile(a.c_str(), b.c_str()); }

// Include push, called by the preprocessor: makes the named file the one
// being read. PPR_ABSORBED_COMMAND when it did, PPR_INCLUDE_FILE_MISSING when
// the stack is full, nothing is being read, or the file cannot be read.
ResultCode DrvIncludePush(void* pCookie, const char* pFileName) {
    DrvSourceReader* pReader = static_cast<DrvSourceReader*>(pCookie);
    if (pReader->mnTop >= DRV_INCLUDE_DEPTH - 1 || !pReader->mInput.mpFile) return PPR_INCLUDE_FILE_MISSING;
    const std::string path = FsaTgtResolveSourceName(pFileName);
    if (path.empty()) return PPR_INCLUDE_FILE_MISSING;
    if (IsSameFile(path, pReader->mOutputName)) {
        SysPubPrintf("[ERROR] Include file <%s> is the output file and cannot be overwritten\n", pFileName);
        pReader->mfOutputProtected = true;
        return PPR_INCLUDE_FILE_MISSING;
    }
    DrvFile pFile(FsaTgtOpenRead(path.c_str()));
    if (!pFile) return PPR_INCLUDE_FILE_MISSING;
    DrvIncludeLevel& level = pReader->maStack[++pReader->mnTop];
    level.mFile = std::move(pReader->mInput);
    level.mName = std::move(pReader->mCurrentName);
    level.mnLineNumber = pReader->mnLineNumber;
    pReader->mInput = DrvInputFile{std::move(pFile), {}, 0};
    pReader->mCurrentName = CutFileName(pFileName);
    pReader->mnLineNumber = 0;
    return PPR_ABSORBED_COMMAND;
}

// Include pop: closes the current file and resumes the one under it; false
// when nothing was suspended.
bool DrvIncludePop(DrvSourceReader* pReader) {
    if (pReader->mnTop < 0) return false;
    DrvIncludeLevel& level = pReader->maStack[pReader->mnTop--];
    pReader->mInput = std::move(level.mFile);
    pReader->mCurrentName = std::move(level.mName);
    pReader->mnLineNumber = level.mnLineNumber;
    level = DrvIncludeLevel{};
    return true;
}

// Makes sure the block holds a byte not yet taken, reading the next block
// when all were; false at the end of the file or when the read fails.
bool FillBlock(DrvInputFile* pFile) {
    if (pFile->mnNext < pFile->mBlock.size()) return true;
    pFile->mBlock.resize(DRV_READ_BLOCK);
    pFile->mBlock.resize(FsaTgtRead(pFile->mBlock.data(), 1, DRV_READ_BLOCK, pFile->mpFile.get()));
    pFile->mfReadFailed = FsaTgtReadFailed(pFile->mpFile.get());
    pFile->mfBlockHasZero = std::memchr(pFile->mBlock.data(), '\0', pFile->mBlock.size()) != nullptr;
    pFile->mnNext = 0;
    return !pFile->mBlock.empty();
}

// Reads at most DRV_MAX_LINE_CHARS characters up to and including the next
// line feed; returns them, empty at the end of the file. A line that lies
// whole in the current block (nearly every line) is returned as a view of
// the block, which stays valid until the next read; any other line is
// assembled in pBuffer. *pfMayHoldZero is false when the line holds no zero
// byte (its block has none).
std::string_view ReadRawLine(DrvInputFile* pFile, char* pBuffer, bool* pfMayHoldZero) {
    *pfMayHoldZero = true;
    std::size_t nRead = 0;
    while (nRead < DRV_MAX_LINE_CHARS && FillBlock(pFile)) {
        const char* pFrom = pFile->mBlock.data() + pFile->mnNext;
        const std::size_t nAvailable = std::min(pFile->mBlock.size() - pFile->mnNext, DRV_MAX_LINE_CHARS - nRead);
        const auto* pLineFeed = static_cast<const char*>(std::memchr(pFrom, '\n', nAvailable));
        const std::size_t nTake = pLineFeed != nullptr ? static_cast<std::size_t>(pLineFeed - pFrom) + 1 : nAvailable;
        pFile->mnNext += nTake;
        if (nRead == 0 && pLineFeed != nullptr) {
            *pfMayHoldZero = pFile->mfBlockHasZero;
            return {pFrom, nTake};  // the whole line lies in the block
        }
        std::memcpy(pBuffer + nRead, pFrom, nTake);
        nRead += nTake;
        if (pLineFeed != nullptr) break;
    }
    return {pBuffer, nRead};
}

// Reads the next line of the source into *pLine, resuming suspended files as
// include files end; cuts it at a zero byte and drops trailing blanks and
// control characters. Returns false at the end of all input or when a file
// fails to read (mfReadFailed). Counts the line in the line number either
// way.
bool ReadSourceLine(DrvSourceReader* pReader, char* pBuffer, std::string_view* pLine) {
    std::string_view raw;
    bool fMayHoldZero = true;
    for (;;) {
        raw = ReadRawLine(&pReader->mInput, pBuffer, &fMayHoldZero);
        // A file that fails to read (a folder, a device error) is no end of
        // input, and the part of a line read before the failure is no line.
        if (pReader->mInput.mfReadFailed) {
            pReader->mfReadFailed = true;
            raw = {};
            break;
        }
        if (!raw.empty()) break;
        if (!DrvIncludePop(pReader)) break;
    }
    ++pReader->mnLineNumber;
    // A source line is text: it ends at a zero byte, whatever follows it.
    const bool fSearchZero = fMayHoldZero && !raw.empty();  // an empty view may have no data at all
    const auto* pZero = fSearchZero ? static_cast<const char*>(std::memchr(raw.data(), '\0', raw.size())) : nullptr;
    std::size_t nLen = pZero != nullptr ? static_cast<std::size_t>(pZero - raw.data()) : raw.size();
    while (nLen > 0 && static_cast<signed char>(raw[nLen - 1]) <= DRV_MAX_BLANK) --nLen;
    *pLine = raw.substr(0, nLen);
    return !raw.empty();
}

// Prints a line feed and the report's separator line.
void PrintSeparator() { SysPubPrintf("\n%s", std::string(DRV_REPORT_WIDTH, '~').c_str()); }

// Prints the source echo of the report: the line in chunks, with the marker
// under the chunk that holds nMarker (no marker when nMarker is negative).
void PrintSourceEcho(std::string_view line, long nMarker) {
    long nRemaining = nMarker;
    bool fFirst = true;
    for (std::size_t nStart = 0; nStart < line.size(); nStart += DRV_REPORT_WIDTH) {
        const std::string_view chunk = line.substr(nStart, DRV_REPORT_WIDTH);
        SysPubPrintf("\n%s%.*s", fFirst ? DRV_REPORT_PREFIX_FIRST : DRV_REPORT_PREFIX_NEXT,
                     static_cast<int>(chunk.size()), chunk.data());
        fFirst = false;
        if (nRemaining < 0) continue;
        if (static_cast<long>(chunk.size()) > nRemaining) {
            SysPubPrintf("\n%s%s^", DRV_REPORT_PREFIX_NEXT, std::string(nRemaining, '-').c_str());
            nRemaining = -1;
        } else {
            nRemaining -= static_cast<long>(chunk.size());
        }
    }
    SysPubPrintf("\n");
}

// Prints the advice that follows a name-collision failure.
void PrintCollisionSolution() {
    SysPubPrintf(" Solution:");
    SysPubPrintf("\n Change the name slightly by either");
    SysPubPrintf("\n  * changing one or more letter in the name");
    SysPubPrintf("\n  * or the order of those letters");
    SysPubPrintf("\n  * or adding/removing a few letters");
    SysPubPrintf("\n");
    SysPubPrintf("\n Please note, changing the case of a letter like 'a' to 'A' or vice");
    SysPubPrintf("\n              versa will not help as Ambrik is not case sensitive");
    PrintSeparator();
}

// The error report for a failing line. nMarker is the column of the failing
// token, or negative when no column is known.
void PrintErrorReport(ResultCode nResult, std::string_view line, const DrvSourceReader& reader, long nMarker) {
    const std::string errorName = ResultCodeName(nResult);
    SysPubPrintf("%.*s\n", static_cast<int>(line.size()), line.data());
    PrintSeparator();
    SysPubPrintf("\nCompile Error: (0x%04X) %s", nResult, errorName.c_str());
    PrintSeparator();
    SysPubPrintf("\n");
    SysPubPrintf("\nFile   : %s", reader.mCurrentName.c_str());
    SysPubPrintf("\nLine   : %d", static_cast<int>(reader.mnLineNumber));
    PrintSourceEcho(line, nMarker);
    PrintSeparator();
    SysPubPrintf("\n\n");
    if (nResult == TOK_NAME_DUPLICATEorCOLLISION) PrintCollisionSolution();
    DrvDiagLine(reader.mCurrentName, reader.mnLineNumber, nMarker + 1, nResult);
}

// The text of a ring: a view of it when it lies in one piece (every line
// the preprocessor hands back does), else a copy made in *pStorage.
std::string_view RingText(const RbfRingBuf& ring, std::string* pStorage) {
    if (ring.mBuffer[1].mnLen == 0) {
        return {reinterpret_cast<const char*>(ring.mBuffer[0].u.mpuData), ring.mBuffer[0].mnLen};
    }
    for (const RbfSegment& seg : ring.mBuffer) {
        if (seg.mnLen > 0) pStorage->append(reinterpret_cast<const char*>(seg.u.mpuData), seg.mnLen);
    }
    return *pStorage;
}

// One compile: the open context, the preprocessor and the reader.
struct DrvCompile {
    const DrvCompileOptions& mOptions;
    PprManager* mpPreprocessor;
    DrvSourceReader* mpReader;
    TokContext* mpCtx = nullptr;
    char* mpLine = nullptr;
    std::int32_t mnTotalLines = 0;
};

// Handles one non-empty raw line; returns the driver status (0 or 1).
int CompileLine(DrvCompile* pCompile, std::string_view rawLine) {
    const DrvCompileOptions& options = pCompile->mOptions;
    RbfRingBuf sRaw{};
    RbfPubInitFromBuffer(&sRaw, rawLine.data(), static_cast<std::uint16_t>(rawLine.size()));
    RbfRingBuf sExpanded{};
    ResultCode rc = PprPubProcessLine(pCompile->mpPreprocessor, &sRaw, &sExpanded);
    std::string storage;
    std::string_view expanded;
    if (rc == PPR_ABSORBED_COMMAND) {
        if (options.mfVerbose) SysPubPrintf("%.*s\n", static_cast<int>(rawLine.size()), rawLine.data());
        rc = SUCCESS;
    } else if (rc == PPR_INCLUDE_FILE_MISSING) {
        SysPubPrintf("[ERROR] Missing Include File\n%.*s", static_cast<int>(rawLine.size()), rawLine.data());
    } else if (rc <= 255) {
        expanded = RingText(sExpanded, &storage);
    }
    if (rc > 255) {
        // The compiler has not seen the line, so no column is marked.
        PrintErrorReport(rc, rawLine, *pCompile->mpReader, -1);
        return DRV_LINE_FAILED;
    }
    if (expanded.empty()) return DRV_OK;
    RbfRingBuf sLine{};
    RbfPubInitFromBuffer(&sLine, expanded.data(), static_cast<std::uint16_t>(expanded.size()));
    rc = TokPubProcessLine(pCompile->mpCtx, &sLine);
    if (rc > 255) {
        PrintErrorReport(rc, expanded, *pCompile->mpReader, TokPubMarkerColumn(pCompile->mpCtx));
        return DRV_LINE_FAILED;
    }
    if (options.mfVerbose) SysPubPrintf("%.*s\n", static_cast<int>(expanded.size()), expanded.data());
    return DRV_OK;
}

// Reads the next source line and counts it.
bool NextLine(DrvCompile* pCompile, std::string_view* pLine) {
    const bool fRead = ReadSourceLine(pCompile->mpReader, pCompile->mpLine, pLine);
    if (fRead) ++pCompile->mnTotalLines;
    return fRead;
}

// The line loop; returns the driver status after the last line.
int CompileLines(DrvCompile* pCompile) {
    std::string_view line;
    for (bool fRead = NextLine(pCompile, &line); fRead; fRead = NextLine(pCompile, &line)) {
        if (line.empty()) continue;
        if (const int status = CompileLine(pCompile, line); status != DRV_OK) return status;
    }
    if (pCompile->mpReader->mfReadFailed) {
        SysPubPrintf("[ERROR] Failed to read input file <%s>\n\n", pCompile->mpReader->mCurrentName.c_str());
        DrvDiagLine(pCompile->mpReader->mCurrentName, pCompile->mpReader->mnLineNumber, 1, FSA_OPEN_FAIL);
        return DRV_SCRIPT_NOT_OPENED;
    }
    if (const ResultCode rc = TokPubCheckEndOfInput(pCompile->mpCtx); rc > 255) {
        SysPubPrintf("[ERROR] Unexpected end of file encountered: %s \n\n", ResultCodeName(rc));
        DrvDiagLine(pCompile->mpReader->mCurrentName, std::max(pCompile->mpReader->mnLineNumber, 2u) - 1, 1, rc);
        return DRV_UNEXPECTED_END;
    }
    return DRV_OK;
}

// Opens the compiler context on the output file; returns the driver status.
int OpenOutput(DrvCompile* pCompile, const std::string& scriptName) {
    DrvSourceReader* pReader = pCompile->mpReader;
    if (IsSameFile(pReader->mOutputName, scriptName)) {
        SysPubPrintf("[ERROR] Output file <%s> is the script source file and cannot be overwritten\n\n",
                     pReader->mOutputName.c_str());
        pReader->mfOutputProtected = true;
        DrvDiagFile(pReader->mOutputName, TOK_FILE_OPEN_ERROR);
        return DRV_OPEN_FAILED;
    }
    RbfRingBuf sOutName{};
    RbfPubInitFromBuffer(&sOutName, pReader->mOutputName.data(),
                         static_cast<std::uint16_t>(pReader->mOutputName.size()));
    const ResultCode rc =
        TokPubOpen(FSA_MEDIUM_FIRST, &sOutName, TOK_MAX_PCODE_WORDS, gaTokReservedCmdWords, &pCompile->mpCtx);
    if (rc != SUCCESS) {
        SysPubPrintf("[ERROR] TokPubOpen() Failed with %s\n\n", ResultCodeName(rc));
        DrvDiagFile(pReader->mOutputName, rc);
        return DRV_OPEN_FAILED;
    }
    return DRV_OK;
}

// Closes the context: the compiled file is finished and stored when the
// compile succeeded or a failed compile's file is to be kept (/N), and left
// alone otherwise. Returns the status, which a failure to finish turns
// into DRV_FINISH_FAILED when the compile had succeeded.
int CloseOutput(DrvCompile* pCompile, int status) {
    if (pCompile->mpCtx == nullptr) return status;
    const bool fStore =
        !pCompile->mpReader->mfOutputProtected && (status == DRV_OK || !pCompile->mOptions.mfDeleteOnError);
    const ResultCode rc = TokPubClose(&pCompile->mpCtx, fStore ? TOK_CLOSE_FINISH : TOK_CLOSE_DISCARD);
    if (status == DRV_OK && rc > 255) {
        SysPubPrintf("[ERROR] Failed to finish output file <%s> with %s\n\n", pCompile->mpReader->mOutputName.c_str(),
                     ResultCodeName(rc));
        DrvDiagFile(pCompile->mpReader->mOutputName, rc);
        return DRV_FINISH_FAILED;
    }
    return status;
}

// True when the file starts like a compiled file: its header word and the
// format version, low byte first.
bool IsCompiledFile(const std::string& name) {
    DrvFile pFile(FsaTgtOpenRead(name.c_str()));
    std::array<std::uint8_t, 4> baStart{};
    if (!pFile || FsaTgtRead(baStart.data(), 1, baStart.size(), pFile.get()) != baStart.size()) return false;
    const auto word = [&baStart](std::size_t i) {
        return static_cast<std::uint16_t>(baStart[2 * i] | (baStart[2 * i + 1] << 8));
    };
    return word(0) == TKS_HDR_FIRST_WORD && word(1) == TKS_HDR_VERSION;
}

// After a failed compile: a failed compile stores nothing under the output
// name (the compiled file replaces it only once finished), so what stands
// there is older. A stale compiled file is removed, as it no longer matches
// its script; anything else (a source, notes, a link) is some other file the
// user keeps, and so is a source file of this compile.
void DeleteOutput(const DrvSourceReader& reader) {
    if (reader.mfOutputProtected) return;
    std::error_code ec;
    const std::filesystem::path path(reader.mOutputName);
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)) &&
        IsCompiledFile(reader.mOutputName)) {
        FsaTgtRemove(reader.mOutputName.c_str());
    }
}

// Opens the script and the output and runs the line loop; returns the
// driver status. The output is closed before returning.
int CompileOpened(DrvCompile* pCompile, const std::string& scriptName) {
    DrvSourceReader* pReader = pCompile->mpReader;
    pReader->mInput = DrvInputFile{DrvFile(FsaTgtOpenRead(scriptName.c_str())), {}, 0};
    if (!pReader->mInput.mpFile) {
        SysPubPrintf("[ERROR] Failed to open input file <%s> for processing\n\n", scriptName.c_str());
        DrvDiagFile(scriptName, FSA_OPEN_FAIL);
        pReader->mfOutputProtected = IsSameFile(pReader->mOutputName, scriptName);
        return DRV_SCRIPT_NOT_OPENED;
    }
    if (pCompile->mOptions.mfVerbose) {
        SysPubPrintf("%s", DRV_STARS);
        SysPubPrintf("Compiling file <%s> ...\n", scriptName.c_str());
        SysPubPrintf("%s\n", DRV_STARS);
    }
    int status = OpenOutput(pCompile, scriptName);
    if (status == DRV_OK) status = CompileLines(pCompile);
    return CloseOutput(pCompile, status);
}

// Compiles the script into the output file with an open preprocessor;
// returns the driver status.
int CompileFile(const std::string& scriptName, const std::string& outputName, const DrvCompileOptions& options,
                PprManager* pPreprocessor) {
    DrvSourceReader* pReader = &Reader();
    ResetReader(pReader);
    pReader->mCurrentName = CutFileName(scriptName);
    std::unique_ptr<char[]> pLine(new (std::nothrow) char[DRV_LINE_BUFFER_SIZE]);
    if (!pLine) return DRV_NO_LINE_BUFFER;
    try {
        pReader->mOutputName =
            outputName.empty() ? FsaTgtSplitPath(scriptName).mBase + DRV_OUTPUT_EXT : outputName;
    } catch (const std::bad_alloc&) {
        return DRV_NO_OUTPUT_NAME;
    }
    DrvCompile sCompile{options, pPreprocessor, pReader};
    sCompile.mpLine = pLine.get();
    const int status = CompileOpened(&sCompile, scriptName);
    if (status != DRV_OK && options.mfDeleteOnError) DeleteOutput(*pReader);
    if (status == DRV_OK && options.mfVerbose) {
        SysPubPrintf("\n%s", DRV_STARS);
        SysPubPrintf("Compile OK: %d lines\n", sCompile.mnTotalLines);
        SysPubPrintf("%s", DRV_STARS);
    }
    ResetReader(pReader);
    return status;
}

}  // namespace

int Tarnlex(const std::string& scriptName, const std::string& outputName, const DrvCompileOptions& options) {
    if (scriptName.empty()) {
        SysPubPrintf("\nTarnlex: Script Source File not specified\n");
        return DRV_NO_SCRIPT_NAME;
    }
    DrvPreprocessor pPreprocessor(PprPubOpen(PPR_CMD_COMPILER, DrvIncludePush, &Reader()));
    // Without a preprocessor no line can be read: like the line buffer, an
    // allocation that failed before the compile started.
    if (!pPreprocessor) return DRV_NO_LINE_BUFFER;
    return CompileFile(scriptName, outputName, options, pPreprocessor.get());
}

std::string DrvBuildOutputName(const std::string& optionOName, const std::string& scriptName, bool fAddSuffix) {
    const std::string source = !optionOName.empty() ? optionOName
                               : !scriptName.empty() ? scriptName
                                                     : std::string(DRV_DEFAULT_OUTPUT);
    const FsaTgtPath parts = FsaTgtSplitPath(source);
    std::string name = parts.mBase;
    if (fAddSuffix) name += DrvNameSuffix();
    name += !optionOName.empty() ? parts.mExt : std::string(DRV_OUTPUT_EXT);
    return name;
}

void DrvClearIncludeStack() { ResetReader(&Reader()); }

namespace {

// True for a relative name without ".." that stays inside its folder.
bool StaysInside(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || path.is_absolute() || path.has_root_name()) return false;
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

// Writes a source file inside the folder; false when it cannot be written.
bool WriteSource(const std::filesystem::path& folder, const std::string& name, std::string_view bytes) {
    if (!StaysInside(name)) return false;
    const std::filesystem::path path = folder / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* pFile = std::fopen(path.c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool fWritten = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    return std::fclose(pFile) == 0 && fWritten;
}

// The whole content of a file; false when it cannot be read.
bool ReadWhole(const char* pName, std::string* pBytes) {
    std::FILE* pFile = std::fopen(pName, "rb");
    if (pFile == nullptr) return false;
    char baChunk[4096];
    std::size_t nRead = 0;
    while ((nRead = std::fread(baChunk, 1, sizeof baChunk, pFile)) > 0) pBytes->append(baChunk, nRead);
    const bool fRead = std::ferror(pFile) == 0;
    std::fclose(pFile);
    return fRead;
}

// A fresh temporary folder made the working folder for the owner's
// lifetime; the previous working folder and the console are restored and
// the folder removed at the end.
class DrvScratchFolder {
public:
    explicit DrvScratchFolder(std::string* pConsole) : mpOldSink(SysPubSetConsoleSink(pConsole)) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarnlex-run-XXXXXX").string();
        mnOldDir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (ec || mnOldDir < 0 || ::mkdtemp(pattern.data()) == nullptr) return;
        mPath = pattern;
        mfEntered = ::chdir(mPath.c_str()) == 0;
    }
    ~DrvScratchFolder() {
        if (mnOldDir >= 0) {
            if (::fchdir(mnOldDir) != 0) std::filesystem::current_path("/");
            ::close(mnOldDir);
        }
        std::error_code ec;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
        SysPubSetConsoleSink(mpOldSink);
    }
    DrvScratchFolder(const DrvScratchFolder&) = delete;
    DrvScratchFolder& operator=(const DrvScratchFolder&) = delete;

    bool Entered() const { return mfEntered; }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::string* mpOldSink;
    int mnOldDir = -1;
    std::filesystem::path mPath;
    bool mfEntered = false;
};

}  // namespace

DrvCompileResult DrvCompileSource(std::string_view script, std::span<const DrvSourceFile> includes,
                                  const DrvCompileOptions& options) {
    DrvCompileResult result;
    const DrvScratchFolder folder(&result.mConsole);
    if (!folder.Entered() || !WriteSource(folder.Path(), DRV_INPROCESS_SCRIPT, script)) {
        result.mnStatus = DRV_SCRIPT_NOT_OPENED;
        return result;
    }
    for (const DrvSourceFile& file : includes) WriteSource(folder.Path(), file.mName, file.mBytes);
    result.mnStatus = Tarnlex(DRV_INPROCESS_SCRIPT, DRV_INPROCESS_OUTPUT, options);
    result.mfCompiled = ReadWhole(DRV_INPROCESS_OUTPUT, &result.mCompiled);
    return result;
}
