// Block statements and the nest stack that pairs a block's opening
// statement with its later statements.
//
// Code goes straight into the compiled file, so a jump whose target is not
// known yet is a placeholder patched once later. To keep patches few, a loop
// or SELECT opens with a JMPNEVER (never taken) whose operand words are
// address slots filled in once; every BREAK, CONTINUE, ELSE, ELSEIF, NEXT and
// end of a case body is then a JMPIC through one of those slots and needs no
// patch of its own. The nest stack remembers, per open block, the address
// the later statements of the block work from.

#include "tokparsers.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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
#include "tokvocabulary.h"

namespace {

// A block entry's info word: the block type in its low four bits, the
// selector's value type of a SELECT's entries in its high byte.
constexpr std::uint16_t BLOCK_TYPE_BITS = 0x000F;
constexpr unsigned VALUE_TYPE_SHIFT = 8;
constexpr std::uint16_t MAX_VALUE_TYPE = 0xFF;

// IF and ELSEIF: the JMPEQ at P carries the false-branch slot at P + 1 and,
// for the IF, the end slot at P + 2.
constexpr std::uint16_t IF_FALSE_SLOT = 1;
constexpr std::uint16_t IF_END_SLOT = 2;
constexpr std::uint16_t IF_JUMP_SLOTS = 2;
constexpr std::uint16_t ELSEIF_JUMP_SLOTS = 1;

// WHILE: the JMPEQ at W carries the exit at W + 1 and the start of the
// condition code at W + 2.
constexpr std::uint16_t WHILE_EXIT_SLOT = 1;
constexpr std::uint16_t WHILE_START_SLOT = 2;
// ENDWHILE's JMP is two words: the exit is the address behind it.
constexpr std::uint16_t JUMP_WORDS = 2;

// DO: one slot, just before the first word of the body, for the exit.
constexpr std::uint16_t DO_SLOTS = 1;
constexpr std::uint16_t DO_EXIT_SLOT_BEFORE_BODY = 1;

// FOR: the JMPNEVER at F holds the increment code, the body and the exit.
constexpr std::uint16_t FOR_SLOTS = 3;
constexpr std::uint16_t FOR_INCREMENT_SLOT = 1;
constexpr std::uint16_t FOR_BODY_SLOT = 2;
constexpr std::uint16_t FOR_EXIT_SLOT = 3;
constexpr std::int32_t FOR_DEFAULT_STEP = 1;

// SELECT at S: JMPNEVER with the exit slot S + 1 and the first-case slot
// S + 2, a JMP at S + 3 over the selector code (its operand at S + 4), and
// the selector code from S + 5.
constexpr std::uint16_t SELECT_SLOTS = 2;
constexpr std::uint16_t SELECT_EXIT_SLOT = 1;
constexpr std::uint16_t SELECT_FIRST_CASE_SLOT = 2;
constexpr std::uint16_t SELECT_SKIP_OPERAND = 4;
constexpr std::uint16_t SELECT_SELECTOR_CODE = 5;

// Case instructions. Short form: the instruction word, the link to the next
// case instruction, the values. Long form (a list; length field 0): the
// instruction word, the count of the words after the instruction word (the
// count word included), the link, the values. Every value takes two words,
// high half first. A case entry of the nest stack holds the address whose
// next word is the link: the instruction in short form, the count word in
// long form.
constexpr std::uint16_t CASE_LINK_AFTER_ENTRY = 1;
constexpr std::uint16_t CASE_LONG_HEAD_WORDS = 3;  // instruction word, count, link
constexpr std::uint16_t CASE_LONG_COUNT_POS = 1;
constexpr std::uint16_t CASE_LONG_LINK_POS = 2;
constexpr std::uint16_t CASE_SHORT_LINK_POS = 1;
constexpr std::uint16_t CASE_SHORT_HEAD_WORDS = 2;  // instruction word, link
constexpr std::uint16_t CASE_LONG_FORM_LEN = 0;
constexpr std::uint16_t CASE_VALUE_WORDS = 2;

// Every address a case chain can hold, for the walk that must stop at an
// address it has seen before.
constexpr std::size_t CODE_ADDRESSES = 0x10000;

// The context's nest stack; it is never used after a failed operation, so
// the top index stays below the depth here.
TokNestStack* NestOf(TokContext* pCtx) {
    SYS_ASSERT(pCtx != nullptr);
    SYS_ASSERT(pCtx->mnMagicNumber == TOK_CONTEXT_MAGIC);
    SYS_ASSERT(pCtx->msNest.mTos < TOK_NEST_DEPTH);
    return &pCtx->msNest;
}

ETokBlockType BlockType(const TokBlockInfo& sBlock) {
    return static_cast<ETokBlockType>(sBlock.mInfo & BLOCK_TYPE_BITS);
}

std::uint16_t BlockValueType(const TokBlockInfo& sBlock) { return sBlock.mInfo >> VALUE_TYPE_SHIFT; }

void SetBlockType(TokBlockInfo* pBlock, ETokBlockType eBlockType) {
    pBlock->mInfo = static_cast<std::uint16_t>((pBlock->mInfo & ~BLOCK_TYPE_BITS) | eBlockType);
}

// Index of the innermost entry that is not an IF, or -1.
int InnermostIndex(const TokNestStack& sNest) {
    int nIndex = sNest.mTos;
    while (nIndex >= 0 && BlockType(sNest.maBlock[nIndex]) == ETOK_BLOCK_IF) --nIndex;
    return nIndex;
}

// Writes the current position into the word at nPos.
ResultCode PatchHere(TokContext* pCtx, std::uint16_t nPos) {
    return TokPcwPatchWord(pCtx, nPos, TokPcwCurrentPos(pCtx));
}

// JMPIC: a jump to the address that the code word at nSlot holds.
ResultCode WriteJumpVia(TokContext* pCtx, std::uint16_t nSlot) {
    return TokPcwWriteJump(pCtx, TOK_PCODE_JMPIC, nSlot);
}

// The word at nPos of the code written so far; where code goes stays put.
ResultCode ReadWord(TokContext* pCtx, std::uint16_t nPos, std::uint16_t* pnWord) {
    return TksPubReadWordAt(pCtx->msWriter.mpFile, nPos, pnWord);
}

// [INTEGER | LONG | ULONG]: the type a condition or selector is compiled
// with, KVLTYPE_EMPTY when no keyword stands there.
ResultCode ReadValueTypeKeyword(TokContext* pCtx, std::uint16_t* peVarType) {
    if (const ResultCode rc = TokPeekTypeKeyword(pCtx, peVarType, KVLTYPE_EMPTY); RcIsFailure(rc)) return rc;
    if (KvlIsComplex(*peVarType)) return TOK_TYPE_MISMATCH;
    return SUCCESS;
}

// condition = [INTEGER | LONG | ULONG] expression; *peVarType gets the type
// the expression settled on.
ResultCode CompileCondition(TokContext* pCtx, std::uint16_t* peVarType) {
    if (const ResultCode rc = ReadValueTypeKeyword(pCtx, peVarType); RcIsFailure(rc)) return rc;
    return TokExpCompile(pCtx, peVarType);
}

// The keyword id of the next token, taken when it is one of the two given;
// *pfFirst tells which. Otherwise nothing is taken and nFailCode returned.
ResultCode ExpectOneOfKeywords(TokContext* pCtx, std::uint16_t nFirst, std::uint16_t nSecond, bool* pfFirst,
                               ResultCode nFailCode) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); RcIsFailure(rc)) return rc;
    const std::uint16_t nKeyword = pLineExtract->mnTokenLen == 0 ? 0 : TokGetKeywordEnum(pLineExtract);
    if (nKeyword == 0 || (nKeyword != nFirst && nKeyword != nSecond)) return nFailCode;
    *pfFirst = nKeyword == nFirst;
    return TknPubAcceptToken(pLineExtract);
}

