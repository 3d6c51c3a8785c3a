// The compiler context: the one record through which a compile runs, from
// TokPubOpen to TokPubClose. The compiler builds no syntax tree and keeps no
// symbol table of its own: statements are translated straight into p-code in
// the compiled file, declarations are records chained through that file, and
// forward jumps are placeholders patched later.
#pragma once

#include <cstdint>

#include "tknpublic.h"
#include "tkspublic.h"
#include "tokvocabulary.h"

constexpr std::uint32_t TOK_CONTEXT_MAGIC = 0x12345678;

// Block nesting stack of the control-flow statements (16 levels).
constexpr int TOK_NEST_DEPTH = 16;
struct TokNestLevel {
    std::uint16_t mnKind;
    std::uint16_t mnPos[3];
};
struct TokNestStack {
    int mnTop;  // -1 when empty
    TokNestLevel maLevel[TOK_NEST_DEPTH];
};

// Declared names kept by the declaration parsers.
struct TokNameCache;

// The routine being compiled.
struct TokRoutine {
    std::uint16_t mnStartPos;  // position of its label record; 0 outside a routine
    std::uint16_t meRetType;   // KVLTYPE_ILLEGAL while not yet known
};

// Compile settings changed by the #SET tokeniser command.
enum TokLimit : std::uint8_t {
    TOK_LIMIT_OPSTACK,         // "$3"
    TOK_LIMIT_CONSTSTACK,      // "$4"
    TOK_LIMIT_GLOBAL_SIMPLE,   // "$5"
    TOK_LIMIT_GLOBAL_COMPLEX,  // "$6"
    TOK_LIMIT_LOCAL_SIMPLE,    // "$7"
    TOK_LIMIT_LOCAL_COMPLEX,   // "$8"
    TOK_LIMIT_SIMPLE_ARRAY,    // "$9"
    TOK_LIMIT_COMPLEX_ARRAY,   // "$10"
    TOK_LIMIT_COUNT
};

// Context flags: routine arguments default to BYREF.
constexpr std::uint16_t TOK_FLAG_SIMPLE_BYREF = 0x0001;   // "$1"
constexpr std::uint16_t TOK_FLAG_COMPLEX_BYREF = 0x0002;  // "$2"

struct TokContext {
    std::uint32_t mnMagicNumber;
    const TokSymbolicDef* mpReservedWords;
    TksWriter msWriter;  // the compiled file and its chains
    TokRoutine msCurrentRoutine;
    std::uint16_t manLimit[TOK_LIMIT_COUNT];
    std::int32_t mnCmpifMask;
    std::uint16_t mnFlags;
    TknLineExtract msLineExtract;
    TokNestStack* mpNest;
    TokNameCache* mpNameCache;
};

// A variable as a symbol lookup finds it and the emitters address it.
struct TokVarDef {
    std::uint16_t mMemSpace;     // KVLVARSPACE_LOCAL or KVLVARSPACE_GLOBAL
    std::uint16_t mnOffset;      // in the units of its memory block
    std::uint16_t mVarType;      // with KVLTYPE_REFTYPE_MASK for a BYREF parameter
    std::uint16_t mArrayLength;  // 1 for a plain variable
};
