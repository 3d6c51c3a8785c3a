// Compile-time benchmarks: the compiler is single-pass and must stay linear
// in the size of the script. Each benchmark compiles a generated script of a
// size N and Google Benchmark fits the timings against N.
//
//   BM_CompileScript  N lines of definitions, comments, tokeniser commands,
//                     conditional lines and statements.
//   BM_NestedBlocks   N groups of blocks nested sixteen deep, each group a
//                     different mix of IF, WHILE, DO, FOR and SELECT.
//   BM_SelectCases    one SELECT with N case lines (single values, ranges
//                     and lists): every CASE is checked against the earlier
//                     ones by reading them back, so this one grows with the
//                     square of N within one SELECT.
//   BM_GlobalReferences  500 global variables and N statements that refer
//                     to four of them each (3,000 statements: 12,000
//                     references); every reference walks the global chain.
//
//   cmake --build build --target bench_compile && build/bench/bench_compile
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "drvcompile.h"
#include "kvlpublic.h"

namespace {

// Writes the script text into folder/name.
using ScriptWriter = std::function<void(std::ofstream& out, int n)>;

// Compiles the script that writeScript produces for state.range(0) in a
// scratch folder, once per iteration, and reports N for the fit.
void RunCompile(benchmark::State& state, const std::string& stem, const ScriptWriter& writeScript) {
    const auto folder = std::filesystem::temp_directory_path() / "tarnlex_bench";
    std::filesystem::create_directories(folder);
    const int n = static_cast<int>(state.range(0));
    const std::string script = stem + std::to_string(n) + ".sb";
    {
        std::ofstream out(folder / script);
        writeScript(out, n);
    }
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
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

// A small deterministic generator, so every run compiles the same script.
struct Lcg {
    std::uint32_t mnState;
    std::uint32_t Next(std::uint32_t nBound) {
        mnState = mnState * 1664525u + 1013904223u;
        return (mnState >> 8) % nBound;
    }
};

// nLines lines. At most two lines in eight emit code (five words per eight
// lines), so the largest script fits the 65280-word file.
void WriteMixedLines(std::ofstream& out, int nLines) {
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
}

// The block kinds of the nesting benchmark, with the nest entries each
// takes (an IF and a SELECT take two).
enum class Block { If, While, Do, For, Select };
constexpr int NEST_ENTRIES = 16;

int EntriesOf(Block eBlock) { return eBlock == Block::If || eBlock == Block::Select ? 2 : 1; }

void OpenBlock(std::ofstream& out, Block eBlock, int nDepth) {
    switch (eBlock) {
        case Block::If: out << "IF i < " << nDepth << " THEN\n"; break;
        case Block::While: out << "WHILE i != " << nDepth << "\n"; break;
        case Block::Do: out << "DO\n"; break;
        case Block::For: out << "FOR j = " << nDepth << " TO 99 STEP 3\n"; break;
        case Block::Select: out << "SELECT i + " << nDepth << "\nCASE 1, 2, 3\n"; break;
    }
}

void CloseBlock(std::ofstream& out, Block eBlock, int nDepth) {
    switch (eBlock) {
        case Block::If: out << "ELSEIF i == 7 THEN\n  x = 2\nELSE\n  x = 3\nENDIF\n"; break;
        case Block::While: out << "ENDWHILE\n"; break;
        case Block::Do: out << (nDepth % 2 ? "UNTIL i > 9\n" : "DOWHILE i < 9\n"); break;
        case Block::For: out << "NEXT\n"; break;
        case Block::Select: out << "CASE 4 TO 40\n  BREAK\nCASE ELSE\n  x = 4\nENDSELECT\n"; break;
    }
}

// nGroups groups of blocks nested until the sixteen nest entries are all
// taken, each group a different random mix; the innermost body leaves or
// restarts its innermost loop or SELECT.
void WriteNestedBlocks(std::ofstream& out, int nGroups) {
    Lcg rng{12345};
    out << "DIM i, j, x\n";
    for (int g = 0; g < nGroups; ++g) {
        std::vector<Block> aOpen;
        int nEntries = 0;
        while (nEntries < NEST_ENTRIES) {
            auto eBlock = static_cast<Block>(rng.Next(5));
            if (nEntries + EntriesOf(eBlock) > NEST_ENTRIES) eBlock = Block::Do;
            OpenBlock(out, eBlock, static_cast<int>(aOpen.size()));
            aOpen.push_back(eBlock);
            nEntries += EntriesOf(eBlock);
        }
        out << "x = x + 1 : i = i - 1\n";
        for (auto it = aOpen.rbegin(); it != aOpen.rend(); ++it) {
            if (*it != Block::If) {
                out << (*it == Block::Select ? "BREAK\n" : "CONTINUE\n");
                break;
            }
        }
        for (int d = static_cast<int>(aOpen.size()) - 1; d >= 0; --d) CloseBlock(out, aOpen[d], d);
    }
}

// One SELECT with nCases case lines: a single value, a range and a list of
// three in turn, none covering another's values.
void WriteSelectCases(std::ofstream& out, int nCases) {
    out << "DIM i, x\nSELECT i\n";
    for (int c = 0; c < nCases; ++c) {
        const int nBase = 10 * c;
        switch (c % 3) {
            case 0: out << "CASE " << nBase << "\n"; break;
            case 1: out << "CASE " << nBase << " TO " << nBase + 5 << "\n"; break;
            default: out << "CASE " << nBase << ", " << nBase + 1 << ", " << nBase + 2 << "\n"; break;
        }
        out << "  x = " << c << "\n";
    }
    out << "CASE ELSE\n  x = -1\nENDSELECT\n";
}

constexpr int GLOBALS = 500;
constexpr int GLOBALS_PER_DIM = 10;

// GLOBALS globals declared in lines of ten, then nStatements assignments
// that refer to four of them each, chosen at random.
void WriteGlobalReferences(std::ofstream& out, int nStatements) {
    for (int v = 0; v < GLOBALS; ++v) {
        out << (v % GLOBALS_PER_DIM == 0 ? "DIM " : ", ") << "g" << v;
        if (v % GLOBALS_PER_DIM == GLOBALS_PER_DIM - 1) out << "\n";
    }
    Lcg rng{777};
    for (int s = 0; s < nStatements; ++s) {
        out << "g" << rng.Next(GLOBALS) << " = g" << rng.Next(GLOBALS) << " + g" << rng.Next(GLOBALS) << " * g"
            << rng.Next(GLOBALS) << "\n";
    }
}

void BM_CompileScript(benchmark::State& state) { RunCompile(state, "lines", WriteMixedLines); }
void BM_NestedBlocks(benchmark::State& state) { RunCompile(state, "nested", WriteNestedBlocks); }
void BM_SelectCases(benchmark::State& state) { RunCompile(state, "cases", WriteSelectCases); }
void BM_GlobalReferences(benchmark::State& state) { RunCompile(state, "globals", WriteGlobalReferences); }

BENCHMARK(BM_CompileScript)->RangeMultiplier(2)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);
BENCHMARK(BM_NestedBlocks)->RangeMultiplier(2)->Range(8, 64)->Complexity(benchmark::oN);
BENCHMARK(BM_SelectCases)->RangeMultiplier(2)->Range(128, 2048)->Complexity();
BENCHMARK(BM_GlobalReferences)->Arg(750)->Arg(1500)->Arg(3000)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    KvlPubModuleCheck();  // value-type self-checks and the language hash
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
