// Statements that scripts reach only inside routines or through FOR: stores
// and reference arguments of BYREF parameters and locals, the constant-only
// index of a loop variable, and an array assignment cut short by a full file.
// The forms a script reaches on its own are end-to-end cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contextfixture.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tknpublic.h"
#include "tkspublic.h"
#include "tokparsers.h"
#include "toksym.h"

namespace {

using Words = std::vector<std::uint16_t>;

constexpr std::uint16_t STATEMENT = 0x1001;
constexpr std::uint16_t REF_SLONG = KVLTYPE_SLONG | KVLTYPE_REFTYPE_MASK;
constexpr std::uint16_t REF_STRING = KVLTYPE_STRING | KVLTYPE_REFTYPE_MASK;

class StatementsTest : public ContextTest {
protected:
    // A DIM record in the current chain, with the chain head set once.
    void Declare(const std::string& name, std::uint16_t nType, std::uint16_t nOffset, std::uint16_t nLength = 1) {
        TksWriter* pWriter = &mpCtx->msWriter;
        const RbfRingBuf sName = Ring(name);
        const std::uint16_t nPos = pWriter->mnWordsWritten;
        ASSERT_EQ(TksPubWriteDim(pWriter, nOffset, nType, RbfPubCrc16(0xFFFF, &sName), nLength, nullptr), 0);
        std::uint16_t& nHead =
            pWriter->meCurrentChain == TksChain::Local ? pWriter->mnLocalHead : pWriter->mnGlobalHead;
        if (nHead == 0xFFFF) nHead = nPos;
    }

    // From here on declarations are locals of a routine that starts here.
    void EnterRoutine() {
        mpCtx->msCurrentRoutine.mnStartPos = mpCtx->msWriter.mnWordsWritten;
        mpCtx->msWriter.meCurrentChain = TksChain::Local;
    }

    std::uint16_t Pos() const { return mpCtx->msWriter.mnWordsWritten; }

    // Compiles a line and returns the words it wrote in *pWords.
    ResultCode LineWords(const std::string& text, Words* pWords) {
        const std::size_t nBefore = CodeWords().size();
        const ResultCode rc = Line(text);
        const Words all = CodeWords();
        pWords->assign(all.begin() + static_cast<std::ptrdiff_t>(nBefore), all.end());
        return rc;
    }

