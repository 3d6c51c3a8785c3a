// The writer's name index against the chain walk it stands in for: while a
// generated script of globals, routines with parameters and locals, and
// names that share a hash compiles line by line, every lookup through the
// index must give what a walk of the same chain from its head gives.
#include "contextfixture.h"

#include <random>
#include <set>

#include "kvgresultcodes.h"
#include "kvlpublic.h"

namespace {

class NameIndexTest : public ContextTest {
protected:
    // Compares index and walk for every hash in the set, in both DIM chains
    // and the label chain.
    void ExpectIndexAgreesWithWalk(const std::set<std::uint16_t>& hashes) {
        const TksWriter* pWriter = &mpCtx->msWriter;
        for (const std::uint16_t nHash : hashes) {
            for (const TksChain eChain : {TksChain::Global, TksChain::Local}) {
                const std::uint16_t nHead = eChain == TksChain::Global ? pWriter->mnGlobalHead : pWriter->mnLocalHead;
                TksDimRecord sWalk{};
                TksDimRecord sIndex{};
                const ResultCode rcWalk = TksPubFindVar(pWriter->mpFile, nHead, nHash, &sWalk);
                ASSERT_EQ(TksPubLookupVar(pWriter, eChain, nHash, &sIndex), rcWalk) << "hash " << nHash;
                if (rcWalk == 0) {
                    EXPECT_EQ(sIndex.mnPos, sWalk.mnPos) << "hash " << nHash;
                }
            }
            TksLabelRecord sWalk{};
            TksLabelRecord sIndex{};
            const ResultCode rcWalk = TksPubFindLabel(pWriter->mpFile, pWriter->mnFirstLabel, nHash, &sWalk);
            ASSERT_EQ(TksPubLookupLabel(pWriter, nHash, &sIndex), rcWalk) << "hash " << nHash;
            if (rcWalk == 0) {
                EXPECT_EQ(sIndex.mnPos, sWalk.mnPos) << "hash " << nHash;
            }
        }
    }

    std::uint16_t Hash(const std::string& name) {
        const RbfRingBuf sName = Ring(name);
        return TknPubNameHash(&sName);
    }
};

TEST_F(NameIndexTest, AnswersWhatTheChainWalkAnswersThroughAGeneratedScript) {
    std::mt19937 rng(7);
    std::set<std::uint16_t> hashes;
    std::vector<std::string> lines;
    // Globals, with a local of the same name in some routines.
    for (int i = 0; i < 120; ++i) lines.push_back("DIM g" + std::to_string(i) + ", s" + std::to_string(i) + "$");
    for (int r = 0; r < 25; ++r) {
        const std::string n = std::to_string(r);
        lines.push_back((r % 2 ? "SUB p" : "FUNCTION f") + n + "(a" + n + ", BYREF b" + n + ", c$)");
        lines.push_back("DIM t" + n + ", g" + std::to_string(rng() % 120) + ", arr" + n + "[4]");
        lines.push_back("t" + n + " = a" + n + " + b" + n);
        lines.push_back(r % 2 ? "ENDSUB" : "ENDFUNC t" + n);
        lines.push_back("g" + std::to_string(rng() % 120) + " = " + std::to_string(r));
    }
    for (const std::string& line : lines) {
        // Every name the script uses, and names it never declares.
        for (const char* prefix : {"g", "s", "p", "f", "a", "b", "c$", "t", "arr", "x"}) {
            hashes.insert(Hash(prefix + std::to_string(rng() % 130)));
        }
        ASSERT_EQ(Line(line), 0) << line;
        ExpectIndexAgreesWithWalk(hashes);
        // Checked half way through a routine, too.
        if (line.rfind("DIM t", 0) == 0) ExpectIndexAgreesWithWalk(hashes);
    }
    EXPECT_GT(hashes.size(), 500u);
}

TEST_F(NameIndexTest, AnEmptyChainFindsNothingAndTheFirstRecordOfAHashWins) {
    const std::uint16_t nHash = Hash("v");
    TksDimRecord sRec{};
    EXPECT_EQ(TksPubLookupVar(&mpCtx->msWriter, TksChain::Global, nHash, &sRec), TKS_VARIABLE_UNKNOWN);
    TksLabelRecord sLabel{};
    EXPECT_EQ(TksPubLookupLabel(&mpCtx->msWriter, nHash, &sLabel), TOK_LABEL_MISSING);
    // Two records of one hash written straight through the writer: the walk
    // and the index both give the first.
    const std::uint16_t nFirst = mpCtx->msWriter.mnWordsWritten;
    ASSERT_EQ(TksPubWriteDim(&mpCtx->msWriter, 0, KVLTYPE_SLONG, nHash, 1, nullptr), 0);
    TksPubSetDimHead(&mpCtx->msWriter, nFirst);
    ASSERT_EQ(TksPubWriteDim(&mpCtx->msWriter, 2, KVLTYPE_SLONG, nHash, 1, nullptr), 0);
    ASSERT_EQ(TksPubLookupVar(&mpCtx->msWriter, TksChain::Global, nHash, &sRec), 0);
    EXPECT_EQ(sRec.mnPos, nFirst);
    ExpectIndexAgreesWithWalk({nHash});
}

}  // namespace
