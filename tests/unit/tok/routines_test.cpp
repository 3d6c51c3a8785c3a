// Routines read back from the compiled file: a call or a handler binding
// reads the callee's label record and parameter records, and a damaged
// record or chain ends with a result code, the write position left at the
// end of the code. Also the vocabulary walk proving that every statement
// keyword is translated.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contextfixture.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"
#include "tkspublic.h"
#include "tokpcodes.h"
#include "tokvocabulary.h"

namespace {

class RoutineReadBackTest : public ContextTest {
protected:
    // Replaces the word at nPos of the compiled file.
    void Patch(std::uint16_t nPos, std::uint16_t nWord) {
        ASSERT_EQ(TksPubWriteWordsAt(mpCtx->msWriter.mpFile, nPos, &nWord, 1), 0);
    }
    // Compiles a line that must fail with nExpected, and checks that the
    // write position is back at the end of the code.
    void ExpectFailure(const std::string& text, ResultCode nExpected) {
        EXPECT_EQ(Line(text), nExpected) << text;
        EXPECT_EQ(TksPubGetPos(mpCtx->msWriter.mpFile), mpCtx->msWriter.mnWordsWritten) << text;
    }
};

// A header whose parameter count promises records that the code does not
// hold: the read stops at the end of the code, for a call and for a handler
// whose count matches its signature; a handler whose count does not is
// refused without reading them.
TEST_F(RoutineReadBackTest, ParameterCountBeyondTheCode) {
    const std::uint16_t nSub = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("s", false, KVLTYPE_ILLEGAL);  // count left 0xFFFF
    const std::uint16_t nFunc = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("f", true, KVLTYPE_SLONG);
    Patch(nFunc + TKS_LABEL_POS_NUM_ARGS, 2);
    ExpectFailure("s(1)", TKS_PCODEFILE_INVALID);
    ExpectFailure("ONEVENT EVBLEMSG CALL f", TKS_PCODEFILE_INVALID);
    ExpectFailure("ONERROR NEXT s", TOK_INCOMPATIBLE_ROUTINE);
    ExpectFailure("ONEVENT EVTMR0 CALL f", TOK_INCOMPATIBLE_ROUTINE);
    Patch(nSub + TKS_LABEL_POS_NUM_ARGS, 0);
    EXPECT_EQ(Line("s()"), 0);
    EXPECT_EQ(Line("ONERROR NEXT s"), 0);
}

// A record after the header that is not a parameter's DIM record.
TEST_F(RoutineReadBackTest, ParameterRecordThatIsNoDim) {
    const std::uint16_t nSub = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("s", false, KVLTYPE_ILLEGAL);
    ASSERT_EQ(Line("STOP"), 0);
    Patch(nSub + TKS_LABEL_POS_NUM_ARGS, 1);
    ExpectFailure("s(1)", TKS_PCODEFILE_INVALID);
}

// A DIM record after the header that no parameter list writes: an array,
// or a record without a type or of a type no parameter has.
TEST_F(RoutineReadBackTest, ParameterRecordOfAnArrayOrWithoutType) {
    const std::uint16_t nSub = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("s", false, KVLTYPE_ILLEGAL);
    Patch(nSub + TKS_LABEL_POS_NUM_ARGS, 1);
    const std::uint16_t nDim = mpCtx->msWriter.mnWordsWritten;
    ASSERT_EQ(TksPubWriteDim(&mpCtx->msWriter, 0, KVLTYPE_SLONG, 0x1234, 4, nullptr), 0);
    ExpectFailure("s(1)", TKS_PCODEFILE_INVALID);
    Patch(nDim + TKS_DIM_POS_ARRAY_LEN, 1);
    for (const std::uint16_t nType : {KVLTYPE_EMPTY, KVLTYPE_UWORD, KVLTYPE_NUMOF_SIMPLE,
                                      static_cast<std::uint16_t>(KVLTYPE_NUMOF_COMPLEX | KVLTYPE_REFTYPE_MASK)}) {
        Patch(nDim + TKS_DIM_POS_TYPE, nType);
        ExpectFailure("s(1)", TKS_PCODEFILE_INVALID);
    }
}

// A label chain whose link leads back to an earlier record: every lookup
// ends with "not found" instead of walking in a circle, and a new routine
// still joins the chain.
TEST_F(RoutineReadBackTest, LoopingLabelChain) {
    const std::uint16_t nFirst = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("a", false, KVLTYPE_ILLEGAL);
    const std::uint16_t nSecond = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("b", true, KVLTYPE_SLONG);
    Patch(nSecond + TKS_LABEL_POS_LINK, nFirst);
    ExpectFailure("c()", TOK_UNKNOWN_KEYWORD);
    ExpectFailure("ONERROR NEXT c", TOK_UNKNOWN_ERRHANDLER);
    ExpectFailure("ONEVENT EVTMR0 CALL c", TOK_UNKNOWN_EVENTFUNC);
    EXPECT_EQ(Line("SUB c()"), 0);
    EXPECT_EQ(Line("ENDSUB"), 0);
    EXPECT_EQ(Line("c()"), 0);
}

// A label record cut short by the end of the code: its length says more
// words than the file holds.
TEST_F(RoutineReadBackTest, LabelRecordCutShort) {
    const std::uint16_t nSub = mpCtx->msWriter.mnWordsWritten;
    DeclareRoutine("s", false, KVLTYPE_ILLEGAL);
    Patch(nSub, TksMakeWord(TOK_PCODE_SUB, 0, TKS_MAX_LEN_FIELD));
    EXPECT_GT(Line("s()"), 255);
    EXPECT_EQ(TksPubGetPos(mpCtx->msWriter.mpFile), mpCtx->msWriter.mnWordsWritten);
}

}  // namespace

