// The compiler context: statements and their STATEMENT words, dispatch by
// the first word, the SET and CMPIF tokeniser commands, the end-of-input
// check, closing, and the marker column of the error report.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contextfixture.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"

namespace {

using Words = std::vector<std::uint16_t>;

// Builds the word that opens each statement, with the statement's index within its line in bits 8
// to 11: STATEMENT(2) is 0x1001 | 0x0200 = 0x1201, and STATEMENT(15) is 0x1F01.
constexpr std::uint16_t STATEMENT(std::uint16_t nIndex) { return static_cast<std::uint16_t>(0x1001 | (nIndex << 8)); }
constexpr std::uint16_t STOP = 0x108A;
constexpr std::uint16_t BP = 0x20FF;

// Blank lines, whitespace alone and both comment forms (a quote and a double slash) succeed
// without writing any word, not even a STATEMENT word.
TEST_F(ContextTest, LinesWithoutStatementsWriteNothing) {
    for (const char* text : {"", "   ", "\t", "' note", "// note", "   ' note"}) {
        EXPECT_EQ(Line(text), 0) << text;
    }
    EXPECT_TRUE(CodeWords().empty());
}

// Statement indexes restart at 0 on each line and count colon-separated statements. Keywords match
// in any case, a quote ends the line as a comment, and a trailing colon with nothing after it adds
// no statement.
TEST_F(ContextTest, StatementsOfALineAreNumberedUpTo15) {
    ASSERT_EQ(Line("STOP"), 0);
    ASSERT_EQ(Line("stop : Stop:STOP ' three"), 0);
    ASSERT_EQ(Line("STOP :"), 0);  // nothing after the last ":"
    Words expected{STATEMENT(0), STOP, STATEMENT(0), STOP, STATEMENT(1), STOP, STATEMENT(2), STOP,
                   STATEMENT(0), STOP};
    EXPECT_EQ(CodeWords(), expected);

    std::string twenty = "STOP";
    for (int i = 1; i < 20; ++i) twenty += " : STOP";
    // The count of words written before the long line lets the test slice out just that line's
    // words from the end of CodeWords.
    const std::uint16_t nBefore = mpCtx->msWriter.mnWordsWritten;
    ASSERT_EQ(Line(twenty), 0);
    const Words all = CodeWords();
    const Words line(all.end() - (mpCtx->msWriter.mnWordsWritten - nBefore), all.end());
    ASSERT_EQ(line.size(), 40u);
    for (std::uint16_t i = 0; i < 20; ++i) {
        // The index saturates at 15 instead of wrapping, so statements 15 to 19 all carry
        // STATEMENT(15).
        EXPECT_EQ(line[2u * i], STATEMENT(i < 15 ? i : 15)) << "statement " << i;
        EXPECT_EQ(line[2u * i + 1], STOP);
    }
}

// The BP operand is a constant expression folded at compile time into one word: 2 * 3 + 1 gives 7,
// and H'FFFF gives 0xFFFF. The statement stops before the colon, so the next statement on the line
// still compiles.
TEST_F(ContextTest, BpTakesAConstantAndLeavesTheColon) {
    ASSERT_EQ(Line("BP 3"), 0);
    ASSERT_EQ(Line("BP 2 * 3 + 1 : STOP"), 0);
    ASSERT_EQ(Line("bp H'FFFF:BP 0"), 0);
    const Words expected{STATEMENT(0), BP,   3,      STATEMENT(0), BP, 7, STATEMENT(1), STOP,
                         STATEMENT(0), BP,   0xFFFF, STATEMENT(1), BP, 0};
    EXPECT_EQ(CodeWords(), expected);
}

TEST_F(ContextTest, StatementFailuresAreReported) {
    // These declarations let lines that name count, work and value get past the unknown-name check
    // to the later checks on assignment and calls.
    DeclareGlobal("count", KVLTYPE_SLONG);
    DeclareRoutine("work", false, KVLTYPE_ILLEGAL);
    DeclareRoutine("value", true, KVLTYPE_SLONG);
    struct Case {
        const char* text;
        ResultCode result;
    };
    // A line is refused when any of its statements fails, as STOP : FOO shows. BP accepts only 0
    // to 65535. A stray token after the operand fails either in the expression (x) or at the
    // statement end (a comma or a closing bracket).
    const Case cases[] = {
        {"FOO", TOK_UNKNOWN_KEYWORD},
        {"5", TOK_UNKNOWN_KEYWORD},
        {"= 5", TOK_UNKNOWN_KEYWORD},
        {"STOP : FOO", TOK_UNKNOWN_KEYWORD},
        {"THEN", TOK_NOT_PRIMARY_KEYWORD},
        {"ABS(1)", TOK_BUILTIN_FNC_LHS_NOTALLOWED},
        {"PRINT 1", TOK_UNKNOWN_VARIABLE_TYPE},
        {"count 1", TOK_MISSING_EQUAL},
        {"Work", TOK_MISSING_OPEN_BRACKET},
        {"VALUE", TOK_TOKEN_IS_NOT_SUBROUTINE},
        {"STOP STOP", TOK_NOT_END_OF_STATEMENT},
        {"STOP :: STOP", TOK_NOT_END_OF_STATEMENT},
        {"STOP \"open", TKN_UNTERMINATED_STRING},
        {"\"open", TKN_UNTERMINATED_STRING},
        {"BP", TOK_EMPTY_EXPRESSION},
        {"BP 65536", TOK_VALUE_OUT_OF_BOUND},
        {"BP -1", TOK_VALUE_OUT_OF_BOUND},
        {"BP 3 , 4", TOK_NOT_END_OF_STATEMENT},
        {"BP 3 x", TOK_UNEXPECTED_TOKEN_IN_EXPR},
        {"BP 3 )", TOK_NOT_END_OF_STATEMENT},
        {"BP count", TOK_EXPRESSION_NOT_CONSTANT},
        {"BP H' 1", TKN_UNEXPECTED_WHITESPACE_IN_CONST},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.text), c.result) << c.text;
    }
}

