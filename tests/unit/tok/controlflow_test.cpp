// The nest stack operations, and the CASE duplicate walk over a chain of
// case instructions that was damaged in the file: it must end, never hang.
#include "contextfixture.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tokparsers.h"
#include "tokpcodes.h"
#include "tokpcw.h"

namespace {

TEST_F(ContextTest, NestStackHoldsSixteenEntriesAndStoresNoSeventeenth) {
    for (std::uint16_t n = 0; n < TOK_NEST_DEPTH; ++n) {
        ASSERT_EQ(TokPrcNestPush(mpCtx, static_cast<std::uint16_t>(100 + n), ETOK_BLOCK_WHILE), 0);
    }
    const TokBlockInfo sTop = mpCtx->msNest.maBlock[TOK_NEST_DEPTH - 1];
    EXPECT_EQ(TokPrcNestPush(mpCtx, 7, ETOK_BLOCK_DO), TOK_IF_NESTING_OVERFLOW);
    EXPECT_EQ(mpCtx->msNest.mTos, TOK_NEST_DEPTH);
    EXPECT_EQ(mpCtx->msNest.maBlock[TOK_NEST_DEPTH - 1].mInfo, sTop.mInfo);
    EXPECT_EQ(mpCtx->msNest.maBlock[TOK_NEST_DEPTH - 1].mnAddr, sTop.mnAddr);
}

TEST_F(ContextTest, NestPopOfAnotherTypePopsAllTheSame) {
    ASSERT_EQ(TokPrcNestPush(mpCtx, 0x55, ETOK_BLOCK_WHILE), 0);
    std::uint16_t nAddr = 0;
    EXPECT_EQ(TokPrcNestPop(mpCtx, ETOK_BLOCK_FOR, &nAddr), TOK_BLOCK_END_MISMATCH);
    EXPECT_EQ(nAddr, 0x55);
    EXPECT_EQ(mpCtx->msNest.mTos, -1);
    EXPECT_EQ(TokPrcNestPop(mpCtx, ETOK_BLOCK_WHILE, &nAddr), TOK_IF_NESTING_UNDERFLOW);
    EXPECT_EQ(TokPrcNestDrop(mpCtx), TOK_IF_NESTING_UNDERFLOW);
    EXPECT_EQ(TokPrcNestInnermost(mpCtx), nullptr);
}

TEST_F(ContextTest, NestFindSelectSkipsIfEntriesOnlyWhenAsked) {
    std::uint16_t nAddr = 0;
    ASSERT_EQ(TokPrcNestPushTyped(mpCtx, 0x40, ETOK_BLOCK_SELECT, KVLTYPE_EMPTY), 0);
    EXPECT_EQ(TokPrcNestFindSelect(mpCtx, true, &nAddr), TOK_IF_NESTING_UNDERFLOW);
    ASSERT_EQ(TokPrcNestPushTyped(mpCtx, 0x45, ETOK_BLOCK_CASE, KVLTYPE_EMPTY), 0);
    TokPrcNestSetValueType(mpCtx, 0, KVLTYPE_ULONG);
    TokPrcNestSetValueType(mpCtx, 1, KVLTYPE_ULONG);
    EXPECT_EQ(mpCtx->msNest.maBlock[0].mInfo, (KVLTYPE_ULONG << 8) | ETOK_BLOCK_SELECT);
    EXPECT_EQ(mpCtx->msNest.maBlock[1].mInfo, (KVLTYPE_ULONG << 8) | ETOK_BLOCK_CASE);
    ASSERT_EQ(TokPrcNestPush(mpCtx, 0x50, ETOK_BLOCK_IF), 0);
    ASSERT_EQ(TokPrcNestPush(mpCtx, 0x51, ETOK_BLOCK_IF), 0);

    EXPECT_EQ(TokPrcNestFindSelect(mpCtx, false, &nAddr), TOK_BLOCK_END_MISMATCH);
    ASSERT_EQ(TokPrcNestFindSelect(mpCtx, true, &nAddr), 0);
    EXPECT_EQ(nAddr, 0x40);
    const TokBlockInfo* pInner = TokPrcNestInnermost(mpCtx);
    ASSERT_NE(pInner, nullptr);
    EXPECT_EQ(pInner->mnAddr, 0x45);
}

// A SELECT opened by hand as the SELECT statement lays it out (its
// selector and SELECT instruction left out: the case walk does not read
// them), so that case lines compile without an expression compiler.
class CaseChainTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        mnSelect = TokPcwCurrentPos(mpCtx);
        ASSERT_EQ(TokPrcNestPushTyped(mpCtx, mnSelect, ETOK_BLOCK_SELECT, KVLTYPE_SLONG), 0);
        ASSERT_EQ(TokPcwWriteParms(mpCtx, TOK_PCODE_JMPNEVER, 0, nullptr, 2), 0);
        ASSERT_EQ(TokPcwWriteJump(mpCtx, TOK_PCODE_JMP, 0xFFFF), 0);
        ASSERT_EQ(TokPrcNestPushTyped(mpCtx, mnSelect + 5, ETOK_BLOCK_SELECT_HEAD, KVLTYPE_SLONG), 0);
    }
    // The case line; returns the address of the case instruction it wrote.
    std::uint16_t CaseLine(const std::string& text) {
        const std::uint16_t nBefore = TokPcwCurrentPos(mpCtx);
        EXPECT_EQ(Line(text), 0) << text;
        // STATEMENT, then a JMP (first case) or a JMPIC, then the case.
        return static_cast<std::uint16_t>(nBefore + 3);
    }
    std::uint16_t mnSelect = 0;
};

