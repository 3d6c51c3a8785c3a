// Fuzz target: compiling a script. The input is the script, optionally
// followed by include files, each introduced by a line feed, a 0x01 byte
// and its name up to the next line feed:
//   <script>\n\x01inc.sb\n<include bytes>\n\x01other.sb\n<bytes>...
// Every input must end in a status with its report: no crash, no hang, no
// sanitizer finding, no developer assertion.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "drvcompile.h"
#include "drvrun.h"

namespace {

// Marks the start of an include file in the input.
constexpr std::string_view FUZZ_FILE_MARK = "\n\x01";
// More include files than the include stack holds add nothing.
constexpr std::size_t FUZZ_MAX_FILES = 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*pArgc*/, char*** /*pArgv*/) {
    DrvStartModules();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    std::size_t nMark = input.find(FUZZ_FILE_MARK);
    const std::string_view script = input.substr(0, nMark);
    std::vector<DrvSourceFile> includes;
    while (nMark != std::string_view::npos && includes.size() < FUZZ_MAX_FILES) {
        input.remove_prefix(nMark + FUZZ_FILE_MARK.size());
        const std::size_t nNameEnd = input.find('\n');
        const std::string_view name = input.substr(0, nNameEnd);
        input.remove_prefix(nNameEnd == std::string_view::npos ? input.size() : nNameEnd + 1);
        nMark = input.find(FUZZ_FILE_MARK);
        includes.push_back({std::string(name), std::string(input.substr(0, nMark))});
    }
    DrvCompileOptions options;
    options.mfVerbose = true;  // the echo of every line is code to cover too
    (void)DrvCompileSource(script, includes, options);
    return 0;
}