TEST_F(ContextTest, SetChangesTheSettings) {
    EXPECT_EQ(mpCtx->msSettings.manLimit[TOK_LIMIT_OPSTACK], 32);
    EXPECT_EQ(mpCtx->msSettings.manLimit[TOK_LIMIT_CONSTSTACK], 8);
    EXPECT_EQ(mpCtx->msSettings.manLimit[TOK_LIMIT_GLOBAL_SIMPLE], 1024);
    EXPECT_EQ(mpCtx->msSettings.manLimit[TOK_LIMIT_LOCAL_COMPLEX], 32);
    EXPECT_EQ(mpCtx->msSettings.manLimit[TOK_LIMIT_COMPLEX_ARRAY], 256);
    EXPECT_EQ(mpCtx->msSettings.mnFlags, TOK_FLAG_COMPLEX_BYREF);
    EXPECT_EQ(mpCtx->msSettings.mnCmpifMask, 0);

    struct Case {
        const char* text;
        TokLimit limit;
        std::uint16_t value;
    };
    // An id may be written as $ and its number or as a bare number. Both the id and the value are
    // constant expressions: 1 + 2 names id 3, and 2 * 50 gives 100. Ids 3 to 10 select the limits
    // in the order listed.
    const Case cases[] = {
        {"#SET $3, 64", TOK_LIMIT_OPSTACK, 64},
        {"#set 3, 48", TOK_LIMIT_OPSTACK, 48},  // the id instead of the name
        {"# SET 1 + 2 , 2 * 50", TOK_LIMIT_OPSTACK, 100},
        {"#SET $4, 4", TOK_LIMIT_CONSTSTACK, 4},
        {"#SET $5, 65535", TOK_LIMIT_GLOBAL_SIMPLE, 65535},
        {"#SET $6, 16", TOK_LIMIT_GLOBAL_COMPLEX, 16},
        {"#SET $7, 2", TOK_LIMIT_LOCAL_SIMPLE, 2},
        {"#SET $8, 99", TOK_LIMIT_LOCAL_COMPLEX, 99},
        {"#SET $9, 1000", TOK_LIMIT_SIMPLE_ARRAY, 1000},
        {"#SET $10, 32767", TOK_LIMIT_COMPLEX_ARRAY, 32767},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Line(c.text), 0) << c.text;
        EXPECT_EQ(mpCtx->msSettings.manLimit[c.limit], c.value) << c.text;
    }

    // Ids 1 and 2 are the by-reference switches for simple and complex types. Setting 1 and
    // clearing 2 turns the default TOK_FLAG_COMPLEX_BYREF from open into TOK_FLAG_SIMPLE_BYREF.
    ASSERT_EQ(Line("#SET $1, 1"), 0);
    ASSERT_EQ(Line("#SET $2, 0"), 0);
    EXPECT_EQ(mpCtx->msSettings.mnFlags, TOK_FLAG_SIMPLE_BYREF);
    // The CMPIF mask takes a signed 32-bit value down to INT32_MIN. It is named $CMPIF here and
    // plain 11 on the next line.
    ASSERT_EQ(Line("#SET $CMPIF, -2147483647 - 1"), 0);
    EXPECT_EQ(mpCtx->msSettings.mnCmpifMask, INT32_MIN);
    // 134217727 (0x7FFFFFF) is accepted, while 134217728, one above it, is refused in
    // SetRefusesBadCommands.
    ASSERT_EQ(Line("#SET 11, 134217727"), 0);
    EXPECT_EQ(mpCtx->msSettings.mnCmpifMask, 134217727);
    EXPECT_TRUE(CodeWords().empty());
}