// ---- IF ----

// Ends the branch before an ELSEIF or ELSE: a JMPIC through the end slot,
// and the previous false-branch slot pointed at what follows. *pnEnd gets
// the end slot.
ResultCode CloseIfBranch(TokContext* pCtx, std::uint16_t* pnEnd) {
    if (const ResultCode rc = TokPrcNestPop(pCtx, ETOK_BLOCK_IF, pnEnd); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = WriteJumpVia(pCtx, *pnEnd); RcIsFailure(rc)) return rc;
    std::uint16_t nFalseSlot = 0;
    if (const ResultCode rc = TokPrcNestPop(pCtx, ETOK_BLOCK_IF, &nFalseSlot); RcIsFailure(rc)) return rc;
    return PatchHere(pCtx, nFalseSlot);
}

// ---- FOR ----

// For an array named as the loop variable, the element that a constant
// index after the name selects, so that the loop addresses that element
// directly. Anything else leaves the variable as it is and the assignment
// reports what is wrong. The line is put back where it was.
void AddressLoopElement(TokContext* pCtx, TokVarDef* pVarDef) {
    if (pVarDef->mArrayLength <= 1) return;
    const TknLineExtract sSaved = pCtx->msLineExtract;
    bool fBracket = false;
    std::int32_t nIndex = 0;
    if (!RcIsFailure(TokTestChar(pCtx, '[', &fBracket)) && fBracket &&
        !RcIsFailure(TokExpConstant(pCtx, &nIndex)) && nIndex >= 0 && nIndex < pVarDef->mArrayLength) {
        const auto nUnits = static_cast<std::uint32_t>(nIndex) * KvlPubSizeOfInBaseItems(pVarDef->mVarType);
        pVarDef->mnOffset = static_cast<std::uint16_t>(pVarDef->mnOffset + nUnits);
        pVarDef->mArrayLength = 1;
    }
    pCtx->msLineExtract = sSaved;
}

// name [ "[" constant "]" ] = start: the loop's start assignment; *pVarDef
// gets the variable (or element) the loop counts with.
ResultCode CompileLoopStart(TokContext* pCtx, TokVarDef* pVarDef) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); RcIsFailure(rc)) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_VARIABLE_EXPECTED;
    const ResultCode rcFind = TokSymFindVar(pCtx, &pLineExtract->msToken, pVarDef);
    if (rcFind == TKS_VARIABLE_UNKNOWN) return TOK_VARIABLE_EXPECTED;
    if (RcIsFailure(rcFind)) return rcFind;
    const TokVarDef sWhole = *pVarDef;
    AddressLoopElement(pCtx, pVarDef);
    return TokPrcCompileAssignment(pCtx, &sWhole, false);
}

// [STEP expression]: the step, 1 when the statement ends after the limit.
ResultCode CompileLoopStep(TokContext* pCtx, std::uint16_t eVarType) {
    bool fEnd = false;
    if (const ResultCode rc = TokPeekStatementEnd(pCtx, &fEnd); RcIsFailure(rc)) return rc;
    if (fEnd) return TokPcwWritePushImm(pCtx, eVarType, FOR_DEFAULT_STEP);
    if (const ResultCode rc = TokExpectKeyword(pCtx, TOK_KW_STEP, TOK_EXPECTING_STEP); RcIsFailure(rc)) return rc;
    return TokExpCompile(pCtx, &eVarType);
}