    // Runs an assignment the way FOR does: the line's first token is the
    // loop variable, compiled with computed indexes refused.
    ResultCode LoopAssignment(const std::string& text, Words* pWords) {
        const std::size_t nBefore = CodeWords().size();
        StartLine(text);
        EXPECT_EQ(TknPubGetNextToken(&mpCtx->msLineExtract), 0);
        TokVarDef sVarDef{};
        EXPECT_EQ(TokSymFindVar(mpCtx, &mpCtx->msLineExtract.msToken, &sVarDef), 0);
        const ResultCode rc = TokPrcCompileAssignment(mpCtx, &sVarDef, false);
        const Words all = CodeWords();
        pWords->assign(all.begin() + static_cast<std::ptrdiff_t>(nBefore), all.end());
        return rc;
    }
};

TEST_F(StatementsTest, ByRefParametersAreStoredThroughTheirReference) {
    EnterRoutine();
    Declare("n", REF_SLONG, 0);
    Declare("s$", REF_STRING, 1);
    Words words;
    // IPOPVARCL carries the size of the referenced value: 2 units for SLONG,
    // one item for a string.
    ASSERT_EQ(LineWords("n = 5", &words), 0);
    EXPECT_EQ(words, (Words{STATEMENT, 0x30D2, 0x0000, 0x0005, 0x22D3, 0x0000}));

    const auto nLiteral = static_cast<std::uint16_t>(Pos() + 3);
    ASSERT_EQ(LineWords("s$ = \"a\"", &words), 0);
    EXPECT_EQ(words, (Words{STATEMENT, 0x21CE, 0x0010, 0x00FB, 0x0003, 0x0001, 0x0061, 0x21CC, nLiteral, 0x21D3,
                            0x0001}));

    EXPECT_EQ(Line("n[1] = 2"), TOK_VARIABLE_NOT_AN_ARRAY);
    EXPECT_EQ(Line("s$ = 5"), TOK_UNEXPECTED_TOKEN_IN_EXPR);
}

TEST_F(StatementsTest, ReferenceArgumentsPassTheReferenceAParameterHolds) {
    EnterRoutine();
    Declare("n", REF_SLONG, 0);
    Declare("s$", REF_STRING, 1);
    Declare("l$", KVLTYPE_STRING, 2);
    Words words;
    ASSERT_EQ(LineWords("STRSHIFTLEFT(s$, 1)", &words), 0);
    EXPECT_EQ(words, (Words{STATEMENT, 0x21EB, 0x0001, 0x30D2, 0x0000, 0x0001, 0x30F9, 0x0002, 0x0102}));
    // A plain local gets a new reference in the local space.
    ASSERT_EQ(LineWords("STRSHIFTLEFT(l$, 1)", &words), 0);
    EXPECT_EQ(words, (Words{STATEMENT, 0x30CF, 0x0002, 0x0090, 0x30D2, 0x0000, 0x0001, 0x30F9, 0x0002, 0x0102}));
    // SPRINT's channel may be a string parameter; a BYREF number item is
    // loaded through its reference.
    ASSERT_EQ(LineWords("SPRINT #s$, n", &words), 0);
    EXPECT_EQ(words, (Words{STATEMENT, 0x21EB, 0x0001, 0x1094, 0x22D6, 0x0000, 0x3496, 0x0000, 0x0001}));

    EXPECT_EQ(Line("STRSHIFTLEFT(n, 1)"), TOK_TYPE_MISMATCH);
    EXPECT_EQ(Line("SPRINT #n, 1"), TOK_TYPE_MISMATCH);
}

TEST_F(StatementsTest, ALoopVariableTakesOnlyAConstantIndex) {
    Declare("i", KVLTYPE_SLONG, 0);
    Declare("a", KVLTYPE_SLONG, 2, 3);
    Words words;
    const std::uint16_t nStart = Pos();
    ASSERT_EQ(LoopAssignment("a[2 - 1] = 1", &words), 0);
    EXPECT_EQ(words, (Words{0x20F8, static_cast<std::uint16_t>(nStart + 6), 0x22E9, 0x0004, 0x20F8,
                            static_cast<std::uint16_t>(nStart + 11), 0x30D2, 0x0000, 0x0001, 0x20F8,
                            static_cast<std::uint16_t>(nStart + 2)}));
    // A computed index fails after the first jump, with nothing of the index.
    ASSERT_EQ(LoopAssignment("a[i] = 1", &words), TOK_VARINDEX_NOT_ALLOWED);
    EXPECT_EQ(words, (Words{0x20F8, 0xFFFF}));
    ASSERT_EQ(LoopAssignment("a[i + 1] = 1", &words), TOK_VARINDEX_NOT_ALLOWED);
    ASSERT_EQ(LoopAssignment("a[3] = 1", &words), TOK_ARRINDEX_OUTOF_RANGE);
    ASSERT_EQ(LoopAssignment("i = 1", &words), 0);
    EXPECT_EQ(words, (Words{0x30D2, 0x0000, 0x0001, 0x22E9, 0x0000}));
}

TEST_F(StatementsTest, AFullFileStopsAnArrayAssignmentBeforeItsPatches) {
    Declare("a", KVLTYPE_SLONG, 0, 3);
    // Room for STATEMENT, JMP, POPVARSG, JMP and PUSHIMM; not for the last JMP.
    mpCtx->msWriter.mnCapacity = static_cast<std::uint16_t>(Pos() + 1 + 2 + 2 + 2 + 3 + 1);
    Words words;
    ASSERT_EQ(LineWords("a[2] = 7", &words), TOK_PCODE_WRITE_OVERRUN);
    EXPECT_EQ(words, (Words{STATEMENT, 0x20F8, 0xFFFF, 0x22E9, 0x0004, 0x20F8, 0xFFFF, 0x30D2, 0x0000, 0x0007}));
}

}  // namespace
