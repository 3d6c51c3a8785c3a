// Lookups over the vocabulary tables: keywords and events by quick code,
// operators by id range, built-in routine information for the expression
// compiler, the type keywords, signature letters, and the names of built-in
// routines for the listing. Nothing here allocates; the tables are constant.

#include "tokvocabulary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "mscpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tokpcodes.h"

namespace {

// Text the listing shows for a number that names no built-in routine.
constexpr const char* TOK_UNKNOWN_NAME = "UNKNOWN";

// True when the token, case-folded, is the name of a row whose quick code it
// shares. Row names hold no lower-case letters (checked where the tables are
// made), so only the token's bytes are folded.
bool TokTokenIsName(const RbfRingBuf& token, const char* pName) {
    if (token.mBuffer[1].mnLen != 0) return RbfPubIsEqualStringNoCase(&token, pName);
    const std::uint8_t* pByte = token.mBuffer[0].u.mpuData;
    const std::uint16_t nLen = token.mBuffer[0].mnLen;
    for (std::uint16_t i = 0; i < nLen; ++i) {
        if (pName[i] == '\0' || MscPubFoldCase(pByte[i]) != static_cast<std::uint8_t>(pName[i])) return false;
    }
    return pName[nLen] == '\0';
}

// First row of a quick-code table (keyword or event shaped, ended by a row
// with quick code 0) whose name equals the extract's current token
// case-folded; null when there is none or the token is empty. Relies on rows
// with equal quick codes being adjacent.
template <typename Row>
const Row* TokFindByQuickCode(const Row* pTable, const TknLineExtract* pLineExtract) {
    SYS_ASSERT(pTable);
    SYS_ASSERT(pLineExtract);
    const std::uint16_t nQuickCode = pLineExtract->mnQuickCode;
    if (nQuickCode == 0) {
        return nullptr;
    }
    // The rows are in rising quick-code order (checked where the tables are
    // made), so the search ends at the first larger one.
    const Row* pRow = pTable;
    while (pRow->mnQuickCode != 0 && pRow->mnQuickCode < nQuickCode) {
        ++pRow;
    }
    for (; pRow->mnQuickCode == nQuickCode; ++pRow) {
        if (TokTokenIsName(pLineExtract->msToken, pRow->mpName)) {
            return pRow;
        }
    }
    return nullptr;
}

// An inclusive range of operator ids, searched lowest id first.
struct TokOpRange {
    int mnLoBound;
    int mnHiBound;
};

// Where an operand is expected every operator may appear, and "-" and "+"
// are found first as the unary operators.
constexpr TokOpRange kaOperandRanges[] = {
    {TOK_OP_FIRST_UNARY, TOK_OP_CLOSE_BRACKET},
};

// After an operand the binary operators come first, so "-" and "+" are found
// as subtraction and addition.
constexpr TokOpRange kaOperatorRanges[] = {
    {TOK_OP_FIRST_BINARY, TOK_OP_LAST_BINARY},
    {TOK_OP_FIRST_UNARY, TOK_OP_LAST_UNARY},
    {TOK_OP_OPEN_BRACKET, TOK_OP_CLOSE_BRACKET},
};

// Id of the first operator in [nLoBound, nHiBound] whose text equals the
// token case-folded, or -1.
int TokFindOperatorInRange(const RbfRingBuf* pToken, int nLoBound, int nHiBound) {
    SYS_ASSERT(nLoBound>=0);
    SYS_ASSERT(nLoBound<=nHiBound);
    SYS_ASSERT(nHiBound<TOK_OP_COUNT);
    if (RbfPubGetDataLen(pToken) == 0) return -1;
    // Only the operators that begin with the token's first byte are compared.
    const std::uint8_t first = MscPubFoldCase(RbfPubGetChar(pToken, 0));
    for (int id = nLoBound; id <= nHiBound; ++id) {
        const TokOperator* pOpTable = &gaTokOperators[id];
        SYS_ASSERT(pOpTable->mpOpKey);
        if (MscPubFoldCase(static_cast<std::uint8_t>(pOpTable->mpOpKey[0])) != first) continue;
        if (RbfPubIsEqualStringNoCase(pToken, pOpTable->mpOpKey)) {
            return id;
        }
    }
    return -1;
}

// The operator ranges searched in a mode, in their order.
std::span<const TokOpRange> TokOperatorRanges(bool fOperandExpected) {
    if (fOperandExpected) return kaOperandRanges;
    return kaOperatorRanges;
}

// Operator id of a token, or -1: the ranges of the mode in order, lowest id
// first within each.
int TokSearchOperator(const RbfRingBuf* pToken, bool fOperandExpected) {
    for (const TokOpRange& sRange : TokOperatorRanges(fOperandExpected)) {
        const int id = TokFindOperatorInRange(pToken, sRange.mnLoBound, sRange.mnHiBound);
        if (id != -1) {
            SYS_ASSERT(id>=0);
            SYS_ASSERT(id<=24);
            return id;
        }
    }
    return -1;
}

// The search above for every one-byte token, by mode (1: an operand is
// expected) and byte: most operators and both brackets are one byte long,
// and every expression round asks. Made by walking the ranges of each mode
// in the search's order: the first one-byte operator that a byte equals
// (case-folded) is the one the search would find.
using TokOneByteOperators = std::array<std::array<std::int8_t, 256>, 2>;
const TokOneByteOperators kaOneByteOperators = [] {
    TokOneByteOperators aIds;
    for (int nMode = 0; nMode < 2; ++nMode) {
        std::array<std::int8_t, 256>& aMode = aIds[static_cast<std::size_t>(nMode)];
        aMode.fill(-1);
        for (const TokOpRange& sRange : TokOperatorRanges(nMode == 1)) {
            for (int id = sRange.mnLoBound; id <= sRange.mnHiBound; ++id) {
                const char* pText = gaTokOperators[id].mpOpKey;
                if (pText[0] == '\0' || pText[1] != '\0') continue;
                const std::uint8_t op = MscPubFoldCase(static_cast<std::uint8_t>(pText[0]));
                for (int nByte = 0; nByte < 256; ++nByte) {
                    std::int8_t& nId = aMode[static_cast<std::size_t>(nByte)];
                    if (nId == -1 && MscPubFoldCase(static_cast<std::uint8_t>(nByte)) == op) nId = static_cast<std::int8_t>(id);
                }
            }
        }
    }
    return aIds;
}();

// Every token of a line is looked up as a keyword, so a table made at
// start-up gives the first row of each quick code (the keyword table is
// sorted by quick code, checked where it is defined) at one index. Quick
// codes keep the token length in their high byte and no keyword is longer
// than KEYWORD_MAX_LEN, so the table covers only those lengths.
constexpr std::uint16_t NO_KEYWORD_ROW = 0xFFFF;
constexpr std::size_t KEYWORD_MAX_LEN = 31;
using TokKeywordFirstRows = std::array<std::uint16_t, (KEYWORD_MAX_LEN + 1) << 8>;
const TokKeywordFirstRows kaKeywordFirstRows = [] {
    TokKeywordFirstRows aRows;
    aRows.fill(NO_KEYWORD_ROW);
    for (std::uint16_t nRow = 0; gaTokRsrvdKeys[nRow].mnQuickCode != 0; ++nRow) {
        const std::uint16_t nQuickCode = gaTokRsrvdKeys[nRow].mnQuickCode;
        SYS_ASSERT(nQuickCode < aRows.size());
        if (aRows[nQuickCode] == NO_KEYWORD_ROW) aRows[nQuickCode] = nRow;
    }
    return aRows;
}();

// The keyword rows from nFirst on that share the token's quick code,
// compared by name. Kept out of line: most tokens have no keyword row at
// all and are answered by the table alone.
[[gnu::noinline]] const TokRsrvdKey* TokFindKeywordFrom(std::uint16_t nFirst, const TknLineExtract* pLineExtract) {
    return TokFindByQuickCode(&gaTokRsrvdKeys[nFirst], pLineExtract);
}

// Signature letters (upper case) and their value types. The first row of
// each type gives the letter written back for it.
struct TokSignatureLetter {
    char mcLetter;
    std::uint16_t mnType;
};

constexpr TokSignatureLetter kaSignatureLetters[] = {
    {'C', KVLTYPE_ULONG},
    {'D', KVLTYPE_SLONG},
    {'E', KVLTYPE_STRING},
    {'A', KVLTYPE_ULONG},
    {'B', KVLTYPE_SLONG},
};

// One built-in call instruction and the numbers it reaches. The listing
// names the routines of each instruction from a table as large as the
// firmware's dispatch table for it; numbers beyond it name nothing.
struct TokBuiltinCall {
    std::uint8_t mnPCode;
    bool mfFunction;
    std::uint16_t mnFirstNumber;  // built-in number of table entry 0
    std::size_t mnTableSize;
};

// Sizes of the firmware's dispatch table behind each call instruction.
constexpr std::size_t TOK_BUILTSUB0_ENTRIES = 32;
constexpr std::size_t TOK_BUILTSUB1_ENTRIES = 4;
constexpr std::size_t TOK_BUILTFNC0_ENTRIES = 256;
constexpr std::size_t TOK_BUILTFNC1_ENTRIES = 64;
// The largest of them sets the room every name table gets.
constexpr std::size_t TOK_BUILTIN_TABLE_ROOM = TOK_BUILTFNC0_ENTRIES;

constexpr TokBuiltinCall kaBuiltinCalls[] = {
    {TOK_PCODE_BUILTSUB0, false, 0x000, TOK_BUILTSUB0_ENTRIES},
    {TOK_PCODE_BUILTSUB1, false, 0x100, TOK_BUILTSUB1_ENTRIES},
    {TOK_PCODE_BUILTFNC0, true, 0x000, TOK_BUILTFNC0_ENTRIES},
    {TOK_PCODE_BUILTFNC1, true, 0x100, TOK_BUILTFNC1_ENTRIES},
};

using TokBuiltinNameTable = std::array<const char*, TOK_BUILTIN_TABLE_ROOM>;
using TokBuiltinNameTables = std::array<TokBuiltinNameTable, std::size(kaBuiltinCalls)>;

// The built-in routine names by call instruction (indexed like
// kaBuiltinCalls) and number, derived from the keyword table; entries no
// routine uses hold "UNKNOWN".
TokBuiltinNameTables TokBuildBuiltinNames() {
    TokBuiltinNameTables aTables;
    for (TokBuiltinNameTable& aNames : aTables) {
        aNames.fill(TOK_UNKNOWN_NAME);
    }
    for (const TokRsrvdKey* pRow = gaTokRsrvdKeys; pRow->mnQuickCode != 0; ++pRow) {
        const bool fFunction = TokIsBuiltinFunction(pRow);
        if (!fFunction && !TokIsBuiltinSubroutine(pRow)) {
            continue;
        }
        const std::uint16_t nNumber = pRow->mpPrimKeyInfo->mnCodeNumber;
        bool fPlaced = false;
        for (std::size_t i = 0; i < std::size(kaBuiltinCalls); ++i) {
            const TokBuiltinCall& sCall = kaBuiltinCalls[i];
            if (sCall.mfFunction != fFunction || nNumber < sCall.mnFirstNumber) {
                continue;
            }
            const std::size_t nIndex = nNumber - sCall.mnFirstNumber;
            if (nIndex < sCall.mnTableSize) {
                aTables[i][nIndex] = pRow->mpName;
                fPlaced = true;
            }
        }
        SYS_ASSERT(fPlaced);
    }
    return aTables;
}

}  // namespace

