// Public operations of the compiler: open a context for an output file,
// compile one expanded source line at a time, check the end of input, close.
#pragma once

#include <cstdint>

#include "rbfpublic.h"
#include "systypes.h"
#include "tkslayout.h"
#include "tokvocabulary.h"

struct TokContext;

// The driver requests this many words for a compiled program.
constexpr std::uint16_t TOK_MAX_PCODE_WORDS = 0xFF00;
// Bounds a caller may request: the compiled file's own.
constexpr std::uint16_t TOK_MIN_PCODE_WORDS = TKS_MIN_CAPACITY_WORDS;
constexpr std::uint16_t TOK_MAX_PCODE_LIMIT = TKS_MAX_CAPACITY_WORDS;

// Close flags.
constexpr std::uint16_t TOK_CLOSE_FINISH = 0;   // finish the file and store it
constexpr std::uint16_t TOK_CLOSE_DISCARD = 1;  // store nothing, leave the disk alone

// Opens a context and creates the compiled file with its header and name.
ResultCode TokPubOpen(std::uint32_t nMedium, const RbfRingBuf* pOutName, std::uint16_t nMaxPCodeWords,
                      const TokSymbolicDef* pReservedWords, TokContext** ppCtx);
// Compiles every statement of one expanded line.
ResultCode TokPubProcessLine(TokContext* pCtx, const RbfRingBuf* pLine);
// TOK_CANNOT_END_IN_ROUTINE_BLOCK or TOK_OPEN_CODE_BLOCK when something is open.
ResultCode TokPubCheckEndOfInput(TokContext* pCtx);
// Finishes and stores the file (or discards it), frees the context and
// clears *ppCtx. Returns the finishing result, or the store failure.
ResultCode TokPubClose(TokContext** ppCtx, std::uint16_t nCloseFlag);
// Column where the last token read begins (for the error report marker).
std::uint16_t TokPubMarkerColumn(const TokContext* pCtx);

// Module start-up entries (empty).
void TokPubModuleCheck();
void TokPubModuleInit();
