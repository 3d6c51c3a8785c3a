// The preprocessor: directives, whole-token expansion over several passes,
// the line rebuild, the length limits and include requests.
#include "pprpublic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvgresultcodes.h"
#include "rbfpublic.h"

namespace {

// A short name for the result of a directive line that the manager consumes instead of passing on.
constexpr ResultCode ABSORBED = PPR_ABSORBED_COMMAND;

// A manager for the compiler's directive groups, with an include request
// that records the names it is given and opens only the names in mFiles.
class PprTest : public ::testing::Test {
protected:
    // Every test starts with the compiler's directive groups; a test that needs other groups
    // reopens the manager.
    void SetUp() override { Open(PPR_CMD_COMPILER); }
    // Passing the pointer's address lets PprPubClose set it to null, which ClearingAndClosing
    // checks before closing a second time.
    void TearDown() override { PprPubClose(&mpManager); }

    // Any earlier manager is closed first, so calling Open in the middle of a test drops all
    // definitions and starts from an empty set.
    void Open(std::uint16_t nCommands) {
        PprPubClose(&mpManager);
        // The test object is passed as the cookie, which lets the static Include callback reach
        // mRequests and mFiles.
        mpManager = PprPubOpen(nCommands, &Include, this);
        ASSERT_NE(mpManager, nullptr);
    }

    // Each request is recorded before the lookup. Tests can then tell a name refused before asking
    // (no request) from a missing file (a request answered with PPR_INCLUDE_FILE_MISSING). Only an
    // exact match in mFiles counts as found.
    static ResultCode Include(void* pCookie, const char* pFileName) {
        auto* pTest = static_cast<PprTest*>(pCookie);
        pTest->mRequests.emplace_back(pFileName);
        for (const std::string& file : pTest->mFiles) {
            if (file == pFileName) {
                return PPR_ABSORBED_COMMAND;
            }
        }
        return PPR_INCLUDE_FILE_MISSING;
    }

    // Processes a line; mText receives the resulting text.
    ResultCode Process(const std::string& line) {
        // When the line is unchanged, pText points at line itself, and line is often a temporary
        // built by the caller. The text is therefore copied into mText before returning.
        const char* pText = nullptr;
        const ResultCode nResult = PprPubProcessText(mpManager, line.c_str(), &pText);
        mText = pText;
        return nResult;
    }