const TokRsrvdKey* TokFindRsrvdKey(const TknLineExtract* pLineExtract) {
    const std::uint16_t nQuickCode = pLineExtract->mnQuickCode;
    if (nQuickCode == 0 || nQuickCode >= kaKeywordFirstRows.size()) return nullptr;
    const std::uint16_t nFirst = kaKeywordFirstRows[nQuickCode];
    if (nFirst == NO_KEYWORD_ROW) return nullptr;
    return TokFindKeywordFrom(nFirst, pLineExtract);
}

std::uint16_t TokGetKeywordEnum(const TknLineExtract* pLineExtract) {
    const TokRsrvdKey* pRsrvdKey = TokFindRsrvdKey(pLineExtract);
    return pRsrvdKey != nullptr ? pRsrvdKey->mnKeywordEnum : 0;
}

// True for a row with primary-key information; a missing row has none.
bool TokIsPrimaryKey(const TokRsrvdKey* pRsrvdKey) {
    return pRsrvdKey != nullptr && pRsrvdKey->mpPrimKeyInfo != nullptr;
}

const TokSymbolicDef* TokFindEvent(const TknLineExtract* pLineExtract, const TokSymbolicDef* pTable) {
    return TokFindByQuickCode(pTable, pLineExtract);
}

int TokFindOperator(const RbfRingBuf* pToken, bool fOperandExpected) {
    SYS_ASSERT(pToken);
    if (const int nByte = RbfPubSoleByte(pToken); nByte >= 0) {
        return kaOneByteOperators[fOperandExpected ? 1 : 0][static_cast<std::size_t>(nByte)];
    }
    return TokSearchOperator(pToken, fOperandExpected);
}

