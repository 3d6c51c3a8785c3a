// Fuzz target: listing and load-listing an arbitrary compiled file. Input
// byte 0 is the bytes-per-line value (as a signed byte, so values outside
// 2..64 are tried too), bit 0 of byte 1 frames the load list with a module
// file name; the rest is the compiled file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "drvrun.h"
#include "sysconsole.h"
#include "toolslist.h"
#include "toolsloadlist.h"

namespace {

// The file the tools read, in a folder of this process.
std::string& FilePath() {
    static std::string sPath;
    return sPath;
}

// Writes the bytes as the file; false when it cannot be written.
bool WriteFile(const std::uint8_t* pData, std::size_t nSize) {
    std::FILE* pFile = std::fopen(FilePath().c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool fWritten = nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize;
    return std::fclose(pFile) == 0 && fWritten;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*pArgc*/, char*** /*pArgv*/) {
    DrvStartModules();
    FilePath() = (std::filesystem::temp_directory_path() / ("tarnlex-fuzz-list-" + std::to_string(::getpid()) + ".kvc"))
                     .string();
    std::atexit([] { std::remove(FilePath().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize < 2 || !WriteFile(pData + 2, nSize - 2)) return 0;
    const int nBytesPerLine = static_cast<std::int8_t>(pData[0]);
    const char* pModule = (pData[1] & 1) != 0 ? "script.kvc" : "";
    std::string console;
    std::string* pOld = SysPubSetConsoleSink(&console);
    (void)ToolsListFile(FilePath().c_str());
    (void)ToolsLoadList(FilePath().c_str(), nBytesPerLine, pModule);
    SysPubSetConsoleSink(pOld);
    return 0;
}