// The loop test at T (variable against the limit, into the body or out
// through the slots of the JMPNEVER at F), the increment code, and the
// jump back to the test. The body starts behind them.
ResultCode CompileLoopControl(TokContext* pCtx, std::uint16_t nFor, const TokVarDef& sVarDef, bool fUp) {
    const std::uint16_t nTest = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPcwWritePushVar(pCtx, &sVarDef); RcIsFailure(rc)) return rc;
    std::uint16_t eVarType = KvlBaseType(sVarDef.mVarType);
    if (const ResultCode rc = TokExpCompile(pCtx, &eVarType); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPcwWriteOne(pCtx, fUp ? TOK_PCODE_LE : TOK_PCODE_GE, eVarType); RcIsFailure(rc)) {
        return rc;
    }
    const std::uint16_t nBodySlot = nFor + FOR_BODY_SLOT;
    if (const ResultCode rc = TokPcwWriteTypedAddrs(pCtx, TOK_PCODE_JMPNEIC, eVarType, &nBodySlot, 1);
        RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = WriteJumpVia(pCtx, nFor + FOR_EXIT_SLOT); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = PatchHere(pCtx, nFor + FOR_INCREMENT_SLOT); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPcwWritePushVar(pCtx, &sVarDef); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = CompileLoopStep(pCtx, eVarType); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPcwWriteOne(pCtx, fUp ? TOK_PCODE_ADD : TOK_PCODE_SUBTRACT, eVarType);
        RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = TokPcwWritePopVar(pCtx, &sVarDef); RcIsFailure(rc)) return rc;
    return TokPcwWriteJump(pCtx, TOK_PCODE_JMP, nTest);
}

// ---- CASE ----

// How a CASE line gives its values.
enum class CaseForm : std::uint8_t { Single, Range, List };

// The values of one case instruction as closed intervals of the selector's
// order: a range is one interval, every single value one of its own.
struct CaseSpan {
    std::int64_t mnLow;
    std::int64_t mnHigh;
};

// A 32-bit case value in the order of the selector type: unsigned for
// ULONG, signed otherwise.
std::int64_t OrderOf(std::int32_t nValue, bool fUnsigned) {
    return fUnsigned ? std::int64_t{static_cast<std::uint32_t>(nValue)} : std::int64_t{nValue};
}

bool Overlap(const CaseSpan& sA, const CaseSpan& sB) { return sA.mnHigh >= sB.mnLow && sB.mnHigh >= sA.mnLow; }

// Writes one case value: high half first.
ResultCode WriteCaseValue(TokContext* pCtx, std::int32_t nValue) {
    const auto nBits = static_cast<std::uint32_t>(nValue);
    const std::array<std::uint16_t, CASE_VALUE_WORDS> aWords{static_cast<std::uint16_t>(nBits >> 16),
                                                            static_cast<std::uint16_t>(nBits & 0xFFFF)};
    return TksPubWriteRecord(&pCtx->msWriter, aWords);
}

// Reads one case value back from nPos.
ResultCode ReadCaseValue(TokContext* pCtx, std::uint16_t nPos, std::int32_t* pnValue) {
    std::uint16_t nHigh = 0;
    std::uint16_t nLow = 0;
    if (const ResultCode rc = ReadWord(pCtx, nPos, &nHigh); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = ReadWord(pCtx, static_cast<std::uint16_t>(nPos + 1), &nLow); RcIsFailure(rc)) return rc;
    *pnValue = static_cast<std::int32_t>((std::uint32_t{nHigh} << 16) | nLow);
    return SUCCESS;
}

// value { "," value } after the first value and its ",": the long-form
// CASE, three placeholders first and every value written as it is read,
// then the instruction word and the count patched in. pValues collects the
// values.
ResultCode WriteCaseList(TokContext* pCtx, std::uint16_t eVarType, std::int32_t nFirst,
                         std::vector<std::int32_t>* pValues) {
    SYS_ASSERT(eVarType <= TKS_MAX_CONTEXT_FIELD);
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    const std::uint16_t nInstr = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPcwReserveWords(pCtx, CASE_LONG_HEAD_WORDS); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = WriteCaseValue(pCtx, nFirst); RcIsFailure(rc)) return rc;
    pValues->push_back(nFirst);
    for (;;) {
        std::int32_t nValue = 0;
        if (const ResultCode rc = TokExpConstant(pCtx, &nValue); RcIsFailure(rc)) return rc;
        if (const ResultCode rc = WriteCaseValue(pCtx, nValue); RcIsFailure(rc)) return rc;
        pValues->push_back(nValue);
        if (const ResultCode rc = TknPubGetNextToken(pLineExtract); RcIsFailure(rc)) return rc;
        if (pLineExtract->mnTokenLen == 0) break;
        if (!TokIsTokenChar(&pLineExtract->msToken, ',')) return TOK_UNEXPECTED_TOKEN_IN_CMD;
    }
    const auto nCount = static_cast<std::uint16_t>(CASE_VALUE_WORDS * pValues->size() + CASE_VALUE_WORDS);
    const std::array<std::uint16_t, 2> aHead{TksMakeWord(TOK_PCODE_CASE, eVarType, CASE_LONG_FORM_LEN), nCount};
    return TokPcwPatchWords(pCtx, nInstr, aHead.data(), static_cast<std::uint16_t>(aHead.size()));
}

// What the case walk found at one address.
struct EarlierCase {
    bool mfCase;           // false: no case instruction stands there
    bool mfClash;          // one of its values meets one of the new spans
    std::uint16_t mnLink;  // the next case instruction
};

