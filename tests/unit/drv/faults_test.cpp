// Fault injection: every file operation of a compile, a listing, a load list
// and a copy is made to fail in turn. Whatever fails, the run reports it
// with a non-zero status, leaves no compiled file or copy that claims
// success, and changes no source file. Set TARNLEX_FAULT_TABLE to print the
// table of every failure point (operation, call, status, first console line,
// files afterwards).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "drvcompile.h"
#include "drvcopy.h"
#include "fsatarget.h"
#include "kvgplatform.h"
#include "kvgresultcodes.h"
#include "sysconsole.h"
#include "testfolder.h"
#include "toolslist.h"
#include "toolsloadlist.h"

namespace {

namespace fs = std::filesystem;

// Each operation kind the fault layer can fail. The loops index the per-kind call counts by each
// kind's numeric value, and OpName's NAMES is indexed the same way, so its order must follow the
// enum's.
constexpr FsaTgtOp ALL_OPS[] = {FsaTgtOp::Open, FsaTgtOp::Read,  FsaTgtOp::Write,  FsaTgtOp::Seek,
                                FsaTgtOp::Sync, FsaTgtOp::Close, FsaTgtOp::Remove, FsaTgtOp::Rename};

// Gives the lowercase name used in failure messages and in the printed table. Any value of 8 or
// more would read past NAMES.
const char* OpName(FsaTgtOp eOp) {
    constexpr const char* NAMES[] = {"open", "read", "write", "seek", "sync", "close", "remove", "rename"};
    return NAMES[static_cast<std::size_t>(eOp)];
}

// The include sits between two statements, so a clean compile opens three files: the script, the
// output and the include. Both sources are reread after every faulted run to prove that no failure
// changed them.
const std::string SCRIPT = "STOP\n#include \"inc.sb\"\nSTOP\n";
const std::string INCLUDE = "STOP : STOP\n";

// One run with its console collected.
struct Outcome {
    int mnStatus = 0;
    std::string mConsole;
};

// The first line of a console text that is not empty.
std::string FirstLine(const std::string& text) {
    // Leading newlines are skipped because console messages can begin with "\n". For
    // "\n\nabc\ndef", nStart is 2 and the next newline is at 5, giving "abc". With no later
    // newline, find returns npos, the length stays huge, and substr takes the rest.
    std::size_t nStart = text.find_first_not_of('\n');
    if (nStart == std::string::npos) return {};
    return text.substr(nStart, text.find('\n', nStart) - nStart);
}

class FaultTest : public ::testing::Test {
protected:
    // The language hash comes first so that names built from DrvNameSuffix are complete. The
    // include stack and faults are cleared so that no earlier test's state reaches this one. The
    // working directory is moved because the compiles use relative names.
    void SetUp() override {
        KvgPubComputeLanguageHash();
        DrvClearIncludeStack();
        FsaTgtClearFaults();
        mDir = TestMakeFolder("fault");
        mOldDir = fs::current_path();
        fs::current_path(mDir);
        // Only the variable's presence matters; any value, even an empty one, turns the table on.
        mfPrint = std::getenv("TARNLEX_FAULT_TABLE") != nullptr;
    }
    // The start folder is restored so that later tests do not run inside a folder that has been
    // removed.
    void TearDown() override {
        FsaTgtClearFaults();
        fs::current_path(mOldDir);
        TestRemoveFolder(mDir);
    }