TEST_F(ContextTest, SetRefusesBadCommands) {
    struct Case {
        const char* text;
        ResultCode result;
    };
    // A missing id or value gives an empty expression, and a missing comma has its own result.
    // Anything after the value fails, whether it is another statement or a second constant. $11 is
    // unknown although the bare id 11 is CMPIF. Ids 0 and 12 are unknown, and ids outside 0 to
    // 65535 are invalid. Values are bounded per id, and a variable is not a constant.
    const Case cases[] = {
        {"#", TOK_UNKNOWN_TOKENISER_CMD},
        {"#DEFINE X 1", TOK_UNKNOWN_TOKENISER_CMD},
        {"#SET", TOK_EMPTY_EXPRESSION},
        {"#SET , 1", TOK_EMPTY_EXPRESSION},
        {"#SET $3", TOK_MISSING_COMMA},
        {"#SET $3 64", TOK_MISSING_COMMA},
        {"#SET $3,", TOK_EMPTY_EXPRESSION},
        {"#SET $3, 64 : STOP", TOK_UNEXPECTED_TOKEN_IN_CMD},
        {"#SET $3, 64 64", TOK_CONST_EXPR_ERROR},
        {"#SET $11, 5", TOK_UNKNOWN_TOKENISER_CMDID},
        {"#SET $, 5", TOK_UNKNOWN_TOKENISER_CMDID},
        {"#SET 12, 1", TOK_UNKNOWN_TOKENISER_CMDID},
        {"#SET 0, 1", TOK_UNKNOWN_TOKENISER_CMDID},
        {"#SET 65536, 1", TOK_INVALID_TOKENISER_CMD},
        {"#SET -1, 1", TOK_INVALID_TOKENISER_CMD},
        {"#SET $3, 300", TOK_INVALID_TOKENISER_CMDVAL},
        {"#SET $3, 15", TOK_INVALID_TOKENISER_CMDVAL},  // below what expressions need
        {"#SET $4, 3", TOK_INVALID_TOKENISER_CMDVAL},
        {"#SET $1, 2", TOK_INVALID_TOKENISER_CMDVAL},
        {"#SET $9, 32768", TOK_INVALID_TOKENISER_CMDVAL},
        {"#SET $cmpif, 134217728", TOK_INVALID_TOKENISER_CMDVAL},
        {"#SET $3, count", TOK_UNEXPECTED_TOKEN_IN_EXPR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.text), c.result) << c.text;
    }
    // Neither limit moved, not even for lines whose id and value were valid before a trailing
    // token: a refused SET leaves the settings as they were.
    EXPECT_EQ(mpCtx->msSettings.manLimit[TOK_LIMIT_OPSTACK], 32);
    EXPECT_EQ(mpCtx->msSettings.manLimit[TOK_LIMIT_CONSTSTACK], 8);
}

