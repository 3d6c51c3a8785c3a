// What a hostile user can do to the files around a run of the real tarnlex:
// outputs that are pipes, links and folders, a file-size limit that cuts a
// write short. Each case runs the program in a fresh folder, with a time
// limit so that a run that blocks fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "testfolder.h"

namespace {

namespace fs = std::filesystem;

// A run that takes longer than this has blocked.
constexpr unsigned RUN_TIMEOUT_SECONDS = 20;

// Copy name of the default suffix (the language hash of this build).
constexpr const char* COPY_NAME = "Tarnx_VK440_US_014E_F0E6.exe";

struct RunResult {
    int mnStatus = -1;     // exit status, or -1 when the run did not exit
    bool mfKilled = false;  // ended by a signal (the time limit among them)
    std::string mStdout;
};

class HardeningTest : public ::testing::Test {
protected:
    void SetUp() override { mDir = TestMakeFolder("hard"); }
    void TearDown() override {
        if (!HasFailure()) TestRemoveFolder(mDir);
        else std::fprintf(stderr, "folder kept: %s\n", mDir.c_str());
    }

    fs::path P(const std::string& name) const { return mDir / name; }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(P(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(P(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Names in the folder.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(mDir)) names.insert(entry.path().filename().string());
        return names;
    }

    // Runs tarnlex in the folder; nFileSizeLimit > 0 limits the bytes of any
    // file the run writes, as "ulimit -f" does.
    RunResult Run(const std::vector<std::string>& args, rlim_t nFileSizeLimit = 0) const {
        RunResult result;
        int aPipe[2];
        if (::pipe(aPipe) != 0) return result;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(aPipe[1], STDOUT_FILENO);
            ::close(aPipe[0]);
            ::close(aPipe[1]);
            const int fdNull = ::open("/dev/null", O_RDONLY);
            ::dup2(fdNull, STDIN_FILENO);
            if (::chdir(mDir.c_str()) != 0) ::_exit(127);
            if (nFileSizeLimit > 0) {
                const rlimit limit{nFileSizeLimit, nFileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> argv{const_cast<char*>(TARNLEX_EXE)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::alarm(RUN_TIMEOUT_SECONDS);  // survives exec: a blocked run is ended
            ::execv(TARNLEX_EXE, argv.data());
            ::_exit(127);
        }
        ::close(aPipe[1]);
        char buffer[4096];
        ssize_t nRead = 0;
        while ((nRead = ::read(aPipe[0], buffer, sizeof buffer)) > 0) result.mStdout.append(buffer, nRead);
        ::close(aPipe[0]);
        int nWait = 0;
        ::waitpid(pid, &nWait, 0);
        result.mfKilled = WIFSIGNALED(nWait);
        result.mnStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
        return result;
    }

    fs::path mDir;
};

// "STOP : STOP ..." lines making n statements (2 words each).
std::string Stops(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i % 20 == 0 ? (i == 0 ? "" : "\n") : " : ") + std::string("STOP");
    return text + "\n";
}

TEST_F(HardeningTest, APipeAsOutputIsRefusedAtOnce) {
    Write("s.sb", "STOP\n");
    ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(P("s.kvc").c_str(), 0600), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"s.sb", "/O", "fifo"},
                                                 std::vector<std::string>{"s.sb"}}) {
        const RunResult run = Run(args);
        EXPECT_FALSE(run.mfKilled) << args.size();
        EXPECT_EQ(run.mnStatus, 12) << args.size();
        EXPECT_EQ(run.mStdout, "[ERROR] TokPubOpen() Failed with FSA_OPEN_FAIL\n\n");
    }
    EXPECT_TRUE(fs::is_fifo(P("fifo")));
    EXPECT_TRUE(fs::is_fifo(P("s.kvc")));
    EXPECT_EQ(Entries(), (std::set<std::string>{"s.sb", "fifo", "s.kvc"}));
}

TEST_F(HardeningTest, APipeAsInputIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(P("inc.sb").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(P("pipe.kvc").c_str(), 0600), 0);
    Write("s.sb", "#include \"inc.sb\"\n");
    const RunResult include = Run({"s.sb"});
    EXPECT_FALSE(include.mfKilled);
    EXPECT_EQ(include.mnStatus, 1);
    EXPECT_EQ(include.mStdout.rfind("[ERROR] Missing Include File\n#include \"inc.sb\"", 0), 0u);
    // A pipe is no file: the first argument is read as an option and refused.
    for (const char* pMode : {"/list", "/loadlist"}) {
        const RunResult list = Run({"pipe.kvc", pMode});
        EXPECT_FALSE(list.mfKilled) << pMode;
        EXPECT_EQ(list.mnStatus, 1000 & 0xFF) << pMode;
        EXPECT_EQ(list.mStdout.rfind("\nUsage::\n", 0), 0u) << pMode;
    }
}

TEST_F(HardeningTest, APipeAsCopyIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(P(COPY_NAME).c_str(), 0600), 0);
    const RunResult run = Run({"/copy", "/f", mDir.string()});
    EXPECT_FALSE(run.mfKilled);
    EXPECT_EQ(run.mnStatus, 2000 & 0xFF);
    EXPECT_EQ(run.mStdout, "\nCopy file <" + mDir.string() + "\\" + COPY_NAME + "> could not be created\n");
    EXPECT_TRUE(fs::is_fifo(P(COPY_NAME)));
}