    // The fixture owns this manager and closes it in TearDown.
    PprManager* mpManager = nullptr;
    // Names the include callback reports as found.
    std::vector<std::string> mFiles;
    // Every name passed to the include callback, in the order given.
    std::vector<std::string> mRequests;
    std::string mText;
};

// One line of a case: what it gives and, where given, the text it leaves.
struct Step {
    // The input line handed to Process.
    const char* line;
    // The result code the line must give.
    ResultCode nResult;
    // The text the line must leave, or null when the step does not check it, as for most
    // directives and failures.
    const char* text = nullptr;
};

// A titled list of steps; the title is printed with any failing step.
struct Case {
    const char* title;
    std::vector<Step> steps;
};

// Each case runs in a fresh manager.
const Case kCases[] = {
    {"a defined name is replaced",
     {{"#DEFINE MAX 10", ABSORBED}, {"x = MAX", SUCCESS, "x = 10"}, {"x=MAX+1", SUCCESS, "x=10+1"}}},
    {"only whole tokens, never in words or strings",
     {{"#DEFINE MAX 10", ABSORBED},
      {"xMAX = MAXx", SUCCESS, "xMAX = MAXx"},
      {"s$ = \"MAX\"", SUCCESS, "s$ = \"MAX\""},
      {"MAX$ = 1", SUCCESS, "MAX$ = 1"}}},
    {"names are case-sensitive, directive words are not",
     {{"#define MAX 10", ABSORBED}, {"x = max", SUCCESS, "x = max"}, {"x = MAX", SUCCESS, "x = 10"}}},
    {"redefinition with the same value, another value, after UNDEF",
     {{"#DEFINE A 1", ABSORBED},
      {"#DEFINE A   1", ABSORBED},
      {"#DEFINE A 2", PPR_DEFINE_VALUE_DIFF},
      {"x = A", SUCCESS, "x = 1"},
      {"#UNDEF A", ABSORBED},
      {"x = A", SUCCESS, "x = A"},
      {"#DEFINE A 2", ABSORBED},
      {"x = A", SUCCESS, "x = 2"},
      {"#UNDEF NEVER_DEFINED", ABSORBED}}},
    {"an empty value removes the name",
     {{"#define NOTHING", ABSORBED}, {"x = NOTHING 5", SUCCESS, "x = 5"}}},
    {"white space around empty values leaves no double or trailing blank",
     {{"#define NOTHING", ABSORBED},
      {"BP 7 NOTHING", SUCCESS, "BP 7"},
      {" NOTHING  NOTHING ", SUCCESS, ""},
      {"  NOTHING x", SUCCESS, " x"}}},
    {"a line of empty names becomes empty",
     {{"#define NOTHING   ' none", ABSORBED}, {"NOTHING", SUCCESS, ""}}},
    {"the value stops before a comment and is trimmed",
     {{"#define TEN   10 + 0   ' ten", ABSORBED},
      {"#define ONE 1 // one", ABSORBED},
      {"x = TEN*ONE", SUCCESS, "x = 10 + 0*1"}}},
    {"a value keeps its string literal",
     {{"#define HI \"it's ' here\"", ABSORBED}, {"print HI", SUCCESS, "print \"it's ' here\""}}},
    {"an unterminated string value runs to the line's end",
     {{"#define Q \"abc  ", ABSORBED}, {"x = Q", TKN_UNTERMINATED_STRING, "x = Q"}}},
    {"values may use defined names",
     {{"#define A B", ABSORBED}, {"#define B 7", ABSORBED}, {"x = A", SUCCESS, "x = 7"}}},
    {"a rebuilt line keeps one space per run and drops the comment",
     {{"#define y 7", ABSORBED},
      {"  x   =  y ' note", SUCCESS, " x = 7"},
      {"  x   =  z ' note", SUCCESS, "  x   =  z ' note"}}},
    {"unknown directives pass unexpanded, CMPIF lines are expanded",
     {{"#define MASK 3", ABSORBED},
      {"#SET MASK , 10", SUCCESS, "#SET MASK , 10"},
      {"#", SUCCESS, "#"},
      {"#CMPIF MASK", SUCCESS, "#CMPIF 3"},
      {"#cmpif   MASK ' c", SUCCESS, "#cmpif 3"}}},
    {"SUPERDEF is not a directive of the compiler",
     {{"#SUPERDEF S 1", SUCCESS, "#SUPERDEF S 1"}, {"#UNSUP S", SUCCESS, "#UNSUP S"}}},
    {"macros expand; a DEFINE of the same name comes first",
     {{"#MACRO M 5", ABSORBED},
      {"x = M", SUCCESS, "x = 5"},
      {"#DEFINE M 6", ABSORBED},
      {"x = M", SUCCESS, "x = 6"},
      {"#UNDEF M", ABSORBED},
      {"#UNMAC M", ABSORBED},
      {"x = M", SUCCESS, "x = M"}}},
    {"bad names",
     {{"#define", PPR_MISSING_NAME},
      {"#define ' comment", PPR_MISSING_NAME},
      {"#undef", PPR_MISSING_NAME},
      {"#define 5X 1", PPR_INVALID_DEFINE_NAME},
      {"#define A$ 1", PPR_INVALID_DEFINE_NAME},
      {"#define + 1", PPR_INVALID_DEFINE_NAME},
      {"#unmac 9", PPR_INVALID_DEFINE_NAME},
      {"#define \"abc", TKN_UNTERMINATED_STRING},
      {"#define _ok_1 1", ABSORBED}}},
    {"a definition that reproduces itself ends",
     {{"#define A A", ABSORBED}, {"x = A", PPR_EXPANSION_OVERRUN, "x = A"}}},
    {"two definitions that reproduce each other end",
     {{"#define A B", ABSORBED}, {"#define B A", ABSORBED}, {"x = A", PPR_EXPANSION_OVERRUN}}},
    {"a definition that grows overruns",
     {{"#define A A A", ABSORBED}, {"A", PPR_EXPANSION_OVERRUN, "A"}}},
    {"a scanning failure while expanding is returned with the line",
     {{"#define A 1", ABSORBED}, {"x = \"open", TKN_UNTERMINATED_STRING, "x = \"open"}}},
};

// Open at the start of each case drops the previous case's definitions, so no name carries over
// from one case to the next.
TEST_F(PprTest, Cases) {
    for (const Case& c : kCases) {
        Open(PPR_CMD_COMPILER);
        for (const Step& step : c.steps) {
            EXPECT_EQ(Process(step.line), step.nResult) << c.title << ": " << step.line;
            if (step.text != nullptr) {
                EXPECT_EQ(mText, step.text) << c.title << ": " << step.line;
            }
        }
    }
}

// A line with nothing to replace comes back as the very same pointer, runs of spaces kept. This
// holds before any definition and after one exists.
TEST_F(PprTest, UnchangedLineIsTheInputItself) {
    const char* pLine = "  x  =  y";
    const char* pText = nullptr;
    EXPECT_EQ(PprPubProcessText(mpManager, pLine, &pText), SUCCESS);
    EXPECT_EQ(pText, pLine);
    ASSERT_EQ(Process("#define z 1"), ABSORBED);
    EXPECT_EQ(PprPubProcessText(mpManager, pLine, &pText), SUCCESS);
    EXPECT_EQ(pText, pLine);
}

TEST_F(PprTest, ChainsExpandUpToThePassLimit) {
    // N1 -> N2 -> ... -> N<depth> -> 7 takes depth passes that replace and
    // one that does not.
    const auto chain = [this](int nDepth) {
        // Each chain starts in a fresh manager, so names from a shorter chain do not remain.
        Open(PPR_CMD_COMPILER);
        for (int i = 1; i <= nDepth; ++i) {
            // The last name gets the literal 7 and every other name refers to the next one. Depth
            // 3, for example, defines N1 as N2, N2 as N3 and N3 as 7.
            const std::string value = i == nDepth ? "7" : "N" + std::to_string(i + 1);
            EXPECT_EQ(Process("#define N" + std::to_string(i) + " " + value), ABSORBED);
        }
        return Process("x = N1");
    };
    // PPR_MAX_PASSES - 1 links need PPR_MAX_PASSES passes in all, which still fits. One more link
    // needs one pass too many, and the line comes back unexpanded.
    EXPECT_EQ(chain(PPR_MAX_PASSES - 1), SUCCESS);
    EXPECT_EQ(mText, "x = 7");
    EXPECT_EQ(chain(PPR_MAX_PASSES), PPR_EXPANSION_OVERRUN);
    EXPECT_EQ(mText, "x = N1");
}

// With nothing defined, a line one byte longer than PPR_BUFFER_SIZE is passed on untouched.
TEST_F(PprTest, LineAndExpansionLimits) {
    const std::string longest(PPR_BUFFER_SIZE, 'a');
    const std::string tooLong(PPR_BUFFER_SIZE + 1, 'a');
    EXPECT_EQ(Process(tooLong), SUCCESS) << "no definitions: untouched";
    EXPECT_EQ(mText, tooLong);

    // After any definition, even of a name the line never uses, the too-long line fails with
    // PPR_LINE_TOO_BIG and its text is the input. A line of exactly PPR_BUFFER_SIZE bytes still
    // passes.
    ASSERT_EQ(Process("#define B b"), ABSORBED);
    EXPECT_EQ(Process(tooLong), PPR_LINE_TOO_BIG);
    EXPECT_EQ(mText, tooLong);
    EXPECT_EQ(Process(longest), SUCCESS);
    EXPECT_EQ(mText, longest);

    // A 500-byte value used twice fits (1003 bytes); three times does not.
    ASSERT_EQ(Process("#define V " + std::string(500, 'v')), ABSORBED);
    EXPECT_EQ(Process("V B V"), SUCCESS);
    EXPECT_EQ(mText, std::string(500, 'v') + " b " + std::string(500, 'v'));
    // Here the input is short and only the output is too long, so the result is
    // PPR_EXPANSION_OVERRUN rather than PPR_LINE_TOO_BIG.
    EXPECT_EQ(Process("V V V"), PPR_EXPANSION_OVERRUN);

    // Exactly PPR_BUFFER_SIZE bytes of output fit: the value, then the
    // rest and " b" each after one space.
    const std::string rest(PPR_BUFFER_SIZE - 500 - 1 - 2, 'r');
    // The output is 500 v bytes, a space, the rest, a space and b. That comes to 500 + 1 +
    // (PPR_BUFFER_SIZE - 503) + 2 = PPR_BUFFER_SIZE.
    EXPECT_EQ(Process("V " + rest + " B"), SUCCESS);
    EXPECT_EQ(mText.size(), PPR_BUFFER_SIZE);
    // One more r makes the output one byte too long.
    EXPECT_EQ(Process("V " + rest + "r B"), PPR_EXPANSION_OVERRUN);
    EXPECT_EQ(Process("V " + rest + " B ;"), PPR_EXPANSION_OVERRUN) << "a full buffer takes no space";
    EXPECT_EQ(Process("V " + rest + " B;"), PPR_EXPANSION_OVERRUN) << "nor a token";
}

// A quoted name is requested without its quotes, backslashes kept. The unquoted lib.sb is
// requested as lib alone. A line with no name still reaches the callback with an empty string.
TEST_F(PprTest, IncludeRequests) {
    // The longest allowed name is listed as found, so the boundary case below can return ABSORBED.
    mFiles = {"lib\\util.sblib", "lib", std::string(PPR_MAX_INCLUDE_NAME, 'n')};
    const struct {
        const char* line;
        const char* requested;
        ResultCode nResult;
    } cases[] = {
        {"#include \"lib\\util.sblib\"", "lib\\util.sblib", ABSORBED},
        {"#INCLUDE lib.sb", "lib", ABSORBED},
        {"#include \"missing.sb\"", "missing.sb", PPR_INCLUDE_FILE_MISSING},
        {"#include", "", PPR_INCLUDE_FILE_MISSING},
        {"#include ' no name", "", PPR_INCLUDE_FILE_MISSING},
    };
    // mRequests is cleared for each case so the size check counts only that line's requests.
    for (const auto& c : cases) {
        mRequests.clear();
        EXPECT_EQ(Process(c.line), c.nResult) << c.line;
        ASSERT_EQ(mRequests.size(), 1u) << c.line;
        EXPECT_EQ(mRequests[0], c.requested) << c.line;
    }

    // The longest name is asked for; a longer one is refused without asking,
    // since cutting it would open the file named by its first bytes.
    mRequests.clear();
    EXPECT_EQ(Process("#include \"" + std::string(PPR_MAX_INCLUDE_NAME, 'n') + "\""), ABSORBED);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0], std::string(PPR_MAX_INCLUDE_NAME, 'n'));
    mRequests.clear();
    EXPECT_EQ(Process("#include \"" + std::string(PPR_MAX_INCLUDE_NAME + 1, 'n') + "\""),
              PPR_INCLUDE_FILE_MISSING);
    EXPECT_TRUE(mRequests.empty());

    mRequests.clear();
    // An unterminated quoted name fails while it is being scanned, before any request is made.
    EXPECT_EQ(Process("#include \"open"), TKN_UNTERMINATED_STRING);
    EXPECT_TRUE(mRequests.empty());
}

