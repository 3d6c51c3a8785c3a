// The mnemonics of the instruction set, as the listing prints them. Every
// p-code number has an entry; numbers the instruction set does not use read
// "UNKNOWN" and are never emitted.

#include "tokpcodes.h"

#include "tkslayout.h"

#include <array>
#include <cstddef>

namespace {

// One named instruction.
struct TokMnemonicRow {
    std::uint8_t mnPCode;
    const char* mpMnemonic;
};

// The named instructions in p-code order, each keyed by its enumerator so
// that the number lives only in tokpcodes.h.
constexpr TokMnemonicRow kaNamedPCodes[] = {
    {TOK_PCODE_BP_NAME, "_BP"},
    {TOK_PCODE_STATEMENT, "STATEMENT"},
    {TOK_PCODE_NOP, "NOP"},
    {TOK_PCODE_CACHEFAIL, "CACHEFAIL"},
    {TOK_PCODE_DIM, "DIM"},
    {TOK_PCODE_SUB, "SUB"},
    {TOK_PCODE_ENDSUB, "ENDSUB"},
    {TOK_PCODE_EXITSUB, "EXITSUB"},
    {TOK_PCODE_FUNCTION, "FUNCTION"},
    {TOK_PCODE_ENDFUNC, "ENDFUNC"},
    {TOK_PCODE_EXITFUNC, "EXITFUNC"},
    {TOK_PCODE_ONEVENT, "ONEVENT"},
    {TOK_PCODE_ONERROR, "ONERROR"},
    {TOK_PCODE_WAITEVENT, "WAITEVENT"},
    {TOK_PCODE_STOP, "STOP"},
    {TOK_PCODE_ONFATALERROR, "ONFATALERROR"},
    {TOK_PCODE_THROWEVENT, "THROWEVENT"},
    {TOK_PCODE_SVAR, "SVAR"},
    {TOK_PCODE_SCHR, "SCHR"},
    {TOK_PCODE_SSIMPL, "SSIMPL"},
    {TOK_PCODE_SSTRING, "SSTRING"},
    {TOK_PCODE_LOGCHANNEL, "LOGCHANNEL"},
    {TOK_PCODE_LOGCHR, "LOGCHR"},
    {TOK_PCODE_LOGSIMPL, "LOGSIMPL"},
    {TOK_PCODE_LOGSTRING, "LOGSTRING"},
    {TOK_PCODE_PRNCHANNEL, "PRNCHANNEL"},
    {TOK_PCODE_WEBCHR, "WEBCHR"},
    {TOK_PCODE_WEBSIMPL, "WEBSIMPL"},
    {TOK_PCODE_WEBSTRING, "WEBSTRING"},
    {TOK_PCODE_PRNCHR, "PRNCHR"},
    {TOK_PCODE_STDCHR, "STDCHR"},
    {TOK_PCODE_PRNSIMPL, "PRNSIMPL"},
    {TOK_PCODE_STDSIMPL, "STDSIMPL"},
    {TOK_PCODE_PRNSTRING, "PRNSTRING"},
    {TOK_PCODE_STDSTRING, "STDSTRING"},
    {TOK_PCODE_CASEELSE, "CASEELSE"},
    {TOK_PCODE_CASERANGE, "CASERANGE"},
    {TOK_PCODE_CASE, "CASE"},
    {TOK_PCODE_SELECT, "SELECT"},
    {TOK_PCODE_JMPNEIC, "JMPNEIC"},
    {TOK_PCODE_JMPIC, "JMPIC"},
    {TOK_PCODE_REFOFFSETADD, "REFOFFSETADD"},
    {TOK_PCODE_POSITIVE, "POSITIVE"},
    {TOK_PCODE_NEGATE, "NEGATE"},
    {TOK_PCODE_NOT, "NOT"},
    {TOK_PCODE_COMPLEMENT, "COMPLEMENT"},
    {TOK_PCODE_LOGICALOR, "LOGICALOR"},
    {TOK_PCODE_LOGICALXOR, "LOGICALXOR"},
    {TOK_PCODE_LOGICALAND, "LOGICALAND"},
    {TOK_PCODE_BITSOR, "BITSOR"},
    {TOK_PCODE_BITSXOR, "BITSXOR"},
    {TOK_PCODE_BITSAND, "BITSAND"},
    {TOK_PCODE_NOTEQ, "NOTEQ"},
    {TOK_PCODE_EQ, "EQ"},
    {TOK_PCODE_GE, "GE"},
    {TOK_PCODE_GT, "GT"},
    {TOK_PCODE_LE, "LE"},
    {TOK_PCODE_LT, "LT"},
    {TOK_PCODE_SHIFTRIGHT, "SHIFTRIGHT"},
    {TOK_PCODE_SHIFTLEFT, "SHIFTLEFT"},
    {TOK_PCODE_SUBTRACT, "SUBTRACT"},
    {TOK_PCODE_ADD, "ADD"},
    {TOK_PCODE_MOD, "MOD"},
    {TOK_PCODE_DIV, "DIV"},
    {TOK_PCODE_MUL, "MUL"},
    {TOK_PCODE_GOSUB, "GOSUB"},
    {TOK_PCODE_DROP, "DROP"},
    {TOK_PCODE_STRCAT, "STRCAT"},
    {TOK_PCODE_GOFUNC, "GOFUNC"},
    {TOK_PCODE_NEWCOMPLEX, "NEWCOMPLEX"},
    {TOK_PCODE_NEWREFERENCE, "NEWREFERENCE"},
    {TOK_PCODE_BUILTFNC1, "BUILTFNC1"},
    {TOK_PCODE_BUILTSUB1, "BUILTSUB1"},
    {TOK_PCODE_PUSHIMM, "PUSHIMM"},
    {TOK_PCODE_IPOPVARCL, "IPOPVARCL"},
    {TOK_PCODE_IPOPVARCG, "IPOPVARCG"},
    {TOK_PCODE_IPOPVARCS, "IPOPVARCS"},
    {TOK_PCODE_IPUSHVARCL, "IPUSHVARCL"},
    {TOK_PCODE_IPUSHVARCG, "IPUSHVARCG"},
    {TOK_PCODE_IPUSHVARCS, "IPUSHVARCS"},
    {TOK_PCODE_POPVARARRCL, "POPVARARRCL"},
    {TOK_PCODE_POPVARARRCG, "POPVARARRCG"},
    {TOK_PCODE_POPVARARRCS, "POPVARARRCS"},
    {TOK_PCODE_POPVARARRSL, "POPVARARRSL"},
    {TOK_PCODE_POPVARARRSG, "POPVARARRSG"},
    {TOK_PCODE_POPVARARRSS, "POPVARARRSS"},
    {TOK_PCODE_PUSHVARARRCL, "PUSHVARARRCL"},
    {TOK_PCODE_PUSHVARARRCG, "PUSHVARARRCG"},
    {TOK_PCODE_PUSHVARARRCS, "PUSHVARARRCS"},
    {TOK_PCODE_PUSHVARARRSL, "PUSHVARARRSL"},
    {TOK_PCODE_PUSHVARARRSG, "PUSHVARARRSG"},
    {TOK_PCODE_PUSHVARARRSS, "PUSHVARARRSS"},
    {TOK_PCODE_POPVARCL, "POPVARCL"},
    {TOK_PCODE_POPVARCG, "POPVARCG"},
    {TOK_PCODE_POPVARCS, "POPVARCS"},
    {TOK_PCODE_POPVARSL, "POPVARSL"},
    {TOK_PCODE_POPVARSG, "POPVARSG"},
    {TOK_PCODE_POPVARSS, "POPVARSS"},
    {TOK_PCODE_PUSHVARCL, "PUSHVARCL"},
    {TOK_PCODE_PUSHVARCG, "PUSHVARCG"},
    {TOK_PCODE_PUSHVARCS, "PUSHVARCS"},
    {TOK_PCODE_PUSHVARSL, "PUSHVARSL"},
    {TOK_PCODE_PUSHVARSG, "PUSHVARSG"},
    {TOK_PCODE_PUSHVARSS, "PUSHVARSS"},
    {TOK_PCODE_JMPNEVER, "JMPNEVER"},
    {TOK_PCODE_ENDIMM, "ENDIMM"},
    {TOK_PCODE_JMPEQ, "JMPEQ"},
    {TOK_PCODE_JMPNE, "JMPNE"},
    {TOK_PCODE_JMP, "JMP"},
    {TOK_PCODE_BUILTSUB0, "BUILTSUB0"},
    {TOK_PCODE_BUILTFNC0, "BUILTFNC0"},
    {TOK_PCODE_STRCONST, "STRCONST"},
    {TOK_PCODE_SCRIPTNAME, "SCRIPTNAME"},
    {TOK_PCODE_END, "END"},
    {TOK_PCODE_HEADER, "HEADER"},
    {TOK_PCODE_BP, "BP"},
};

// A p-code is one byte, so the table has an entry for each of its values.
constexpr std::size_t TOK_PCODE_TABLE_SIZE = 256;

using TokMnemonicTable = std::array<const char*, TOK_PCODE_TABLE_SIZE>;

// The full table: the named instructions at their numbers, "UNKNOWN" at every
// other number.
constexpr TokMnemonicTable TokBuildMnemonics() {
    TokMnemonicTable apMnemonics{};
    apMnemonics.fill("UNKNOWN");
    for (const TokMnemonicRow& sRow : kaNamedPCodes) {
        apMnemonics[sRow.mnPCode] = sRow.mpMnemonic;
    }
    return apMnemonics;
}

// True when the named instructions are listed in strictly increasing order,
// so no number is named twice.
constexpr bool TokNamedPCodesAscend() {
    for (std::size_t i = 1; i < std::size(kaNamedPCodes); ++i) {
        if (kaNamedPCodes[i - 1].mnPCode >= kaNamedPCodes[i].mnPCode) {
            return false;
        }
    }
    return true;
}

static_assert(TokNamedPCodesAscend(), "list each instruction once, in p-code order");

constexpr TokMnemonicTable kapMnemonics = TokBuildMnemonics();

}  // namespace

