// P-code emitters: every instruction the compiler writes goes through these.
// Each checks that the whole instruction fits (TOK_PCODE_WRITE_OVERRUN, and
// then nothing is written), writes it at the current position, checks the
// words actually written (TOK_PCODE_WRITE_ERROR) and counts them.
#pragma once

#include <cstdint>

#include "rbfpublic.h"
#include "systypes.h"
#include "tokcontext.h"

ResultCode TokPcwWriteOne(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField);
ResultCode TokPcwWriteTwo(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                          std::uint16_t nOperand);
ResultCode TokPcwWriteThree(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                            std::uint16_t nOperand1, std::uint16_t nOperand2);
// Operand words from pParms, or nNumOfParms placeholders when pParms is null.
ResultCode TokPcwWriteParms(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                            const std::uint16_t* pParms, std::uint16_t nNumOfParms);
ResultCode TokPcwWriteTypedAddrs(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t eVarType,
                                 const std::uint16_t* pAddrs, std::uint16_t nNumOfAddrs);
// Length 2, context 0; nTarget TKS_PLACEHOLDER for a jump patched later.
ResultCode TokPcwWriteJump(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nTarget);
ResultCode TokPcwReserveWords(TokContext* pCtx, std::uint16_t nNumOfWords);
ResultCode TokPcwWriteBuiltInCall(TokContext* pCtx, bool fFunction, std::uint16_t nBuiltinNumber,
                                  std::uint16_t nSimpleVars, std::uint16_t nComplexVars);
ResultCode TokPcwWritePushImm(TokContext* pCtx, std::uint16_t eVarType, std::int32_t nValue);
// nPCodeId TOK_PCODE_CASE or TOK_PCODE_CASERANGE (nValue2 used for ranges).
ResultCode TokPcwWriteCase(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t eVarType,
                           std::int32_t nValue1, std::int32_t nValue2);
ResultCode TokPcwWriteSelect(TokContext* pCtx, std::uint16_t eVarType, std::uint16_t nCodePos);
// STRCONST of a plain string, every byte upper-cased (the script name).
ResultCode TokPcwWriteStrConst(TokContext* pCtx, const RbfRingBuf* pString);
// STRCONST long form of a string literal through the escape decoder; the
// literal is decoded before the room check, so a literal that does not fit
// or has an invalid escape writes nothing.
ResultCode TokPcwWriteStrLiteral(TokContext* pCtx, const RbfRingBuf* pLiteral);
// nComplex: drop complex items (context 1) or simple units (context 0, even).
ResultCode TokPcwWriteDrop(TokContext* pCtx, bool fComplex, std::uint16_t nDropItems);
ResultCode TokPcwWritePushVar(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePopVar(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePushVarComplex(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePopVarComplex(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePushVarArray(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWritePopVarArray(TokContext* pCtx, const TokVarDef* pVarDef);
ResultCode TokPcwWriteNewReference(TokContext* pCtx, const TokVarDef* pVarDef);

// Back-patching helpers.
std::uint16_t TokPcwCurrentPos(TokContext* pCtx);
ResultCode TokPcwPatchWord(TokContext* pCtx, std::uint16_t nPos, std::uint16_t nWord);
ResultCode TokPcwPatchWords(TokContext* pCtx, std::uint16_t nPos, const std::uint16_t* pWords,
                            std::uint16_t nCount);