TEST_F(PprTest, IncludeNameWithZeroByteIsRefusedNotCut) {
    // A line read from a file may hold a zero byte; cut there, the name
    // "lib<0>.sb" would open the file "lib".
    mFiles = {"lib"};
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero in the std::string, where a plain literal would end at
    // it.
    const std::string line = "#include \"lib\0.sb\""s;
    RbfRingBuf sLine;
    // The length is given explicitly so the view holds every byte, the zero included.
    RbfPubInitFromBuffer(&sLine, line.data(), static_cast<std::uint16_t>(line.size()));
    RbfRingBuf sOut;
    // The name is refused without any request, even though lib is in mFiles.
    EXPECT_EQ(PprPubProcessLine(mpManager, &sLine, &sOut), PPR_INCLUDE_FILE_MISSING);
    EXPECT_TRUE(mRequests.empty());
}

// With only DEFINE enabled, include and macro lines pass through as ordinary text and the include
// callback is never called.
TEST_F(PprTest, DisabledGroupsAndMissingIncludeFunction) {
    Open(PPR_CMD_DEFINE);
    EXPECT_EQ(Process("#include lib"), SUCCESS);
    EXPECT_EQ(mText, "#include lib");
    EXPECT_EQ(Process("#MACRO M 1"), SUCCESS);
    EXPECT_TRUE(mRequests.empty());

    PprPubClose(&mpManager);
    // With no include function the manager still opens, and include lines fail as missing. DEFINE
    // is left out of the mask here, so a define line is plain text.
    mpManager = PprPubOpen(PPR_CMD_INCLUDE, nullptr, nullptr);
    ASSERT_NE(mpManager, nullptr);
    EXPECT_EQ(Process("#include lib"), PPR_INCLUDE_FILE_MISSING);
    EXPECT_EQ(Process("#define A 1"), SUCCESS) << "DEFINE not enabled";

    // SUPERDEF works when its group is requested, even though the compiler's set leaves it out.
    Open(PPR_CMD_SUPERDEF);
    EXPECT_EQ(Process("#SUPERDEF S 1"), ABSORBED);
    EXPECT_EQ(Process("x = S"), SUCCESS);
    EXPECT_EQ(mText, "x = 1");
}

