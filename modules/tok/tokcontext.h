// The compiler context: the one record through which a compile runs, from
// TokPubOpen to TokPubClose. The compiler builds no syntax tree and keeps no
// symbol table of its own: statements are translated straight into p-code in
// the compiled file, declarations are records chained through that file, and
// forward jumps are placeholders patched later.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tknpublic.h"
#include "tkspublic.h"
#include "tokvocabulary.h"

constexpr std::uint32_t TOK_CONTEXT_MAGIC = 0x12345678;

// Block nesting stack of the control-flow statements. Sixteen levels: the
// depth the firmware's block handling is built for; a seventeenth open block
// is TOK_IF_NESTING_OVERFLOW.
constexpr int TOK_NEST_DEPTH = 16;

// Kinds of block on the nest stack (0 never stands in a live entry).
enum ETokBlockType : std::uint8_t {
    ETOK_BLOCK_NONE = 0,
    ETOK_BLOCK_IF = 1,           // IF, ELSEIF, ELSE: two entries each
    ETOK_BLOCK_WHILE = 2,        // address of the loop's JMPEQ
    ETOK_BLOCK_DO = 3,           // first word of the loop body
    ETOK_BLOCK_FOR = 4,          // address of the loop's JMPNEVER
    ETOK_BLOCK_SELECT = 5,       // address of the SELECT's JMPNEVER
    ETOK_BLOCK_SELECT_HEAD = 6,  // start of the selector code
    ETOK_BLOCK_CASE = 7,         // last CASE instruction
    ETOK_BLOCK_CASE_ELSE = 8,    // as CASE
};

// One open block: mInfo holds the block type in bits 0-3 and, for the
// SELECT entries, the selector's value type in bits 8-15; mnAddr is a code
// position whose meaning depends on the block type.
struct TokBlockInfo {
    std::uint16_t mInfo;
    std::uint16_t mnAddr;
};

struct TokNestStack {
    std::int16_t mTos;  // index of the top entry, -1 when empty
    TokBlockInfo maBlock[TOK_NEST_DEPTH];
};

// One global name kept by the declaration parsers, to refuse a local whose
// hash equals a global's while its name differs (names are found by hash
// alone).
struct TokNameCacheEntry {
    std::uint16_t mnHash;
    std::string mName;
};
using TokNameCache = std::vector<TokNameCacheEntry>;

// The case values of one open SELECT, kept beside the chain of its case
// instructions in the compiled file as they are written: merged spans
// (lowest value to highest value, in the selector's order). A new CASE is
// checked against them in logarithmic time; only a clash they report sends
// the compiler back to the file, whose chain has the final word.
struct TokCaseIndex {
    std::uint16_t mnSelect;  // code position of the SELECT's JMPNEVER
    std::map<std::int64_t, std::int64_t> mSpans;
};

// The routine being compiled.
struct TokRoutine {
    std::uint16_t mnStartPos;  // position of its label record; 0 outside a routine
    std::uint16_t meRetType;   // KVLTYPE_EMPTY outside a routine, KVLTYPE_ILLEGAL in a SUB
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

// Everything a script may change about its own compile through "#SET": the
// limits, the argument-passing defaults and the CMPIF mask. They keep their
// values for the rest of the compile, include files included.
struct TokSettings {
    std::uint16_t manLimit[TOK_LIMIT_COUNT];
    std::int32_t mnCmpifMask;  // "$cmpif"
    std::uint16_t mnFlags;     // TOK_FLAG_...
};

struct TokContext {
    std::uint32_t mnMagicNumber;
    const TokSymbolicDef* mpReservedWords;
    TksWriter msWriter;  // the compiled file and its chains
    TokRoutine msCurrentRoutine;
    TokSettings msSettings;
    TknLineExtract msLineExtract;
    TokNestStack msNest;
    TokNameCache mNameCache;
    TksWriter::HashBits manNameCacheHashes{};  // one bit for each hash in mNameCache
    std::vector<TokCaseIndex> mCaseIndexes;  // the open SELECTs, innermost last
    std::vector<std::uint8_t> maDecodedLiteral;  // the string literal being written, reused
};

// A variable as a symbol lookup finds it and the emitters address it.
struct TokVarDef {
    std::uint16_t mMemSpace;     // KVLVARSPACE_LOCAL or KVLVARSPACE_GLOBAL
    std::uint16_t mnOffset;      // in the units of its memory block
    std::uint16_t mVarType;      // with KVLTYPE_REFTYPE_MASK for a BYREF parameter
    std::uint16_t mArrayLength;  // 1 for a plain variable
};