// Reads the case instruction at nAddr and compares its values with the new
// instruction's spans.
ResultCode ReadEarlierCase(TokContext* pCtx, std::uint16_t nAddr, std::span<const CaseSpan> aNew,
                           bool fUnsigned, EarlierCase* pFound) {
    *pFound = EarlierCase{false, false, TKS_PLACEHOLDER};
    std::uint16_t nWord = 0;
    if (const ResultCode rc = ReadWord(pCtx, nAddr, &nWord); RcIsFailure(rc)) return rc;
    const std::uint16_t nPCode = TksPCodeOf(nWord);
    if (nPCode != TOK_PCODE_CASE && nPCode != TOK_PCODE_CASERANGE) return SUCCESS;
    std::uint32_t nValues = 0;
    std::uint32_t nFirstValue = 0;
    std::uint16_t nLinkPos = 0;
    if (TksLenOf(nWord) == CASE_LONG_FORM_LEN) {
        std::uint16_t nCount = 0;
        const auto nCountPos = static_cast<std::uint16_t>(nAddr + CASE_LONG_COUNT_POS);
        if (const ResultCode rc = ReadWord(pCtx, nCountPos, &nCount); RcIsFailure(rc)) return rc;
        nLinkPos = static_cast<std::uint16_t>(nAddr + CASE_LONG_LINK_POS);
        nFirstValue = std::uint32_t{nAddr} + CASE_LONG_HEAD_WORDS;
        nValues = nCount > CASE_VALUE_WORDS ? (nCount - CASE_VALUE_WORDS) / CASE_VALUE_WORDS : 0;
    } else {
        const std::uint16_t nLen = TksLenOf(nWord);
        nLinkPos = static_cast<std::uint16_t>(nAddr + CASE_SHORT_LINK_POS);
        nFirstValue = std::uint32_t{nAddr} + CASE_SHORT_HEAD_WORDS;
        nValues = nLen > CASE_SHORT_HEAD_WORDS ? (nLen - CASE_SHORT_HEAD_WORDS) / CASE_VALUE_WORDS : 0;
    }
    if (const ResultCode rc = ReadWord(pCtx, nLinkPos, &pFound->mnLink); RcIsFailure(rc)) return rc;
    pFound->mfCase = true;
    std::vector<std::int64_t> aValues;
    for (std::uint32_t n = 0; n < nValues; ++n) {
        const std::uint32_t nPos = nFirstValue + n * CASE_VALUE_WORDS;
        if (nPos + 1 >= CODE_ADDRESSES) return TKS_FILE_READ_ERROR;
        std::int32_t nValue = 0;
        if (const ResultCode rc = ReadCaseValue(pCtx, static_cast<std::uint16_t>(nPos), &nValue); RcIsFailure(rc)) {
            return rc;
        }
        aValues.push_back(OrderOf(nValue, fUnsigned));
    }
    std::vector<CaseSpan> aOld;
    if (nPCode == TOK_PCODE_CASERANGE && aValues.size() >= 2) {
        aOld.push_back(CaseSpan{aValues[0], aValues[1]});
    } else {
        for (const std::int64_t nValue : aValues) aOld.push_back(CaseSpan{nValue, nValue});
    }
    for (const CaseSpan& sOld : aOld) {
        for (const CaseSpan& sNew : aNew) {
            if (Overlap(sOld, sNew)) pFound->mfClash = true;
        }
    }
    return SUCCESS;
}

// Compares the new case instruction at nNewInstr with every earlier one of
// the SELECT at nSelect, found by following the chain from the first-case
// slot through the link words. The walk also ends at a placeholder link, at
// an address it has already seen, or at a word that is no case instruction,
// so a damaged chain ends it rather than hang it.
ResultCode CheckCaseDuplicates(TokContext* pCtx, std::uint16_t nSelect, std::uint16_t nNewInstr,
                               std::span<const CaseSpan> aNew, bool fUnsigned) {
    std::uint16_t nAddr = 0;
    const auto nFirstSlot = static_cast<std::uint16_t>(nSelect + SELECT_FIRST_CASE_SLOT);
    if (const ResultCode rc = ReadWord(pCtx, nFirstSlot, &nAddr); RcIsFailure(rc)) return rc;
    const auto pSeen = std::make_unique<std::bitset<CODE_ADDRESSES>>();
    while (nAddr != nNewInstr && nAddr != TKS_PLACEHOLDER && !pSeen->test(nAddr)) {
        pSeen->set(nAddr);
        EarlierCase sFound{};
        if (const ResultCode rc = ReadEarlierCase(pCtx, nAddr, aNew, fUnsigned, &sFound); RcIsFailure(rc)) return rc;
        if (!sFound.mfCase) break;
        if (sFound.mfClash) return TOK_CASE_DUPLICATE;
        nAddr = sFound.mnLink;
    }
    return SUCCESS;
}

// The case-value index of the SELECT at nSelect, made when its first case
// is checked.
TokCaseIndex& CaseIndexOf(TokContext* pCtx, std::uint16_t nSelect) {
    for (auto it = pCtx->mCaseIndexes.rbegin(); it != pCtx->mCaseIndexes.rend(); ++it) {
        if (it->mnSelect == nSelect) return *it;
    }
    return pCtx->mCaseIndexes.emplace_back(TokCaseIndex{nSelect, {}});
}

// True when the span meets one of the index's merged spans.
bool IndexClashes(const TokCaseIndex& sIndex, const CaseSpan& sSpan) {
    auto it = sIndex.mSpans.upper_bound(sSpan.mnHigh);
    if (it == sIndex.mSpans.begin()) return false;
    --it;
    return it->second >= sSpan.mnLow;
}

// Adds a span, merging it with the spans it meets.
void IndexAdd(TokCaseIndex* pIndex, CaseSpan sSpan) {
    auto it = pIndex->mSpans.upper_bound(sSpan.mnHigh);
    while (it != pIndex->mSpans.begin()) {
        auto prev = std::prev(it);
        if (prev->second < sSpan.mnLow) break;
        sSpan.mnLow = std::min(sSpan.mnLow, prev->first);
        sSpan.mnHigh = std::max(sSpan.mnHigh, prev->second);
        it = pIndex->mSpans.erase(prev);
    }
    pIndex->mSpans.emplace(sSpan.mnLow, sSpan.mnHigh);
}

// Checks the new case instruction against the earlier ones of its SELECT
// through the case-value index; a clash the index reports is confirmed by
// the walk of the chain in the file, so the answer is always the walk's,
// while a SELECT of many cases costs no walk per case.
ResultCode CheckCaseValues(TokContext* pCtx, std::uint16_t nSelect, std::uint16_t nNewInstr,
                           std::span<const CaseSpan> aNew, bool fUnsigned) {
    TokCaseIndex& sIndex = CaseIndexOf(pCtx, nSelect);
    bool fClash = false;
    for (const CaseSpan& sSpan : aNew) fClash = fClash || IndexClashes(sIndex, sSpan);
    for (const CaseSpan& sSpan : aNew) IndexAdd(&sIndex, sSpan);
    return fClash ? CheckCaseDuplicates(pCtx, nSelect, nNewInstr, aNew, fUnsigned) : SUCCESS;
}

