// The mnemonics of the instruction set, as the listing prints them. Every
// p-code number has an entry; numbers the instruction set does not use read
// "UNKNOWN" and are never emitted.

#include "tokpcodes.h"

#include <array>
#include <cstddef>

namespace {

// One named instruction.
struct TokMnemonicRow {
    std::uint8_t mnPCode;
    const char* mpMnemonic;
};

// The named instructions in p-code order; keep in step with tokpcodes.h.
constexpr TokMnemonicRow kaNamedPCodes[] = {
    {0, "_BP"},
    {1, "STATEMENT"},
    {2, "NOP"},
    {4, "CACHEFAIL"},
    {128, "DIM"},
    {129, "SUB"},
    {130, "ENDSUB"},
    {131, "EXITSUB"},
    {132, "FUNCTION"},
    {133, "ENDFUNC"},
    {134, "EXITFUNC"},
    {135, "ONEVENT"},
    {136, "ONERROR"},
    {137, "WAITEVENT"},
    {138, "STOP"},
    {139, "ONFATALERROR"},
    {142, "THROWEVENT"},
    {148, "SVAR"},
    {149, "SCHR"},
    {150, "SSIMPL"},
    {151, "SSTRING"},
    {152, "LOGCHANNEL"},
    {153, "LOGCHR"},
    {154, "LOGSIMPL"},
    {155, "LOGSTRING"},
    {156, "PRNCHANNEL"},
    {157, "WEBCHR"},
    {158, "WEBSIMPL"},
    {159, "WEBSTRING"},
    {160, "PRNCHR"},
    {161, "STDCHR"},
    {162, "PRNSIMPL"},
    {163, "STDSIMPL"},
    {164, "PRNSTRING"},
    {165, "STDSTRING"},
    {166, "CASEELSE"},
    {167, "CASERANGE"},
    {168, "CASE"},
    {169, "SELECT"},
    {174, "JMPNEIC"},
    {175, "JMPIC"},
    {177, "REFOFFSETADD"},
    {178, "POSITIVE"},
    {179, "NEGATE"},
    {180, "NOT"},
    {181, "COMPLEMENT"},
    {182, "LOGICALOR"},
    {183, "LOGICALXOR"},
    {184, "LOGICALAND"},
    {185, "BITSOR"},
    {186, "BITSXOR"},
    {187, "BITSAND"},
    {188, "NOTEQ"},
    {189, "EQ"},
    {190, "GE"},
    {191, "GT"},
    {192, "LE"},
    {193, "LT"},
    {194, "SHIFTRIGHT"},
    {195, "SHIFTLEFT"},
    {196, "SUBTRACT"},
    {197, "ADD"},
    {198, "MOD"},
    {199, "DIV"},
    {200, "MUL"},
    {201, "GOSUB"},
    {202, "DROP"},
    {204, "STRCAT"},
    {205, "GOFUNC"},
    {206, "NEWCOMPLEX"},
    {207, "NEWREFERENCE"},
    {208, "BUILTFNC1"},
    {209, "BUILTSUB1"},
    {210, "PUSHIMM"},
    {211, "IPOPVARCL"},
    {212, "IPOPVARCG"},
    {213, "IPOPVARCS"},
    {214, "IPUSHVARCL"},
    {215, "IPUSHVARCG"},
    {216, "IPUSHVARCS"},
    {217, "POPVARARRCL"},
    {218, "POPVARARRCG"},
    {219, "POPVARARRCS"},
    {220, "POPVARARRSL"},
    {221, "POPVARARRSG"},
    {222, "POPVARARRSS"},
    {223, "PUSHVARARRCL"},
    {224, "PUSHVARARRCG"},
    {225, "PUSHVARARRCS"},
    {226, "PUSHVARARRSL"},
    {227, "PUSHVARARRSG"},
    {228, "PUSHVARARRSS"},
    {229, "POPVARCL"},
    {230, "POPVARCG"},
    {231, "POPVARCS"},
    {232, "POPVARSL"},
    {233, "POPVARSG"},
    {234, "POPVARSS"},
    {235, "PUSHVARCL"},
    {236, "PUSHVARCG"},
    {237, "PUSHVARCS"},
    {238, "PUSHVARSL"},
    {239, "PUSHVARSG"},
    {240, "PUSHVARSS"},
    {241, "JMPNEVER"},
    {245, "ENDIMM"},
    {246, "JMPEQ"},
    {247, "JMPNE"},
    {248, "JMP"},
    {249, "BUILTSUB0"},
    {250, "BUILTFNC0"},
    {251, "STRCONST"},
    {252, "SCRIPTNAME"},
    {253, "END"},
    {254, "HEADER"},
    {255, "BP"},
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
