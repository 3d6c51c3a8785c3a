// The platform layer on a POSIX host. Scripts and command lines written on a
// host with '\\' separators and case-insensitive names are accepted: both
// separators split paths, and source names are matched without case when the
// name as written does not exist.
#include "fsatarget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr char FSA_TGT_SEPARATOR = '/';

// True for either folder separator.
bool IsSeparator(char ch) { return ch == '/' || ch == '\\'; }

// The path with every '\\' turned into '/'.
std::string WithSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', FSA_TGT_SEPARATOR);
    return path;
}

// Upper-cases one ASCII letter; other bytes are unchanged.
char FoldCase(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// True when both names are equal apart from the case of ASCII letters.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

// True when something of that name exists (not following a final link).
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Closes a folder scan.
struct DirCloser {
    void operator()(DIR* pDir) const { ::closedir(pDir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// The entry of folder dir whose name equals name without case; when several
// do, the smallest by byte order, so that the choice never depends on the
// order of the folder scan. Empty when there is none.
std::string FindNoCase(const std::string& dir, std::string_view name) {
    DirPtr pDir(::opendir(dir.empty() ? "." : dir.c_str()));
    if (!pDir) {
        return {};
    }
    std::string best;
    while (const dirent* pEntry = ::readdir(pDir.get())) {
        const std::string_view entry = pEntry->d_name;
        if (EqualNoCase(entry, name) && (best.empty() || entry < best)) {
            best = entry;
        }
    }
    return best;
}

// Resolves each component of a '/'-separated path without case, relative to
// the working directory (or to the root for an absolute path). Empty when a
// component has no match.
std::string ResolveNoCase(const std::string& path) {
    std::string resolved = path.starts_with(FSA_TGT_SEPARATOR) ? "/" : "";
    std::size_t nStart = 0;
    while (nStart <= path.size()) {
        std::size_t nEnd = path.find(FSA_TGT_SEPARATOR, nStart);
        if (nEnd == std::string::npos) {
            nEnd = path.size();
        }
        const std::string_view component = std::string_view(path).substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (component.empty()) {
            continue;
        }
        std::string next = resolved + std::string(component);
        if (component != "." && component != ".." && !Exists(next)) {
            const std::string match = FindNoCase(resolved, component);
            if (match.empty()) {
                return {};
            }
            next = resolved + match;
        }
        resolved = next + (nEnd < path.size() ? "/" : "");
    }
    return resolved;
}

}  // namespace

FsaTgtPath FsaTgtSplitPath(std::string_view path) {
    FsaTgtPath parts;
    const auto itSep = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    const std::size_t nNameStart = static_cast<std::size_t>(path.rend() - itSep);
    parts.mDir = path.substr(0, nNameStart);
    const std::string_view name = path.substr(nNameStart);
    // A leading dot names a hidden file rather than starting an extension.
    const std::size_t nDot = name.rfind('.');
    const bool fHasExt = nDot != std::string_view::npos && nDot > 0 &&
                         name.find_first_not_of('.') != std::string_view::npos;
    parts.mBase = name.substr(0, fHasExt ? nDot : name.size());
    parts.mExt = fHasExt ? name.substr(nDot) : std::string_view{};
    return parts;
}

std::string FsaTgtJoinPath(const FsaTgtPath& parts) {
    std::string path = parts.mDrive + parts.mDir;
    if (!path.empty() && !IsSeparator(path.back())) {
        path += FSA_TGT_SEPARATOR;
    }
    return path + parts.mBase + parts.mExt;
}

bool FsaTgtChangeDir(const std::string& dir) {
    if (dir.empty()) {
        return false;
    }
    return ::chdir(dir.c_str()) == 0 || ::chdir(WithSlashes(dir).c_str()) == 0;
}

bool FsaTgtIsReadableFile(const char* pName) {
    if (pName == nullptr || *pName == '\0') {
        return false;
    }
    // Non-blocking, so that naming a pipe never stalls the test.
    const int fd = ::open(pName, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool fRegular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return fRegular;
}

bool FsaTgtSameFile(const char* pA, const char* pB) {
    struct stat stA {};
    struct stat stB {};
    if (pA == nullptr || pB == nullptr || ::stat(pA, &stA) != 0 || ::stat(pB, &stB) != 0) {
        return false;
    }
    return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

std::string FsaTgtOwnExecutable() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t nLen = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (nLen < 0) {
            return {};
        }
        if (static_cast<std::size_t>(nLen) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(nLen));
        }
        buffer.resize(buffer.size() * 2);  // the path may have been cut: retry
    }
}

std::string FsaTgtResolveSourceName(const std::string& name) {
    if (FsaTgtIsReadableFile(name.c_str())) {
        return name;
    }
    const std::string slashed = WithSlashes(name);
    if (FsaTgtIsReadableFile(slashed.c_str())) {
        return slashed;
    }
    const std::string resolved = ResolveNoCase(slashed);
    return !resolved.empty() && FsaTgtIsReadableFile(resolved.c_str()) ? resolved : std::string{};
}
