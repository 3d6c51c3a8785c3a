// P-code emitters. Each builds one whole instruction and hands it to the
// compiled-file writer, which refuses it when it does not fit (nothing is
// written then), writes it at the current position and counts its words.
// Forward references are written as TKS_PLACEHOLDER words and patched later
// through the back-patching helpers at the end of this file.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysassert.h"
#include "tkslayout.h"
#include "tokpcodes.h"
#include "tokpcw.h"

static_assert(TOK_PCODE_STRCONST == TKS_STRCONST_PCODE, "the writer and the emitters share STRCONST");

namespace {

// The p-code number fills the low byte of the instruction word.
constexpr std::uint32_t MAX_PCODE_ID = 0xFF;
// Longest instruction the length field can describe.
constexpr std::size_t MAX_INSTRUCTION_WORDS = TKS_MAX_LEN_FIELD;
// 16-bit units of the 32-bit values that PUSHIMM and CASE carry.
constexpr std::uint16_t LONG_VALUE_UNITS = 2;
// Operands of CASE (jump word, value) and CASERANGE (jump word, low, high).
constexpr std::size_t CASE_OPERANDS = 1 + LONG_VALUE_UNITS;
constexpr std::size_t CASERANGE_OPERANDS = 1 + 2 * LONG_VALUE_UNITS;
// Built-in routines are numbered in two pages of 256: the first operand
// holds the number's low byte and the p-code tells the page.
constexpr std::uint16_t BUILTIN_PAGE_SIZE = 256;
constexpr std::uint16_t BUILTIN_MAX_ARG_FIELD = 255;  // each argument count fills one byte
// Context field of the complex variable-access forms and of DROP for
// complex items: complex values are counted as one item each.
constexpr std::uint16_t COMPLEX_ITEM_CONTEXT = 1;
constexpr std::uint16_t DROP_SIMPLE_UNITS_CONTEXT = 0;
// NEWREFERENCE packs type and space into one word: space in the high byte.
constexpr std::uint16_t MAX_BYTE_FIELD = 255;

// The page-0 and page-1 p-codes of built-in calls, in page order.
struct BuiltInPage {
    std::uint16_t nFunction;
    std::uint16_t nSubroutine;
};
constexpr BuiltInPage BUILTIN_PAGES[] = {
    {TOK_PCODE_BUILTFNC0, TOK_PCODE_BUILTSUB0},  // numbers 0..255
    {TOK_PCODE_BUILTFNC1, TOK_PCODE_BUILTSUB1},  // numbers 256..511
};

// Load or store.
enum class Access : std::uint8_t { Push, Pop };
// The local (L) complex form of each variable-access family; the space is
// added to it, and TOK_PCODE_SIMPLE_FORM_OFFSET more for the simple forms.
struct AccessCodes {
    std::uint16_t nThroughReference;  // no simple forms
    std::uint16_t nVariable;
    std::uint16_t nArray;
};
constexpr AccessCodes ACCESS_CODES[] = {
    {TOK_PCODE_IPUSHVARCL, TOK_PCODE_PUSHVARCL, TOK_PCODE_PUSHVARARRCL},  // Access::Push
    {TOK_PCODE_IPOPVARCL, TOK_PCODE_POPVARCL, TOK_PCODE_POPVARARRCL},     // Access::Pop
};

// The context's writer. The emitters are called by the parsers with the
// context that the line processor checked on entry.
[[gnu::always_inline]] inline TksWriter* WriterOf(TokContext* pCtx) { return &pCtx->msWriter; }

// The instruction word of a p-code with its context field and length; every
// field must fit (developer assertions).
[[gnu::always_inline]] inline std::uint16_t InstructionWord(std::uint32_t nPCodeId, std::uint32_t nContextField, std::uint32_t nLenField) {
    SYS_ASSERT_TEXT(nContextField <= TKS_MAX_CONTEXT_FIELD, "nContextField<=( 0x0F )");
    SYS_ASSERT_TEXT(nLenField <= TKS_MAX_LEN_FIELD, "nLenField<=( 0x0F )");
    SYS_ASSERT_TEXT(nPCodeId <= MAX_PCODE_ID, "nPCodeId<=0xFF");
    SYS_ASSERT_TEXT(nPCodeId != TOK_PCODE_NOP, "nPCodeId!=2");
    return TksMakeWord(static_cast<std::uint16_t>(nPCodeId), static_cast<std::uint16_t>(nContextField),
                       static_cast<std::uint16_t>(nLenField));
}

// Writes an instruction: its word, then the operands, or nOperands
// placeholders when pOperands is null.
ResultCode Emit(TokContext* pCtx, std::uint32_t nPCodeId, std::uint32_t nContextField,
                const std::uint16_t* pOperands, std::size_t nOperands) {
    TksWriter* pWriter = WriterOf(pCtx);
    const std::size_t nLen = nOperands + 1;
    std::array<std::uint16_t, MAX_INSTRUCTION_WORDS> aWords;  // only the first nLen are used
    aWords[0] = InstructionWord(nPCodeId, nContextField, static_cast<std::uint32_t>(nLen));
    if (nLen > aWords.size()) {
        return TOK_PCODE_WRITE_ERROR;  // only reached when a developer skips the assertion
    }
    if (pOperands != nullptr) {
        std::copy(pOperands, pOperands + nOperands, aWords.begin() + 1);
    } else {
        std::fill(aWords.begin() + 1, aWords.begin() + static_cast<std::ptrdiff_t>(nLen), TKS_PLACEHOLDER);
    }
    return TksPubWriteRecord(pWriter, std::span<const std::uint16_t>(aWords.data(), nLen));
}

// Emit with operands given in place.
ResultCode Emit(TokContext* pCtx, std::uint32_t nPCodeId, std::uint32_t nContextField,
                std::initializer_list<std::uint16_t> operands) {
    return Emit(pCtx, nPCodeId, nContextField, std::data(operands), operands.size());
}

// The high and low word of a 32-bit value, in the order they are written.
std::array<std::uint16_t, LONG_VALUE_UNITS> LongWords(std::int32_t nValue) {
    const auto nBits = static_cast<std::uint32_t>(nValue);
    return {static_cast<std::uint16_t>(nBits >> 16), static_cast<std::uint16_t>(nBits & 0xFFFF)};
}

// A simple value type as the typed instructions carry it in their context
// field (developer assertions otherwise).
void CheckSimpleType(std::uint16_t eVarType) {
    SYS_ASSERT_TEXT(eVarType != KVLTYPE_EMPTY, "eVarType!=KVLTYPE_EMPTY");
    SYS_ASSERT_TEXT(eVarType < KVLTYPE_COMPLEX_TYPE, "( (eVarType) < KVLTYPE_COMPLEX_TYPE )");
    SYS_ASSERT_TEXT(eVarType <= TKS_MAX_CONTEXT_FIELD, "eVarType<=( 0x0F )");
}

// A simple type whose values take two 16-bit units, as every 32-bit operand
// does (developer failure otherwise).
void CheckLongType(std::uint16_t eVarType) {
    CheckSimpleType(eVarType);
    if (KvlPubSizeOfInUI16(eVarType) != LONG_VALUE_UNITS) {
        SYS_FAIL("Unexpected var type");
    }
}

// A variable definition whose fields fit the instructions that carry them.
void CheckVarDef(const TokVarDef* pVarDef) {
    SYS_ASSERT(pVarDef != nullptr);
    SYS_ASSERT_TEXT((pVarDef->mVarType | KVLTYPE_REFTYPE_MASK) <= MAX_BYTE_FIELD,
                    "(pVarDef->mVarType | KVLTYPE_REFTYPE_MASK)<=255");
    SYS_ASSERT_TEXT(pVarDef->mMemSpace <= MAX_BYTE_FIELD, "pVarDef->mMemSpace<=255");
}

// The p-code of a variable-access family for the variable's space, in its
// complex or simple form.
std::uint32_t SpaceForm(std::uint16_t nLocalComplexForm, const TokVarDef* pVarDef, bool fSimple) {
    if (pVarDef->mMemSpace >= KVLVARSPACE_NUMOF) {
        SYS_FAIL("Unknown mem space type");
    }
    return std::uint32_t{nLocalComplexForm} + pVarDef->mMemSpace + (fSimple ? TOK_PCODE_SIMPLE_FORM_OFFSET : 0u);
}

// Load or store of a simple variable, or of the value behind a reference to
// a simple variable (a BYREF argument); TOK_TYPE_MISMATCH for a complex type.
ResultCode WriteSimpleAccess(TokContext* pCtx, Access eAccess, const TokVarDef* pVarDef) {
    CheckVarDef(pVarDef);
    const AccessCodes& codes = ACCESS_CODES[static_cast<std::size_t>(eAccess)];
    const std::uint16_t nBaseType = KvlBaseType(pVarDef->mVarType);
    if (KvlIsComplex(nBaseType)) {
        return TOK_TYPE_MISMATCH;
    }
    if ((pVarDef->mVarType & KVLTYPE_REFTYPE_MASK) != 0) {
        return Emit(pCtx, SpaceForm(codes.nThroughReference, pVarDef, false), KvlPubSizeOfInUI16(nBaseType),
                    {pVarDef->mnOffset});
    }
    return Emit(pCtx, SpaceForm(codes.nVariable, pVarDef, true), KvlPubSizeOfInBaseItems(pVarDef->mVarType),
                {pVarDef->mnOffset});
}

// Load or store of a complex variable (references included).
ResultCode WriteComplexAccess(TokContext* pCtx, Access eAccess, const TokVarDef* pVarDef) {
    CheckVarDef(pVarDef);
    SYS_ASSERT(KvlIsComplex(pVarDef->mVarType));
    const AccessCodes& codes = ACCESS_CODES[static_cast<std::size_t>(eAccess)];
    return Emit(pCtx, SpaceForm(codes.nVariable, pVarDef, false), COMPLEX_ITEM_CONTEXT, {pVarDef->mnOffset});
}

// Load or store of an array element whose index is on the stack.
ResultCode WriteArrayAccess(TokContext* pCtx, Access eAccess, const TokVarDef* pVarDef) {
    CheckVarDef(pVarDef);
    const AccessCodes& codes = ACCESS_CODES[static_cast<std::size_t>(eAccess)];
    const bool fSimple = !KvlIsComplex(pVarDef->mVarType);
    return Emit(pCtx, SpaceForm(codes.nArray, pVarDef, fSimple), KvlPubSizeOfInBaseItems(pVarDef->mVarType),
                {pVarDef->mnOffset, pVarDef->mArrayLength});
}

// Byte sink of the string-literal emitter: collects decoded bytes, refusing
// any beyond its bound.
struct BoundedBytes {
    std::vector<std::uint8_t>& maBytes;
    std::size_t mnMax;
};
bool CollectByte(void* pSinkCtx, std::uint8_t byte) {
    auto* pBuf = static_cast<BoundedBytes*>(pSinkCtx);
    if (pBuf->maBytes.size() >= pBuf->mnMax) {
        return false;
    }
    pBuf->maBytes.push_back(byte);
    return true;
}

}  // namespace