bool TokIsBuiltinFunction(const TokRsrvdKey* pRsrvdKey) {
    return TokIsPrimaryKey(pRsrvdKey) && pRsrvdKey->mpPrimKeyInfo->meKind == TokKeyKind::BuiltinFunc;
}

bool TokIsBuiltinSubroutine(const TokRsrvdKey* pRsrvdKey) {
    return TokIsPrimaryKey(pRsrvdKey) && pRsrvdKey->mpPrimKeyInfo->meKind == TokKeyKind::BuiltinSub;
}

ResultCode TokTypeFromLetter(char letter, std::uint16_t* pnType) {
    SYS_ASSERT(pnType);
    const bool fReference = letter >= 'a' && letter <= 'z';
    const char upper = fReference ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (const TokSignatureLetter& sLetter : kaSignatureLetters) {
        if (sLetter.mcLetter == upper) {
            *pnType = fReference ? (sLetter.mnType | KVLTYPE_REFTYPE_MASK) : sLetter.mnType;
            return SUCCESS;
        }
    }
    SYS_FAIL("Unknown Type Letter");
    return TOK_UNKNOWN_VARTYPE_INBUILTIN;
}

ResultCode TokLetterFromType(std::uint16_t nType, char* pLetter) {
    SYS_ASSERT(pLetter);
    const bool fReference = (nType & KVLTYPE_REFTYPE_MASK) != 0;
    const std::uint16_t nBaseType = KvlBaseType(nType);
    for (const TokSignatureLetter& sLetter : kaSignatureLetters) {
        if (sLetter.mnType == nBaseType) {
            *pLetter = fReference ? static_cast<char>(sLetter.mcLetter - 'A' + 'a') : sLetter.mcLetter;
            return SUCCESS;
        }
    }
    SYS_FAIL("Unknown Type");
    return TOK_UNKNOWN_VARTYPE_INBUILTIN;
}

const char* TokBuiltinName(std::uint8_t nPCode, std::uint16_t nNumber) {
    static const TokBuiltinNameTables kaNames = TokBuildBuiltinNames();
    for (std::size_t i = 0; i < std::size(kaBuiltinCalls); ++i) {
        if (kaBuiltinCalls[i].mnPCode == nPCode) {
            return nNumber < kaBuiltinCalls[i].mnTableSize ? kaNames[i][nNumber] : TOK_UNKNOWN_NAME;
        }
    }
    return TOK_UNKNOWN_NAME;
}
