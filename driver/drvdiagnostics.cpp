// The diagnostics line of a failing compile on standard error.
//
// The compile runs in the script's folder (the command line changes to it
// before any file is opened), so the names the compile knows are relative
// to that folder. The user ran the compiler somewhere else, and an editor
// resolves the path of a diagnostics line from there: the folder the
// process started in is taken before the command line is read.

#include "drvdiagnostics.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "fsatarget.h"
#include "kvgresultname.h"

namespace {

namespace fs = std::filesystem;

// The working directory, or empty when it cannot be read.
fs::path WorkingFolder() {
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    return ec ? fs::path{} : folder;
}

// The folder the process started in, taken while static objects are made,
// which is before the command line is read and the working directory moves.
const fs::path gStartFolder = WorkingFolder();

// Writes one diagnostics line to standard error.
void WriteLine(const std::string& text) {
    std::fflush(stdout);  // the report comes first when both go to one place
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

std::string DrvDiagFormat(std::string_view path, std::uint32_t nLine, long nColumn, ResultCode nResult) {
    std::string text(path);
    if (nLine > 0) {
        text.append(":").append(std::to_string(nLine));
        text.append(":").append(std::to_string(nColumn > 0 ? nColumn : 1));
    }
    char baCode[16];
    std::snprintf(baCode, sizeof baCode, "0x%04X", static_cast<unsigned>(nResult));
    return text + ": error: " + ResultCodeName(nResult) + " (" + baCode + ")";
}

std::string DrvDiagUserPath(std::string_view fileName) {
    const std::string name(fileName);
    const std::string resolved = FsaTgtResolveSourceName(name);
    const fs::path here = WorkingFolder();
    if (here.empty() || gStartFolder.empty()) return resolved.empty() ? name : resolved;
    const fs::path full = (here / (resolved.empty() ? name : resolved)).lexically_normal();
    const fs::path relative = full.lexically_relative(gStartFolder);
    const bool fInside = !relative.empty() && *relative.begin() != "..";
    return fInside ? relative.string() : full.string();
}

void DrvDiagLine(std::string_view fileName, std::uint32_t nLine, long nColumn, ResultCode nResult) {
    WriteLine(DrvDiagFormat(DrvDiagUserPath(fileName), nLine, nColumn, nResult));
}

void DrvDiagFile(std::string_view fileName, ResultCode nResult) {
    WriteLine(DrvDiagFormat(DrvDiagUserPath(fileName), 0, 0, nResult));
}