ResultCode TokPcwWriteOne(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField) {
    return Emit(pCtx, nPCodeId, nContextField, nullptr, 0);
}

ResultCode TokPcwWriteTwo(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                          std::uint16_t nOperand) {
    return Emit(pCtx, nPCodeId, nContextField, {nOperand});
}

ResultCode TokPcwWriteThree(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                            std::uint16_t nOperand1, std::uint16_t nOperand2) {
    return Emit(pCtx, nPCodeId, nContextField, {nOperand1, nOperand2});
}

ResultCode TokPcwWriteParms(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nContextField,
                            const std::uint16_t* pParms, std::uint16_t nNumOfParms) {
    SYS_ASSERT_TEXT(nNumOfParms > 0, "nNumOfParms>0");
    return Emit(pCtx, nPCodeId, nContextField, pParms, nNumOfParms);
}

ResultCode TokPcwWriteTypedAddrs(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t eVarType,
                                 const std::uint16_t* pAddrs, std::uint16_t nNumOfAddrs) {
    CheckSimpleType(eVarType);
    SYS_ASSERT_TEXT(nNumOfAddrs > 0, "nNumOfAddrs>0");
    return Emit(pCtx, nPCodeId, eVarType, pAddrs, nNumOfAddrs);
}

ResultCode TokPcwWriteJump(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t nTarget) {
    return Emit(pCtx, nPCodeId, 0, {nTarget});
}

