// Token extraction over whole lines: the token sequence of sample lines,
// comments, strings, white space, lines split into two segments, and the
// peek / accept / unget / offset operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kvgresultcodes.h"
#include "tkn_test_util.h"
#include "tknpublic.h"

namespace {

// Far more tokens than any sample line holds: a scanner that stops making
// progress ends the walk instead of hanging the test.
constexpr int MAX_TOKENS_PER_LINE = 64;

// Tokens a walk over one line produced, in order.
struct ScanResult {
    std::vector<std::string> mTokens;
    ResultCode mnLast = SUCCESS;  // result of the request that ended the walk
};

// Takes tokens until the empty token or a failure.
ScanResult TakeAll(const RbfRingBuf* pLine, bool fComments) {
    TknLineExtract extract;
    TknPubLineExtractInit(&extract, pLine);
    ScanResult result;
    for (int i = 0; i < MAX_TOKENS_PER_LINE; ++i) {
        result.mnLast = fComments ? TknPubGetNextToken(&extract) : TknPubGetNextTokenNoComment(&extract);
        // A take that succeeds with an empty token marks the end of the line, so mnLast stays
        // SUCCESS for a line that scans cleanly.
        if (RcIsFailure(result.mnLast) || extract.mnTokenLen == 0) break;
        // The length field must agree with the bytes in the token view, including a view split
        // over two segments.
        EXPECT_EQ(extract.mnTokenLen, RbfPubGetDataLen(&extract.msToken));
        result.mTokens.push_back(TextOf(extract.msToken));
    }
    return result;
}

struct SequenceCase {
    const char* mpLine;
    bool mfComments;
    std::vector<std::string> mTokens;
    ResultCode mnLast;
};

// Expected tokens of sample lines. With comments on, an apostrophe opens a comment at the line
// start or after white space, joins a word it follows, and stands alone after a symbol; two
// slashes open one anywhere. Operators pair only in the listed forms, so &| and =! split. A
// doubled quote stays inside a string, an unfinished string fails after the tokens before it, and
// bytes such as 0x01, 0xE9 and 0xFF count as white space while 0x7F is a token.
const SequenceCase SEQUENCE_CASES[] = {
    {"x = 5 ' note", true, {"x", "=", "5"}, SUCCESS},
    {"x = 5 ' note", false, {"x", "=", "5", "'", "note"}, SUCCESS},
    {"x='a", true, {"x", "=", "'", "a"}, SUCCESS},
    {"' whole line", true, {}, SUCCESS},
    {"   ' indented", true, {}, SUCCESS},
    {"5 '", true, {"5"}, SUCCESS},
    {"PRINT a // note", true, {"PRINT", "a"}, SUCCESS},
    {"PRINT a // note", false, {"PRINT", "a", "/", "/", "note"}, SUCCESS},
    {"a//b", true, {"a"}, SUCCESS},
    {"a / b /", true, {"a", "/", "b", "/"}, SUCCESS},
    {"a==b", true, {"a", "==", "b"}, SUCCESS},
    {"a=!b", true, {"a", "=", "!", "b"}, SUCCESS},
    {"a!==b", true, {"a", "!==", "b"}, SUCCESS},
    {"a<>b", true, {"a", "<>", "b"}, SUCCESS},
    {"a=-1", true, {"a", "=", "-", "1"}, SUCCESS},
    {"a<=b>=c<<d>>e?=f", true, {"a", "<=", "b", ">=", "c", "<<", "d", ">>", "e", "?=", "f"}, SUCCESS},
    {"a&&b||c^^d::e===f", true, {"a", "&&", "b", "||", "c", "^^", "d", "::", "e", "===", "f"}, SUCCESS},
    {"a&|b", true, {"a", "&", "|", "b"}, SUCCESS},
    {"(a[1],b%2)~.#*+", true, {"(", "a", "[", "1", "]", ",", "b", "%", "2", ")", "~", ".", "#", "*", "+"}, SUCCESS},
    {"$x_1 _y 2abc", true, {"$x_1", "_y", "2abc"}, SUCCESS},
    {"H'FF abc'def x'", true, {"H'", "FF", "abc'", "def", "x'"}, SUCCESS},
    {"s$ = \"say \"\"hi\"\"\" + t$", true, {"s$", "=", "\"say \"\"hi\"\"\"", "+", "t$"}, SUCCESS},
    {"\"a\"b \"\"", true, {"\"a\"", "b", "\"\""}, SUCCESS},
    {"\"it's // here\"", true, {"\"it's // here\""}, SUCCESS},
    {"PRINT \"abc", true, {"PRINT"}, TKN_UNTERMINATED_STRING},
    {"PRINT \"a\"\"", true, {"PRINT"}, TKN_UNTERMINATED_STRING},
    {"x \"", true, {"x"}, TKN_UNTERMINATED_STRING},
    {"a\xE9" "b", true, {"a", "b"}, SUCCESS},
    {"a\x7F", true, {"a", "\x7F"}, SUCCESS},
    {"\t\r \x01\xFF", true, {}, SUCCESS},
    {"", true, {}, SUCCESS},
};

TEST(TknScan, TokenSequencesOfSampleLines) {
    for (const SequenceCase& c : SEQUENCE_CASES) {
        SCOPED_TRACE(std::string("line [") + c.mpLine + "] comments " + (c.mfComments ? "on" : "off"));
        const TestLine line(c.mpLine);
        const ScanResult result = TakeAll(line.Ring(), c.mfComments);
        EXPECT_EQ(result.mTokens, c.mTokens);
        EXPECT_EQ(result.mnLast, c.mnLast);
    }
}

// Lines whose bytes lie in two segments: the seam is invisible to scanning,
// and a token that reaches it continues in segment 1.
struct SeamCase {
    const char* mpHead;
    const char* mpTail;
    std::vector<std::string> mTokens;
};

// Each case places the split inside a word, an operator, a string, a comment opener, the white
// space before a comment, or a base prefix.
const SeamCase SEAM_CASES[] = {
    {"PRI", "NT x", {"PRINT", "x"}},
    {"ab ", "cd", {"ab", "cd"}},
    {"x=", "=y", {"x", "==", "y"}},
    {"a = \"x", "y\"\"z\" b", {"a", "=", "\"xy\"\"z\"", "b"}},
    {"a /", "/ comment", {"a"}},
    {"a   ", "  ' comment", {"a"}},
    {"H", "'1F", {"H'", "1F"}},
};

TEST(TknScan, TokensAcrossTheSeam) {
    for (const SeamCase& c : SEAM_CASES) {
        SCOPED_TRACE(std::string("line [") + c.mpHead + "|" + c.mpTail + "]");
        const TestLine line(c.mpHead, c.mpTail);
        EXPECT_EQ(TakeAll(line.Ring(), true).mTokens, c.mTokens);
    }
}

// A word split at the seam is one token whose view keeps three bytes in segment 0 and two in
// segment 1, with the same quick code as a whole PRINT. Its hash equals a CRC-16 seeded with
// 0xFFFF over the lower case spelling, and the offset counts both pieces.
TEST(TknScan, SeamStraddlingWordKeepsItsPiecesAndQuickCode) {
    const TestLine line("PRI", "NT x");
    const TestLine plain("print");
    TknLineExtract extract;
    TknPubLineExtractInit(&extract, line.Ring());
    ASSERT_EQ(TknPubGetNextToken(&extract), SUCCESS);
    EXPECT_EQ(extract.mnTokenLen, 5);
    EXPECT_EQ(extract.mnQuickCode, 0x0550);
    EXPECT_EQ(extract.msToken.mBuffer[0].mnLen, 3);
    EXPECT_EQ(extract.msToken.mBuffer[1].mnLen, 2);
    EXPECT_EQ(TknPubTokenHash(&extract), RbfPubCrc16(0xFFFF, plain.Ring()));
    EXPECT_EQ(TknPubGetOffset(&extract), 5);
}

TEST(TknScan, SpaceCountsIncludeHighBytes) {
    const TestLine line("  a\xE9" "b\t\tc");
    TknLineExtract extract;
    TknPubLineExtractInit(&extract, line.Ring());
    // Each count is the white space before a token: two spaces, then the single 0xE9 byte, then
    // two tabs.
    const int expectedSpaces[] = {2, 1, 2};
    for (int nSpaces : expectedSpaces) {
        ASSERT_EQ(TknPubGetNextToken(&extract), SUCCESS);
        EXPECT_EQ(extract.mnSpaceCount, nSpaces) << TextOf(extract.msToken);
    }
    // After the last token the offset is the full line length, so every counted byte was consumed.
    EXPECT_EQ(TknPubGetOffset(&extract), line.Length());
}

TEST(TknScan, QuickCodeAndHash) {
    const TestLine lower("print");
    const TestLine upper("PRINT");
    const TestLine digit("1abc");
    const TestLine empty("");
    const TestLine longName(std::string(300, 'z'));
    // The quick code ignores case and is zero for an empty token; the 300-byte name checks a token
    // longer than 255 bytes.
    EXPECT_EQ(TknPubQuickCode(lower.Ring()), 0x0550);
    EXPECT_EQ(TknPubQuickCode(upper.Ring()), 0x0550);
    EXPECT_EQ(TknPubQuickCode(digit.Ring()), 0x0431);
    EXPECT_EQ(TknPubQuickCode(empty.Ring()), 0);
    EXPECT_EQ(TknPubQuickCode(longName.Ring()), 0xFF5A);

    const TestLine names("abc ABC");
    TknLineExtract extract;
    TknPubLineExtractInit(&extract, names.Ring());
    ASSERT_EQ(TknPubGetNextToken(&extract), SUCCESS);
    // Both spellings give the same hash, so it ignores case.
    EXPECT_EQ(TknPubTokenHash(&extract), 0x2F9F);
    ASSERT_EQ(TknPubGetNextToken(&extract), SUCCESS);
    EXPECT_EQ(TknPubTokenHash(&extract), 0x2F9F);
}

TEST(TknScan, StringTokenTest) {
    const TestLine quoted("\"x\"");
    const TestLine word("x\"");
    const TestLine empty("");
    // A whole quoted token counts as a string; a word ending in a quote and an empty token do not.
    EXPECT_TRUE(TknPubIsStringToken(quoted.Ring()));
    EXPECT_FALSE(TknPubIsStringToken(word.Ring()));
    EXPECT_FALSE(TknPubIsStringToken(empty.Ring()));
}

// Small fixture over one line for the cursor operations.
class TknCursor : public ::testing::Test {
protected:
    // Each Open replaces the owned line and sets the extract over it afresh, so a test may reopen
    // within one body.
    void Open(const char* pText) {
        mpLine = std::make_unique<TestLine>(pText);
        TknPubLineExtractInit(&mExtract, mpLine->Ring());
    }
    std::string Token() const { return TextOf(mExtract.msToken); }

