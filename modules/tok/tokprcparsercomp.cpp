// Block statements and the nest stack that pairs a block's opening
// statement with its later statements.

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

ResultCode TokPrcNestPush(TokContext*, std::uint16_t, ETokBlockType) { return TOK_TO_BE_CODED; }
ResultCode TokPrcNestPushTyped(TokContext*, std::uint16_t, ETokBlockType, std::uint16_t) { return TOK_TO_BE_CODED; }
ResultCode TokPrcNestPop(TokContext*, ETokBlockType, std::uint16_t*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcNestDrop(TokContext*) { return TOK_TO_BE_CODED; }
TokBlockInfo* TokPrcNestInnermost(TokContext*) { return nullptr; }

ResultCode TokPrcParseDO(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseIF(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseFOR(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseCASE(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseELSE(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseNEXT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseBREAK(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseENDIF(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseUNTIL(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseWHILE(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseELSEIF(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseSELECT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseCONTINUE(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseENDWHILE(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcParseENDSELECT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
