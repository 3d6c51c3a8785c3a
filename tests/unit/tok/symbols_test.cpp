// Symbol lookups over the record chains of the compiled file: variables by
// scope, routines by kind, the result type of a function, and the
// expect-one-character helper.
#include <gtest/gtest.h>

#include <cstdint>

#include "contextfixture.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"
#include "tknpublic.h"
#include "toksym.h"

namespace {

// Helpers wrap a name in a ring buffer for the lookup calls, so each test can pass plain strings.
class SymbolsTest : public ContextTest {
protected:
    ResultCode FindVar(const std::string& name, TokVarDef* pVarDef) {
        const RbfRingBuf sName = Ring(name);
        return TokSymFindVar(mpCtx, &sName, pVarDef);
    }
    ResultCode FindLabel(const std::string& name, TokLabelInfo* pInfo) {
        const RbfRingBuf sName = Ring(name);
        return TokSymFindLabel(mpCtx, &sName, pInfo);
    }
    // The function type of the first token of a line.
    ResultCode FunctionType(const std::string& text, std::uint16_t* pnType) {
        // The line must be started and its first token read before the type query, because
        // TokGetFunctionType reads the current token from the line extract.
        StartLine(text);
        EXPECT_EQ(TknPubGetNextToken(&mpCtx->msLineExtract), 0);
        return TokGetFunctionType(mpCtx, &mpCtx->msLineExtract, pnType);
    }
};

// Lookups ignore case ("A" finds "a") and treat "a" and "a$" as separate names. A token such as
// "+" is simply unknown, not an error of its own.
TEST_F(SymbolsTest, VariablesAreFoundLocalFirstThenGlobal) {
    TokVarDef sDef{};
    EXPECT_EQ(FindVar("a", &sDef), TKS_VARIABLE_UNKNOWN);  // no chain at all

    DeclareGlobal("a", KVLTYPE_SLONG);
    DeclareGlobal("a$", KVLTYPE_STRING);
    ASSERT_EQ(FindVar("A", &sDef), 0);
    EXPECT_EQ(sDef.mMemSpace, KVLVARSPACE_GLOBAL);
    EXPECT_EQ(sDef.mVarType, KVLTYPE_SLONG);
    EXPECT_EQ(sDef.mArrayLength, 1);
    ASSERT_EQ(FindVar("a$", &sDef), 0);
    EXPECT_EQ(sDef.mVarType, KVLTYPE_STRING);
    EXPECT_EQ(FindVar("b", &sDef), TKS_VARIABLE_UNKNOWN);
    EXPECT_EQ(FindVar("+", &sDef), TKS_VARIABLE_UNKNOWN);

    // Inside a routine a local of the same name hides the global.
    TksWriter* pWriter = &mpCtx->msWriter;
    // A nonzero start position marks a routine as open; together with the local chain it makes the
    // lookup search locals first.
    mpCtx->msCurrentRoutine.mnStartPos = pWriter->mnWordsWritten;
    TksPubBeginLocalChain(pWriter);
    const std::uint16_t nLocal = pWriter->mnWordsWritten;
    const RbfRingBuf sName = Ring("a");
    // The local "a" has offset 6, type ULONG and length 3. These differ from the global in every
    // field, so the asserts below show which record was found.
    ASSERT_EQ(TksPubWriteDim(pWriter, 6, KVLTYPE_ULONG, TknPubNameHash(&sName), 3, nullptr), 0);
    // The head is set after the write, to the position the record was written at; without it the
    // local chain would be empty.
    TksPubSetDimHead(pWriter, nLocal);
    ASSERT_EQ(FindVar("a", &sDef), 0);
    EXPECT_EQ(sDef.mMemSpace, KVLVARSPACE_LOCAL);
    EXPECT_EQ(sDef.mnOffset, 6);
    EXPECT_EQ(sDef.mVarType, KVLTYPE_ULONG);
    EXPECT_EQ(sDef.mArrayLength, 3);
    ASSERT_EQ(FindVar("a$", &sDef), 0);
    EXPECT_EQ(sDef.mMemSpace, KVLVARSPACE_GLOBAL);

    // Outside the routine the global is found again.
    mpCtx->msCurrentRoutine.mnStartPos = 0;
    // Once the routine position is cleared and the local chain is ended, the same name resolves to
    // the global again.
    TksPubEndLocalChain(pWriter);
    ASSERT_EQ(FindVar("a", &sDef), 0);
    EXPECT_EQ(sDef.mMemSpace, KVLVARSPACE_GLOBAL);
    EXPECT_EQ(sDef.mVarType, KVLTYPE_SLONG);
}

// TokSymFindDim accepts a null definition and then only answers whether the hash is present. The
// lookup is case-blind through the hash, and the file position is the same afterwards.
TEST_F(SymbolsTest, DimLookupFindsAHashWithOrWithoutADefinition) {
    FsaFile* pFile = mpCtx->msWriter.mpFile;
    const auto hash = [this](const std::string& name) {
        const RbfRingBuf sName = Ring(name);
        return TknPubNameHash(&sName);
    };
    EXPECT_EQ(TokSymFindDim(mpCtx, TksChain::Global, hash("n"), nullptr), TKS_VARIABLE_UNKNOWN);

    DeclareGlobal("m", KVLTYPE_SLONG);
    DeclareGlobal("n", KVLTYPE_ULONG);
    const std::uint16_t nPosBefore = TksPubGetPos(pFile);
    EXPECT_EQ(TokSymFindDim(mpCtx, TksChain::Global, hash("N"), nullptr), 0);
    EXPECT_EQ(TokSymFindDim(mpCtx, TksChain::Global, hash("absent"), nullptr), TKS_VARIABLE_UNKNOWN);
    // The definition starts as LOCAL, so the check below shows that the lookup fills in type and
    // length but leaves the space as it was.
    TokVarDef sDef{KVLVARSPACE_LOCAL, 0, 0, 0};
    ASSERT_EQ(TokSymFindDim(mpCtx, TksChain::Global, hash("n"), &sDef), 0);
    EXPECT_EQ(sDef.mVarType, KVLTYPE_ULONG);
    EXPECT_EQ(sDef.mArrayLength, 1);
    EXPECT_EQ(sDef.mMemSpace, KVLVARSPACE_LOCAL) << "the space is the caller's to set";
    EXPECT_EQ(TksPubGetPos(pFile), nPosBefore);
}

// The parameter count is patched into the word three past the function's record start; the lookup
// then reports it as mnNumParms 2. The match is case-blind, "name" does not find "name$", and a
// null info is allowed. The file position is restored afterwards.
TEST_F(SymbolsTest, RoutinesAreFoundWithTheirKind) {
    TokLabelInfo sInfo{};
    EXPECT_EQ(FindLabel("work", &sInfo), TOK_LABEL_MISSING);

    const std::uint16_t nSubPos = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("work", false, KVLTYPE_ILLEGAL);
    const std::uint16_t nFuncPos = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("name$", true, KVLTYPE_STRING);
    const std::uint16_t nArgs = 2;
    ASSERT_EQ(TksPubWriteWordsAt(mpCtx->msWriter.mpFile, nFuncPos + 3, &nArgs, 1), 0);
    const std::uint16_t nPosBefore = TksPubGetPos(mpCtx->msWriter.mpFile);

    ASSERT_EQ(FindLabel("WORK", &sInfo), 0);
    EXPECT_EQ(sInfo.meType, ETOK_LABEL_TYPE_SUB);
    EXPECT_EQ(sInfo.mnCodePos, nSubPos);
    ASSERT_EQ(FindLabel("Name$", &sInfo), 0);
    EXPECT_EQ(sInfo.meType, ETOK_LABEL_TYPE_FUNCTION);
    EXPECT_EQ(sInfo.mnCodePos, nFuncPos);
    EXPECT_EQ(sInfo.mnNumParms, 2);
    EXPECT_EQ(sInfo.meRetType, KVLTYPE_STRING);
    EXPECT_EQ(FindLabel("name", nullptr), TOK_LABEL_MISSING);
    EXPECT_EQ(FindLabel("work", nullptr), 0);
    EXPECT_EQ(TksPubGetPos(mpCtx->msWriter.mpFile), nPosBefore);
}

// Each link points back at its own record. The raw walks still find the head's own name, and they
// answer not-found for any other name instead of circling. A label walk that starts on a DIM
// record is reported as an invalid file.
TEST_F(SymbolsTest, ALoopingChainWalkIsNotFoundAndADamagedOneIsAResultCode) {
    FsaFile* pFile = mpCtx->msWriter.mpFile;
    const auto hash = [this](const std::string& name) {
        const RbfRingBuf sName = Ring(name);
        return TknPubNameHash(&sName);
    };
    const std::uint16_t nVar = mpCtx->msWriter.mnWordsWritten;
    DeclareGlobal("v", KVLTYPE_SLONG);
    const std::uint16_t nSub = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("work", false, KVLTYPE_ILLEGAL);
    // Each record's link made to point at itself.
    ASSERT_EQ(TksPubWriteWordsAt(pFile, static_cast<std::uint16_t>(nVar + TKS_DIM_POS_LINK), &nVar, 1), 0);
    ASSERT_EQ(TksPubWriteWordsAt(pFile, static_cast<std::uint16_t>(nSub + TKS_LABEL_POS_LINK), &nSub, 1), 0);
    TksDimRecord sDim{};
    TksLabelRecord sLabel{};
    EXPECT_EQ(TksPubFindVar(pFile, nVar, hash("v"), &sDim), 0);
    EXPECT_EQ(TksPubFindVar(pFile, nVar, hash("w"), &sDim), TKS_VARIABLE_UNKNOWN);
    EXPECT_EQ(TksPubFindLabel(pFile, nSub, hash("work"), &sLabel), 0);
    EXPECT_EQ(TksPubFindLabel(pFile, nSub, hash("other"), &sLabel), TOK_LABEL_MISSING);
    // A label chain whose head is a DIM record.
    EXPECT_EQ(TksPubFindLabel(pFile, nVar, hash("work"), &sLabel), TKS_PCODEFILE_INVALID);
    // The lookups through the name index find the records all the same.
    TokVarDef sDef{};
    EXPECT_EQ(FindVar("v", &sDef), 0);
    EXPECT_EQ(FindVar("w", &sDef), TKS_VARIABLE_UNKNOWN);
    EXPECT_EQ(FindLabel("work", nullptr), 0);
}

// Built-in and user functions both give their result type, whatever the case of the name. A SUB
// and non-function keywords are refused. An unknown name is a missing label. The type is only
// checked when the call succeeds.
TEST_F(SymbolsTest, FunctionTypeOfBuiltinsAndUserFunctions) {
    DeclareRoutine("work", false, KVLTYPE_ILLEGAL);
    DeclareRoutine("name$", true, KVLTYPE_STRING);
    struct Case {
        const char* text;
        ResultCode result;
        std::uint16_t type;
    };
    const Case cases[] = {
        {"STRLEN(a$)", 0, KVLTYPE_SLONG},
        {"mid$(a$, 1, 2)", 0, KVLTYPE_STRING},
        {"name$()", 0, KVLTYPE_STRING},
        {"work", TOK_TOKEN_IS_NOT_FUNCTION, 0},
        {"RESET", TOK_TOKEN_IS_NOT_FUNCTION, 0},
        {"PRINT", TOK_TOKEN_IS_NOT_FUNCTION, 0},
        {"nothing", TOK_LABEL_MISSING, 0},
    };
    for (const Case& c : cases) {
        std::uint16_t nType = 0;
        EXPECT_EQ(FunctionType(c.text, &nType), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(nType, c.type) << c.text;
        }
    }
}

// A matching character is consumed and the offset moves to 1. A mismatch returns the caller's code
// and leaves the offset where it was. At the end of the line the same code comes back. An
// unterminated string gives the tokenizer's own error instead of the caller's code.
TEST_F(SymbolsTest, ExpectCharConsumesOnlyAMatch) {
    StartLine("( x");
    EXPECT_EQ(TokExpectChar(mpCtx, '(', TOK_MISSING_OPEN_BRACKET), 0);
    EXPECT_EQ(TknPubGetOffset(&mpCtx->msLineExtract), 1);
    EXPECT_EQ(TokExpectChar(mpCtx, ')', TOK_MISSING_CLOSE_BRACKET), TOK_MISSING_CLOSE_BRACKET);
    EXPECT_EQ(TknPubGetOffset(&mpCtx->msLineExtract), 1);
    EXPECT_EQ(TknPubGetNextToken(&mpCtx->msLineExtract), 0);
    EXPECT_EQ(TokExpectChar(mpCtx, ')', TOK_MISSING_CLOSE_BRACKET), TOK_MISSING_CLOSE_BRACKET);
    StartLine("\"open");
    EXPECT_EQ(TokExpectChar(mpCtx, '(', TOK_MISSING_OPEN_BRACKET), TKN_UNTERMINATED_STRING);
}

}  // namespace
