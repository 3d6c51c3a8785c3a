// The language's vocabulary as constant tables: reserved keywords with the
// primary-key information that says how each statement is parsed and which
// number the firmware knows a built-in routine by, the operators, the two
// event-name tables and the reserved command words.
//
// Keyword and event rows are ordered by name length, then alphabetically,
// so rows with equal quick codes are adjacent: a lookup compares full names
// only among rows whose length and first letter already match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rbfpublic.h"
#include "systypes.h"

struct TokContext;
struct TknLineExtract;
struct TokRsrvdKey;

// Every statement parser: compiles the rest of the statement whose first
// token (the primary key) has just been read.
using TokParseFunc = ResultCode (*)(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);

// "no number" for statements without a header instruction
constexpr std::uint16_t TOK_NO_CODE_NUMBER = 0xFFFF;

// The quick code keeps the name length in its high byte.
constexpr std::size_t TOK_QUICK_CODE_MAX_LEN = 255;

// Quick code of a table name, the same value TknPubQuickCode gives a token
// spelling it: length (at most 255) times 256 plus the upper-cased first
// byte; 0 for the empty name. Lets every table row carry its code without
// writing it by hand.
constexpr std::uint16_t TokQuickCodeOf(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    const std::size_t nLen = name.size() < TOK_QUICK_CODE_MAX_LEN ? name.size() : TOK_QUICK_CODE_MAX_LEN;
    std::uint8_t nFirst = static_cast<std::uint8_t>(name.front());
    if (nFirst >= 'a' && nFirst <= 'z') {
        nFirst = static_cast<std::uint8_t>(nFirst - 'a' + 'A');
    }
    return static_cast<std::uint16_t>((nLen << 8) | nFirst);
}

// What a keyword with primary-key information is.
enum class TokKeyKind : std::uint8_t { Statement, BuiltinSub, BuiltinFunc };

struct TokPrimKeyInfo {
    TokKeyKind meKind;
    TokParseFunc mParseFunc;
    const char* mpArgumentList;   // built-in signature, null for statements
    std::uint16_t mnCodeNumber;   // header p-code, built-in number, or TOK_NO_CODE_NUMBER
};

struct TokRsrvdKey {
    std::uint16_t mnQuickCode;  // 0 in the terminating row
    const char* mpName;
    std::uint16_t mnKeywordEnum;
    const TokPrimKeyInfo* mpPrimKeyInfo;  // null for a pure keyword
};

// Event rows and the reserved command words share this shape.
struct TokSymbolicDef {
    std::uint16_t mnQuickCode;  // 0 in the terminating row
    const char* mpName;
    std::uint16_t mnSymbolValue;
};

struct TokOperator {
    const char* mpOpKey;
    std::uint16_t mnPCode;  // TOK_PCODE_NOP for operators that emit nothing
};

// Operator ids (also precedence levels: lower binds tighter).
constexpr int TOK_OP_FIRST_UNARY = 0;
constexpr int TOK_OP_LAST_UNARY = 3;
constexpr int TOK_OP_FIRST_BINARY = 4;
constexpr int TOK_OP_LAST_BINARY = 22;
constexpr int TOK_OP_OPEN_BRACKET = 23;
constexpr int TOK_OP_CLOSE_BRACKET = 24;
constexpr int TOK_OP_COUNT = 25;

// Keyword ids the compiler itself refers to.
constexpr std::uint16_t TOK_KW_AS = 1;
constexpr std::uint16_t TOK_KW_TO = 5;
constexpr std::uint16_t TOK_KW_ELSE = 14;
constexpr std::uint16_t TOK_KW_STEP = 20;
constexpr std::uint16_t TOK_KW_THEN = 22;
constexpr std::uint16_t TOK_KW_UNTIL = 35;
constexpr std::uint16_t TOK_KW_DOWNTO = 37;
constexpr std::uint16_t TOK_KW_DOWHILE = 53;
// The type keywords read by TokPeekTypeKeyword.
constexpr std::uint16_t TOK_KW_LONG = 15;
constexpr std::uint16_t TOK_KW_ULONG = 34;
constexpr std::uint16_t TOK_KW_STRING = 46;
constexpr std::uint16_t TOK_KW_INTEGER = 58;

// Message events are numbered 0..22; gppTokMsgEventArgLists has one entry
// per number.
constexpr std::uint16_t TOK_MSG_EVENT_COUNT = 23;

extern const TokRsrvdKey gaTokRsrvdKeys[];          // ends with quick code 0
extern const TokOperator gaTokOperators[TOK_OP_COUNT];
extern const TokSymbolicDef gaTokPlainEvents[];     // ends with quick code 0
extern const TokSymbolicDef gaTokMsgEvents[];       // ends with quick code 0
extern const char* const gppTokMsgEventArgLists[TOK_MSG_EVENT_COUNT];  // by event number
extern const TokSymbolicDef gaTokReservedCmdWords[];  // ends with quick code 0

// Keyword row of the extract's current token, or null.
const TokRsrvdKey* TokFindRsrvdKey(const TknLineExtract* pLineExtract);
// Keyword id of the current token, 0 when it is not a keyword.
std::uint16_t TokGetKeywordEnum(const TknLineExtract* pLineExtract);
bool TokIsPrimaryKey(const TokRsrvdKey* pRsrvdKey);
// Quick-code lookup of the current token in an event-shaped table, or null.
const TokSymbolicDef* TokFindEvent(const TknLineExtract* pLineExtract, const TokSymbolicDef* pTable);
// Operator id of a token, or -1. With an operand expected, "-" and "+" are
// the unary operators; otherwise the binary ones.
int TokFindOperator(const RbfRingBuf* pToken, bool fOperandExpected);

// Peeks at the next token: a type keyword (INTEGER, LONG, ULONG, STRING) is
// taken and its type returned; anything else is left and nDefault returned.
ResultCode TokPeekTypeKeyword(TokContext* pCtx, std::uint16_t* pnType, std::uint16_t nDefault);

bool TokIsBuiltinFunction(const TokRsrvdKey* pRsrvdKey);
bool TokIsBuiltinSubroutine(const TokRsrvdKey* pRsrvdKey);

// Signature letters: A/C ULONG, B/D SLONG, E STRING; lower case adds the
// reference flag. Unknown letters or types are developer failures with the
// result TOK_UNKNOWN_VARTYPE_INBUILTIN.
ResultCode TokTypeFromLetter(char letter, std::uint16_t* pnType);
ResultCode TokLetterFromType(std::uint16_t nType, char* pLetter);

// Name of the built-in routine that a BUILTSUB0/BUILTSUB1/BUILTFNC0/BUILTFNC1
// instruction with the given number byte calls, "UNKNOWN" when there is none.
const char* TokBuiltinName(std::uint8_t nPCode, std::uint16_t nNumber);
