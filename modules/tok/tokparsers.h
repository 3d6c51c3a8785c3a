// Statement parse functions named by the keyword table. Each receives the
// context and the keyword row of the statement's first token, compiles the
// rest of the statement and returns a result code.
#pragma once

#include "systypes.h"
#include "tokvocabulary.h"

struct TokContext;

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