TEST_F(HardeningTest, AFailedCopyKeepsALinkItDidNotCreate) {
    // The link points into a folder that does not exist: the copy cannot be stored.
    fs::create_symlink("missing/elsewhere.exe", P(COPY_NAME));
    const RunResult run = Run({"/copy", "/f", mDir.string()});
    EXPECT_EQ(run.mnStatus, 2000 & 0xFF);
    EXPECT_TRUE(fs::is_symlink(P(COPY_NAME)));
    EXPECT_EQ(Entries(), std::set<std::string>{COPY_NAME});
}

TEST_F(HardeningTest, ACopyThroughALinkReplacesItsTarget) {
    Write("old.exe", "old");
    fs::create_symlink("old.exe", P(COPY_NAME));
    const RunResult run = Run({"/copy", "/f", mDir.string()});
    EXPECT_EQ(run.mnStatus, 0);
    EXPECT_TRUE(fs::is_symlink(P(COPY_NAME)));
    EXPECT_EQ(fs::file_size(P("old.exe")), fs::file_size(TARNLEX_EXE));
    EXPECT_NE(fs::status(P("old.exe")).permissions() & fs::perms::owner_exec, fs::perms::none);
}

// The file-size limit cuts the 4.8 KB compiled file short: the compile fails,
// and the final name holds the older whole file (kept with /N, removed as
// stale without it), never a truncated one; no temporary file is left.
TEST_F(HardeningTest, AFileSizeLimitNeverLeavesATruncatedCompiledFile) {
    Write("s.sb", "STOP\n");
    ASSERT_EQ(Run({"s.sb"}).mnStatus, 0);
    const std::string older = Read("s.kvc");
    Write("s.sb", Stops(1200));
    const RunResult run = Run({"s.sb", "/N"}, 1024);
    EXPECT_FALSE(run.mfKilled);
    EXPECT_EQ(run.mnStatus, 13);
    EXPECT_EQ(run.mStdout, "[ERROR] Failed to finish output file <s.kvc> with FSA_MEDIA_FULL\n\n");
    EXPECT_EQ(Read("s.kvc"), older);
    EXPECT_EQ(Entries(), (std::set<std::string>{"s.sb", "s.kvc"}));

    EXPECT_EQ(Run({"s.sb"}, 1024).mnStatus, 13);
    EXPECT_EQ(Entries(), std::set<std::string>{"s.sb"});

    // Without the limit the same script compiles to the full file.
    EXPECT_EQ(Run({"s.sb"}).mnStatus, 0);
    EXPECT_GT(fs::file_size(P("s.kvc")), 4800u);
}

TEST_F(HardeningTest, AFileSizeLimitNeverLeavesATruncatedCopy) {
    Write(COPY_NAME, "an older copy");
    const RunResult run = Run({"/copy", "/f", mDir.string()}, 4096);
    EXPECT_FALSE(run.mfKilled);
    EXPECT_EQ(run.mnStatus, 2000 & 0xFF);
    EXPECT_EQ(Read(COPY_NAME), "an older copy");
    EXPECT_EQ(Entries(), std::set<std::string>{COPY_NAME});
}

}  // namespace
