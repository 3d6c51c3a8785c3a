// P-code emitters: every instruction the compiler writes goes through these.
// Each checks that the whole instruction fits (TOK_PCODE_WRITE_OVERRUN, and
// then nothing is written), writes it at the current position, checks the
// words actually written (TOK_PCODE_WRITE_ERROR) and counts them. A field
// that does not fit its instruction (p-code number, 4-bit context, 4-bit
// length, argument counts, value types) is a broken internal contract and
// ends the process with a developer report.
#pragma once

#include <cstdint>

#include "rbfpublic.h"
#include "systypes.h"
#include "tokcontext.h"

// The instruction alone (length 1).
ResultCode TokPcwWriteOne(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField);
// The instruction with one operand word (length 2).
ResultCode TokPcwWriteTwo(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                          std::uint16_t nOperand);
// The instruction with two operand words (length 3).
ResultCode TokPcwWriteThree(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                            std::uint16_t nOperand1, std::uint16_t nOperand2);
// Operand words from pParms, or nNumOfParms placeholders when pParms is null.
ResultCode TokPcwWriteParms(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                            const std::uint16_t* pParms, std::uint16_t nNumOfParms);
// A simple value type in the context field and nNumOfAddrs address words
// from pAddrs, or placeholders when pAddrs is null.
ResultCode TokPcwWriteTypedAddrs(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t eVarType,
                                 const std::uint16_t* pAddrs, std::uint16_t nNumOfAddrs);
// Length 2, context 0; nTarget TKS_PLACEHOLDER for a jump patched later.
ResultCode TokPcwWriteJump(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nTarget);
// nNumOfWords placeholder words with no instruction word of their own.
ResultCode TokPcwReserveWords(TokContext* pCtx, std::uint16_t nNumOfWords);
// BUILTFNC0/BUILTSUB0 for numbers 0..255, BUILTFNC1/BUILTSUB1 for 256..511;
// the argument word holds the simple units (low byte) and the complex count.
ResultCode TokPcwWriteBuiltInCall(TokContext* pCtx, bool fFunction, std::uint16_t nBuiltinNumber,
                                  std::uint16_t nSimpleVars, std::uint16_t nComplexVars);
// PUSHIMM of a 32-bit value, high word first.
ResultCode TokPcwWritePushImm(TokContext* pCtx, std::uint16_t eVarType, std::int32_t nValue);
// nPCodeId TOK_PCODE_CASE or TOK_PCODE_CASERANGE (nValue2 used for ranges);
// the jump word after the instruction word is a placeholder.
ResultCode TokPcwWriteCase(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t eVarType,
                           std::int32_t nValue1, std::int32_t nValue2);
// SELECT carrying nCodePos minus 1.
ResultCode TokPcwWriteSelect(TokContext* pCtx, std::uint16_t eVarType, std::uint16_t nCodePos);
// STRCONST of a plain string, every byte upper-cased (the script name).
ResultCode TokPcwWriteStrConst(TokContext* pCtx, const RbfRingBuf* pString);
// STRCONST long form of a string literal through the escape decoder; the
// literal is decoded before the room check, so a literal that does not fit
// or has an invalid escape writes nothing.
ResultCode TokPcwWriteStrLiteral(TokContext* pCtx, const RbfRingBuf* pLiteral);
// fComplex: drop complex items (context 1) or simple units (context 0, even).
ResultCode TokPcwWriteDrop(TokContext* pCtx, bool fComplex, std::uint16_t nDropItems);
// Load / store of a simple variable, or through a reference to one (the
// IPUSHVARC / IPOPVARC forms); TOK_TYPE_MISMATCH for a complex base type.
ResultCode TokPcwWritePushVar(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePopVar(TokContext* pCtx, const TokVarDef* pVarDef);
// Load / store of a complex variable (context 1).
ResultCode TokPcwWritePushVarComplex(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePopVarComplex(TokContext* pCtx, const TokVarDef* pVarDef);
// Load / store of an array element whose index is on the stack.
ResultCode TokPcwWritePushVarArray(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePopVarArray(TokContext* pCtx, const TokVarDef* pVarDef);
// NEWREFERENCE to a variable: its offset, then (type | reference flag) plus
// 256 times its space.
ResultCode TokPcwWriteNewReference(TokContext* pCtx, const TokVarDef* pVarDef);

// Back-patching helpers. The current code position (word index); words
// already written replaced at nPos, the position kept where it was.
std::uint16_t TokPcwCurrentPos(TokContext* pCtx);
ResultCode TokPcwPatchWord(TokContext* pCtx, std::uint16_t nPos, std::uint16_t nWord);
ResultCode TokPcwPatchWords(TokContext* pCtx, std::uint16_t nPos, const std::uint16_t* pWords,
                            std::uint16_t nCount);