ResultCode TokPcwReserveWords(TokContext* pCtx, std::uint16_t nNumOfWords) {
    TksWriter* pWriter = WriterOf(pCtx);
    SYS_ASSERT_TEXT(nNumOfWords > 0, "nNumOfWords>0");
    const std::vector<std::uint16_t> aWords(nNumOfWords, TKS_PLACEHOLDER);
    return TksPubWriteRecord(pWriter, aWords);
}

ResultCode TokPcwWriteBuiltInCall(TokContext* pCtx, bool fFunction, std::uint16_t nBuiltinNumber,
                                  std::uint16_t nSimpleVars, std::uint16_t nComplexVars) {
    SYS_ASSERT_TEXT(nSimpleVars <= BUILTIN_MAX_ARG_FIELD, "nSimpleVars<=255");
    SYS_ASSERT_TEXT(nComplexVars <= BUILTIN_MAX_ARG_FIELD, "nComplexVars<=255");
    const std::size_t nPage = nBuiltinNumber / BUILTIN_PAGE_SIZE;
    if (nPage >= std::size(BUILTIN_PAGES)) {
        SYS_FAIL("Unknown Built In Mask");
    }
    const std::uint16_t nPCodeId = fFunction ? BUILTIN_PAGES[nPage].nFunction : BUILTIN_PAGES[nPage].nSubroutine;
    const auto nLowByte = static_cast<std::uint16_t>(nBuiltinNumber % BUILTIN_PAGE_SIZE);
    const auto nArgSizes = static_cast<std::uint16_t>(nSimpleVars | (nComplexVars << 8));
    return Emit(pCtx, nPCodeId, 0, {nLowByte, nArgSizes});
}

