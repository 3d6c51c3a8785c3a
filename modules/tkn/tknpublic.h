// Token extraction: a line extract walks one source line and yields tokens on
// demand as views into the line (no token list is ever built), each with its
// length, its quick code and the white space that preceded it.
#pragma once

#include <cstdint>

#include "rbfpublic.h"
#include "systypes.h"

struct TknLineExtract {
    const RbfRingBuf* mpLine;    // the line being read; not owned
    std::uint16_t mnOffset;      // position of the next scan across both segments
    RbfRingBuf msToken;          // the current token, a view into the line
    std::int16_t mnSpaceCount;   // white-space bytes skipped before the token
    std::uint16_t mnTokenLen;    // 0 = no token (end of line or comment)
    std::uint16_t mnQuickCode;   // length (max 255) << 8 | upper-cased first byte
};

// Quick code of a name: length (at most 255) times 256 plus its upper-cased
// first byte. Vocabulary tables carry the same code in every row.
std::uint16_t TknPubQuickCode(const RbfRingBuf* pToken);

void TknPubLineExtractInit(TknLineExtract* pLineExtract, const RbfRingBuf* pSrcLine);
void TknPubLineExtractReset(TknLineExtract* pLineExtract);
ResultCode TknPubGetNextToken(TknLineExtract* pLineExtract);
ResultCode TknPubGetNextTokenNoComment(TknLineExtract* pLineExtract);
ResultCode TknPubPeekNextToken(TknLineExtract* pLineExtract);
ResultCode TknPubAcceptToken(TknLineExtract* pLineExtract);
ResultCode TknPubUngetToken(TknLineExtract* pLineExtract);
std::uint16_t TknPubGetOffset(const TknLineExtract* pLineExtract);
ResultCode TknPubSetOffset(TknLineExtract* pLineExtract, std::uint16_t nOffset);
std::uint16_t TknPubTokenHash(const TknLineExtract* pLineExtract);
bool TknPubIsStringToken(const RbfRingBuf* pToken);
bool TknPubIsAllDigits(const RbfRingBuf* pToken);
// 0 digit first; 1..4 for D', H', O', B'; -1 otherwise.
int TknPubGetConstantKind(const RbfRingBuf* pToken);
// Converts the integer constant that begins at the current token.
ResultCode TknPubParseInteger(TknLineExtract* pLineExtract, std::int32_t* pnValue);
// Takes the next token; an optional "-" or "+" token may precede the constant.
ResultCode TknPubParseSignedInteger(TknLineExtract* pLineExtract, std::int32_t* pnValue);

// Module start-up entries (empty).
void TknPubModuleCheck();
void TknPubModuleInit();
