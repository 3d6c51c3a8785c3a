// User routines and what refers to them: SUB and FUNCTION definitions,
// their ends and exits, calls, event and error handlers.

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

ResultCode TokPrsParseSUB(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseFUNCTION(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseENDSUB(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseENDFUNC(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseEXITSUB(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseEXITFUNC(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseONERROR(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseONEVENT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseWAITEVENT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseTHROWEVENT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrcCompileUserCall(TokContext*, const TokLabelInfo*, std::uint16_t) { return TOK_TO_BE_CODED; }