// Forgets the case-value index of a SELECT that ends.
void DropCaseIndex(TokContext* pCtx, std::uint16_t nSelect) {
    auto& indexes = pCtx->mCaseIndexes;
    for (auto it = indexes.begin(); it != indexes.end(); ++it) {
        if (it->mnSelect == nSelect) {
            indexes.erase(it);
            return;
        }
    }
}

// Ends what came before a CASE or CASE ELSE line: after the SELECT line a
// JMP to the selector code, whose case instruction then follows; after a
// case body a JMPIC to the SELECT's exit, the previous case instruction
// linked to what follows.
ResultCode CloseCasePart(TokContext* pCtx, TokBlockInfo* pCase, std::uint16_t nSelect) {
    if (BlockType(*pCase) == ETOK_BLOCK_SELECT_HEAD) {
        if (const ResultCode rc = TokPcwWriteJump(pCtx, TOK_PCODE_JMP, pCase->mnAddr); RcIsFailure(rc)) return rc;
        if (const ResultCode rc = PatchHere(pCtx, nSelect + SELECT_FIRST_CASE_SLOT); RcIsFailure(rc)) return rc;
        SetBlockType(pCase, ETOK_BLOCK_CASE);
        return SUCCESS;
    }
    if (const ResultCode rc = WriteJumpVia(pCtx, nSelect + SELECT_EXIT_SLOT); RcIsFailure(rc)) return rc;
    return PatchHere(pCtx, pCase->mnAddr + CASE_LINK_AFTER_ENTRY);
}

// CASE ELSE (ELSE is the current, peeked token)
ResultCode CompileCaseElse(TokContext* pCtx, TokBlockInfo* pCase, std::uint16_t nSelect) {
    if (BlockType(*pCase) != ETOK_BLOCK_CASE) return TOK_MISSING_CASE_XX;
    if (const ResultCode rc = TknPubAcceptToken(&pCtx->msLineExtract); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = CloseCasePart(pCtx, pCase, nSelect); RcIsFailure(rc)) return rc;
    SetBlockType(pCase, ETOK_BLOCK_CASE_ELSE);
    return TokPcwWriteOne(pCtx, TOK_PCODE_CASEELSE, 0);
}

// constant [TO constant | "," constant {"," constant}]: the first value and
// what follows it; a range's bounds are checked in the selector's order.
ResultCode ReadCaseHead(TokContext* pCtx, bool fUnsigned, CaseForm* peForm, std::int32_t* pnFirst,
                        std::int32_t* pnSecond) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    if (const ResultCode rc = TokExpConstant(pCtx, pnFirst); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TknPubGetNextToken(pLineExtract); RcIsFailure(rc)) return rc;
    if (pLineExtract->mnTokenLen == 0) {
        *peForm = CaseForm::Single;
        return SUCCESS;
    }
    if (TokIsTokenChar(&pLineExtract->msToken, ',')) {
        *peForm = CaseForm::List;
        return SUCCESS;
    }
    if (TokGetKeywordEnum(pLineExtract) != TOK_KW_TO) return TOK_UNEXPECTED_TOKEN_IN_CMD;
    *peForm = CaseForm::Range;
    if (const ResultCode rc = TokExpConstant(pCtx, pnSecond); RcIsFailure(rc)) return rc;
    if (OrderOf(*pnFirst, fUnsigned) >= OrderOf(*pnSecond, fUnsigned)) return TOK_ILLEGAL_CASE_RANGE;
    return SUCCESS;
}

}  // namespace

// ---- the nest stack ----

ResultCode TokPrcNestPushTyped(TokContext* pCtx, std::uint16_t nAddr, ETokBlockType eBlockType,
                               std::uint16_t eVarType) {
    SYS_ASSERT(eBlockType != ETOK_BLOCK_NONE && eBlockType <= BLOCK_TYPE_BITS);
    SYS_ASSERT(eVarType <= MAX_VALUE_TYPE);
    TokNestStack* pNest = NestOf(pCtx);
    ++pNest->mTos;
    if (pNest->mTos >= TOK_NEST_DEPTH) return TOK_IF_NESTING_OVERFLOW;
    pNest->maBlock[pNest->mTos] = TokBlockInfo{static_cast<std::uint16_t>(eBlockType | (eVarType << VALUE_TYPE_SHIFT)), nAddr};
    return SUCCESS;
}

ResultCode TokPrcNestPush(TokContext* pCtx, std::uint16_t nAddr, ETokBlockType eBlockType) {
    return TokPrcNestPushTyped(pCtx, nAddr, eBlockType, 0);
}

ResultCode TokPrcNestPop(TokContext* pCtx, ETokBlockType eBlockType, std::uint16_t* pnAddr) {
    TokNestStack* pNest = NestOf(pCtx);
    if (pNest->mTos < 0) return TOK_IF_NESTING_UNDERFLOW;
    const TokBlockInfo& sTop = pNest->maBlock[pNest->mTos];
    --pNest->mTos;
    *pnAddr = sTop.mnAddr;
    return BlockType(sTop) == eBlockType ? SUCCESS : TOK_BLOCK_END_MISMATCH;
}

ResultCode TokPrcNestDrop(TokContext* pCtx) {
    TokNestStack* pNest = NestOf(pCtx);
    if (pNest->mTos < 0) return TOK_IF_NESTING_UNDERFLOW;
    --pNest->mTos;
    return SUCCESS;
}

TokBlockInfo* TokPrcNestInnermost(TokContext* pCtx) {
    TokNestStack* pNest = NestOf(pCtx);
    const int nIndex = InnermostIndex(*pNest);
    return nIndex < 0 ? nullptr : &pNest->maBlock[nIndex];
}

