// The in-process compile: script bytes and include files in; status,
// console and compiled bytes out; nothing of one call left for the next.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drvcompile.h"
#include "kvgplatform.h"

namespace {

namespace fs = std::filesystem;

class InProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        KvgPubComputeLanguageHash();
        DrvClearIncludeStack();
    }
    static DrvCompileResult Compile(const std::string& script, const std::vector<DrvSourceFile>& includes = {},
                                    bool fVerbose = false) {
        DrvCompileOptions options;
        options.mfVerbose = fVerbose;
        return DrvCompileSource(script, includes, options);
    }
};

// The little-endian bytes of words.
std::string Bytes(const std::vector<std::uint16_t>& words) {
    std::string bytes;
    for (const std::uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    return bytes;
}

TEST_F(InProcessTest, CompilesBytesWithIncludesToStatusConsoleAndCompiledBytes) {
    const fs::path before = fs::current_path();
    const DrvCompileResult result = Compile("#include \"lib/inc.sb\"\n", {{"lib/inc.sb", "STOP\n"}}, true);
    EXPECT_EQ(result.mnStatus, 0);
    // Header (22 words, the hash), the file name "SCRIPT.KVC", one STOP
    // statement and the closing statement.
    EXPECT_EQ(result.mCompiled, Bytes({0x90FE, 0x0200, 0x0016, 0x0000, 0x0000, 0xFFFF, 0xFFFF, 0x014E,
                                       0xF0E6, 0x10FC, 0x70FB, 0x000A, 0x4353, 0x4952, 0x5450, 0x4B2E,
                                       0x4356, 0x1001, 0x108A, 0x1001, 0x10FD, 0x10F5}));
    EXPECT_TRUE(result.mfCompiled);
    EXPECT_EQ(result.mConsole,
              "**********************************\n"
              "Compiling file <script.sb> ...\n"
              "**********************************\n\n"
              "#include \"lib/inc.sb\"\n"
              "STOP\n"
              "\n**********************************\n"
              "Compile OK: 2 lines\n"
              "**********************************\n");
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(InProcessTest, NothingOfOneCallIsLeftForTheNext) {
    const std::string plain = "STOP\n";
    const DrvCompileResult first = Compile(plain);
    // A failing call with a definition, a macro and an include file left open
    // on the include stack.
    const DrvCompileResult failing =
        Compile("#define STOP2 STOP\n#include \"inc.sb\"\n", {{"inc.sb", "STOP\nFOO\n"}});
    EXPECT_EQ(failing.mnStatus, 1);
    EXPECT_FALSE(failing.mfCompiled);
    EXPECT_NE(failing.mConsole.find("File   : inc.sb\nLine   : 2\n"), std::string::npos);
    const DrvCompileResult again = Compile(plain);
    EXPECT_EQ(again.mnStatus, first.mnStatus);
    EXPECT_EQ(again.mConsole, first.mConsole);
    EXPECT_EQ(again.mCompiled, first.mCompiled);
    // The definition of the failing call is gone, as is its include file.
    const DrvCompileResult usesDefine = Compile("STOP2\n");
    EXPECT_EQ(usesDefine.mnStatus, 1);
    EXPECT_NE(usesDefine.mConsole.find("Compile Error: (0x0405) TOK_UNKNOWN_KEYWORD"), std::string::npos);
    const DrvCompileResult usesInclude = Compile("#include \"inc.sb\"\n");
    EXPECT_EQ(usesInclude.mnStatus, 1);
    EXPECT_EQ(usesInclude.mConsole.rfind("[ERROR] Missing Include File\n#include \"inc.sb\"", 0), 0u);
}

// The source is read in blocks and most lines are compiled where they lie in
// the block; a line that the block's end cuts is put together first. Moving
// every line by a comment of another length moves the cuts across the lines
// (the statements are five bytes long) and must not change the code. A zero
// byte ends its line in any block.
TEST_F(InProcessTest, LinesCutByTheEndOfAReadBlockCompileAsAnyOther) {
    std::string body;
    for (int i = 0; i < 8000; ++i) body += i == 5000 ? std::string("BP 2\0BP 3\n", 10) : "BP 1\n";
    const DrvCompileResult first = Compile("'\n" + body);
    ASSERT_EQ(first.mnStatus, 0) << first.mConsole;
    for (const std::size_t nPad : {1, 2, 3, 4}) {
        const DrvCompileResult moved = Compile("'" + std::string(nPad, 'x') + "\n" + body);
        EXPECT_EQ(moved.mnStatus, 0) << nPad;
        EXPECT_EQ(moved.mCompiled, first.mCompiled) << nPad;
    }
    // The zero byte cut "BP 3" from its line.
    std::string cut;
    for (int i = 0; i < 8000; ++i) cut += i == 5000 ? "BP 2\n" : "BP 1\n";
    EXPECT_EQ(Compile("'\n" + cut).mCompiled, first.mCompiled);
}

TEST_F(InProcessTest, AnIncludeNameThatLeavesTheFolderIsNotWritten) {
    const fs::path outside = fs::temp_directory_path() / ("tarnlex-never-" + std::to_string(::getpid()) + ".sb");
    const DrvCompileResult result =
        Compile("#include \"../x.sb\"\n", {{"../x.sb", "STOP\n"}, {outside.string(), "STOP\n"}});
    EXPECT_EQ(result.mnStatus, 1);
    EXPECT_EQ(result.mConsole.rfind("[ERROR] Missing Include File\n", 0), 0u);
    EXPECT_FALSE(fs::exists(outside));
}

}  // namespace