// PprPubClearDefines removes DEFINE names but keeps macros, so D stays as written while M still
// expands. PprPubClearAll removes both kinds.
TEST_F(PprTest, ClearingAndClosing) {
    ASSERT_EQ(Process("#define D 1"), ABSORBED);
    ASSERT_EQ(Process("#macro M 2"), ABSORBED);
    PprPubClearDefines(mpManager);
    EXPECT_EQ(Process("D M"), SUCCESS);
    EXPECT_EQ(mText, "D 2");
    EXPECT_EQ(Process("#define D 3"), ABSORBED) << "a cleared name takes a new value";
    PprPubClearAll(mpManager);
    EXPECT_EQ(Process("D M"), SUCCESS);
    EXPECT_EQ(mText, "D M");

    PprPubClose(&mpManager);
    EXPECT_EQ(mpManager, nullptr);
    // Closing a second time and clearing through a null manager are both accepted, and the test
    // continues.
    PprPubClose(&mpManager);
    PprPubClearAll(nullptr);
    PprPubClearDefines(nullptr);

    const char* pText = nullptr;
    // Without a manager the call fails with PPR_NOT_OPEN but still hands back the input as the
    // text.
    EXPECT_EQ(PprPubProcessText(nullptr, "x = 1", &pText), PPR_NOT_OPEN);
    EXPECT_STREQ(pText, "x = 1");
}