const char* TokPCodeMnemonic(std::uint8_t nPCode) { return kapMnemonics[nPCode]; }

// The record layouts of the compiled file name their first words with
// numbers of their own; they must be the instructions of this table.
static_assert(TKS_HDR_FIRST_WORD == TksMakeWord(TOK_PCODE_HEADER, 0, TKS_HDR_WORDS));
static_assert(TKS_DIM_FIRST_WORD == TksMakeWord(TOK_PCODE_DIM, 0, TKS_DIM_WORDS));
static_assert(TKS_SUB_FIRST_WORD == TksMakeWord(TOK_PCODE_SUB, 0, TKS_SUB_WORDS));
static_assert(TKS_FUNC_FIRST_WORD == TksMakeWord(TOK_PCODE_FUNCTION, 0, TKS_FUNC_WORDS));
static_assert(TKS_CLOSE_STATEMENT == TksMakeWord(TOK_PCODE_STATEMENT, 0, 1));
static_assert(TKS_CLOSE_END == TksMakeWord(TOK_PCODE_END, 0, 1));
static_assert(TKS_CLOSE_ENDIMM == TksMakeWord(TOK_PCODE_ENDIMM, 0, 1));
static_assert(TKS_SCRIPTNAME_WORD == TksMakeWord(TOK_PCODE_SCRIPTNAME, 0, 1));