TEST_F(ContextTest, CmpifCompilesOnlyWhatTheMaskSelects) {
    // The mask is 0 after open: every CMPIF line is skipped.
    ASSERT_EQ(Line("#CMPIF 1 : STOP"), 0);
    // Skipped lines are not compiled, so an unknown keyword and an out-of-range BP raise nothing.
    ASSERT_EQ(Line("#CMPIF -1 : FOO : BP 99999"), 0);
    EXPECT_TRUE(CodeWords().empty());
    EXPECT_EQ(Line("#CMPIF 0 : \"open"), TKN_UNTERMINATED_STRING);  // skipped tokens are still read

    // Mask 5 has bits 0 and 2 set. CMPIF 2 shares no bit with it and is skipped. CMPIF 1 is
    // selected but has no statement after it.
    ASSERT_EQ(Line("#SET $cmpif, 5"), 0);
    ASSERT_EQ(Line("#CMPIF 2 : STOP"), 0);
    ASSERT_EQ(Line("#CMPIF 1"), 0);
    ASSERT_EQ(Line("#CMPIF 1 :"), 0);
    EXPECT_TRUE(CodeWords().empty());
    // 4 | 2 is 6, which shares bit 2 with the mask, so the rest of the line compiles. Its
    // statements are numbered from 0, and the CMPIF prefix takes no index.
    ASSERT_EQ(Line("#cmpif 4 | 2 : STOP : BP 2"), 0);
    const Words expected{STATEMENT(0), STOP, STATEMENT(1), BP, 2};
    EXPECT_EQ(CodeWords(), expected);

    struct Case {
        const char* text;
        ResultCode result;
    };
    // The colon after the condition is required even when the condition is 0, so the syntax is
    // checked whatever the mask selects. Dividing by zero fails while the condition is folded.
    const Case cases[] = {
        {"#CMPIF", TOK_EMPTY_EXPRESSION},
        {"#CMPIF : STOP", TOK_EMPTY_EXPRESSION},
        {"#CMPIF 1 STOP", TOK_SYNTAX_ERROR},
        {"#CMPIF 0 STOP", TOK_SYNTAX_ERROR},
        {"#CMPIF 1 , STOP", TOK_SYNTAX_ERROR},
        {"#CMPIF 1 : FOO", TOK_UNKNOWN_KEYWORD},
        {"#CMPIF 1 : STOP STOP", TOK_NOT_END_OF_STATEMENT},
        {"#CMPIF 1 / 0 : STOP", TOK_DIVIDE_BY_0_IN_CONST_EXPR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.text), c.result) << c.text;
    }
}

// The column is the 0-based offset where the failing token starts. This holds when the token was
// only peeked at, when the scanner failed on it, and at the end of the line, where BP gives 2, its
// length.
TEST_F(ContextTest, MarkerColumnIsWhereTheFailingTokenStarts) {
    struct Case {
        const char* text;
        std::uint16_t column;
    };
    const Case cases[] = {
        {"FOO", 0},
        {"   FOO", 3},
        {"STOP STOP", 5},
        {"STOP : STOP  FOO", 13},
        {"BP 3   xyz", 7},     // a token only peeked at
        {"BP 70000", 3},
        {"BP", 2},             // the end of the line
        {"STOP \"open", 5},    // a scan that failed
        {"#SET $3 64", 8},
        {"#CMPIF 1 STOP", 9},
    };
    for (const Case& c : cases) {
        EXPECT_GT(Line(c.text), 255) << c.text;
        EXPECT_EQ(TokPubMarkerColumn(mpCtx), c.column) << c.text;
    }
}

