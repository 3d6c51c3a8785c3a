// Declarations: DIM, the declaration lists shared with routine parameter
// lists, the name check and the name cache.

#include "tokparsers.h"

#include <cstdint>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tokcontext.h"
#include "tokexp.h"
#include "tokpcodes.h"
#include "tokpcw.h"
#include "toksym.h"

ResultCode TokPrsParseDIM(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsV2DeclareList(TokContext*, std::uint16_t, std::uint16_t*, std::uint16_t) { return TOK_TO_BE_CODED; }
ResultCode TokPrsCheckName(TokContext*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsFindVarForDeclare(TokContext*, const RbfRingBuf*) { return TOK_TO_BE_CODED; }
bool TokPrsNameCacheCollides(const TokContext*, std::uint16_t, const RbfRingBuf*) { return false; }
