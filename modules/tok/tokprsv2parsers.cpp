// Declarations: DIM, the declaration lists shared with routine parameter
// lists, the name check and the name cache.
//
// A declaration writes one DIM record per name into the compiled file,
// linked into the current chain (global in the main code, local inside a
// routine), and reserves its room in one of four memory blocks whose running
// offsets the writer keeps. Names are found by hash alone, so a local whose
// hash equals a global's under another spelling is refused: the name cache
// remembers every global name for that test.

#include "tokparsers.h"

#include <cstdint>
#include <new>
#include <string>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tknpublic.h"
#include "tkslayout.h"
#include "tkspublic.h"
#include "tokcontext.h"
#include "tokexp.h"
#include "tokpcodes.h"
#include "tokpcw.h"
#include "toksym.h"

namespace {

// Keyword ids of the passing modes.
constexpr std::uint16_t TOK_KW_BYREF = 24;
constexpr std::uint16_t TOK_KW_BYVAL = 25;

// Declarator flags, in the order the declarator sets them.
constexpr std::uint16_t DECL_FLAG_BYREF = 0x0001;
constexpr std::uint16_t DECL_FLAG_BYVAL = 0x0002;
constexpr std::uint16_t DECL_FLAG_NAME = 0x0004;
constexpr std::uint16_t DECL_FLAG_ARRAY = 0x0008;
constexpr std::uint16_t DECL_FLAG_AS = 0x0010;
constexpr std::uint16_t DECL_FLAG_AS_TYPE = 0x0020;

// A name of this many bytes or more is too long.
constexpr std::uint16_t TOK_NAME_MAX_LEN = 31;
// An array length must fit the 16-bit length word of its DIM record.
constexpr std::int32_t TOK_ARRAY_MAX_LEN = 0xFFFF;
// Block counters stay below this value, so that offsets never wrap.
constexpr std::uint32_t TOK_BLOCK_COUNTER_END = 0xFF00;

// One declared name, filled by the declarator.
struct TokVarDeclare {
    std::uint16_t mFlags;
    RbfRingBuf mName;  // a view into the line
    std::uint16_t meVarType;
    std::int32_t mArraySize;
    std::uint16_t mnHash;  // the name's hash
};

bool IsNameStart(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// The whole name, case kept, as the name cache stores it.
std::string NameText(const RbfRingBuf* pName) {
    std::string name;
    for (const RbfSegment& seg : pName->mBuffer) {
        if (seg.mnLen > 0) name.append(reinterpret_cast<const char*>(seg.u.mpuData), seg.mnLen);
    }
    return name;
}

bool IsInRoutine(const TokContext* pCtx) { return pCtx->msCurrentRoutine.mnStartPos != 0; }

// The block a value of eVarType takes in eSpace: complex for strings and
// every reference, simple otherwise.
TksBlock BlockFor(std::uint16_t eVarType, std::uint16_t eSpace) {
    const bool fComplex = KvlIsComplex(eVarType);
    if (eSpace == KVLVARSPACE_LOCAL) return fComplex ? TKS_BLOCK_LOCAL_COMPLEX : TKS_BLOCK_LOCAL_SIMPLE;
    return fComplex ? TKS_BLOCK_GLOBAL_COMPLEX : TKS_BLOCK_GLOBAL_SIMPLE;
}

// The array-length limit of a type's class ("$9" simple, "$10" string).
std::uint16_t ArrayLimitFor(const TokContext* pCtx, std::uint16_t eVarType) {
    return pCtx->msSettings.manLimit[KvlIsComplex(eVarType) ? TOK_LIMIT_COMPLEX_ARRAY : TOK_LIMIT_SIMPLE_ARRAY];
}

void NameCacheAdd(TokContext* pCtx, std::uint16_t nHash, const RbfRingBuf* pName) {
    pCtx->mNameCache.push_back(TokNameCacheEntry{nHash, NameText(pName)});
    TksPubSetHashBit(pCtx->manNameCacheHashes, nHash);
}

// name [ "[" constexpr "]" ]
ResultCode DeclareName(TokContext* pCtx, TokVarDeclare* pDecl, std::uint16_t nPermissions) {
    if (const ResultCode rc = TokPrsCheckName(pCtx); rc > 255) return rc;
    // The name is the current token: its hash is computed once for the
    // lookups and the record.
    const RbfRingBuf* pName = &pCtx->msLineExtract.msToken;
    pDecl->mName = *pName;
    pDecl->mnHash = TokSymNameHash(pCtx, pName);
    const ResultCode rcLabel = TokSymFindLabel(pCtx, pName, nullptr);
    if (rcLabel == SUCCESS) return TOK_NAME_DUPLICATEorCOLLISION;
    if (rcLabel != TOK_LABEL_MISSING) return rcLabel;
    const ResultCode rcVar = TokPrsFindVarForDeclare(pCtx, pName);
    if (rcVar == SUCCESS) return TOK_NAME_DUPLICATEorCOLLISION;
    if (rcVar != TKS_VARIABLE_UNKNOWN) return rcVar;
    pDecl->mFlags |= DECL_FLAG_NAME;
    pDecl->mArraySize = 1;

    bool fBracket = false;
    if (const ResultCode rc = TokTestChar(pCtx, '[', &fBracket); rc > 255 || !fBracket) return rc;
    if ((nPermissions & TOK_DECL_ALLOW_ARRAY) == 0) return TOK_ARRAY_NOT_ALLOWED;
    std::int32_t nSize = 0;
    if (const ResultCode rc = TokExpConstant(pCtx, &nSize); rc > 255) return rc;
    if (const ResultCode rc = TokExpectChar(pCtx, ']', TOK_MISSING_CLOSING_SQUARE_BRACKET); rc > 255) return rc;
    if (nSize < 0) return TOK_ARRAY_INDEX_NEGATIVE;
    if (nSize <= 1) return TOK_ARRAY_INDEX_0_OR_1;
    if (nSize > TOK_ARRAY_MAX_LEN) return TOK_ARRAY_INDEX_TOO_LARGE;
    pDecl->mArraySize = nSize;
    pDecl->mFlags |= DECL_FLAG_ARRAY;
    return SUCCESS;
}

// [ "AS" ( INTEGER | LONG | ULONG | STRING ) ]
ResultCode DeclareType(TokContext* pCtx, TokVarDeclare* pDecl) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    const RbfRingBuf* pToken = &pLineExtract->msToken;
    if (pLineExtract->mnTokenLen == 0 || TokIsTokenChar(pToken, ',') || TokIsTokenChar(pToken, ':') ||
        TokIsTokenChar(pToken, ')')) {
        const std::uint16_t nLen = RbfPubGetDataLen(&pDecl->mName);
        const bool fString = RbfPubGetChar(&pDecl->mName, static_cast<std::uint16_t>(nLen - 1)) == '$';
        pDecl->meVarType = fString ? KVLTYPE_STRING : KVLTYPE_SLONG;
        return SUCCESS;
    }
    if (const ResultCode rc = TokExpectKeyword(pCtx, TOK_KW_AS, TOK_UNEXPECTED_TOKEN_IN_VARDEC); rc > 255) return rc;
    pDecl->mFlags |= DECL_FLAG_AS;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_INCOMPLETE_STATEMENT;
    std::uint16_t eType = KVLTYPE_ILLEGAL;
    if (const ResultCode rc = TokPeekTypeKeyword(pCtx, &eType, KVLTYPE_ILLEGAL); rc > 255) return rc;
    if (eType == KVLTYPE_ILLEGAL) return TOK_UNKNOWN_VARIABLE_TYPE;
    pDecl->meVarType = eType;
    pDecl->mFlags |= DECL_FLAG_AS_TYPE;
    return SUCCESS;
}

// declarator := [ BYREF | BYVAL ] name [ "[" size "]" ] [ AS type ]
// No name read (mFlags without DECL_FLAG_NAME) when the item is empty.
ResultCode Declarator(TokContext* pCtx, TokVarDeclare* pDecl, std::uint16_t nPermissions) {
    *pDecl = TokVarDeclare{0, RbfRingBuf{}, KVLTYPE_EMPTY, 0, 0};
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return SUCCESS;
    const std::uint16_t nKeyword = TokGetKeywordEnum(pLineExtract);
    if (nKeyword == TOK_KW_BYREF || nKeyword == TOK_KW_BYVAL) {
        pDecl->mFlags |= nKeyword == TOK_KW_BYREF ? DECL_FLAG_BYREF : DECL_FLAG_BYVAL;
        if (const ResultCode rc = TknPubAcceptToken(pLineExtract); rc > 255) return rc;
        if ((nPermissions & TOK_DECL_ALLOW_BYXXX) == 0) return TOK_UNEXPECTED_BYXXX;
        // Nothing at all after the mode is left to the name check
        // (TOK_MISSING_NAME).
        if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    }
    // A list separator where the name should be: an empty item.
    if (TokIsTokenChar(&pLineExtract->msToken, ',') || TokIsTokenChar(&pLineExtract->msToken, ':')) return SUCCESS;
    if (const ResultCode rc = DeclareName(pCtx, pDecl, nPermissions); rc > 255) return rc;
    return DeclareType(pCtx, pDecl);
}

// A parameter's type as it is passed: BYREF or BYVAL as written, else by
// the context's default-by-reference flags.
std::uint16_t PassedType(const TokContext* pCtx, const TokVarDeclare* pDecl) {
    bool fByRef = false;
    if ((pDecl->mFlags & DECL_FLAG_BYREF) != 0) {
        fByRef = true;
    } else if ((pDecl->mFlags & DECL_FLAG_BYVAL) == 0) {
        const std::uint16_t nFlag = KvlIsComplex(pDecl->meVarType) ? TOK_FLAG_COMPLEX_BYREF : TOK_FLAG_SIMPLE_BYREF;
        fByRef = (pCtx->msSettings.mnFlags & nFlag) != 0;
    }
    return fByRef ? static_cast<std::uint16_t>(pDecl->meVarType | KVLTYPE_REFTYPE_MASK) : pDecl->meVarType;
}

// Reserves the declared name's room, writes its DIM record into the
// current chain and, for a global, remembers the name.
ResultCode DeclareOne(TokContext* pCtx, std::uint16_t eSpace, const TokVarDeclare* pDecl, std::uint16_t eVarType) {
    TksWriter* pWriter = &pCtx->msWriter;
    std::uint16_t& nCounter = pWriter->manBlockSize[BlockFor(eVarType, eSpace)];
    const bool fSimple = !KvlIsComplex(eVarType);
    if (fSimple && (nCounter & 1u) != 0) ++nCounter;  // a simple value starts at an even offset
    SYS_ASSERT(pDecl->mArraySize >= 1 && pDecl->mArraySize <= TOK_ARRAY_MAX_LEN);
    const auto nArraySize = static_cast<std::uint16_t>(pDecl->mArraySize);
    const std::uint16_t nHash = pDecl->mnHash;
    if (const ResultCode rc = TksPubWriteDim(pWriter, nCounter, eVarType, nHash, nArraySize, nullptr); rc > 255) {
        return rc;
    }
    if (eSpace == KVLVARSPACE_GLOBAL) {
        try {
            NameCacheAdd(pCtx, nHash, &pDecl->mName);
        } catch (const std::bad_alloc&) {
            return MALLOC_FAIL;
        }
    }
    const std::uint32_t nUnits = std::uint32_t{nArraySize} * (fSimple ? KvlPubSizeOfInUI16(eVarType) : 1u);
    const bool fTooLong = nArraySize > ArrayLimitFor(pCtx, eVarType);
    if (nCounter + nUnits >= TOK_BLOCK_COUNTER_END) {
        return fTooLong ? TOK_ARRAY_INDEX_TOO_LARGE : TOK_VAR_MEMSPACE_OVERFLOW;
    }
    nCounter = static_cast<std::uint16_t>(nCounter + nUnits);
    return fTooLong ? TOK_ARRAY_INDEX_TOO_LARGE : SUCCESS;
}

}  // namespace

