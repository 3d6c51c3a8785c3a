// The p-code instruction set: numbers of the instructions the compiler emits
// or the listing names, and their mnemonics.
#pragma once

#include <cstdint>

enum TokPCode : std::uint8_t {
    TOK_PCODE_BP_NAME = 0x00,  // "_BP": name only
    TOK_PCODE_STATEMENT = 0x01,
    TOK_PCODE_NOP = 0x02,  // stands for "no instruction"; never emitted
    TOK_PCODE_CACHEFAIL = 0x04,
    TOK_PCODE_DIM = 0x80,
    TOK_PCODE_SUB = 0x81,
    TOK_PCODE_ENDSUB = 0x82,
    TOK_PCODE_EXITSUB = 0x83,
    TOK_PCODE_FUNCTION = 0x84,
    TOK_PCODE_ENDFUNC = 0x85,
    TOK_PCODE_EXITFUNC = 0x86,
    TOK_PCODE_ONEVENT = 0x87,
    TOK_PCODE_ONERROR = 0x88,
    TOK_PCODE_WAITEVENT = 0x89,
    TOK_PCODE_STOP = 0x8A,
    TOK_PCODE_ONFATALERROR = 0x8B,
    TOK_PCODE_THROWEVENT = 0x8E,
    TOK_PCODE_SVAR = 0x94,
    TOK_PCODE_SCHR = 0x95,
    TOK_PCODE_SSIMPL = 0x96,
    TOK_PCODE_SSTRING = 0x97,
    TOK_PCODE_LOGCHANNEL = 0x98,
    TOK_PCODE_LOGCHR = 0x99,
    TOK_PCODE_LOGSIMPL = 0x9A,
    TOK_PCODE_LOGSTRING = 0x9B,
    TOK_PCODE_PRNCHANNEL = 0x9C,
    TOK_PCODE_WEBCHR = 0x9D,
    TOK_PCODE_WEBSIMPL = 0x9E,
    TOK_PCODE_WEBSTRING = 0x9F,
    TOK_PCODE_PRNCHR = 0xA0,
    TOK_PCODE_STDCHR = 0xA1,
    TOK_PCODE_PRNSIMPL = 0xA2,
    TOK_PCODE_STDSIMPL = 0xA3,
    TOK_PCODE_PRNSTRING = 0xA4,
    TOK_PCODE_STDSTRING = 0xA5,
    TOK_PCODE_CASEELSE = 0xA6,
    TOK_PCODE_CASERANGE = 0xA7,
    TOK_PCODE_CASE = 0xA8,
    TOK_PCODE_SELECT = 0xA9,
    TOK_PCODE_JMPNEIC = 0xAE,
    TOK_PCODE_JMPIC = 0xAF,
    TOK_PCODE_REFOFFSETADD = 0xB1,
    TOK_PCODE_POSITIVE = 0xB2,
    TOK_PCODE_NEGATE = 0xB3,
    TOK_PCODE_NOT = 0xB4,
    TOK_PCODE_COMPLEMENT = 0xB5,
    TOK_PCODE_LOGICALOR = 0xB6,
    TOK_PCODE_LOGICALXOR = 0xB7,
    TOK_PCODE_LOGICALAND = 0xB8,
    TOK_PCODE_BITSOR = 0xB9,
    TOK_PCODE_BITSXOR = 0xBA,
    TOK_PCODE_BITSAND = 0xBB,
    TOK_PCODE_NOTEQ = 0xBC,
    TOK_PCODE_EQ = 0xBD,
    TOK_PCODE_GE = 0xBE,
    TOK_PCODE_GT = 0xBF,
    TOK_PCODE_LE = 0xC0,
    TOK_PCODE_LT = 0xC1,
    TOK_PCODE_SHIFTRIGHT = 0xC2,
    TOK_PCODE_SHIFTLEFT = 0xC3,
    TOK_PCODE_SUBTRACT = 0xC4,
    TOK_PCODE_ADD = 0xC5,
    TOK_PCODE_MOD = 0xC6,
    TOK_PCODE_DIV = 0xC7,
    TOK_PCODE_MUL = 0xC8,
    TOK_PCODE_GOSUB = 0xC9,
    TOK_PCODE_DROP = 0xCA,
    TOK_PCODE_STRCAT = 0xCC,
    TOK_PCODE_GOFUNC = 0xCD,
    TOK_PCODE_NEWCOMPLEX = 0xCE,
    TOK_PCODE_NEWREFERENCE = 0xCF,
    TOK_PCODE_BUILTFNC1 = 0xD0,
    TOK_PCODE_BUILTSUB1 = 0xD1,
    TOK_PCODE_PUSHIMM = 0xD2,
    TOK_PCODE_IPOPVARCL = 0xD3,    // + space: L, G, S
    TOK_PCODE_IPUSHVARCL = 0xD6,   // + space
    TOK_PCODE_POPVARARRCL = 0xD9,  // + space; +3 for the simple (S) forms
    TOK_PCODE_PUSHVARARRCL = 0xDF, // + space; +3 for the simple forms
    TOK_PCODE_POPVARCL = 0xE5,     // + space; +3 for the simple forms
    TOK_PCODE_PUSHVARCL = 0xEB,    // + space; +3 for the simple forms
    TOK_PCODE_JMPNEVER = 0xF1,
    TOK_PCODE_ENDIMM = 0xF5,
    TOK_PCODE_JMPEQ = 0xF6,
    TOK_PCODE_JMPNE = 0xF7,
    TOK_PCODE_JMP = 0xF8,
    TOK_PCODE_BUILTSUB0 = 0xF9,
    TOK_PCODE_BUILTFNC0 = 0xFA,
    TOK_PCODE_STRCONST = 0xFB,
    TOK_PCODE_SCRIPTNAME = 0xFC,
    TOK_PCODE_END = 0xFD,
    TOK_PCODE_HEADER = 0xFE,
    TOK_PCODE_BP = 0xFF,
};

// Offset from a complex (C) variable-access form to its simple (S) twin.
constexpr std::uint8_t TOK_PCODE_SIMPLE_FORM_OFFSET = 3;

// The mnemonic of any p-code number; unused numbers give "UNKNOWN".
const char* TokPCodeMnemonic(std::uint8_t nPCode);
