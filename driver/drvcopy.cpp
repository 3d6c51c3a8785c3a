// The executable copy: the running compiler copies itself to a file whose
// name carries the module name and the language hash, so that the name says
// which module and language version it serves.

#include "drvcopy.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "drvbanner.h"
#include "fsatarget.h"
#include "kvgplatform.h"
#include "sysconsole.h"
#include "toolsfile.h"
#include "toolsnamesuffix.h"

namespace {

// Status of a failed copy.
constexpr int COPY_FAILED = 2000;
// Permission bits of the copy: an executable everyone may run.
constexpr unsigned COPY_MODE = 0755;

// Copy names are built with backslashes as folder separators; this host
// separates folders with '/'.
std::string HostPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Copies the rest of pSource to the output; false when a read or a write
// fails.
bool CopyStream(std::FILE* pSource, FsaTgtOutput* pCopy) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const std::size_t nRead = FsaTgtRead(buffer.data(), 1, buffer.size(), pSource);
        if (nRead > 0 && !FsaTgtOutputWrite(pCopy, buffer.data(), nRead)) {
            return false;
        }
        if (nRead < buffer.size()) {
            return !FsaTgtReadFailed(pSource);
        }
    }
}

// Writes the copy at hostPath from the open source, executable (mode 0755).
// The copy is stored whole or not at all: false when it cannot be created
// (also when the name is a folder, a pipe or a device) or completely
// written, and then nothing under the name has changed.
bool WriteCopy(std::FILE* pSource, const std::string& hostPath) {
    FsaTgtOutput copy;
    return FsaTgtOutputBegin(&copy, hostPath) && CopyStream(pSource, &copy) &&
           FsaTgtOutputCommit(&copy, COPY_MODE) == FsaTgtStored::Stored;
}

}  // namespace

std::string DrvNameSuffix() {
    return ToolsNameSuffix(KVG_PLATFORM_STRING, KvgPubLanguageHash(0), KvgPubLanguageHash(1));
}

int DrvCopyExecutable(const std::string& copyFolder) {
    const std::string copyName = copyFolder + "\\Tarnx" + DrvNameSuffix() + ".exe";
    const std::string sourceName = FsaTgtOwnExecutable();

    ToolsFile source(sourceName.empty() ? nullptr : FsaTgtOpenRead(sourceName.c_str()));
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
