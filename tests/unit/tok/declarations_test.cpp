// Declarations: parameter lists with their passing modes, local DIMs and
// their blocks, the name check, and the name cache that refuses a local
// whose hash equals a global's under another name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contextfixture.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"
#include "tokcmd.h"
#include "tokparsers.h"
#include "toksym.h"

namespace {

// "aic" and "pab" have the same name hash (0x877B).
constexpr const char* HASH_TWIN_A = "aic";
constexpr const char* HASH_TWIN_B = "pab";

// Adds helpers that stand in for the routine statement, compile a parameter list on its own, look
// variables up, and read how many units each memory block holds.
class DeclarationsTest : public ContextTest {
protected:
    // What the routine statement does before its parameters: a label record
    // (so that the start position is not 0) and an empty local chain.
    void EnterRoutine() {
        const RbfRingBuf sName = Ring("work");
        const std::uint16_t nPos = mpCtx->msWriter.mnWordsWritten;
        // The label is hashed with TknPubNameHash, the hash names are checked by, so a parameter
        // called work collides with it.
        ASSERT_EQ(TksPubWriteLabel(&mpCtx->msWriter, TknPubNameHash(&sName), false, KVLTYPE_ILLEGAL), 0);
        // A nonzero start position puts later declarations and lookups in the routine's local
        // scope.
        mpCtx->msCurrentRoutine.mnStartPos = nPos;
        TksPubBeginLocalChain(&mpCtx->msWriter);
    }
    // Clearing the start position returns lookups to the global scope, which the final Find calls
    // of the hiding test rely on.
    void LeaveRoutine() {
        mpCtx->msCurrentRoutine.mnStartPos = 0;
        TksPubEndLocalChain(&mpCtx->msWriter);
    }
    // Compiles a parameter list (the text after the routine's "(").
    ResultCode Params(const std::string& text, std::uint16_t* pnCount) {
        // Only the line extract is set, so the list parser runs directly on text that begins after
        // the opening bracket, and no statement word is written.
        StartLine(text);
        return TokPrsV2DeclareList(mpCtx, KVLVARSPACE_LOCAL, pnCount, TOK_DECL_PERMS_PARAMS);
    }
    TokVarDef Find(const std::string& name) {
        const RbfRingBuf sName = Ring(name);
        TokVarDef sDef{};
        EXPECT_EQ(TokSymFindVar(mpCtx, &sName, &sDef), 0) << name;
        return sDef;
    }
    std::uint16_t Block(TksBlock eBlock) const { return mpCtx->msWriter.manBlockSize[eBlock]; }
};

TEST_F(DeclarationsTest, ParametersArePassedAsWrittenOrByTheDefaultFlags) {
    struct Param {
        const char* name;
        std::uint16_t type;
        std::uint16_t offset;
    };
    struct Case {
        std::int32_t simpleByRef;  // "$1"
        std::int32_t complexByRef; // "$2"
        const char* text;
        std::vector<Param> params;
        std::uint16_t simpleUnits;
        std::uint16_t complexUnits;
    };
    const std::uint16_t REF = KVLTYPE_REFTYPE_MASK;
    // By-reference parameters of any type take complex slots and no simple units. By value, SLONG
    // and ULONG take two simple units each, and a string still takes one complex slot. In the
    // third case n and m sit at simple offsets 0 and 2, four units in all.
    const Case cases[] = {
        // As the context opens: numbers by value, strings by reference.
        {0, 1, "BYREF n, s$)", {{"n", KVLTYPE_SLONG | REF, 0}, {"s$", KVLTYPE_STRING | REF, 1}}, 0, 2},
        {0, 1, "n, s$)", {{"n", KVLTYPE_SLONG, 0}, {"s$", KVLTYPE_STRING | REF, 0}}, 2, 1},
        {0, 1, "BYVAL n AS ULONG, BYVAL s$, m)",
         {{"n", KVLTYPE_ULONG, 0}, {"s$", KVLTYPE_STRING, 0}, {"m", KVLTYPE_SLONG, 2}}, 4, 1},
        // "$1" set and "$2" clear turn the defaults round.
        {1, 0, "n, s$, BYVAL k", {{"n", KVLTYPE_SLONG | REF, 0}, {"s$", KVLTYPE_STRING, 1}, {"k", KVLTYPE_SLONG, 0}},
         2, 2},
    };
    for (const Case& c : cases) {
        // Ids 1 and 2 are set the way #SET $1 and #SET $2 set them, before each routine is
        // entered.
        ASSERT_EQ(TokSetTokeniserCmd(mpCtx, 1, c.simpleByRef), 0);
        ASSERT_EQ(TokSetTokeniserCmd(mpCtx, 2, c.complexByRef), 0);
        EnterRoutine();
        std::uint16_t nCount = 0;
        ASSERT_EQ(Params(c.text, &nCount), 0) << c.text;
        EXPECT_EQ(nCount, c.params.size()) << c.text;
        for (const Param& p : c.params) {
            const TokVarDef sDef = Find(p.name);
            EXPECT_EQ(sDef.mMemSpace, KVLVARSPACE_LOCAL) << c.text << " " << p.name;
            EXPECT_EQ(sDef.mVarType, p.type) << c.text << " " << p.name;
            EXPECT_EQ(sDef.mnOffset, p.offset) << c.text << " " << p.name;
            EXPECT_EQ(sDef.mArrayLength, 1) << c.text << " " << p.name;
        }
        EXPECT_EQ(Block(TKS_BLOCK_LOCAL_SIMPLE), c.simpleUnits) << c.text;
        EXPECT_EQ(Block(TKS_BLOCK_LOCAL_COMPLEX), c.complexUnits) << c.text;
        LeaveRoutine();
    }
    EXPECT_EQ(mpCtx->msWriter.mnGlobalHead, TKS_PLACEHOLDER) << "parameters never join the global chain";
    EXPECT_TRUE(mpCtx->mNameCache.empty()) << "locals are not cached";
}

TEST_F(DeclarationsTest, ParameterListRules) {
    struct Case {
        const char* text;
        ResultCode result;
        std::uint16_t count;
        const char* rest;  // what the list leaves to its caller
    };
    // On success the list stops before the closing bracket and leaves it, and anything after it,
    // to the caller. Names match in any case, so a, A is a duplicate. BYREF and BYVAL need a name
    // after them.
    const Case cases[] = {
        {")", 0, 0, ")"},
        {"a, b$ AS STRING) : x", 0, 2, ") : x"},
        {"a[3])", TOK_ARRAY_NOT_ALLOWED, 1, nullptr},
        {"BYREF", TOK_MISSING_NAME, 0, nullptr},
        {"BYVAL )", TOK_ILLEGAL_NAME, 0, nullptr},
        {"BYVAL , a", TOK_INCOMPLETE_VAR_LIST, 0, nullptr},
        {"a, BYREF : x", TOK_INCOMPLETE_VAR_LIST, 1, nullptr},
        {"a, )", TOK_ILLEGAL_NAME, 1, nullptr},
        {"a,", TOK_INCOMPLETE_VAR_LIST, 1, nullptr},
        {"BYREF BYVAL a", TOK_VARIABLE_NAME_IS_KEYWORD, 0, nullptr},
        {"a AS", TOK_INCOMPLETE_STATEMENT, 1, nullptr},
        {"a, A)", TOK_NAME_DUPLICATEorCOLLISION, 1, nullptr},
        {"work)", TOK_NAME_DUPLICATEorCOLLISION, 0, nullptr},  // the routine's own name
    };
    for (const Case& c : cases) {
        EnterRoutine();
        // The count is preset to 0xFFFF so that a count of 0 shows the parser wrote it.
        std::uint16_t nCount = 0xFFFF;
        EXPECT_EQ(Params(c.text, &nCount), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(nCount, c.count) << c.text;
            const std::string text = c.text;
            // The offset the extract has reached cuts the unread rest out of the original text.
            EXPECT_EQ(text.substr(TknPubGetOffset(&mpCtx->msLineExtract)), c.rest) << c.text;
        }
        LeaveRoutine();
    }
}

TEST_F(DeclarationsTest, LocalDimTakesTheLocalBlocksAndChecksTheirLimits) {
    EnterRoutine();
    const std::uint16_t nFirstDim = static_cast<std::uint16_t>(mpCtx->msWriter.mnWordsWritten + 1);
    ASSERT_EQ(Line("DIM a, s$, b[3]"), 0);
    EXPECT_EQ(mpCtx->msWriter.mnLocalHead, nFirstDim) << "after the STATEMENT word";
    EXPECT_EQ(mpCtx->msWriter.mnGlobalHead, TKS_PLACEHOLDER);
    // a takes units 0 and 1, and s$ goes to the complex block, so b starts at 2 and its three
    // elements end at unit 8.
    EXPECT_EQ(Find("b").mnOffset, 2);
    EXPECT_EQ(Find("b").mArrayLength, 3);
    EXPECT_EQ(Block(TKS_BLOCK_LOCAL_SIMPLE), 8);
    EXPECT_EQ(Block(TKS_BLOCK_LOCAL_COMPLEX), 1);
    EXPECT_EQ(Block(TKS_BLOCK_GLOBAL_SIMPLE), 0);
    // 16 scalars reach the local simple limit of 32 units; one more is over.
    ASSERT_EQ(Line("DIM c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12"), 0);
    // The 8 units from the first DIM plus 2 for each of the 12 scalars make exactly 32, which is
    // still allowed.
    EXPECT_EQ(Block(TKS_BLOCK_LOCAL_SIMPLE), 32);
    // The overflowing DIM is refused, yet its two units stay counted: 34 after the failure.
    EXPECT_EQ(Line("DIM c13"), TOK_VAR_MEMSPACE_OVERFLOW);
    EXPECT_EQ(Block(TKS_BLOCK_LOCAL_SIMPLE), 34);
    LeaveRoutine();

    // 17 scalars in one statement take 34 units and fail after it.
    EnterRoutine();
    std::string line = "DIM v1";
    for (int i = 2; i <= 17; ++i) line += ", v" + std::to_string(i);
    // All 17 scalars are counted before the statement fails, so one long DIM also leaves 34 units.
    EXPECT_EQ(Line(line), TOK_VAR_MEMSPACE_OVERFLOW);
    EXPECT_EQ(Block(TKS_BLOCK_LOCAL_SIMPLE), 34);
    LeaveRoutine();
}

TEST_F(DeclarationsTest, ALocalMayHideAGlobalButNotTakeAnotherNameOfItsHash) {
    // aic is declared global with the default type SLONG, which the checks after LeaveRoutine
    // expect back.
    ASSERT_EQ(Line("DIM aic"), 0);
    EXPECT_EQ(Line(std::string("DIM ") + HASH_TWIN_B), TOK_NAME_DUPLICATEorCOLLISION) << "same hash, one list";
    EnterRoutine();
    // Names ignore case, so AIC is the same name as the global aic, declared again in the
    // routine's scope.
    ASSERT_EQ(Line("DIM AIC AS ULONG"), 0) << "the local hides the global";
    EXPECT_EQ(Find(HASH_TWIN_A).mMemSpace, KVLVARSPACE_LOCAL);
    EXPECT_EQ(Line(std::string("DIM ") + HASH_TWIN_B), TOK_NAME_DUPLICATEorCOLLISION);
    std::uint16_t nCount = 0;
    EXPECT_EQ(Params(std::string(HASH_TWIN_B) + ")", &nCount), TOK_NAME_DUPLICATEorCOLLISION);
    LeaveRoutine();
    EXPECT_EQ(Find(HASH_TWIN_A).mMemSpace, KVLVARSPACE_GLOBAL);
    EXPECT_EQ(Find(HASH_TWIN_A).mVarType, KVLTYPE_SLONG);

    const RbfRingBuf sTwin = Ring(HASH_TWIN_B);
    const RbfRingBuf sSame = Ring("AiC");
    const std::uint16_t nHash = TknPubNameHash(&sTwin);
    // The hash ignores case. The cache flags pab because it is a different name with the hash of
    // aic, and it lets AiC through as the same name in another case.
    ASSERT_EQ(nHash, TknPubNameHash(&sSame));
    EXPECT_TRUE(TokPrsNameCacheCollides(mpCtx, nHash, &sTwin));
    EXPECT_FALSE(TokPrsNameCacheCollides(mpCtx, nHash, &sSame));
    EXPECT_FALSE(TokPrsNameCacheCollides(mpCtx, static_cast<std::uint16_t>(nHash + 1), &sTwin));
}

TEST_F(DeclarationsTest, FindVarForDeclareLooksOnlyAtTheCurrentScope) {
    const RbfRingBuf sName = Ring("g");
    ASSERT_EQ(Line("DIM g"), 0);
    // g is found when declaring at global level but not once inside a routine, where a local of
    // that name may then be declared.
    EXPECT_EQ(TokPrsFindVarForDeclare(mpCtx, &sName), 0);
    EnterRoutine();
    EXPECT_EQ(TokPrsFindVarForDeclare(mpCtx, &sName), TKS_VARIABLE_UNKNOWN);
    LeaveRoutine();
}

TEST_F(DeclarationsTest, TheChainHeadIsSetOnlyWhenTheDeclarationIsWhole) {
    // The array size is refused after the record is already in the file, and the global chain head
    // is not moved to it.
    EXPECT_EQ(Line("DIM a[257]"), TOK_ARRAY_INDEX_TOO_LARGE);
    EXPECT_EQ(mpCtx->msWriter.mnGlobalHead, TKS_PLACEHOLDER);
    EXPECT_EQ(CodeWords().size(), 1u + TKS_DIM_WORDS) << "the record is written before the limit check";
    // 65536 does not fit a word, so only the STATEMENT word is added.
    EXPECT_EQ(Line("DIM b[65536]"), TOK_ARRAY_INDEX_TOO_LARGE);
    EXPECT_EQ(CodeWords().size(), 2u + TKS_DIM_WORDS) << "a size beyond 65535 writes nothing";
    EXPECT_EQ(mpCtx->msWriter.mnGlobalHead, TKS_PLACEHOLDER);
}

TEST_F(DeclarationsTest, NameCheck) {
    struct Case {
        const char* text;
        ResultCode result;
    };
    // Names run up to 30 characters and may be a lone _ or $. They may not start with a digit, a
    // quote or a bracket. Keywords, built-in function names, reserved command words and AS are
    // refused in any case.
    const Case cases[] = {
        {"x", 0},
        {"_", 0},
        {"$", 0},
        {"abcdefghijabcdefghijabcdefghij", 0},
        {"abcdefghijabcdefghijabcdefghijk", TOK_VARIABLE_NAME_TOO_LONG},
        {"", TOK_MISSING_NAME},
        {"' a comment", TOK_MISSING_NAME},
        {"9lives", TOK_ILLEGAL_NAME},
        {"\"x\"", TOK_ILLEGAL_NAME},
        {"(", TOK_ILLEGAL_NAME},
        {"wHiLe", TOK_VARIABLE_NAME_IS_KEYWORD},
        {"strlen", TOK_VARIABLE_NAME_IS_KEYWORD},  // a built-in function
        {"ati", TOK_VARIABLE_NAME_IS_KEYWORD},     // a reserved command word
        {"AS", TOK_VARIABLE_NAME_IS_KEYWORD},
    };
    for (const Case& c : cases) {
        StartLine(c.text);
        EXPECT_EQ(TokPrsCheckName(mpCtx), c.result) << c.text;
    }
}

}  // namespace