ResultCode TokPcwWritePushImm(TokContext* pCtx, std::uint16_t eVarType, std::int32_t nValue) {
    CheckLongType(eVarType);
    const auto aValue = LongWords(nValue);
    return Emit(pCtx, TOK_PCODE_PUSHIMM, 0, aValue.data(), aValue.size());
}

ResultCode TokPcwWriteCase(TokContext* pCtx, std::uint16_t nPCodeId, std::uint16_t eVarType,
                           std::int32_t nValue1, std::int32_t nValue2) {
    SYS_ASSERT(nPCodeId == TOK_PCODE_CASE || nPCodeId == TOK_PCODE_CASERANGE);
    CheckLongType(eVarType);
    const auto aLow = LongWords(nValue1);
    const auto aHigh = LongWords(nValue2);
    // The jump word is patched by the block machinery when the next CASE or
    // the end of the SELECT is known.
    const std::array<std::uint16_t, CASERANGE_OPERANDS> aOperands{TKS_PLACEHOLDER, aLow[0], aLow[1], aHigh[0],
                                                                 aHigh[1]};
    const std::size_t nOperands = nPCodeId == TOK_PCODE_CASE ? CASE_OPERANDS : CASERANGE_OPERANDS;
    return Emit(pCtx, nPCodeId, eVarType, aOperands.data(), nOperands);
}

ResultCode TokPcwWriteSelect(TokContext* pCtx, std::uint16_t eVarType, std::uint16_t nCodePos) {
    CheckSimpleType(eVarType);
    SYS_ASSERT(nCodePos > 0);  // position 0 is the header, never a SELECT's
    return Emit(pCtx, TOK_PCODE_SELECT, eVarType, {static_cast<std::uint16_t>(nCodePos - 1)});
}

ResultCode TokPcwWriteStrConst(TokContext* pCtx, const RbfRingBuf* pString) {
    return TksPubWriteStrConst(WriterOf(pCtx), pString, true, TksStrForm::Fit);
}