// DIM declarator { "," declarator }
ResultCode TokPrsParseDIM(TokContext* pCtx, const TokRsrvdKey*) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    const std::uint16_t eSpace = IsInRoutine(pCtx) ? KVLVARSPACE_LOCAL : KVLVARSPACE_GLOBAL;
    std::uint16_t nCount = 0;
    if (const ResultCode rc = TokPrsV2DeclareList(pCtx, eSpace, &nCount, TOK_DECL_PERMS_DIM); rc > 255) return rc;
    if (nCount == 0) return TOK_INCOMPLETE_VAR_LIST;
    const std::uint16_t* pnSize = pCtx->msWriter.manBlockSize;
    const std::uint16_t* pnLimit = pCtx->msSettings.manLimit;
    const bool fOverflow =
        eSpace == KVLVARSPACE_GLOBAL
            ? (pnSize[TKS_BLOCK_GLOBAL_SIMPLE] > pnLimit[TOK_LIMIT_GLOBAL_SIMPLE] ||
               pnSize[TKS_BLOCK_GLOBAL_COMPLEX] > pnLimit[TOK_LIMIT_GLOBAL_COMPLEX])
            : (pnSize[TKS_BLOCK_LOCAL_SIMPLE] > pnLimit[TOK_LIMIT_LOCAL_SIMPLE] ||
               pnSize[TKS_BLOCK_LOCAL_COMPLEX] > pnLimit[TOK_LIMIT_LOCAL_COMPLEX]);
    return fOverflow ? TOK_VAR_MEMSPACE_OVERFLOW : SUCCESS;
}