TEST_F(CaseChainTest, AnIntactChainFindsTheDuplicate) {
    CaseLine("CASE 1");
    CaseLine("CASE 5 TO 9");
    EXPECT_EQ(Line("CASE 7"), TOK_CASE_DUPLICATE);
}

TEST_F(CaseChainTest, ALinkBackToItselfEndsTheWalk) {
    const std::uint16_t nFirst = CaseLine("CASE 1");
    CaseLine("CASE 2");
    ASSERT_EQ(TokPcwPatchWord(mpCtx, nFirst + 1, nFirst), 0);
    // CASE 2 can no longer be reached: neither it nor the loop is reported.
    CaseLine("CASE 3");
    CaseLine("CASE 2");
    EXPECT_EQ(Line("CASE 1"), TOK_CASE_DUPLICATE);
}

TEST_F(CaseChainTest, APlaceholderOrANonCaseWordEndsTheWalk) {
    CaseLine("CASE 1");
    ASSERT_EQ(TokPcwPatchWord(mpCtx, mnSelect + 2, 0xFFFF), 0);
    CaseLine("CASE 1");
    ASSERT_EQ(TokPcwPatchWord(mpCtx, mnSelect + 2, mnSelect), 0);  // the JMPNEVER
    CaseLine("CASE 1");
}

TEST_F(CaseChainTest, ALinkBeyondTheCodeIsAReadFailure) {
    CaseLine("CASE 1");
    ASSERT_EQ(TokPcwPatchWord(mpCtx, mnSelect + 2, 0xFF00), 0);
    // Only a value the case index holds already sends the check to the file.
    CaseLine("CASE 2");
    EXPECT_EQ(Line("CASE 1"), TKS_FILE_READ_ERROR);
}

}  // namespace

namespace {

// Random case lines against a plain model of the rule (a new value or range
// must not meet any value or range of an earlier case line): the case-value
// index, with the chain walk behind it, must agree on every line.
TEST_F(CaseChainTest, DuplicatesFoundAsThePlainRuleFindsThem) {
    std::mt19937 rng(11);
    std::vector<std::pair<std::int64_t, std::int64_t>> earlier;
    for (int nLine = 0; nLine < 400; ++nLine) {
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        std::string text = "CASE ";
        const int nLow = static_cast<int>(rng() % 4000);
        switch (rng() % 3) {
            case 0:
                text += std::to_string(nLow);
                spans.emplace_back(nLow, nLow);
                break;
            case 1: {
                const int nHigh = nLow + 1 + static_cast<int>(rng() % 5);
                text += std::to_string(nLow) + " TO " + std::to_string(nHigh);
                spans.emplace_back(nLow, nHigh);
                break;
            }
            default:
                for (int i = 0; i < 3; ++i) {
                    const int nValue = nLow + static_cast<int>(rng() % 7);
                    text += (i ? ", " : "") + std::to_string(nValue);
                    spans.emplace_back(nValue, nValue);
                }
        }
        bool fClash = false;
        for (const auto& sNew : spans) {
            for (const auto& sOld : earlier) fClash = fClash || (sNew.second >= sOld.first && sOld.second >= sNew.first);
        }
        const ResultCode rc = Line(text);
        ASSERT_EQ(rc, fClash ? TOK_CASE_DUPLICATE : SUCCESS) << "line " << nLine << ": " << text;
        if (fClash) return;
        earlier.insert(earlier.end(), spans.begin(), spans.end());
    }
}

}  // namespace