    std::unique_ptr<TestLine> mpLine;
    TknLineExtract mExtract{};
};

TEST_F(TknCursor, PeekAcceptUngetAndOffsets) {
    Open("IF  x THEN");
    ASSERT_EQ(TknPubPeekNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "IF");
    EXPECT_EQ(mExtract.mnQuickCode, 0x0249);
    EXPECT_EQ(TknPubGetOffset(&mExtract), 0);  // a peek leaves the offset
    ASSERT_EQ(TknPubAcceptToken(&mExtract), SUCCESS);
    // Accepting the peeked token moves the offset to just past IF, 2 here.
    EXPECT_EQ(TknPubGetOffset(&mExtract), 2);

    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "x");
    // The two spaces after IF are counted.
    EXPECT_EQ(mExtract.mnSpaceCount, 2);
    // The error marker column: offset minus token length is the token start.
    EXPECT_EQ(TknPubGetOffset(&mExtract) - mExtract.mnTokenLen, 4);

    ASSERT_EQ(TknPubUngetToken(&mExtract), SUCCESS);
    // Unget returns the offset to the start of x, undoing the take.
    EXPECT_EQ(TknPubGetOffset(&mExtract), 4);
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "x");

    // Unget after a peek returns to the peeked token, not before it.
    ASSERT_EQ(TknPubPeekNextToken(&mExtract), SUCCESS);
    ASSERT_EQ(TknPubUngetToken(&mExtract), SUCCESS);
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "THEN");
    // THEN ends the line, so the offset equals the length.
    EXPECT_EQ(TknPubGetOffset(&mExtract), mpLine->Length());

    // A second accept of the same token does not skip anything further.
    ASSERT_EQ(TknPubAcceptToken(&mExtract), SUCCESS);
    EXPECT_EQ(TknPubGetOffset(&mExtract), mpLine->Length());
}

