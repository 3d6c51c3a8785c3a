// The host platform layer: path splitting, the working directory, file
// identity and the program's own executable.
#pragma once

#include <string>
#include <string_view>

struct FsaTgtPath {
    std::string mDrive;  // always empty on this platform
    std::string mDir;    // folder part including its trailing separator
    std::string mBase;   // file name without extension
    std::string mExt;    // extension including its dot, or empty
};

// Splits a path; both '/' and '\\' separate folders.
FsaTgtPath FsaTgtSplitPath(std::string_view path);
std::string FsaTgtJoinPath(const FsaTgtPath& parts);

bool FsaTgtChangeDir(const std::string& dir);
// True when the name is an existing regular file that can be opened for
// reading (a folder is not a file here).
bool FsaTgtIsReadableFile(const char* pName);
// True when both names exist and are the same file.
bool FsaTgtSameFile(const char* pA, const char* pB);
// Full path of the running executable, empty when unknown.
std::string FsaTgtOwnExecutable();
// Finds a source file named in a script written on a case-insensitive host:
// the name as written, then with every '\\' as '/', then a case-insensitive
// match of each path component. Returns the name to open, or empty.
std::string FsaTgtResolveSourceName(const std::string& name);

// ---------------------------------------------------------------------------
// File operations. Every open, read, write, seek, flush, close,
// remove and rename of a file by the compiler, the listing, the load list and
// the executable copy goes through these, so that a test can make any one of
// them fail.

#include <cstddef>
#include <cstdio>

// The kinds of file operation a test can make fail.
enum class FsaTgtOp { Open, Read, Write, Seek, Sync, Close, Remove, Rename };
constexpr std::size_t FSA_TGT_OP_KINDS = 8;

// Makes the nCall-th call (counted from 1 since the last clear) of one kind
// fail as the host would report it; 0 lets every call of that kind through.
void FsaTgtFailAt(FsaTgtOp eOp, unsigned long nCall);
// Clears every planned failure and every call count.
void FsaTgtClearFaults();
// Calls of one kind since the last clear.
unsigned long FsaTgtCalls(FsaTgtOp eOp);
// Counts one call of the kind and tells whether it is the one to fail. The
// operations below call it themselves; the file access layer calls it for
// its reads, writes and seeks of the in-memory image.
bool FsaTgtFaultDue(FsaTgtOp eOp);

// Opens an existing file for reading ("rb"). A name that is neither a
// regular file nor a folder (a pipe, a device) is refused without waiting
// for a writer. Null on failure.
std::FILE* FsaTgtOpenRead(const char* pName);
// fread and getc; a failed read is reported by FsaTgtReadFailed.
std::size_t FsaTgtRead(void* pBuf, std::size_t nSize, std::size_t nCount, std::FILE* pFile);
int FsaTgtGetc(std::FILE* pFile);
// True when a read of the stream failed (as opposed to reaching its end).
bool FsaTgtReadFailed(std::FILE* pFile);
// Moves a read stream to a byte position; false when it failed.
bool FsaTgtSeek(std::FILE* pFile, long nPos);
// Closes a stream; false when the close reported a failure.
bool FsaTgtClose(std::FILE* pFile);
// Removes a file; false when it failed.
bool FsaTgtRemove(const char* pName);

// An output that is stored whole or not at all: its bytes go to a temporary
// file in the final file's folder, which replaces the final name only once
// it is complete and flushed into the file. A symbolic link under the final name is
// followed, so the file it points at is the one replaced. While the output
// is being written, the final name keeps its old content (if any).
struct FsaTgtOutput {
    std::string mFinalPath;    // the name that receives the output, links followed
    std::string mTempPath;     // the temporary file, empty when none
    std::FILE* mpFile = nullptr;
    bool mfFailed = false;     // a write failed: the output cannot be stored
    FsaTgtOutput() = default;
    FsaTgtOutput(const FsaTgtOutput&) = delete;
    FsaTgtOutput& operator=(const FsaTgtOutput&) = delete;
    ~FsaTgtOutput();           // an output never stored is abandoned
};

// Outcome of storing an output.
enum class FsaTgtStored { Stored, WriteFailed, RenameFailed };

// Starts an output under the name: refuses (false) a name that exists and is
// not a regular file (a folder, a pipe, a device: nothing is opened, so
// nothing can block) and a folder where no file can be created.
bool FsaTgtOutputBegin(FsaTgtOutput* pOut, const std::string& name);
// Appends bytes; false (and the output can no longer be stored) on failure.
bool FsaTgtOutputWrite(FsaTgtOutput* pOut, const void* pData, std::size_t nBytes);
// Flushes the bytes into the file and renames the temporary file onto the final
// name. nMode gives the permission bits; 0 keeps those of the file being
// replaced, or gives a new file the usual ones. On any failure the
// temporary file is removed and the final name is left as it was.
FsaTgtStored FsaTgtOutputCommit(FsaTgtOutput* pOut, unsigned nMode);
// Removes the temporary file; the final name is left as it was.
void FsaTgtOutputAbandon(FsaTgtOutput* pOut);
