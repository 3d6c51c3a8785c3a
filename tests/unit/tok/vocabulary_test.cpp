// The vocabulary tables and their lookups, driven through the real tokeniser
// so that quick codes and case folding meet the tables as the compiler sees
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "rbfpublic.h"
#include "tknpublic.h"
#include "tokcontext.h"
#include "tokparsers.h"
#include "tokpcodes.h"
#include "tokvocabulary.h"

namespace {

// A compiler context whose line extract walks one line of text.
class VocabLine {
public:
    // The ring buffer is filled from mText's characters, so mText must be built first; it is
    // declared before msLine, and members are constructed in declaration order.
    explicit VocabLine(std::string text) : mText(std::move(text)) {
        RbfPubInitFromString(&msLine, mText.c_str());
        msCtx.mnMagicNumber = TOK_CONTEXT_MAGIC;
        TknPubLineExtractInit(&msCtx.msLineExtract, &msLine);
    }
    // Copying is deleted because the ring buffer and the line extract are set up against this
    // object's own members.
    VocabLine(const VocabLine&) = delete;
    VocabLine& operator=(const VocabLine&) = delete;

    // Takes the next token; the scan must succeed.
    const TknLineExtract* Next() {
        // EXPECT rather than ASSERT, so a failed scan is reported and the extract is still
        // returned for the caller's checks.
        EXPECT_EQ(TknPubGetNextToken(&msCtx.msLineExtract), SUCCESS) << mText;
        return &msCtx.msLineExtract;
    }
    TokContext* Ctx() { return &msCtx; }

private:
    std::string mText;
    RbfRingBuf msLine{};
    TokContext msCtx{};
};

// Each character goes through unsigned char before tolower, which keeps bytes above 127 within
// tolower's defined range.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Keyword ids as the language lists them, by kind.
const std::set<std::uint16_t> kPureIds = {1, 5, 12, 15, 19, 20, 22, 24, 25, 34, 37, 46, 52, 58};
// Ids that are statements; KeywordKindsMatchTheListedIds treats them as primary keys with no
// argument list.
const std::set<std::uint16_t> kStatementIds = {2,  3,  4,  7,  8,  11, 13, 14, 17, 21, 23,
                                               26, 32, 35, 36, 38, 39, 43, 44, 53, 54, 55,
                                               59, 60, 65, 66, 68, 69, 80, 92, 103, 150};
// Ids that are built-in subroutines, which TokIsBuiltinSubroutine must report.
const std::set<std::uint16_t> kSubroutineIds = {33,  40,  71,  72,  73,  81,  87,  88,  89,  105, 107,
                                                109, 125, 128, 154, 161, 166, 187, 189, 215, 272};
// Ids from 1 to kHighestKeywordId that no table row may use; with 22 listed, 283 - 22 = 261 rows
// are expected.
const std::set<std::uint16_t> kUnusedIds = {95,  140, 159, 160, 170, 183, 191, 194, 213, 214, 216,
                                            227, 229, 238, 239, 251, 261, 262, 266, 270, 274, 275};
// The largest keyword id; every id from 1 up to it is either used or listed in kUnusedIds.
constexpr std::uint16_t kHighestKeywordId = 283;

// Each text is scanned as a one-token line, so the lookup sees the token exactly as the tokeniser
// cuts it.
TEST(Vocabulary, KeywordLookupIgnoresCaseAndNeedsTheWholeWord) {
    struct Case {
        const char* text;
        // Zero doubles as the "not a keyword" answer of TokGetKeywordEnum, which is why valid ids
        // start at 1.
        std::uint16_t id;  // 0: not a keyword
    };
    const Case cases[] = {
        {"print", 32},   {"Print", 32},     {"PRINT", 32},    {"PRINTX", 0},
        {"MID$", 16},    {"mid$", 16},      {"MID", 0},       {"SYSINFO", 64},
        {"SYSINFO$", 75}, {"x", 0},         {"DOWHILE", 53},  {"OnFatalError", 150},
        {"as", 1},       {"BLEGETCONNHANDLEFROMADDR", 283},
    };
    for (const Case& c : cases) {
        VocabLine line(c.text);
        const TknLineExtract* pExtract = line.Next();
        const TokRsrvdKey* pRow = TokFindRsrvdKey(pExtract);
        EXPECT_EQ(TokGetKeywordEnum(pExtract), c.id) << c.text;
        if (c.id == 0) {
            EXPECT_EQ(pRow, nullptr) << c.text;
        } else {
            ASSERT_NE(pRow, nullptr) << c.text;
            // Names are compared after lowering both sides, since the stored spelling's case need
            // not match the text: "Print" finds the row whose name lowers to "print".
            EXPECT_EQ(Lower(pRow->mpName), Lower(c.text));
        }
    }
}

TEST(Vocabulary, EmptyTokenFindsNothing) {
    // The line holds only a comment, so the first token has zero length; each lookup must then
    // come back empty rather than match a zero-length name.
    VocabLine line("   ' only a comment");
    const TknLineExtract* pExtract = line.Next();
    ASSERT_EQ(pExtract->mnTokenLen, 0);
    EXPECT_EQ(TokFindRsrvdKey(pExtract), nullptr);
    EXPECT_EQ(TokGetKeywordEnum(pExtract), 0);
    EXPECT_EQ(TokFindEvent(pExtract, gaTokPlainEvents), nullptr);
    EXPECT_EQ(TokFindEvent(pExtract, gaTokMsgEvents), nullptr);
}

// Every quick-code table must be in stored order with codes the tokeniser
// agrees with, so that each name is found again, in any case, by its lookup.
template <typename Row, typename Find>
void ExpectEveryRowFound(const Row* pTable, Find find) {
    // The previous row is kept so each row can be checked against the one before it.
    const Row* pPrev = nullptr;
    // Tables end at the first row whose quick code is 0, and that row is never checked.
    for (const Row* pRow = pTable; pRow->mnQuickCode != 0; pRow = pRow + 1) {
        RbfRingBuf sName;
        RbfPubInitFromString(&sName, pRow->mpName);
        // The stored quick code must equal what the tokeniser computes from the name, or a scanned
        // token could never match the row.
        EXPECT_EQ(pRow->mnQuickCode, TknPubQuickCode(&sName)) << pRow->mpName;
        if (pPrev != nullptr) {
            const std::string_view prev(pPrev->mpName);
            const std::string_view name(pRow->mpName);
            // The order is by length first and only then alphabetical, so a 2-letter name such as
            // "AS" comes before any 3-letter name regardless of letters.
            EXPECT_TRUE(prev.size() < name.size() || (prev.size() == name.size() && prev < name))
                << prev << " before " << name;
        }
        // Each name is looked up twice, as stored and lowered, to prove the lookup folds case.
        for (const std::string& text : {std::string(pRow->mpName), Lower(pRow->mpName)}) {
            VocabLine line(text);
            EXPECT_EQ(find(line.Next()), pRow) << text;
        }
        pPrev = pRow;
    }
}

TEST(Vocabulary, EveryTableNameIsFoundByItsLookup) {
    ExpectEveryRowFound(gaTokRsrvdKeys, [](const TknLineExtract* p) { return TokFindRsrvdKey(p); });
    for (const TokSymbolicDef* pTable : {gaTokPlainEvents, gaTokMsgEvents, gaTokReservedCmdWords}) {
        // The lambda captures the table so each event table is searched only by its own lookup.
        ExpectEveryRowFound(pTable, [pTable](const TknLineExtract* p) { return TokFindEvent(p, pTable); });
    }
}

TEST(Vocabulary, KeywordKindsMatchTheListedIds) {
    std::set<std::uint16_t> seen;
    for (const TokRsrvdKey* pRow = gaTokRsrvdKeys; pRow->mnQuickCode != 0; ++pRow) {
        const std::uint16_t id = pRow->mnKeywordEnum;
        // insert reports false for an id already seen, which flags two rows sharing one id.
        EXPECT_TRUE(seen.insert(id).second) << "duplicate id " << id;
        EXPECT_GE(id, 1);
        EXPECT_LE(id, kHighestKeywordId);
        EXPECT_EQ(kUnusedIds.count(id), 0U) << pRow->mpName;
        // Primary keys are exactly the rows whose id is not a pure keyword id.
        EXPECT_EQ(TokIsPrimaryKey(pRow), kPureIds.count(id) == 0) << pRow->mpName;
        EXPECT_EQ(TokIsBuiltinSubroutine(pRow), kSubroutineIds.count(id) == 1) << pRow->mpName;
        const bool fStatement = kStatementIds.count(id) == 1;
        // A function is whatever is neither statement, pure keyword nor subroutine, so the three
        // lists decide every id.
        const bool fFunction = !fStatement && kPureIds.count(id) == 0 && kSubroutineIds.count(id) == 0;
        EXPECT_EQ(TokIsBuiltinFunction(pRow), fFunction) << pRow->mpName;
        if (fStatement) {
            // Statements have no argument list, while other primary keys (functions and
            // subroutines) must have one.
            EXPECT_EQ(pRow->mpPrimKeyInfo->mpArgumentList, nullptr) << pRow->mpName;
        } else if (TokIsPrimaryKey(pRow)) {
            EXPECT_NE(pRow->mpPrimKeyInfo->mpArgumentList, nullptr) << pRow->mpName;
        }
    }
    // Every id from 1 to the highest is either used once or listed as unused.
    EXPECT_EQ(seen.size() + kUnusedIds.size(), kHighestKeywordId);
}

// Pairs of keywords share one parse function but must each keep their own record, so the code
// number can differ per keyword, as ONERROR and ONFATALERROR do.
TEST(Vocabulary, SharedParsersKeepTheirOwnRecords) {
    struct Case {
        const char* text;
        TokParseFunc parse;
        std::uint16_t number;
    };
    const Case cases[] = {
        {"UNTIL", TokPrcParseUNTIL, TOK_NO_CODE_NUMBER},
        {"DOWHILE", TokPrcParseUNTIL, TOK_NO_CODE_NUMBER},
        {"ONERROR", TokPrsParseONERROR, TOK_PCODE_ONERROR},
        {"ONFATALERROR", TokPrsParseONERROR, TOK_PCODE_ONFATALERROR},
        {"THROWEVENT", TokPrsParseTHROWEVENT, TOK_PCODE_THROWEVENT},
        {"BP", TokPrsParseBP, TOK_PCODE_BP},
    };
    std::set<const TokPrimKeyInfo*> records;
    for (const Case& c : cases) {
        VocabLine line(c.text);
        const TokRsrvdKey* pRow = TokFindRsrvdKey(line.Next());
        ASSERT_TRUE(TokIsPrimaryKey(pRow)) << c.text;
        EXPECT_EQ(pRow->mpPrimKeyInfo->mParseFunc, c.parse) << c.text;
        EXPECT_EQ(pRow->mpPrimKeyInfo->mnCodeNumber, c.number) << c.text;
        // A second keyword pointing at a record already seen would make insert fail.
        EXPECT_TRUE(records.insert(pRow->mpPrimKeyInfo).second) << c.text;
    }
}

TEST(Vocabulary, SignaturesUseKnownLettersAndFunctionsReturnValues) {
    // Only built-ins are checked; statements have a null argument list, which string_view could
    // not be built from.
    for (const TokRsrvdKey* pRow = gaTokRsrvdKeys; pRow->mnQuickCode != 0; ++pRow) {
        if (!TokIsBuiltinFunction(pRow) && !TokIsBuiltinSubroutine(pRow)) {
            continue;
        }
        const std::string_view signature(pRow->mpPrimKeyInfo->mpArgumentList);
        // Signatures may use only D, d, E and e.
        EXPECT_EQ(signature.find_first_not_of("DdEe"), std::string_view::npos) << pRow->mpName;
        if (TokIsBuiltinFunction(pRow)) {
            ASSERT_FALSE(signature.empty()) << pRow->mpName;
            // The first letter is the return value, so a function signature must not be empty and
            // must start with a value letter.
            EXPECT_TRUE(signature[0] == 'D' || signature[0] == 'E') << pRow->mpName;
            // A name ending in '$' returns E and any other returns D: "MID$" has "EeDD" while
            // "strlen" has "De".
            EXPECT_EQ(pRow->mpName[std::string_view(pRow->mpName).size() - 1] == '$', signature[0] == 'E')
                << pRow->mpName;
        }
    }
}

TEST(Vocabulary, KeywordRowsSayWhatTheyAre) {
    struct Case {
        const char* text;
        bool function;
        bool subroutine;
        // For built-ins the code number is split into pages: 0x101 for RAND lies in the page at
        // 0x100, checked further in EveryBuiltinIsNamedByItsCallInstruction.
        const char* signature;  // built-ins only
        std::uint16_t number;   // built-ins only
    };
    const Case cases[] = {
        {"strlen", true, false, "De", 0x000},
        {"MID$", true, false, "EeDD", 0x004},
        {"RAND", true, false, "D", 0x101},
        {"TIMERSTART", false, true, nullptr, 0},
        {"PRINT", false, false, nullptr, 0},
        {"THEN", false, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        VocabLine line(c.text);
        const TokRsrvdKey* pRow = TokFindRsrvdKey(line.Next());
        ASSERT_NE(pRow, nullptr) << c.text;
        EXPECT_EQ(TokIsBuiltinFunction(pRow), c.function) << c.text;
        EXPECT_EQ(TokIsBuiltinSubroutine(pRow), c.subroutine) << c.text;
        // Only functions have signature and number checked here; subroutines and statements stop
        // after their kind.
        if (!c.function) continue;
        EXPECT_EQ(pRow->mpPrimKeyInfo->mParseFunc, TokPrsParseBUILTinFUNC);
        EXPECT_STREQ(pRow->mpPrimKeyInfo->mpArgumentList, c.signature);
        EXPECT_EQ(pRow->mpPrimKeyInfo->mnCodeNumber, c.number) << c.text;
    }
    // An ordinary identifier must not match any row.
    VocabLine unknown("counter");
    EXPECT_EQ(TokFindRsrvdKey(unknown.Next()), nullptr);
}

// The same character can be two operators: "-" gives id 2 (the negating one per gaTokOperators)
// when an operand is due and id 8 (subtract) after one.
TEST(Vocabulary, OperatorLookupDependsOnWhetherAnOperandIsExpected) {
    struct Case {
        const char* token;
        bool operandExpected;
        // -1 means no operator matched; "=", "<>" and "and" are not found by this lookup in either
        // state.
        int id;
    };
    const Case cases[] = {
        {"-", true, 2},   {"-", false, 8},  {"+", true, 3},   {"+", false, 7},
        {"(", true, 23},  {"(", false, 23}, {")", false, 24}, {"!", false, 0},
        {"~", true, 1},   {"!=", false, 16}, {"==", true, 15}, {"||", false, 22},
        {"<=", false, 12}, {"=", false, -1}, {"<>", false, -1}, {"and", false, -1},
    };
    for (const Case& c : cases) {
        RbfRingBuf sToken;
        RbfPubInitFromString(&sToken, c.token);
        // The token is a bare ring buffer, not a scanned line, because TokFindOperator takes the
        // text directly.
        EXPECT_EQ(TokFindOperator(&sToken, c.operandExpected), c.id) << c.token << " " << c.operandExpected;
    }
    EXPECT_EQ(gaTokOperators[2].mnPCode, TOK_PCODE_NEGATE);
    EXPECT_EQ(gaTokOperators[8].mnPCode, TOK_PCODE_SUBTRACT);
}

// Each table is searched alone, so a name found in one table gives null in another, as EVTMR0
// shows.
TEST(Vocabulary, EventLookupSearchesOnlyTheGivenTable) {
    struct Case {
        const char* text;
        const TokSymbolicDef* table;
        // The symbol value is the row's number within its kind, e.g. 2 for EVTMR0 in the plain
        // events.
        int number;  // -1: not found
    };
    const Case cases[] = {
        {"EVAUTHVAL", gaTokMsgEvents, 7},
        {"evmsgapp", gaTokMsgEvents, 22},
        {"EvBleMsg", gaTokMsgEvents, 0},
        {"EVLORAMACSEQUENCECOMPLETE", gaTokMsgEvents, 20},
        {"EVTMR0", gaTokMsgEvents, -1},
        {"EVTMR0", gaTokPlainEvents, 2},
        {"evtmr7", gaTokPlainEvents, 11},
        {"EVLORAMACTXDRPAYLOADSIZEERROR", gaTokPlainEvents, 43},
        {"EVAUTHVAL", gaTokPlainEvents, -1},
        {"EVTMR8", gaTokPlainEvents, -1},
        {"ati", gaTokReservedCmdWords, 0},
        {"Resume", gaTokReservedCmdWords, 0},
        {"ATX", gaTokReservedCmdWords, -1},
    };
    for (const Case& c : cases) {
        VocabLine line(c.text);
        const TokSymbolicDef* pRow = TokFindEvent(line.Next(), c.table);
        if (c.number < 0) {
            EXPECT_EQ(pRow, nullptr) << c.text;
        } else {
            ASSERT_NE(pRow, nullptr) << c.text;
            EXPECT_EQ(pRow->mnSymbolValue, c.number) << c.text;
        }
    }
    // The argument-list table is indexed by the message event's symbol value, so EVAUTHVAL's value
    // 7 picks "DDD".
    EXPECT_STREQ(gppTokMsgEventArgLists[7], "DDD");    // EVAUTHVAL
    EXPECT_STREQ(gppTokMsgEventArgLists[12], "DDDDD");  // EVDISCCHAR
    EXPECT_STREQ(gppTokMsgEventArgLists[22], "DD");     // EVMSGAPP
}

TEST(Vocabulary, ReservedCommandWordsIncludeOperatorCharacters) {
    // These single characters are reserved command words and must be found through the event
    // lookup.
    for (const char* pText : {"=", "?", "!"}) {
        VocabLine line(pText);
        EXPECT_NE(TokFindEvent(line.Next(), gaTokReservedCmdWords), nullptr) << pText;
    }
}

TEST(Vocabulary, PeekTypeKeywordTakesOnlyTypeKeywords) {
    struct Case {
        const char* text;
        std::uint16_t type;
        // The peek consumes a type keyword, so "x" is next; any other token stays, so "AS" is read
        // again.
        const char* next;  // the token read after the peek
    };
    const Case cases[] = {
        {"integer x", KVLTYPE_SLONG, "x"}, {"LONG x", KVLTYPE_SLONG, "x"},
        {"ULong x", KVLTYPE_ULONG, "x"},   {"STRING x", KVLTYPE_STRING, "x"},
        {"x", KVLTYPE_ILLEGAL, "x"},       {"AS x", KVLTYPE_ILLEGAL, "AS"},
    };
    for (const Case& c : cases) {
        VocabLine line(c.text);
        std::uint16_t nType = 0;
        // When no type keyword is present the call still succeeds and yields the passed default,
        // KVLTYPE_ILLEGAL here.
        EXPECT_EQ(TokPeekTypeKeyword(line.Ctx(), &nType, KVLTYPE_ILLEGAL), SUCCESS) << c.text;
        EXPECT_EQ(nType, c.type) << c.text;
        EXPECT_TRUE(RbfPubIsEqualString(&line.Next()->msToken, c.next)) << c.text;
    }

    // A scan error during the peek is returned as is, and the type is set to 0 even though the
    // caller preset it to STRING.
    VocabLine broken("\"unterminated");
    std::uint16_t nType = KVLTYPE_STRING;
    EXPECT_EQ(TokPeekTypeKeyword(broken.Ctx(), &nType, KVLTYPE_SLONG), TKN_UNTERMINATED_STRING);
    EXPECT_EQ(nType, 0);
}

TEST(Vocabulary, SignatureLettersConvertBothWays) {
    struct Case {
        char letter;
        std::uint16_t type;
    };
    // Several letters map to one type: A and C both give ULONG, B and D both give SLONG; a
    // lower-case letter adds the reference mask.
    const Case fromLetter[] = {
        {'A', KVLTYPE_ULONG}, {'B', KVLTYPE_SLONG}, {'C', KVLTYPE_ULONG}, {'D', KVLTYPE_SLONG},
        {'E', KVLTYPE_STRING}, {'a', KVLTYPE_ULONG | KVLTYPE_REFTYPE_MASK},
        {'d', KVLTYPE_SLONG | KVLTYPE_REFTYPE_MASK}, {'e', KVLTYPE_STRING | KVLTYPE_REFTYPE_MASK},
    };
    for (const Case& c : fromLetter) {
        std::uint16_t nType = 0;
        EXPECT_EQ(TokTypeFromLetter(c.letter, &nType), SUCCESS) << c.letter;
        EXPECT_EQ(nType, c.type) << c.letter;
    }
    // Converting back yields one letter per type, C for ULONG and D for SLONG, so the round trip
    // is not the identity for A or B.
    const Case toLetter[] = {
        {'C', KVLTYPE_ULONG}, {'D', KVLTYPE_SLONG}, {'E', KVLTYPE_STRING},
        {'c', KVLTYPE_ULONG | KVLTYPE_REFTYPE_MASK}, {'d', KVLTYPE_SLONG | KVLTYPE_REFTYPE_MASK},
        {'e', KVLTYPE_STRING | KVLTYPE_REFTYPE_MASK},
    };
    for (const Case& c : toLetter) {
        char letter = 0;
        EXPECT_EQ(TokLetterFromType(c.type, &letter), SUCCESS) << c.type;
        EXPECT_EQ(letter, c.letter) << c.type;
    }
}

// Unknown letters or types end the process with exit code 1 instead of returning an error, hence
// the death test.
TEST(VocabularyDeathTest, UnknownLettersAndTypesAreDeveloperFailures) {
    std::uint16_t nType = 0;
    char letter = 0;
    EXPECT_EXIT(TokTypeFromLetter('X', &nType), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(TokLetterFromType(KVLTYPE_EMPTY, &letter), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(TokLetterFromType(1, &letter), testing::ExitedWithCode(1), "");
}

TEST(Vocabulary, BuiltinNamesByCallInstruction) {
    struct Case {
        std::uint8_t pcode;
        std::uint16_t number;
        const char* name;
    };
    // The call instruction chooses the name table and the number is the index in it; an index past
    // the table or an unused slot gives "UNKNOWN".
    const Case cases[] = {
        {TOK_PCODE_BUILTSUB0, 0x12, "RESET"},
        {TOK_PCODE_BUILTSUB0, 0x14, "UNKNOWN"},   // unused number
        {TOK_PCODE_BUILTSUB0, 32, "UNKNOWN"},     // beyond the table
        {TOK_PCODE_BUILTSUB1, 0, "RANDSEED"},
        {TOK_PCODE_BUILTSUB1, 4, "UNKNOWN"},
        {TOK_PCODE_BUILTFNC0, 0, "STRLEN"},
        {TOK_PCODE_BUILTFNC0, 0xB5, "SENDMSGAPP"},
        {TOK_PCODE_BUILTFNC0, 0x40, "UNKNOWN"},
        {TOK_PCODE_BUILTFNC0, 256, "UNKNOWN"},
        {TOK_PCODE_BUILTFNC1, 5, "UNKNOWN"},      // 0x105 names no built-in
        {TOK_PCODE_BUILTFNC1, 7, "BLEENCODE8"},
        {TOK_PCODE_BUILTFNC1, 0x21, "BLEGETADDRFROMCONNHANDLE"},
        {TOK_PCODE_BUILTFNC1, 64, "UNKNOWN"},
        {TOK_PCODE_BUILTFNC1, 0xFFFF, "UNKNOWN"},
        {TOK_PCODE_STATEMENT, 0, "UNKNOWN"},      // not a call instruction
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(TokBuiltinName(c.pcode, c.number), c.name) << int(c.pcode) << " " << c.number;
    }
}

TEST(Vocabulary, EveryBuiltinIsNamedByItsCallInstruction) {
    for (const TokRsrvdKey* pRow = gaTokRsrvdKeys; pRow->mnQuickCode != 0; ++pRow) {
        const bool fFunction = TokIsBuiltinFunction(pRow);
        if (!fFunction && !TokIsBuiltinSubroutine(pRow)) {
            continue;
        }
        const std::uint16_t nNumber = pRow->mpPrimKeyInfo->mnCodeNumber;
        // Code numbers must fit two pages of 256, below 0x200, since the page is chosen by the
        // 0x100 bit.
        ASSERT_LT(nNumber, 0x200) << pRow->mpName;
        const bool fHighPage = nNumber >= 0x100;
        const std::uint8_t nPCode = fFunction ? (fHighPage ? TOK_PCODE_BUILTFNC1 : TOK_PCODE_BUILTFNC0)
                                              : (fHighPage ? TOK_PCODE_BUILTSUB1 : TOK_PCODE_BUILTSUB0);
        // Only the low byte is passed: RAND's 0x101 becomes BUILTFNC1 with number 1.
        EXPECT_STREQ(TokBuiltinName(nPCode, nNumber & 0xFF), pRow->mpName);
    }
}

}  // namespace