TEST_F(TknCursor, SetOffsetWithinTheLineOnly) {
    Open("a = b");
    // Offset 5 equals this line's length and is refused like 900; a refused set leaves the offset
    // at 0.
    EXPECT_EQ(TknPubSetOffset(&mExtract, 5), TOK_INVALID_LINE_POSITION);
    EXPECT_EQ(TknPubSetOffset(&mExtract, 900), TOK_INVALID_LINE_POSITION);
    EXPECT_EQ(TknPubGetOffset(&mExtract), 0);
    ASSERT_EQ(TknPubSetOffset(&mExtract, 3), SUCCESS);
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "b");
    // Starting at 3 puts the space before b in front of the token, so it is counted.
    EXPECT_EQ(mExtract.mnSpaceCount, 1);

    // Reset goes back to the line start and clears the current token.
    TknPubLineExtractReset(&mExtract);
    EXPECT_EQ(TknPubGetOffset(&mExtract), 0);
    EXPECT_EQ(mExtract.mnTokenLen, 0);
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "a");
}

TEST_F(TknCursor, NothingFollowsAComment) {
    // The three lines cover an apostrophe comment and a double-slash comment with and without a
    // space before it.
    for (const char* pText : {"a ' rest", "a // rest", "a//rest"}) {
        SCOPED_TRACE(pText);
        Open(pText);
        ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
        ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
        EXPECT_EQ(mExtract.mnTokenLen, 0);
        EXPECT_EQ(mExtract.mnQuickCode, 0);
        // The offset is only required to reach the line length, not to equal it.
        EXPECT_GE(TknPubGetOffset(&mExtract), mpLine->Length());
        ASSERT_EQ(TknPubUngetToken(&mExtract), SUCCESS);  // empty token: no change
        EXPECT_GE(TknPubGetOffset(&mExtract), mpLine->Length());
        // Further takes and peeks keep giving an empty token instead of failing or moving on.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
            EXPECT_EQ(mExtract.mnTokenLen, 0);
            ASSERT_EQ(TknPubPeekNextToken(&mExtract), SUCCESS);
            EXPECT_EQ(mExtract.mnTokenLen, 0);
        }
    }
}