ResultCode TokPrcNestFindSelect(TokContext* pCtx, bool fSkipIf, std::uint16_t* pnAddr) {
    TokNestStack* pNest = NestOf(pCtx);
    if (pNest->mTos < 1) return TOK_IF_NESTING_UNDERFLOW;
    const int nIndex = fSkipIf ? InnermostIndex(*pNest) : pNest->mTos;
    if (nIndex < 1 || BlockType(pNest->maBlock[nIndex - 1]) != ETOK_BLOCK_SELECT) return TOK_BLOCK_END_MISMATCH;
    *pnAddr = pNest->maBlock[nIndex - 1].mnAddr;
    return SUCCESS;
}

void TokPrcNestSetValueType(TokContext* pCtx, int nDepth, std::uint16_t eVarType) {
    TokNestStack* pNest = NestOf(pCtx);
    SYS_ASSERT(nDepth >= 0 && nDepth <= pNest->mTos);
    SYS_ASSERT(eVarType <= MAX_VALUE_TYPE);
    TokBlockInfo* pBlock = &pNest->maBlock[pNest->mTos - nDepth];
    pBlock->mInfo = static_cast<std::uint16_t>((pBlock->mInfo & BLOCK_TYPE_BITS) | (eVarType << VALUE_TYPE_SHIFT));
}

// ---- IF ----

// The head of an IF or ELSEIF branch: the condition, the two IF entries
// (the jump's false-branch slot, then the end slot nEnd, or the jump's own
// end slot when nEnd is TKS_PLACEHOLDER), the JMPEQ with nSlots address
// words, then THEN.
ResultCode CompileIfHead(TokContext* pCtx, std::uint16_t nEnd, std::uint16_t nSlots) {
    std::uint16_t eVarType = KVLTYPE_EMPTY;
    if (const ResultCode rc = CompileCondition(pCtx, &eVarType); RcIsFailure(rc)) return rc;
    const std::uint16_t nJump = TokPcwCurrentPos(pCtx);
    if (nEnd == TKS_PLACEHOLDER) nEnd = static_cast<std::uint16_t>(nJump + IF_END_SLOT);
    if (const ResultCode rc = TokPrcNestPush(pCtx, nJump + IF_FALSE_SLOT, ETOK_BLOCK_IF); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPrcNestPush(pCtx, nEnd, ETOK_BLOCK_IF); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPcwWriteTypedAddrs(pCtx, TOK_PCODE_JMPEQ, eVarType, nullptr, nSlots);
        RcIsFailure(rc)) {
        return rc;
    }
    return TokExpectKeyword(pCtx, TOK_KW_THEN, TOK_MISSING_THEN);
}

// IF condition THEN
ResultCode TokPrcParseIF(TokContext* pCtx, const TokRsrvdKey*) {
    return CompileIfHead(pCtx, TKS_PLACEHOLDER, IF_JUMP_SLOTS);
}

// ELSEIF condition THEN
ResultCode TokPrcParseELSEIF(TokContext* pCtx, const TokRsrvdKey*) {
    std::uint16_t nEnd = 0;
    if (const ResultCode rc = CloseIfBranch(pCtx, &nEnd); RcIsFailure(rc)) return rc;
    return CompileIfHead(pCtx, nEnd, ELSEIF_JUMP_SLOTS);
}

// ELSE
ResultCode TokPrcParseELSE(TokContext* pCtx, const TokRsrvdKey*) {
    std::uint16_t nEnd = 0;
    if (const ResultCode rc = CloseIfBranch(pCtx, &nEnd); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPrcNestPush(pCtx, nEnd, ETOK_BLOCK_IF); RcIsFailure(rc)) return rc;
    return TokPrcNestPush(pCtx, nEnd, ETOK_BLOCK_IF);
}

// ENDIF
ResultCode TokPrcParseENDIF(TokContext* pCtx, const TokRsrvdKey*) {
    for (int n = 0; n < 2; ++n) {
        std::uint16_t nSlot = 0;
        if (const ResultCode rc = TokPrcNestPop(pCtx, ETOK_BLOCK_IF, &nSlot); RcIsFailure(rc)) return rc;
        if (const ResultCode rc = PatchHere(pCtx, nSlot); RcIsFailure(rc)) return rc;
    }
    return SUCCESS;
}

// ---- loops ----

// WHILE condition
ResultCode TokPrcParseWHILE(TokContext* pCtx, const TokRsrvdKey*) {
    const std::uint16_t nStart = TokPcwCurrentPos(pCtx);
    std::uint16_t eVarType = KVLTYPE_EMPTY;
    if (const ResultCode rc = CompileCondition(pCtx, &eVarType); RcIsFailure(rc)) return rc;
    const std::uint16_t nJump = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPrcNestPush(pCtx, nJump, ETOK_BLOCK_WHILE); RcIsFailure(rc)) return rc;
    const std::array<std::uint16_t, 2> aSlots{TKS_PLACEHOLDER, nStart};
    return TokPcwWriteTypedAddrs(pCtx, TOK_PCODE_JMPEQ, eVarType, aSlots.data(),
                                 static_cast<std::uint16_t>(aSlots.size()));
}

// ENDWHILE
ResultCode TokPrcParseENDWHILE(TokContext* pCtx, const TokRsrvdKey*) {
    std::uint16_t nJump = 0;
    if (const ResultCode rc = TokPrcNestPop(pCtx, ETOK_BLOCK_WHILE, &nJump); RcIsFailure(rc)) return rc;
    std::uint16_t nStart = 0;
    if (const ResultCode rc = ReadWord(pCtx, nJump + WHILE_START_SLOT, &nStart); RcIsFailure(rc)) return rc;
    const auto nExit = static_cast<std::uint16_t>(TokPcwCurrentPos(pCtx) + JUMP_WORDS);
    if (const ResultCode rc = TokPcwPatchWord(pCtx, nJump + WHILE_EXIT_SLOT, nExit); RcIsFailure(rc)) return rc;
    return TokPcwWriteJump(pCtx, TOK_PCODE_JMP, nStart);
}