TEST_F(ContextTest, EndOfInputReportsWhatIsStillOpen) {
    EXPECT_EQ(TokPubCheckEndOfInput(mpCtx), 0);
    // Moving the nest top from empty (-1) to 0 stands for one block still open.
    mpCtx->msNest.mTos = 0;
    EXPECT_EQ(TokPubCheckEndOfInput(mpCtx), TOK_OPEN_CODE_BLOCK);
    // A nonzero routine start marks an unfinished routine. Its result wins over the open block
    // that is also set.
    mpCtx->msCurrentRoutine.mnStartPos = 20;
    EXPECT_EQ(TokPubCheckEndOfInput(mpCtx), TOK_CANNOT_END_IN_ROUTINE_BLOCK);
    // Closing still stores the finished file and reports the same.
    EXPECT_EQ(TokPubClose(&mpCtx, TOK_CLOSE_FINISH), TOK_CANNOT_END_IN_ROUTINE_BLOCK);
    EXPECT_EQ(mpCtx, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Path("out.kvc")));
}

TEST_F(ContextTest, CloseFinishesOrDiscards) {
    ASSERT_EQ(Line("STOP"), 0);
    const std::uint16_t nCode = mnCodeStart;
    ASSERT_EQ(TokPubClose(&mpCtx, TOK_CLOSE_FINISH), 0);
    EXPECT_EQ(mpCtx, nullptr);
    std::ifstream in(Path("out.kvc"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file is two bytes per word: the header and name, the two code words (STATEMENT and
    // STOP), and three words that finishing appends.
    ASSERT_EQ(bytes.size(), 2u * (nCode + 2 + 3));
    // Reads word n low byte first, the byte order the file is read with here.
    auto word = [&bytes](std::size_t n) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * n]) |
                                          (static_cast<std::uint8_t>(bytes[2 * n + 1]) << 8));
    };
    // The header's size field counts words, not bytes: nCode + 2 + 3.
    EXPECT_EQ(word(TKS_HDR_POS_FILE_SIZE), nCode + 5);
    EXPECT_EQ(word(nCode), STATEMENT(0));
    EXPECT_EQ(word(nCode + 1), STOP);
    EXPECT_EQ(word(nCode + 2), TKS_CLOSE_STATEMENT);

    // A discarded compile leaves what is on disk alone.
    const RbfRingBuf sName = Ring(Path("out.kvc"));
    // The earlier close cleared mpCtx, so a context is reopened on the same finished file before
    // more is compiled.
    ASSERT_EQ(TokPubOpen(1, &sName, TOK_MAX_PCODE_WORDS, gaTokReservedCmdWords, &mpCtx), 0);
    ASSERT_EQ(Line("STOP : STOP"), 0);
    EXPECT_EQ(TokPubClose(&mpCtx, TOK_CLOSE_DISCARD), 0);
    std::ifstream again(Path("out.kvc"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), bytes);
}

TEST(ContextOpenTest, RefusesWhatCannotBeOpened) {
    TokContext sDummy{};
    TokContext* pCtx = &sDummy;  // must be cleared
    RbfRingBuf sName{};
    RbfPubInitFromString(&sName, "/nonexistent-folder-of-tarnlex/out.kvc");
    EXPECT_EQ(TokPubOpen(1, &sName, TOK_MAX_PCODE_WORDS, gaTokReservedCmdWords, &pCtx), FSA_OPEN_FAIL);
    // On failure the out pointer is cleared rather than left at the dummy.
    EXPECT_EQ(pCtx, nullptr);
    EXPECT_EQ(TokPubOpen(1, &sName, TOK_MAX_PCODE_WORDS, gaTokReservedCmdWords, nullptr), NULL_POINTER);
    RbfRingBuf sLine{};
    RbfPubInitFromString(&sLine, "STOP");
    // Every public entry point refuses a null context. The last call passes the address of pCtx,
    // which the failed open set to null.
    EXPECT_EQ(TokPubProcessLine(nullptr, &sLine), NULL_POINTER);
    EXPECT_EQ(TokPubCheckEndOfInput(nullptr), NULL_POINTER);
    EXPECT_EQ(TokPubClose(nullptr, TOK_CLOSE_FINISH), NULL_POINTER);
    EXPECT_EQ(TokPubClose(&pCtx, TOK_CLOSE_FINISH), NULL_POINTER);
}

}  // namespace