    static void Write(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string Read(const fs::path& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lists one level only. The default "." is the test folder because SetUp made it the working
    // directory.
    static std::set<std::string> Entries(const fs::path& dir = ".") {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }
    // Names are separated by single spaces in the set's sorted order; an empty set gives an empty
    // text.
    static std::string Join(const std::set<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
        return text;
    }

    // Runs fn with the console collected and the nCall-th call of eOp failing
    // (no failure when nCall is 0).
    template <typename Fn>
    static Outcome RunWithFault(FsaTgtOp eOp, unsigned long nCall, Fn fn) {
        Outcome outcome;
        // The console sink is swapped so that the run's messages land in the outcome, and the old
        // sink is put back afterwards.
        std::string* pOld = SysPubSetConsoleSink(&outcome.mConsole);
        FsaTgtClearFaults();
        FsaTgtFailAt(eOp, nCall);
        outcome.mnStatus = fn();
        // Clearing again keeps the injected failure from reaching any code run after fn.
        FsaTgtClearFaults();
        SysPubSetConsoleSink(pOld);
        return outcome;
    }
    // Calls of every kind that fn makes when nothing fails.
    template <typename Fn>
    static std::array<unsigned long, FSA_TGT_OP_KINDS> CountCalls(Fn fn) {
        // The console text of a counting run is collected and dropped so that it does not reach
        // the test's output.
        std::string console;
        std::string* pOld = SysPubSetConsoleSink(&console);
        FsaTgtClearFaults();
        fn();
        std::array<unsigned long, FSA_TGT_OP_KINDS> anCalls{};
        // The counts are read before the clear that follows, which would otherwise leave nothing
        // to read.
        for (const FsaTgtOp eOp : ALL_OPS) anCalls[static_cast<std::size_t>(eOp)] = FsaTgtCalls(eOp);
        FsaTgtClearFaults();
        SysPubSetConsoleSink(pOld);
        return anCalls;
    }
    // One table row: run, operation with call number, status, first console line and the files
    // left. Nothing is printed unless TARNLEX_FAULT_TABLE is set.
    void PrintRow(const char* pRun, FsaTgtOp eOp, unsigned long nCall, const Outcome& outcome,
                  const std::string& files) const {
        if (mfPrint) {
            std::printf("| %s | %s #%lu | %d | %s | %s |\n", pRun, OpName(eOp), nCall, outcome.mnStatus,
                        FirstLine(outcome.mConsole).c_str(), files.c_str());
        }
    }

    fs::path mDir;
    fs::path mOldDir;
    bool mfPrint = false;
};

// A plain function, so that it can be handed to CountCalls and RunWithFault alike.
int CompileScript() {
    return Tarnlex("script.sb", "script.kvc", DrvCompileOptions{});
}

TEST_F(FaultTest, EveryFailurePointOfACompile) {
    // A reference compile is made first. The output is then removed after every run, so each
    // faulted run starts with only the two sources in the folder.
    Write("script.sb", SCRIPT);
    Write("inc.sb", INCLUDE);
    ASSERT_EQ(CompileScript(), 0);
    const std::string reference = Read("script.kvc");
    fs::remove("script.kvc");
    // Every call of every kind seen in a clean run is failed in turn, from the first to the last;
    // a kind with no calls is never failed.
    const auto anCalls = CountCalls(CompileScript);
    fs::remove("script.kvc");
    EXPECT_EQ(anCalls[static_cast<std::size_t>(FsaTgtOp::Open)], 3u) << "script, output, include";
    EXPECT_EQ(anCalls[static_cast<std::size_t>(FsaTgtOp::Rename)], 1u);

    for (const FsaTgtOp eOp : ALL_OPS) {
        for (unsigned long n = 1; n <= anCalls[static_cast<std::size_t>(eOp)]; ++n) {
            const Outcome outcome = RunWithFault(eOp, n, CompileScript);
            const std::set<std::string> files = Entries();
            PrintRow("compile", eOp, n, outcome, Join(files));
            // Only the close of a source file may fail unnoticed: nothing is lost by it.
            if (outcome.mnStatus == 0) {
                // A run that succeeds despite a fault is accepted only for a close, and its output
                // must then equal the reference byte for byte.
                EXPECT_EQ(eOp, FsaTgtOp::Close) << n;
                EXPECT_EQ(Read("script.kvc"), reference) << OpName(eOp) << " " << n;
                fs::remove("script.kvc");
            } else {
                // Any failure must leave only the sources: no temporary file and no partial or
                // stale output.
                EXPECT_EQ(files, (std::set<std::string>{"script.sb", "inc.sb"})) << OpName(eOp) << " " << n;
                EXPECT_FALSE(outcome.mConsole.empty()) << OpName(eOp) << " " << n;
            }
            // A source that fails to read is reported as such, never
            // compiled as the part read before the failure.
            if (eOp == FsaTgtOp::Read) {
                EXPECT_EQ(outcome.mnStatus, 11) << n;
                EXPECT_EQ(FirstLine(outcome.mConsole).rfind("[ERROR] Failed to read input file <", 0), 0u) << n;
            }
            EXPECT_EQ(Read("script.sb"), SCRIPT);
            EXPECT_EQ(Read("inc.sb"), INCLUDE);
        }
    }
}

// The failure points of the files themselves, with what the user sees.
TEST_F(FaultTest, FileFailuresOfACompileAndTheirReports) {
    Write("script.sb", SCRIPT);
    Write("inc.sb", INCLUDE);
    const auto anCalls = CountCalls(CompileScript);
    fs::remove("script.kvc");
    // The number of closes in a clean run. The last is the script's, so the output's close is one
    // before it.
    const unsigned long nLastClose = anCalls[static_cast<std::size_t>(FsaTgtOp::Close)];
    const struct {
        FsaTgtOp eOp;
        unsigned long nCall;
        int nStatus;
        std::string firstLine;
    } cases[] = {
        {FsaTgtOp::Open, 1, 11, "[ERROR] Failed to open input file <script.sb> for processing"},
        {FsaTgtOp::Open, 2, 12, "[ERROR] TokPubOpen() Failed with FSA_OPEN_FAIL"},
        {FsaTgtOp::Open, 3, 1, "[ERROR] Missing Include File"},
        {FsaTgtOp::Read, 1, 11, "[ERROR] Failed to read input file <script.sb>"},
        {FsaTgtOp::Sync, 1, 13, "[ERROR] Failed to finish output file <script.kvc> with FSA_MEDIA_FULL"},
        {FsaTgtOp::Rename, 1, 13, "[ERROR] Failed to finish output file <script.kvc> with FSA_RENAME_ERROR"},
        // The output is the last file closed: after the include and before the script.
        {FsaTgtOp::Close, nLastClose - 1, 13, "[ERROR] Failed to finish output file <script.kvc> with FSA_MEDIA_FULL"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunWithFault(c.eOp, c.nCall, CompileScript);
        EXPECT_EQ(outcome.mnStatus, c.nStatus) << OpName(c.eOp) << " " << c.nCall;
        EXPECT_EQ(FirstLine(outcome.mConsole), c.firstLine) << OpName(c.eOp) << " " << c.nCall;
        EXPECT_EQ(Entries(), (std::set<std::string>{"script.sb", "inc.sb"}));
    }
}

TEST_F(FaultTest, AFailedRemoveOfAStaleCompiledFileIsNoSuccess) {
    Write("bad.sb", "FOO\n");
    Write("bad.kvc", std::string("\xFE\x90\x00\x02", 4));
    // The counting run removes the stale file, as checked next, so it is written again before the
    // faulted run.
    const auto compile = [] { return Tarnlex("bad.sb", "bad.kvc", DrvCompileOptions{}); };
    const auto anCalls = CountCalls(compile);
    EXPECT_FALSE(fs::exists("bad.kvc"));
    Write("bad.kvc", std::string("\xFE\x90\x00\x02", 4));
    // The temporary file goes first, the stale compiled file last.
    const Outcome outcome = RunWithFault(FsaTgtOp::Remove, anCalls[static_cast<std::size_t>(FsaTgtOp::Remove)], compile);
    // The failed compile keeps status 1 even though removing the stale file failed; the stale file
    // stays and nothing else is left.
    EXPECT_EQ(outcome.mnStatus, 1);
    EXPECT_EQ(Entries(), (std::set<std::string>{"bad.sb", "bad.kvc"}));
}

TEST_F(FaultTest, EveryFailurePointOfAListingAndALoadList) {
    Write("script.sb", "STOP\n");
    ASSERT_EQ(CompileScript(), 0);
    const auto list = [] { return static_cast<int>(ToolsListFile("script.kvc")); };
    // Both tools' results are cast to int. The unary plus below turns these captureless lambdas
    // into int (*)() so that both fit one pair type.
    const auto loadList = [] { return static_cast<int>(ToolsLoadList("script.kvc", 2, "mod")); };
    for (const auto& [pRun, fn] : {std::pair<const char*, int (*)()>{"list", +list}, {"loadlist", +loadList}}) {
        const auto anCalls = CountCalls(fn);
        // With more than ten reads, the loop also fails reads in the middle of the file, not only
        // at its start.
        EXPECT_GT(anCalls[static_cast<std::size_t>(FsaTgtOp::Read)], 10u) << pRun;
        for (const FsaTgtOp eOp : ALL_OPS) {
            for (unsigned long n = 1; n <= anCalls[static_cast<std::size_t>(eOp)]; ++n) {
                const Outcome outcome = RunWithFault(eOp, n, fn);
                PrintRow(pRun, eOp, n, outcome, Join(Entries()));
                // Only read files are closed here, so a failed close must not change the result;
                // the error checks are skipped.
                if (eOp == FsaTgtOp::Close) {
                    EXPECT_EQ(outcome.mnStatus, 0) << "a read file's close loses nothing";
                    continue;
                }
                // Every other failure, a read included, gives TOK_FILE_OPEN_ERROR. Only the
                // message tells a failed open from a failed read.
                EXPECT_EQ(outcome.mnStatus, TOK_FILE_OPEN_ERROR) << pRun << " " << OpName(eOp) << " " << n;
                const std::string expected = eOp == FsaTgtOp::Open ? "[ERROR] Compiled Script file <script.kvc> failed to open"
                                                                   : "[ERROR] Compiled Script file <script.kvc> failed to read";
                EXPECT_NE(outcome.mConsole.find(expected), std::string::npos) << pRun << " " << OpName(eOp) << " " << n;
                EXPECT_EQ(outcome.mConsole.find("AT+FCL"), std::string::npos) << "a cut-short upload is not closed";
            }
        }
    }
    // Neither tool writes into the folder, whatever failed.
    EXPECT_EQ(Entries(), (std::set<std::string>{"script.sb", "script.kvc"}));
}

TEST_F(FaultTest, FailurePointsOfACopy) {
    const std::string folder = mDir.string();
    // The clean counting run creates the copy, which is then replaced by a marker text. Each
    // failure can then be checked to leave the older copy untouched.
    const auto copy = [&folder] { return DrvCopyExecutable(folder); };
    const auto anCalls = CountCalls(copy);
    const std::string copyName = "Tarnx" + DrvNameSuffix() + ".exe";
    ASSERT_EQ(Entries(), std::set<std::string>{copyName});
    fs::remove(copyName);
    Write(copyName, "an older copy");
    // Reads and writes go by 64 KiB: the first, the second and the last of each.
    for (const FsaTgtOp eOp : ALL_OPS) {
        const unsigned long nCalls = anCalls[static_cast<std::size_t>(eOp)];
        // The set drops duplicates. With 2 calls it yields {1, 2}. With 1 call it yields {1, 2},
        // and 2 is skipped. With no calls it yields {0, 1, 2}, and every value is skipped.
        for (const unsigned long n : std::set<unsigned long>{1, 2, nCalls}) {
            if (n == 0 || n > nCalls) continue;
            const Outcome outcome = RunWithFault(eOp, n, copy);
            PrintRow("copy", eOp, n, outcome, Join(Entries()));
            // The executable's own stream is closed last; its close loses nothing.
            if (eOp == FsaTgtOp::Close && n == nCalls) {
                EXPECT_EQ(outcome.mnStatus, 0);
                // The successful run replaced the marker with a real copy, so the marker is
                // written again for the next case.
                Write(copyName, "an older copy");
                continue;
            }
            EXPECT_EQ(outcome.mnStatus, 2000) << OpName(eOp) << " " << n;
            // Only a failure of the first open is reported as the executable's file; every later
            // failure is reported against the copy.
            const std::string expected = eOp == FsaTgtOp::Open && n == 1 ? "Exe file <" : "Copy file <";
            EXPECT_EQ(FirstLine(outcome.mConsole).rfind(expected, 0), 0u) << OpName(eOp) << " " << n;
            EXPECT_EQ(Read(copyName), "an older copy") << OpName(eOp) << " " << n;
            EXPECT_EQ(Entries(), std::set<std::string>{copyName});
        }
    }
}

}  // namespace
