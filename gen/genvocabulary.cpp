// Reads the compiler's tables into the generator's vocabulary record, and
// the small text helpers every generated file uses.
#include <cstdio>

#include "genpublic.h"
#include "kvlpublic.h"
#include "pprpublic.h"
#include "tokcmd.h"
#include "tokvocabulary.h"

namespace {

// True for the keywords that name a type after AS.
bool IsTypeKeyword(std::uint16_t nId) {
    return nId == TOK_KW_INTEGER || nId == TOK_KW_LONG || nId == TOK_KW_ULONG || nId == TOK_KW_STRING;
}

// Sorts one keyword row into the vocabulary.
void AddKeyword(const TokRsrvdKey& row, GenVocabulary* pVocabulary) {
    const TokPrimKeyInfo* pInfo = row.mpPrimKeyInfo;
    // A row without primary-key info is a plain keyword, filed as a type keyword or an other
    // keyword by its enum.
    if (pInfo == nullptr) {
        (IsTypeKeyword(row.mnKeywordEnum) ? pVocabulary->mTypeKeywords : pVocabulary->mOtherKeywords)
            .push_back(row.mpName);
    } else if (pInfo->meKind == TokKeyKind::Statement) {
        // mStatements and mStatementCodes are filled in step, so a statement's name and code share
        // one index.
        pVocabulary->mStatements.push_back(row.mpName);
        pVocabulary->mStatementCodes.push_back(pInfo->mnCodeNumber);
    } else {
        // Every primary-key kind other than Statement becomes a builtin, flagged true only for
        // BuiltinFunc.
        pVocabulary->mBuiltins.push_back(
            {row.mpName, pInfo->mnCodeNumber, pInfo->mpArgumentList, pInfo->meKind == TokKeyKind::BuiltinFunc});
    }
}

// The rows of an event-shaped table, which ends with quick code 0.
std::vector<GenEvent> EventsOf(const TokSymbolicDef* pTable, bool fWithArguments) {
    std::vector<GenEvent> events;
    // The row with quick code 0 ends the table and is not itself added.
    for (const TokSymbolicDef* pRow = pTable; pRow->mnQuickCode != 0; ++pRow) {
        // The symbol value indexes gppTokMsgEventArgLists only below TOK_MSG_EVENT_COUNT, so
        // larger values and plain events get an empty argument list.
        const bool fListed = fWithArguments && pRow->mnSymbolValue < TOK_MSG_EVENT_COUNT;
        events.push_back({pRow->mpName, pRow->mnSymbolValue, fListed ? gppTokMsgEventArgLists[pRow->mnSymbolValue] : ""});
    }
    return events;
}

}  // namespace

GenVocabulary GenReadVocabulary() {
    GenVocabulary vocabulary;
    for (const TokRsrvdKey* pRow = gaTokRsrvdKeys; pRow->mnQuickCode != 0; ++pRow) AddKeyword(*pRow, &vocabulary);
    vocabulary.mPlainEvents = EventsOf(gaTokPlainEvents, false);
    vocabulary.mMessageEvents = EventsOf(gaTokMsgEvents, true);
    // The operator id is the table index; ids from TOK_OP_FIRST_UNARY to TOK_OP_LAST_UNARY
    // inclusive are marked unary.
    for (int nId = 0; nId < TOK_OP_COUNT; ++nId) {
        vocabulary.mOperators.push_back(
            {gaTokOperators[nId].mpOpKey, nId, nId >= TOK_OP_FIRST_UNARY && nId <= TOK_OP_LAST_UNARY});
    }
    // Directive words are fetched by index until the call returns null.
    for (std::size_t i = 0; const char* pWord = PprPubDirectiveWord(PPR_CMD_COMPILER, i); ++i) {
        vocabulary.mDirectives.push_back(pWord);
    }
    vocabulary.mCompilerCommands = {TOK_CMD_SET_WORD, TOK_CMD_CMPIF_WORD};
    // The settings table ends at the row whose id is 0.
    for (const TokTokeniserCmd* pRow = gaTokTokeniserCmds; pRow->mnId != 0; ++pRow) {
        vocabulary.mSettings.push_back({pRow->mpName, pRow->mnId, pRow->mnMin, pRow->mnMax, pRow->mnDefault});
    }
    for (const TokSymbolicDef* pRow = gaTokReservedCmdWords; pRow->mnQuickCode != 0; ++pRow) {
        vocabulary.mReservedWords.push_back(pRow->mpName);
    }
    vocabulary.mResultNames = GenResultNames();
    return vocabulary;
}

std::string GenTypeOfLetter(char letter) {
    std::uint16_t nType = 0;
    // A result above 255 from the letter lookup gives "?" instead of a type name.
    if (TokTypeFromLetter(letter, &nType) > 255) return "?";
    const std::string base = KvlPubTypeName(KvlBaseType(nType));
    // When the reference bit is set, the base name gets a BYREF prefix, so a reference to a LONG
    // reads "BYREF LONG".
    return (nType & KVLTYPE_REFTYPE_MASK) != 0 ? "BYREF " + base : base;
}

std::string GenJsonEscape(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char baEscape[8];
            std::snprintf(baEscape, sizeof baEscape, "\\u%04x", static_cast<unsigned>(ch));
            out += baEscape;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string GenRegexEscape(std::string_view text) {
    std::string out;
    // Only the metacharacters: some engines read other escaped characters
    // (such as \< and \>) as operators of their own.
    constexpr std::string_view METACHARACTERS = "\\^$.|?*+()[]{}";
    for (const char ch : text) {
        // Each metacharacter gets one backslash before it, so "a.b" becomes "a\.b"; every other
        // character is copied unchanged.
        if (METACHARACTERS.find(ch) != std::string_view::npos) out += '\\';
        out += ch;
    }
    return out;
}