// DO
ResultCode TokPrcParseDO(TokContext* pCtx, const TokRsrvdKey*) {
    if (const ResultCode rc = TokPcwWriteParms(pCtx, TOK_PCODE_JMPNEVER, 0, nullptr, DO_SLOTS); RcIsFailure(rc)) {
        return rc;
    }
    return TokPrcNestPush(pCtx, TokPcwCurrentPos(pCtx), ETOK_BLOCK_DO);
}

// UNTIL condition | DOWHILE condition
ResultCode TokPrcParseUNTIL(TokContext* pCtx, const TokRsrvdKey* pPrimaryKey) {
    SYS_ASSERT(pPrimaryKey != nullptr);
    std::uint16_t nBody = 0;
    if (const ResultCode rc = TokPrcNestPop(pCtx, ETOK_BLOCK_DO, &nBody); RcIsFailure(rc)) return rc;
    std::uint16_t eVarType = KVLTYPE_EMPTY;
    if (const ResultCode rc = CompileCondition(pCtx, &eVarType); RcIsFailure(rc)) return rc;
    // UNTIL loops while the condition is false, DOWHILE while it is true.
    const std::uint16_t nPCode = pPrimaryKey->mnKeywordEnum == TOK_KW_UNTIL ? TOK_PCODE_JMPEQ : TOK_PCODE_JMPNE;
    if (const ResultCode rc = TokPcwWriteTypedAddrs(pCtx, nPCode, eVarType, &nBody, 1); RcIsFailure(rc)) return rc;
    return PatchHere(pCtx, nBody - DO_EXIT_SLOT_BEFORE_BODY);
}

// FOR name [ "[" constant "]" ] = start (TO | DOWNTO) limit [STEP step]
ResultCode TokPrcParseFOR(TokContext* pCtx, const TokRsrvdKey*) {
    const std::uint16_t nFor = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPrcNestPush(pCtx, nFor, ETOK_BLOCK_FOR); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = TokPcwWriteParms(pCtx, TOK_PCODE_JMPNEVER, 0, nullptr, FOR_SLOTS); RcIsFailure(rc)) {
        return rc;
    }
    TokVarDef sVarDef{};
    if (const ResultCode rc = CompileLoopStart(pCtx, &sVarDef); RcIsFailure(rc)) return rc;
    bool fUp = true;
    if (const ResultCode rc = ExpectOneOfKeywords(pCtx, TOK_KW_TO, TOK_KW_DOWNTO, &fUp, TOK_EXPECTED_TO_OR_DOWNTO);
        RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = CompileLoopControl(pCtx, nFor, sVarDef, fUp); RcIsFailure(rc)) return rc;
    return PatchHere(pCtx, nFor + FOR_BODY_SLOT);
}

// NEXT
ResultCode TokPrcParseNEXT(TokContext* pCtx, const TokRsrvdKey*) {
    std::uint16_t nFor = 0;
    if (const ResultCode rc = TokPrcNestPop(pCtx, ETOK_BLOCK_FOR, &nFor); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = WriteJumpVia(pCtx, nFor + FOR_INCREMENT_SLOT); RcIsFailure(rc)) return rc;
    return PatchHere(pCtx, nFor + FOR_EXIT_SLOT);
}

// BREAK
ResultCode TokPrcParseBREAK(TokContext* pCtx, const TokRsrvdKey*) {
    const TokBlockInfo* pBlock = TokPrcNestInnermost(pCtx);
    if (pBlock == nullptr) return TOK_UNEXPECTED_BREAK;
    switch (BlockType(*pBlock)) {
        case ETOK_BLOCK_WHILE: return WriteJumpVia(pCtx, pBlock->mnAddr + WHILE_EXIT_SLOT);
        case ETOK_BLOCK_DO: return WriteJumpVia(pCtx, pBlock->mnAddr - DO_EXIT_SLOT_BEFORE_BODY);
        case ETOK_BLOCK_FOR: return WriteJumpVia(pCtx, pBlock->mnAddr + FOR_EXIT_SLOT);
        case ETOK_BLOCK_SELECT_HEAD:
        case ETOK_BLOCK_CASE:
        case ETOK_BLOCK_CASE_ELSE: {
            // A BREAK inside a case leaves the SELECT, not an enclosing loop.
            std::uint16_t nSelect = 0;
            if (const ResultCode rc = TokPrcNestFindSelect(pCtx, true, &nSelect); RcIsFailure(rc)) return rc;
            return WriteJumpVia(pCtx, nSelect + SELECT_EXIT_SLOT);
        }
        default: return TOK_UNEXPECTED_BREAK;
    }
}

// CONTINUE
ResultCode TokPrcParseCONTINUE(TokContext* pCtx, const TokRsrvdKey*) {
    const TokBlockInfo* pBlock = TokPrcNestInnermost(pCtx);
    if (pBlock == nullptr) return TOK_UNEXPECTED_CONTINUE;
    switch (BlockType(*pBlock)) {
        case ETOK_BLOCK_WHILE: return WriteJumpVia(pCtx, pBlock->mnAddr + WHILE_START_SLOT);
        // Straight to the body: the UNTIL or DOWHILE test is not evaluated.
        case ETOK_BLOCK_DO: return TokPcwWriteJump(pCtx, TOK_PCODE_JMP, pBlock->mnAddr);
        case ETOK_BLOCK_FOR: return WriteJumpVia(pCtx, pBlock->mnAddr + FOR_INCREMENT_SLOT);
        default: return TOK_UNEXPECTED_CONTINUE;
    }
}

// ---- SELECT ----

