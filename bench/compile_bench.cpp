// Compile-time benchmark: the compiler is single-pass and must stay linear in
// the size of the script. Each run compiles a generated script of N lines
// (definitions, comments, tokeniser commands, conditional lines and
// statements) and Google Benchmark fits the timings against N; the reported
// complexity should be O(N).
//
//   cmake --build build --target bench_compile && build/bench/bench_compile
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "drvcompile.h"
#include "kvlpublic.h"

namespace {

// Writes a script of nLines lines. At most two lines in eight emit code (five
// words per eight lines), so the largest script fits the 65280-word file.
std::string WriteScript(const std::filesystem::path& folder, int nLines) {
    const std::string name = "bench" + std::to_string(nLines) + ".sb";
    std::ofstream out(folder / name);
    for (int i = 0; i < nLines; ++i) {
        switch (i % 8) {
            case 0: out << "#define VALUE" << i << " " << (i % 65536) << "\n"; break;
            case 1: out << "' a comment line that the tokeniser skips quickly\n"; break;
            case 2: out << "#SET $4, " << (4 + i % 200) << "\n"; break;
            case 3: out << "#CMPIF 0x" << std::hex << (i % 4096 + 1) << std::dec << " : STOP\n"; break;
            case 4: out << "\n"; break;
            case 5: out << "BP VALUE" << (i - 5) << "  // breakpoint with a defined number\n"; break;
            case 6: out << "#SET $cmpif, (1 << 3) + " << (i % 7) << " * 2\n"; break;
            default: out << "   // indented comment\n"; break;
        }
    }
    return name;
}

void BM_CompileScript(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "tarnlex_bench";
    std::filesystem::create_directories(folder);
    const int nLines = static_cast<int>(state.range(0));
    const std::string script = WriteScript(folder, nLines);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    for (auto _ : state) {
        const int nStatus = Tarnlex(script, "bench.kvc", DrvCompileOptions{});
        if (nStatus != 0) {
            state.SkipWithError("compile failed");
            break;
        }
    }
    std::filesystem::current_path(previous);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CompileScript)->RangeMultiplier(2)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    KvlPubModuleCheck();  // value-type self-checks and the language hash
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
