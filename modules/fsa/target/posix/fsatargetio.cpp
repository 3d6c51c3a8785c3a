// File operations of the POSIX host, with the planned failures that tests
// use to walk every failure point of a run.
//
// Outputs are stored through a temporary file in the final file's folder:
// an interrupted run (a full disk, a file-size limit, a kill) leaves at most
// that temporary file behind, never a truncated file under the final name.
#include "fsatarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <set>
#include <string>

namespace {

// Planned failures and call counts of each kind. The counts are plain
// arrays, set before any code runs, since every file operation bumps one.
struct FaultPlan {
    std::array<unsigned long, FSA_TGT_OP_KINDS> manFailAt{};
    std::array<unsigned long, FSA_TGT_OP_KINDS> manCalls{};
};
constinit FaultPlan gPlan{};

FaultPlan& Plan() { return gPlan; }

// Streams whose read was made to fail.
std::set<const std::FILE*>& FailedReads() {
    static std::set<const std::FILE*> sFailedReads;
    return sFailedReads;
}

std::size_t Index(FsaTgtOp eOp) { return static_cast<std::size_t>(eOp); }

// Symbolic links followed at most this often, as the host itself does.
constexpr int FSA_TGT_MAX_LINKS = 40;

// The name with every symbolic link in its last component followed.
std::string FollowLinks(std::string path) {
    for (int i = 0; i < FSA_TGT_MAX_LINKS; ++i) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t nLen = ::readlink(path.c_str(), target.data(), target.size());
        if (nLen < 0 || static_cast<std::size_t>(nLen) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(nLen));
        const std::size_t nSlash = path.rfind('/');
        path = target.starts_with('/') || nSlash == std::string::npos ? target : path.substr(0, nSlash + 1) + target;
    }
    return path;
}

// The folder part of a path including its '/', empty for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t nSlash = path.rfind('/');
    return nSlash == std::string::npos ? std::string{} : path.substr(0, nSlash + 1);
}

// Permission bits of a new file, as the process's file-creation mask allows.
mode_t NewFileMode() {
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    return static_cast<mode_t>(0666 & ~nMask);
}

}  // namespace

void FsaTgtFailAt(FsaTgtOp eOp, unsigned long nCall) { Plan().manFailAt[Index(eOp)] = nCall; }

void FsaTgtClearFaults() {
    Plan() = FaultPlan{};
    FailedReads().clear();
}

unsigned long FsaTgtCalls(FsaTgtOp eOp) { return Plan().manCalls[Index(eOp)]; }

bool FsaTgtFaultDue(FsaTgtOp eOp) {
    FaultPlan& plan = Plan();
    const unsigned long nCall = ++plan.manCalls[Index(eOp)];
    if (plan.manFailAt[Index(eOp)] != nCall) {
        return false;
    }
    errno = EIO;
    return true;
}

std::FILE* FsaTgtOpenRead(const char* pName) {
    if (pName == nullptr || FsaTgtFaultDue(FsaTgtOp::Open)) {
        return nullptr;
    }
    // Non-blocking, so that opening a pipe never waits for a writer.
    const int fd = ::open(pName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    const int nFlags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) || nFlags < 0 ||
        ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* pFile = ::fdopen(fd, "rb");
    if (pFile == nullptr) {
        ::close(fd);
    }
    return pFile;
}

std::size_t FsaTgtRead(void* pBuf, std::size_t nSize, std::size_t nCount, std::FILE* pFile) {
    if (FsaTgtFaultDue(FsaTgtOp::Read)) {
        FailedReads().insert(pFile);
        return 0;
    }
    return std::fread(pBuf, nSize, nCount, pFile);
}

int FsaTgtGetc(std::FILE* pFile) {
    if (FsaTgtFaultDue(FsaTgtOp::Read)) {
        FailedReads().insert(pFile);
        return EOF;
    }
    return std::getc(pFile);
}

bool FsaTgtReadFailed(std::FILE* pFile) {
    return std::ferror(pFile) != 0 || FailedReads().contains(pFile);
}

bool FsaTgtSeek(std::FILE* pFile, long nPos) {
    return !FsaTgtFaultDue(FsaTgtOp::Seek) && std::fseek(pFile, nPos, SEEK_SET) == 0;
}

