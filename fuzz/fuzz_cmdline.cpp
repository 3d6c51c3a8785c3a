// Fuzz target: the command line. The input is the argument vector after the
// program name, arguments separated by zero bytes. The run happens in a
// folder of its own holding a script, an include file and a compiled file,
// restored before every run. Arguments that would reach beyond that folder
// (a '/' or '\\' after the first character, "..") and the two modes that
// act outside it (/copy writes the executable elsewhere, /W waits for a key)
// are skipped.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "drvcompile.h"
#include "drvrun.h"
#include "sysconsole.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FUZZ_MAX_ARGS = 16;

// The working folder of the fuzzer itself (its corpus paths may be
// relative), restored after every run.
int& HomeFolder() {
    static int snFd = -1;
    return snFd;
}

// The folder of the runs.
fs::path& Sandbox() {
    static fs::path sPath;
    return sPath;
}

// The files of the folder and their bytes.
struct FuzzFile {
    const char* mpName;
    std::string mBytes;
};
std::vector<FuzzFile>& Files() {
    static std::vector<FuzzFile> sFiles;
    return sFiles;
}

// Empties the folder and writes its files again.
void RestoreSandbox() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Sandbox(), ec)) fs::remove_all(entry.path(), ec);
    for (const FuzzFile& file : Files()) std::ofstream(Sandbox() / file.mpName, std::ios::binary) << file.mBytes;
}

// True for an argument the run may be given.
bool IsSafe(std::string_view arg) {
    return arg != "/copy" && arg != "/W" && arg.find("..") == std::string_view::npos &&
           arg.find('\\') == std::string_view::npos &&
           (arg.size() < 2 || arg.find('/', 1) == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*pArgc*/, char*** /*pArgv*/) {
    DrvStartModules();
    HomeFolder() = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (HomeFolder() < 0) std::abort();
    std::string pattern = (fs::temp_directory_path() / "tarnlex-fuzz-cmd-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Sandbox() = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Sandbox(), ec);
    });
    const std::string script = "STOP\n#include \"inc.sb\"\n";
    const std::vector<DrvSourceFile> includes{{"inc.sb", "STOP : STOP\n"}};
    const DrvCompileResult compiled = DrvCompileSource(script, includes, DrvCompileOptions{});
    Files() = {{"s.sb", script}, {"inc.sb", includes[0].mBytes}, {"s.kvc", compiled.mCompiled}};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<std::string> args{"tarnlex"};
    std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    while (!input.empty() && args.size() <= FUZZ_MAX_ARGS) {
        const std::size_t nEnd = input.find('\0');
        const std::string_view arg = input.substr(0, nEnd);
        if (!IsSafe(arg)) return 0;
        args.emplace_back(arg);
        input.remove_prefix(nEnd == std::string_view::npos ? input.size() : nEnd + 1);
    }
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    RestoreSandbox();
    if (::chdir(Sandbox().c_str()) != 0) return 0;
    std::string console;
    std::string* pOld = SysPubSetConsoleSink(&console);
    (void)DrvRunCommandLine(argv);
    SysPubSetConsoleSink(pOld);
    if (::fchdir(HomeFolder()) != 0) std::abort();
    return 0;
}