TEST_F(TknCursor, FailedScanLeavesTheOffset) {
    Open("x = \"open");
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    const std::uint16_t nBefore = TknPubGetOffset(&mExtract);
    EXPECT_EQ(TknPubGetNextToken(&mExtract), TKN_UNTERMINATED_STRING);
    // The failed take leaves the offset before the open string and an empty token, so a peek
    // repeats the same failure.
    EXPECT_EQ(TknPubGetOffset(&mExtract), nBefore);
    EXPECT_EQ(mExtract.mnTokenLen, 0);
    EXPECT_EQ(TknPubPeekNextToken(&mExtract), TKN_UNTERMINATED_STRING);
    EXPECT_EQ(TknPubGetOffset(&mExtract), nBefore);
}

// A peek keeps its scan for the take that follows; anything that changes
// what a scan would see must not be answered from it.
TEST_F(TknCursor, KeptScanNeverAnswersADifferentScan) {
    Open("a // b");
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    const std::uint16_t nAfterA = TknPubGetOffset(&mExtract);
    ASSERT_EQ(TknPubPeekNextToken(&mExtract), SUCCESS);  // a comment: nothing
    EXPECT_EQ(mExtract.mnTokenLen, 0);
    // Writing the offset directly must drop the kept peek; otherwise the take without comments
    // would reuse the empty comment scan.
    mExtract.mnOffset = nAfterA;  // back before the comment, as the parsers do
    ASSERT_EQ(TknPubGetNextTokenNoComment(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "/");  // without comments a slash is a token of its own

    ASSERT_EQ(TknPubSetOffset(&mExtract, 0), SUCCESS);
    ASSERT_EQ(TknPubPeekNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "a");
    const TestLine other("zz");
    // Setting the extract over another line at the same offset must also drop the kept peek of a.
    TknPubLineExtractInit(&mExtract, other.Ring());  // same offset, new line
    ASSERT_EQ(TknPubGetNextToken(&mExtract), SUCCESS);
    EXPECT_EQ(Token(), "zz");
}

}  // namespace