namespace {

class KeywordWalkTest : public ContextTest {
protected:
    // A fresh context with the globals x and x$.
    void Reopen() {
        TokPubClose(&mpCtx, TOK_CLOSE_DISCARD);
        const RbfRingBuf sName = Ring(Path("out.kvc"));
        ASSERT_EQ(TokPubOpen(1, &sName, TOK_MAX_PCODE_WORDS, gaTokReservedCmdWords, &mpCtx), 0);
        DeclareGlobal("x", KVLTYPE_SLONG);
        DeclareGlobal("x$", KVLTYPE_STRING);
    }
};

// The arguments of a built-in routine written for its signature letters: a
// number for a value, x for a number by reference, a literal for a string,
// x$ for a string by reference.
std::string ArgumentsFor(const char* pLetters) {
    std::string text = "(";
    for (const char* p = pLetters; *p != '\0'; ++p) {
        if (p != pLetters) text += ", ";
        switch (*p) {
            case 'd': text += "x"; break;
            case 'E': text += "\"s\""; break;
            case 'e': text += "x$"; break;
            default: text += "1"; break;
        }
    }
    return text + ")";
}

// Every keyword that can start a statement is translated: whatever follows
// it, none answers TOK_TO_BE_CODED any more.
TEST_F(KeywordWalkTest, NoKeywordIsLeftToBeCoded) {
    const char* const aRests[] = {"",          " 1",           " x",       " x$",       " (1)",
                                  " x = 1",    " 1 TO 2",      " x = 1 TO 2", " INTEGER x", " \"s\"",
                                  " #x$, x",   " EVTMR0",      " EVTMR0 CALL x", " EXIT",  " s(x, y$)",
                                  " f() AS ULONG"};
    int nKeywords = 0;
    for (const TokRsrvdKey* pKey = gaTokRsrvdKeys; pKey->mnQuickCode != 0; ++pKey) {
        if (pKey->mpPrimKeyInfo == nullptr) continue;
        ++nKeywords;
        std::vector<std::string> aLines;
        for (const char* pRest : aRests) aLines.push_back(std::string(pKey->mpName) + pRest);
        if (const char* pSignature = pKey->mpPrimKeyInfo->mpArgumentList) {
            const bool fFunction = pKey->mpPrimKeyInfo->meKind == TokKeyKind::BuiltinFunc;
            aLines.push_back(std::string(pKey->mpName) + ArgumentsFor(pSignature + (fFunction ? 1 : 0)));
        }
        for (const std::string& line : aLines) {
            Reopen();
            EXPECT_NE(Line(line), TOK_TO_BE_CODED) << line;
        }
    }
    EXPECT_GT(nKeywords, 0);
}

}  // namespace