ResultCode TokPcwWriteStrLiteral(TokContext* pCtx, const RbfRingBuf* pLiteral) {
    TksWriter* pWriter = WriterOf(pCtx);
    SYS_ASSERT(pLiteral != nullptr);
    // Decoding never yields more bytes than it reads, so the literal's
    // length bounds the temporary, the context's buffer for decoded literals.
    BoundedBytes decoded{pCtx->maDecodedLiteral, RbfPubGetDataLen(pLiteral)};
    decoded.maBytes.clear();
    decoded.maBytes.reserve(decoded.mnMax);
    std::uint16_t nBytes = 0;
    const ResultCode rc = TksPubDeEscapeRing(pLiteral, CollectByte, &decoded, &nBytes);
    if (rc != 0) {
        return rc;
    }
    RbfRingBuf sDecoded{};
    RbfPubInitFromBuffer(&sDecoded, decoded.maBytes.empty() ? nullptr : decoded.maBytes.data(), nBytes);
    return TksPubWriteStrConst(pWriter, &sDecoded, false, TksStrForm::Long);
}

ResultCode TokPcwWriteDrop(TokContext* pCtx, bool fComplex, std::uint16_t nDropItems) {
    if (!fComplex) {
        SYS_ASSERT_TEXT((nDropItems & 1) == 0, "(nDropItems&1)==0");
    }
    return Emit(pCtx, TOK_PCODE_DROP, fComplex ? COMPLEX_ITEM_CONTEXT : DROP_SIMPLE_UNITS_CONTEXT, {nDropItems});
}

ResultCode TokPcwWritePushVar(TokContext* pCtx, const TokVarDef* pVarDef) {
    return WriteSimpleAccess(pCtx, Access::Push, pVarDef);
}

ResultCode TokPcwWritePopVar(TokContext* pCtx, const TokVarDef* pVarDef) {
    return WriteSimpleAccess(pCtx, Access::Pop, pVarDef);
}

ResultCode TokPcwWritePushVarComplex(TokContext* pCtx, const TokVarDef* pVarDef) {
    return WriteComplexAccess(pCtx, Access::Push, pVarDef);
}

ResultCode TokPcwWritePopVarComplex(TokContext* pCtx, const TokVarDef* pVarDef) {
    return WriteComplexAccess(pCtx, Access::Pop, pVarDef);
}

ResultCode TokPcwWritePushVarArray(TokContext* pCtx, const TokVarDef* pVarDef) {
    return WriteArrayAccess(pCtx, Access::Push, pVarDef);
}

ResultCode TokPcwWritePopVarArray(TokContext* pCtx, const TokVarDef* pVarDef) {
    return WriteArrayAccess(pCtx, Access::Pop, pVarDef);
}

ResultCode TokPcwWriteNewReference(TokContext* pCtx, const TokVarDef* pVarDef) {
    CheckVarDef(pVarDef);
    const auto nTypeAndSpace =
        static_cast<std::uint16_t>((pVarDef->mVarType | KVLTYPE_REFTYPE_MASK) + (pVarDef->mMemSpace << 8));
    return Emit(pCtx, TOK_PCODE_NEWREFERENCE, 0, {pVarDef->mnOffset, nTypeAndSpace});
}

std::uint16_t TokPcwCurrentPos(TokContext* pCtx) { return TksPubGetPos(WriterOf(pCtx)->mpFile); }

ResultCode TokPcwPatchWord(TokContext* pCtx, std::uint16_t nPos, std::uint16_t nWord) {
    return TokPcwPatchWords(pCtx, nPos, &nWord, 1);
}

ResultCode TokPcwPatchWords(TokContext* pCtx, std::uint16_t nPos, const std::uint16_t* pWords,
                            std::uint16_t nCount) {
    const TksWriter* pWriter = WriterOf(pCtx);
    // A patch replaces words already written; one beyond them would leave
    // a gap in the file.
    SYS_ASSERT(std::uint32_t{nPos} + nCount <= pWriter->mnWordsWritten);
    return TksPubWriteWordsAt(pWriter->mpFile, nPos, pWords, nCount);
}