// SELECT [INTEGER | LONG | ULONG] expression
ResultCode TokPrcParseSELECT(TokContext* pCtx, const TokRsrvdKey*) {
    std::uint16_t eVarType = KVLTYPE_EMPTY;
    if (const ResultCode rc = ReadValueTypeKeyword(pCtx, &eVarType); RcIsFailure(rc)) return rc;
    const std::uint16_t nSelect = TokPcwCurrentPos(pCtx);
    if (const ResultCode rc = TokPrcNestPushTyped(pCtx, nSelect, ETOK_BLOCK_SELECT, eVarType); RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = TokPcwWriteParms(pCtx, TOK_PCODE_JMPNEVER, 0, nullptr, SELECT_SLOTS); RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = TokPcwWriteJump(pCtx, TOK_PCODE_JMP, TKS_PLACEHOLDER); RcIsFailure(rc)) return rc;
    if (const ResultCode rc =
            TokPrcNestPushTyped(pCtx, nSelect + SELECT_SELECTOR_CODE, ETOK_BLOCK_SELECT_HEAD, eVarType);
        RcIsFailure(rc)) {
        return rc;
    }
    if (const ResultCode rc = TokExpCompile(pCtx, &eVarType); RcIsFailure(rc)) return rc;
    TokPrcNestSetValueType(pCtx, 0, eVarType);
    TokPrcNestSetValueType(pCtx, 1, eVarType);
    // The emitter writes the position it is given minus one: the SELECT
    // instruction's operand is the exit slot S + 1.
    if (const ResultCode rc = TokPcwWriteSelect(pCtx, eVarType, nSelect + SELECT_FIRST_CASE_SLOT); RcIsFailure(rc)) {
        return rc;
    }
    return PatchHere(pCtx, nSelect + SELECT_SKIP_OPERAND);
}

// CASE constant | CASE constant TO constant | CASE constant "," constant {"," constant} | CASE ELSE
ResultCode TokPrcParseCASE(TokContext* pCtx, const TokRsrvdKey*) {
    TknLineExtract* pLineExtract = &pCtx->msLineExtract;
    TokBlockInfo* pCase = TokPrcNestInnermost(pCtx);
    if (pCase == nullptr ||
        (BlockType(*pCase) != ETOK_BLOCK_SELECT_HEAD && BlockType(*pCase) != ETOK_BLOCK_CASE)) {
        return TOK_UNEXPECTED_CASE;
    }
    if (const ResultCode rc = TknPubPeekNextToken(pLineExtract); RcIsFailure(rc)) return rc;
    if (pLineExtract->mnTokenLen == 0) return TOK_INCOMPLETE_STATEMENT;
    // The case entry must be the top one: an IF left open in the previous
    // case body fails here.
    std::uint16_t nSelect = 0;
    if (const ResultCode rc = TokPrcNestFindSelect(pCtx, false, &nSelect); RcIsFailure(rc)) return rc;
    if (TokGetKeywordEnum(pLineExtract) == TOK_KW_ELSE) return CompileCaseElse(pCtx, pCase, nSelect);

    const std::uint16_t eVarType = BlockValueType(*pCase);
    const bool fUnsigned = eVarType == KVLTYPE_ULONG;
    CaseForm eForm = CaseForm::Single;
    std::int32_t nFirst = 0;
    std::int32_t nSecond = 0;
    if (const ResultCode rc = ReadCaseHead(pCtx, fUnsigned, &eForm, &nFirst, &nSecond); RcIsFailure(rc)) return rc;
    if (const ResultCode rc = CloseCasePart(pCtx, pCase, nSelect); RcIsFailure(rc)) return rc;

    const std::uint16_t nInstr = TokPcwCurrentPos(pCtx);
    pCase->mnAddr = nInstr;
    if (eForm == CaseForm::List) {
        std::vector<std::int32_t> aValues;
        if (const ResultCode rc = WriteCaseList(pCtx, eVarType, nFirst, &aValues); RcIsFailure(rc)) return rc;
        pCase->mnAddr = nInstr + CASE_LONG_COUNT_POS;
        std::vector<CaseSpan> aNew;
        aNew.reserve(aValues.size());
        for (const std::int32_t nValue : aValues) {
            aNew.push_back(CaseSpan{OrderOf(nValue, fUnsigned), OrderOf(nValue, fUnsigned)});
        }
        return CheckCaseValues(pCtx, nSelect, nInstr, aNew, fUnsigned);
    }
    const bool fRange = eForm == CaseForm::Range;
    const std::uint16_t nPCode = fRange ? TOK_PCODE_CASERANGE : TOK_PCODE_CASE;
    if (const ResultCode rc = TokPcwWriteCase(pCtx, nPCode, eVarType, nFirst, nSecond); RcIsFailure(rc)) return rc;
    const CaseSpan sNew{OrderOf(nFirst, fUnsigned), OrderOf(fRange ? nSecond : nFirst, fUnsigned)};
    return CheckCaseValues(pCtx, nSelect, nInstr, std::span<const CaseSpan>(&sNew, 1), fUnsigned);
}

// ENDSELECT
ResultCode TokPrcParseENDSELECT(TokContext* pCtx, const TokRsrvdKey*) {
    const TokBlockInfo* pCase = TokPrcNestInnermost(pCtx);
    if (pCase == nullptr) return TOK_BLOCK_END_MISMATCH;
    if (BlockType(*pCase) != ETOK_BLOCK_CASE_ELSE) return TOK_MISSING_CASE_ELSE;
    if (const ResultCode rc = TokPrcNestDrop(pCtx); RcIsFailure(rc)) return rc;
    // An IF still open in the CASE ELSE body leaves the case entry innermost.
    const TokBlockInfo* pSelect = TokPrcNestInnermost(pCtx);
    if (pSelect == nullptr || BlockType(*pSelect) != ETOK_BLOCK_SELECT) return TOK_BLOCK_END_MISMATCH;
    const std::uint16_t nSelect = pSelect->mnAddr;
    if (const ResultCode rc = TokPrcNestDrop(pCtx); RcIsFailure(rc)) return rc;
    DropCaseIndex(pCtx, nSelect);
    return PatchHere(pCtx, nSelect + SELECT_EXIT_SLOT);
}
