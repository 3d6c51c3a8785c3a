// The executable copy: the running compiler copies itself to a file whose
// name carries the module name and the language hash, so that the name says
// which module and language version it serves.

#include "drvcopy.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "drvbanner.h"
#include "fsatarget.h"
#include "kvgplatform.h"
#include "sysconsole.h"
#include "toolsfile.h"
#include "toolsnamesuffix.h"

namespace {

// Status of a failed copy.
constexpr int COPY_FAILED = 2000;

// Copy names are built with backslashes as folder separators; this host
// separates folders with '/'.
std::string HostPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Copies the rest of pSource to pCopy; false when a read or a write fails.
bool CopyStream(std::FILE* pSource, std::FILE* pCopy) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const std::size_t nRead = std::fread(buffer.data(), 1, buffer.size(), pSource);
        if (nRead > 0 && std::fwrite(buffer.data(), 1, nRead, pCopy) != nRead) {
            return false;
        }
        if (nRead < buffer.size()) {
            return std::ferror(pSource) == 0;
        }
    }
}

// Writes the copy at hostPath from the open source and makes it executable
// (mode 0755). False when it cannot be created, completely written or made
// executable; an incomplete copy is removed.
bool WriteCopy(std::FILE* pSource, const std::string& hostPath) {
    namespace fs = std::filesystem;
    ToolsFile copy(std::fopen(hostPath.c_str(), "wb"));
    if (!copy) {
        return false;
    }
    const bool fCopied = CopyStream(pSource, copy.get());
    const bool fClosed = std::fclose(copy.release()) == 0;
    std::error_code error;
    if (fCopied && fClosed) {
        fs::permissions(hostPath, static_cast<fs::perms>(0755), error);
        if (!error) {
            return true;
        }
    }
    fs::remove(hostPath, error);
    return false;
}

}  // namespace

std::string DrvNameSuffix() {
    return ToolsNameSuffix(KVG_PLATFORM_STRING, KvgPubLanguageHash(0), KvgPubLanguageHash(1));
}

int DrvCopyExecutable(const std::string& copyFolder) {
    const std::string copyName = copyFolder + "\\Tarnx" + DrvNameSuffix() + ".exe";
    const std::string sourceName = FsaTgtOwnExecutable();

    ToolsFile source(sourceName.empty() ? nullptr : std::fopen(sourceName.c_str(), "rb"));
    if (!source) {
        SysPubPrintf("\nExe file <%s> could not be opened\n", sourceName.c_str());
        return COPY_FAILED;
    }
    const std::string hostPath = HostPath(copyName);
    // Running the copy itself: it already is what a copy would produce, and
    // opening it for writing would destroy it.
    const bool fAlreadyThere = FsaTgtSameFile(sourceName.c_str(), hostPath.c_str());
    if (!fAlreadyThere && !WriteCopy(source.get(), hostPath)) {
        SysPubPrintf("\nCopy file <%s> could not be created\n", copyName.c_str());
        return COPY_FAILED;
    }
    DrvPrintBanner();
    SysPubPrintf("\nFile <%s> has been created\n", copyName.c_str());
    return 0;
}