bool FsaTgtClose(std::FILE* pFile) {
    if (pFile == nullptr) {
        return true;
    }
    FailedReads().erase(pFile);
    const bool fFail = FsaTgtFaultDue(FsaTgtOp::Close);
    return std::fclose(pFile) == 0 && !fFail;  // closed either way: no stream leaks
}

bool FsaTgtRemove(const char* pName) { return !FsaTgtFaultDue(FsaTgtOp::Remove) && std::remove(pName) == 0; }

FsaTgtOutput::~FsaTgtOutput() { FsaTgtOutputAbandon(this); }

bool FsaTgtOutputBegin(FsaTgtOutput* pOut, const std::string& name) {
    FsaTgtOutputAbandon(pOut);
    pOut->mfFailed = false;
    pOut->mFinalPath = FollowLinks(name);
    struct stat st {};
    if (::stat(pOut->mFinalPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return false;  // a folder, a pipe or a device is no place for an output
    }
    if (FsaTgtFaultDue(FsaTgtOp::Open)) {
        return false;
    }
    std::string temp = FolderOf(pOut->mFinalPath) + ".tarnlex-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    pOut->mpFile = ::fdopen(fd, "wb");
    if (pOut->mpFile == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    pOut->mTempPath = std::move(temp);
    return true;
}

bool FsaTgtOutputWrite(FsaTgtOutput* pOut, const void* pData, std::size_t nBytes) {
    if (pOut->mpFile == nullptr || pOut->mfFailed) {
        return false;
    }
    if (nBytes > 0 && (FsaTgtFaultDue(FsaTgtOp::Write) || std::fwrite(pData, 1, nBytes, pOut->mpFile) != nBytes)) {
        pOut->mfFailed = true;
    }
    return !pOut->mfFailed;
}

namespace {

// Flushes the output's stream into its file, then closes it; false when any
// step failed. Every byte has then reached the file, so the rename that
// follows puts a whole file under the final name. Like other compilers it
// leaves the disk writes to the system rather than waiting for them: a wait
// for the disk costs more than the whole compile of a large script.
bool FlushAndClose(FsaTgtOutput* pOut) {
    std::FILE* pFile = pOut->mpFile;
    pOut->mpFile = nullptr;
    const bool fFlushed = std::fflush(pFile) == 0 && !FsaTgtFaultDue(FsaTgtOp::Sync);
    const bool fClosed = FsaTgtClose(pFile);  // a full disk may show only here
    return fFlushed && fClosed;
}

}  // namespace

FsaTgtStored FsaTgtOutputCommit(FsaTgtOutput* pOut, unsigned nMode) {
    if (pOut->mpFile == nullptr) {
        return FsaTgtStored::WriteFailed;
    }
    const bool fWhole = !pOut->mfFailed && FlushAndClose(pOut);
    if (!fWhole) {
        FsaTgtOutputAbandon(pOut);
        return FsaTgtStored::WriteFailed;
    }
    struct stat st {};
    const mode_t nPerms = nMode != 0 ? static_cast<mode_t>(nMode)
                          : ::stat(pOut->mFinalPath.c_str(), &st) == 0 ? static_cast<mode_t>(st.st_mode & 07777)
                                                                        : NewFileMode();
    ::chmod(pOut->mTempPath.c_str(), nPerms);
    if (FsaTgtFaultDue(FsaTgtOp::Rename) || std::rename(pOut->mTempPath.c_str(), pOut->mFinalPath.c_str()) != 0) {
        FsaTgtOutputAbandon(pOut);
        return FsaTgtStored::RenameFailed;
    }
    pOut->mTempPath.clear();
    return FsaTgtStored::Stored;
}

void FsaTgtOutputAbandon(FsaTgtOutput* pOut) {
    if (pOut->mpFile != nullptr) {
        FsaTgtClose(pOut->mpFile);
        pOut->mpFile = nullptr;
    }
    if (!pOut->mTempPath.empty()) {
        // A failed remove leaves the temporary file, never the final name.
        FsaTgtRemove(pOut->mTempPath.c_str());
        pOut->mTempPath.clear();
    }
}
