// Statement parsers. Parsers of statements that this compiler does not
// translate yet refuse the statement with TOK_TO_BE_CODED.

#include "tokparsers.h"

#include "kvgresultcodes.h"

ResultCode TokPrsParseBP(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseSTOP(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseDIM(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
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
ResultCode TokPrsParsePRINT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseSPRINT(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseBUILTinSUB(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
ResultCode TokPrsParseBUILTinFUNC(TokContext*, const TokRsrvdKey*) { return TOK_TO_BE_CODED; }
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