TEST_F(PprTest, TwoSegmentLines) {
    // "#define MAX 10" and "x = MAX + 1" each split inside a token.
    const auto process = [this](const char* pFirst, const char* pSecond, RbfRingBuf* pOut) {
        // The segments are set by hand, so each line splits exactly where wanted: inside the
        // directive word and inside MAX.
        RbfRingBuf sLine;
        sLine.mBuffer[0].u.mpuData = reinterpret_cast<const std::uint8_t*>(pFirst);
        sLine.mBuffer[0].mnLen = static_cast<std::uint16_t>(std::strlen(pFirst));
        sLine.mBuffer[1].u.mpuData = reinterpret_cast<const std::uint8_t*>(pSecond);
        sLine.mBuffer[1].mnLen = static_cast<std::uint16_t>(std::strlen(pSecond));
        return PprPubProcessLine(mpManager, &sLine, pOut);
    };
    RbfRingBuf sOut;
    // The value 1 0 keeps its inner space, and the trailing comment is dropped.
    EXPECT_EQ(process("#def", "ine MAX 1 0 ' c", &sOut), ABSORBED);
    // MAX is split across the seam and is still matched as one whole token.
    EXPECT_EQ(process("x = M", "AX + 1", &sOut), SUCCESS);
    char aText[64];
    // aText has room for the whole output; the copy adds the terminator.
    RbfPubCopyToLinear(&sOut, aText, sizeof aText);
    EXPECT_STREQ(aText, "x = 1 0 + 1");
    // The rebuilt output lies in segment 0 alone, leaving segment 1 empty.
    EXPECT_EQ(sOut.mBuffer[1].mnLen, 0);
}

}  // namespace
