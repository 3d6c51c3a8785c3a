// Developer reports (assertions, failures, warnings), the process exit and
// the shutdown function list, which this program never creates.
#include "sysassert.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "sysconsole.h"

bool gfSysPauseOnAssert = false;

namespace {

// The report keeps this many trailing path components.
constexpr int SYS_PATH_COMPONENTS_KEPT = 4;

// Two priority rows: row 0 runs before row 1.
constexpr unsigned SYS_SHUTDOWN_ROWS = 2;

// Result of adding to a row that does not exist: MSC_INVALID_PRIORITY of the
// result-code table (this lowest layer cannot include that table).
constexpr ResultCode SYS_INVALID_PRIORITY = 0x2401;

struct SysShutdownSlot {
    SysShutdownFunc mpFunc;
    void* mpCookie;
};

// Prioritised function list: each row only grows.
struct SysFuncList {
    std::vector<SysShutdownSlot> maRows[SYS_SHUTDOWN_ROWS];
};

std::unique_ptr<SysFuncList> gpShutdownFuncList;

// True for both path separators.
bool IsPathSeparator(char ch) { return ch == '/' || ch == '\\'; }

// Asks whether to skip a failed check; true when the developer pressed I.
bool AskToIgnore() {
    SysPubPrintf("\n\nPress (I) to ignore and continue, any other key to exit application\n");
    const int nKey = SysPubReadKey();
    return nKey == 'I' || nKey == 'i';
}

}  // namespace

const char* SysPubShortenPath(const char* pPath) {
    if (!pPath) return "";
    const char* p = pPath;
    while (*p) ++p;
    int nSeparators = 0;
    while (p != pPath) {
        --p;
        if (IsPathSeparator(*p) && ++nSeparators == SYS_PATH_COMPONENTS_KEPT) return p;
    }
    return pPath;
}

void SysPubDevReport(const char* pFormat, const char* pText, const char* pPath, int nLine, int nExitCode) {
    SysPubPrintf(pFormat, pText ? pText : "", SysPubShortenPath(pPath), nLine);
    if (nExitCode == 0) return;
    if (gfSysPauseOnAssert && AskToIgnore()) return;
    SysPubExit(nExitCode);
}

void SysPubDevFail(const char* pMessage, const char* pPath, int nLine) {
    SysPubDevReport("\nDEVFAIL>\"%s\"\nFile: %s, Line: %d\n", pMessage, pPath, nLine, 1);
    SysPubExit(1);
}

void SysPubExit(int nExitCode) { std::exit(nExitCode); }

ResultCode SysPubRegisterShutdownFunc(SysShutdownFunc pFunc, void* pCookie, unsigned nPriorityRow) {
    if (!gpShutdownFuncList) return SYS_NO_SHUTDOWN_LIST;
    if (nPriorityRow >= SYS_SHUTDOWN_ROWS) return SYS_INVALID_PRIORITY;
    gpShutdownFuncList->maRows[nPriorityRow].push_back({pFunc, pCookie});
    return 0;
}

ResultCode SysPubRunShutdownFuncs() {
    if (!gpShutdownFuncList) return SYS_NO_SHUTDOWN_LIST;
    // Take the list out first so that a function that registers another one
    // cannot change the rows while they are walked.
    const std::unique_ptr<SysFuncList> pList = std::move(gpShutdownFuncList);
    for (const std::vector<SysShutdownSlot>& row : pList->maRows) {
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            if (!it->mpFunc) continue;
            while (!it->mpFunc(it->mpCookie)) {
            }
        }
    }
    // A function that created a new list while the old one ran breaks the
    // contract; the report keeps the established condition text.
    SYS_ASSERT_TEXT(gpShutdownFuncList == nullptr, "gpShutdownFuncList==((void*) 0)");
    return 0;
}

void SysPubCreateShutdownList() { gpShutdownFuncList = std::make_unique<SysFuncList>(); }