// declaration-list := ")" (parameters only) | declarator { "," declarator }
ResultCode TokPrsV2DeclareList(TokContext* pCtx, std::uint16_t eSpace, std::uint16_t* pnCount,
                               std::uint16_t nPermissions) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC && pnCount != nullptr);
    // Records join the current chain: the local one exactly when declaring locals.
    SYS_ASSERT((eSpace == KVLVARSPACE_LOCAL) == (pCtx->msWriter.meCurrentChain == TksChain::Local));
    *pnCount = 0;
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); rc > 255) return rc;
    // An empty parameter list; in a DIM a ")" is read as a (bad) name.
    const bool fParameters = (nPermissions & TOK_DECL_ALLOW_BYXXX) != 0;
    if (fParameters && pLineExtract->mnTokenLen != 0 && TokIsTokenChar(&pLineExtract->msToken, ')')) return SUCCESS;
    const std::uint16_t nFirstDim = TokPcwCurrentPos(pCtx);
    for (;;) {
        TokVarDeclare sDecl{};
        if (const ResultCode rc = Declarator(pCtx, &sDecl, nPermissions); rc > 255) return rc;
        if ((sDecl.mFlags & DECL_FLAG_NAME) == 0) return TOK_INCOMPLETE_VAR_LIST;
        const std::uint16_t eVarType = fParameters ? PassedType(pCtx, &sDecl) : sDecl.meVarType;
        ++*pnCount;
        if (const ResultCode rc = DeclareOne(pCtx, eSpace, &sDecl, eVarType); rc > 255) return rc;
        TksPubSetDimHead(&pCtx->msWriter, nFirstDim);
        bool fComma = false;
        if (const ResultCode rc = TokTestChar(pCtx, ',', &fComma); rc > 255 || !fComma) return rc;
    }
}

