// The generated editor grammar and reference hold every word of the
// compiler's tables, read here straight from the tables.
#include <gtest/gtest.h>

#include <string>

#include "genjson.h"
#include "genpublic.h"
#include "kvgresultcodes.h"
#include "kvgresultname.h"
#include "tokvocabulary.h"

namespace {

// True when word is one alternative of a regular expression in the JSON
// text of the grammar: escaped for the expression and for JSON, and
// bounded by the alternative separators or the group brackets.
bool IsAlternative(const std::string& grammar, const std::string& word) {
    const std::string needle = GenJsonEscape(GenRegexEscape(word));
    for (std::size_t nAt = grammar.find(needle); nAt != std::string::npos; nAt = grammar.find(needle, nAt + 1)) {
        const char before = nAt > 0 ? grammar[nAt - 1] : '\0';
        const char after = nAt + needle.size() < grammar.size() ? grammar[nAt + needle.size()] : '\0';
        const bool fStarts = before == '|' || before == ':' || before == '(' || before == '"';
        const bool fEnds = after == '|' || after == ')' || after == '"';
        if (fStarts && fEnds) return true;
    }
    return false;
}

class GeneratedFiles : public ::testing::Test {
protected:
    GenVocabulary mVocabulary = GenReadVocabulary();
    std::string mGrammar = GenGrammarJson(mVocabulary);
    std::string mReference = GenReferenceMarkdown(mVocabulary);
};

TEST_F(GeneratedFiles, EveryKeywordBuiltinEventAndOperatorIsInTheGrammar) {
    int nKeywords = 0;
    for (const TokRsrvdKey* pRow = gaTokRsrvdKeys; pRow->mnQuickCode != 0; ++pRow, ++nKeywords) {
        EXPECT_TRUE(IsAlternative(mGrammar, pRow->mpName)) << pRow->mpName;
    }
    EXPECT_GT(nKeywords, 200);
    for (const TokSymbolicDef* pTable : {gaTokPlainEvents, gaTokMsgEvents}) {
        for (const TokSymbolicDef* pRow = pTable; pRow->mnQuickCode != 0; ++pRow) {
            EXPECT_TRUE(IsAlternative(mGrammar, pRow->mpName)) << pRow->mpName;
        }
    }
    for (const TokOperator& op : gaTokOperators) EXPECT_TRUE(IsAlternative(mGrammar, op.mpOpKey)) << op.mpOpKey;
    for (const char* pWord : {"DEFINE", "UNDEF", "MACRO", "UNMAC", "INCLUDE", "SET", "CMPIF", "$1", "$cmpif"}) {
        EXPECT_TRUE(IsAlternative(mGrammar, pWord)) << pWord;
    }
    // The preprocessor group the compiler does not enable stays out.
    EXPECT_FALSE(IsAlternative(mGrammar, "SUPERDEF"));
}

TEST_F(GeneratedFiles, TheReferenceListsBuiltinsWithNumberAndSignatureEventsAndResultCodes) {
    // Rows checked by hand against the keyword and event tables.
    EXPECT_NE(mReference.find("| `MID$` | 0x004 (4) | `EeDD` | (BYREF STRING, SLONG, SLONG) | STRING |"), std::string::npos);
    EXPECT_NE(mReference.find("| `FCLOSE` | 0x00A (10) | `d` | (BYREF SLONG) |"), std::string::npos);
    EXPECT_NE(mReference.find("| `UARTCLOSE` | 0x006 (6) | `` | () |"), std::string::npos);
    EXPECT_NE(mReference.find("| `EVUARTRX` | 6 | FUNCTION () returning SLONG |"), std::string::npos);
    EXPECT_NE(mReference.find("| `EVDISCCHAR` | 12 | FUNCTION (SLONG, SLONG, SLONG, SLONG, SLONG) returning SLONG |"),
              std::string::npos);
    EXPECT_NE(mReference.find("| `STOP` | STOP 0x8A (138) |"), std::string::npos);
    for (const GenBuiltin& builtin : mVocabulary.mBuiltins) {
        EXPECT_NE(mReference.find("| `" + builtin.mName + "` |"), std::string::npos) << builtin.mName;
    }
    // Every result code the compiler reports by name has its row.
    for (const ResultCode nCode : {TOK_UNKNOWN_KEYWORD, PPR_INCLUDE_FILE_MISSING, TKN_UNTERMINATED_STRING, FSA_OPEN_FAIL}) {
        char baRow[96];
        std::snprintf(baRow, sizeof baRow, "| 0x%04X | `%s` |", nCode, ResultCodeName(nCode));
        EXPECT_NE(mReference.find(baRow), std::string::npos) << baRow;
    }
    EXPECT_GT(mVocabulary.mResultNames.size(), 700u);
}

TEST(GenEscapes, JsonAndRegexEscapesKeepEveryCharacter) {
    EXPECT_EQ(GenJsonEscape("a\"b\\c\n\x01"), "a\\\"b\\\\c\\u000a\\u0001");
    EXPECT_EQ(GenRegexEscape("MID$"), "MID\\$");
    EXPECT_EQ(GenRegexEscape("||"), "\\|\\|");
    EXPECT_EQ(GenRegexEscape("A_1<=>"), "A_1<=>");
    EXPECT_EQ(GenRegexEscape("^.?*+()[]{}\\"), "\\^\\.\\?\\*\\+\\(\\)\\[\\]\\{\\}\\\\");
}

TEST(GenJsonValue, ObjectsKeepTheirOrderAndNestWithCommas) {
    GenJson value = GenJson::Object().Set("b", 1).Set("a", GenJson::Array().Add("x").Add(GenJson::Object()));
    EXPECT_EQ(value.Dump(), "{\n  \"b\": 1,\n  \"a\": [\n    \"x\",\n    {}\n  ]\n}\n");
}

}  // namespace
