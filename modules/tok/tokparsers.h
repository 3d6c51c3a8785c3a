// Statement parse functions named by the keyword table. Each receives the
// context and the keyword row of the statement's first token, compiles the
// rest of the statement and returns a result code.
#pragma once

#include <cstdint>

#include "rbfpublic.h"
#include "systypes.h"
#include "tokcontext.h"
#include "toksym.h"
#include "tokvocabulary.h"

ResultCode TokPrsParseBP(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseSTOP(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseDIM(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseSUB(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseFUNCTION(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseENDSUB(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseENDFUNC(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseEXITSUB(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseEXITFUNC(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseONERROR(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseONEVENT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseWAITEVENT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseTHROWEVENT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParsePRINT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseSPRINT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseBUILTinSUB(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrsParseBUILTinFUNC(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);

ResultCode TokPrcParseDO(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseIF(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseFOR(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseCASE(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseELSE(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseNEXT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseBREAK(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseENDIF(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseUNTIL(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseWHILE(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseELSEIF(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseSELECT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseCONTINUE(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseENDWHILE(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);
ResultCode TokPrcParseENDSELECT(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey);

// ---- declarations (tokprsv2parsers.cpp) ----

// Declaration-list permissions: bit 0 allows an array size, bit 1 allows
// BYVAL and BYREF. DIM allows arrays, a parameter list BYVAL / BYREF.
constexpr std::uint16_t TOK_DECL_ALLOW_ARRAY = 0x0001;
constexpr std::uint16_t TOK_DECL_ALLOW_BYXXX = 0x0002;
constexpr std::uint16_t TOK_DECL_PERMS_DIM = 0xFFFD;
constexpr std::uint16_t TOK_DECL_PERMS_PARAMS = 0xFFFE;

// Compiles a comma-separated declaration list into DIM records of the
// current chain, in the space given (KVLVARSPACE_LOCAL or _GLOBAL); *pnCount
// gets the number of names. A ")" first is an empty list (count 0); ":" and
// ")" after the list are left to the caller.
ResultCode TokPrsV2DeclareList(TokContext* pCtx, std::uint16_t eSpace, std::uint16_t* pnCount,
                               std::uint16_t nPermissions);
// Takes the next token as a new variable or routine name and checks it:
// TOK_MISSING_NAME, TOK_ILLEGAL_NAME, TOK_VARIABLE_NAME_IS_KEYWORD,
// TOK_VARIABLE_NAME_TOO_LONG. The name is the extract's current token after.
ResultCode TokPrsCheckName(TokContext* pCtx);
// TKS_VARIABLE_UNKNOWN when the name is free for a declaration in the
// current scope; success when it is taken; TOK_NAME_DUPLICATEorCOLLISION for
// a local whose hash collides with another global name.
ResultCode TokPrsFindVarForDeclare(TokContext* pCtx, const RbfRingBuf* pName);
// True when the cache holds a global with this hash under another name.
bool TokPrsNameCacheCollides(const TokContext* pCtx, std::uint16_t nHash, const RbfRingBuf* pName);

// ---- assignment, built-in calls, arguments, PRINT (tokprsparsers.cpp) ----

// name = expression, or name[index] = expression, for a variable the line
// processor (or FOR) has found; the current token is the name. With
// fIndexAllowed false an index must be constant (TOK_VARINDEX_NOT_ALLOWED).
ResultCode TokPrcCompileAssignment(TokContext* pCtx, const TokVarDef* pVarDef, bool fIndexAllowed);
// Compiles the comma-separated arguments of a built-in routine for the
// letters of pSignature (a function's signature without its result letter);
// *pnSimpleWords gets the simple units, *pnComplexItems the complex items.
ResultCode TokPrsCompileArgList(TokContext* pCtx, const char* pSignature, std::uint16_t* pnSimpleWords,
                                std::uint16_t* pnComplexItems);
// Compiles one argument passed by reference to a variable of eWantedType
// (the reference flag is ignored): index code, then PUSHVARCx or
// NEWREFERENCE, then REFOFFSETADD for an array element.
ResultCode TokPrsCompileRefArg(TokContext* pCtx, std::uint16_t eWantedType);

// ---- routines and events (tokprsroutines.cpp) ----

// "(" arguments ")" of a user routine already looked up (the current token
// is its name), then the call: nCallPCode is TOK_PCODE_GOSUB for a SUB
// statement, TOK_PCODE_GOFUNC for a FUNCTION inside an expression.
ResultCode TokPrcCompileUserCall(TokContext* pCtx, const TokLabelInfo* pLabel, std::uint16_t nCallPCode);

// ---- the nest stack (tokprcparsercomp.cpp) ----

// Pushes a block (TOK_IF_NESTING_OVERFLOW when 16 are open: nothing stored).
ResultCode TokPrcNestPush(TokContext* pCtx, std::uint16_t nAddr, ETokBlockType eBlockType);
ResultCode TokPrcNestPushTyped(TokContext* pCtx, std::uint16_t nAddr, ETokBlockType eBlockType,
                               std::uint16_t eVarType);
// Pops the top block into *pnAddr: TOK_IF_NESTING_UNDERFLOW when empty,
// TOK_BLOCK_END_MISMATCH when its type is not eBlockType (popped all the same).
ResultCode TokPrcNestPop(TokContext* pCtx, ETokBlockType eBlockType, std::uint16_t* pnAddr);
// Pops the top block whatever its type.
ResultCode TokPrcNestDrop(TokContext* pCtx);
// The innermost open block that is not an IF, or null.
TokBlockInfo* TokPrcNestInnermost(TokContext* pCtx);
// The SELECT entry just below the top entry, or, with fSkipIf, just below
// the innermost entry that is not an IF: its address into *pnAddr.
// TOK_IF_NESTING_UNDERFLOW with fewer than two entries, TOK_BLOCK_END_MISMATCH
// when that entry is no SELECT.
ResultCode TokPrcNestFindSelect(TokContext* pCtx, bool fSkipIf, std::uint16_t* pnAddr);
// Sets the value type of the entry nDepth places below the top (0: the top).
void TokPrcNestSetValueType(TokContext* pCtx, int nDepth, std::uint16_t eVarType);