// name, checked for use as a new variable or routine name
ResultCode TokPrsCheckName(TokContext* pCtx) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); rc > 255) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_MISSING_NAME;
    if (!IsNameStart(RbfPubGetChar(&pLineExtract->msToken, 0))) return TOK_ILLEGAL_NAME;
    const bool fReserved =
        pCtx->mpReservedWords != nullptr && TokFindEvent(pLineExtract, pCtx->mpReservedWords) != nullptr;
    if (fReserved || TokFindRsrvdKey(pLineExtract) != nullptr) return TOK_VARIABLE_NAME_IS_KEYWORD;
    if (pLineExtract->mnTokenLen >= TOK_NAME_MAX_LEN) return TOK_VARIABLE_NAME_TOO_LONG;
    return SUCCESS;
}

ResultCode TokPrsFindVarForDeclare(TokContext* pCtx, const RbfRingBuf* pName) {
    SYS_ASSERT(pCtx != nullptr && pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC && pName != nullptr);
    const std::uint16_t nHash = TokSymNameHash(pCtx, pName);
    if (!IsInRoutine(pCtx)) return TokSymFindDim(pCtx, TksChain::Global, nHash, nullptr);
    const ResultCode rc = TokSymFindDim(pCtx, TksChain::Local, nHash, nullptr);
    if (rc == TKS_VARIABLE_UNKNOWN && TokPrsNameCacheCollides(pCtx, nHash, pName)) {
        return TOK_NAME_DUPLICATEorCOLLISION;
    }
    return rc;
}

bool TokPrsNameCacheCollides(const TokContext* pCtx, std::uint16_t nHash, const RbfRingBuf* pName) {
    SYS_ASSERT(pCtx != nullptr && pName != nullptr);
    // Most locals share no hash with a global: they are answered without a
    // walk of the cache.
    if (!TksPubHashBit(pCtx->manNameCacheHashes, nHash)) return false;
    for (const TokNameCacheEntry& entry : pCtx->mNameCache) {
        if (entry.mnHash == nHash && !RbfPubIsEqualStringNoCase(pName, entry.mName.c_str())) return true;
    }
    return false;
}
