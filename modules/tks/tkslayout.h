// Layout of the compiled file, named once: the instruction word fields, the
// header record, the DIM and routine label records, and the placeholder.
//
// The file is a stream of 16-bit words stored low byte first. A code
// position is a word index counted from word 0 of the file, header included.
#pragma once

#include <cstdint>

// A word reserved at write time and filled in later (jump targets, chain
// links, record fields, header totals). A chain link never filled in stays
// 0xFFFF, which is also what ends every chain.
constexpr std::uint16_t TKS_PLACEHOLDER = 0xFFFF;

// Capacity of a compiled file in words. Below the minimum no useful program
// fits (the open fails with TOK_DISK_FULL); the maximum keeps every code
// position and count clear of the placeholder.
constexpr std::uint16_t TKS_MIN_CAPACITY_WORDS = 128;
constexpr std::uint16_t TKS_MAX_CAPACITY_WORDS = 0xFFF0;

// Instruction word: p-code number in bits 0-7, context field in bits 8-11,
// length in words (this word included) in bits 12-15. A length of 0 is the
// long form: the next word holds the count of words that follow the first.
constexpr std::uint16_t TKS_MAX_CONTEXT_FIELD = 0x0F;  // 4 bits
constexpr std::uint16_t TKS_MAX_LEN_FIELD = 0x0F;      // 4 bits
constexpr std::uint16_t TksMakeWord(std::uint16_t nPCodeId, std::uint16_t nContext, std::uint16_t nLen) {
    return static_cast<std::uint16_t>(nPCodeId | (nContext << 8) | (nLen << 12));
}
constexpr std::uint16_t TksPCodeOf(std::uint16_t nWord) { return nWord & 0xFF; }
constexpr std::uint16_t TksContextOf(std::uint16_t nWord) { return (nWord >> 8) & 0x0F; }
constexpr std::uint16_t TksLenOf(std::uint16_t nWord) { return nWord >> 12; }

// HEADER record: 9 words at word 0.
constexpr std::uint16_t TKS_HDR_WORDS = 9;
constexpr std::uint16_t TKS_HDR_FIRST_WORD = 0x90FE;
constexpr std::uint16_t TKS_HDR_VERSION = 0x0200;
constexpr std::uint16_t TKS_HDR_POS_VERSION = 1;
constexpr std::uint16_t TKS_HDR_POS_FILE_SIZE = 2;       // words in the file
constexpr std::uint16_t TKS_HDR_POS_GLOBAL_SIMPLE = 3;   // global simple block size
constexpr std::uint16_t TKS_HDR_POS_GLOBAL_COMPLEX = 4;  // global complex block size
constexpr std::uint16_t TKS_HDR_POS_FIRST_DIM = 5;       // first global DIM record
constexpr std::uint16_t TKS_HDR_POS_FIRST_LABEL = 6;     // first routine label record
constexpr std::uint16_t TKS_HDR_POS_HASH0 = 7;
constexpr std::uint16_t TKS_HDR_POS_HASH1 = 8;
constexpr std::uint16_t TKS_HDR_PATCHED_WORDS = 5;       // words 2..6 patched at finish

// DIM record (variable declaration), 6 words.
constexpr std::uint16_t TKS_DIM_WORDS = 6;
constexpr std::uint16_t TKS_DIM_FIRST_WORD = 0x6080;
constexpr std::uint16_t TKS_DIM_POS_LINK = 1;
constexpr std::uint16_t TKS_DIM_POS_HASH = 2;
constexpr std::uint16_t TKS_DIM_POS_OFFSET = 3;
constexpr std::uint16_t TKS_DIM_POS_TYPE = 4;
constexpr std::uint16_t TKS_DIM_POS_ARRAY_LEN = 5;
// The type sits in the low byte of its word.
constexpr std::uint16_t TKS_DIM_TYPE_MASK = 0x00FF;

// Routine label record: 7 words for SUB, 8 for FUNCTION.
constexpr std::uint16_t TKS_SUB_WORDS = 7;
constexpr std::uint16_t TKS_FUNC_WORDS = 8;
constexpr std::uint16_t TKS_SUB_FIRST_WORD = 0x7081;
constexpr std::uint16_t TKS_FUNC_FIRST_WORD = 0x8084;
constexpr std::uint16_t TKS_LABEL_POS_LINK = 1;
constexpr std::uint16_t TKS_LABEL_POS_HASH = 2;
constexpr std::uint16_t TKS_LABEL_POS_NUM_ARGS = 3;
constexpr std::uint16_t TKS_LABEL_POS_CODE_START = 4;
constexpr std::uint16_t TKS_LABEL_POS_SIMPLE_LOCAL = 5;
constexpr std::uint16_t TKS_LABEL_POS_COMPLEX_LOCAL = 6;
constexpr std::uint16_t TKS_LABEL_POS_RET_TYPE = 7;  // FUNCTION only

// Closing sequence written when the file is finished.
constexpr std::uint16_t TKS_CLOSE_STATEMENT = 0x1001;
constexpr std::uint16_t TKS_CLOSE_END = 0x10FD;
constexpr std::uint16_t TKS_CLOSE_ENDIMM = 0x10F5;

// SCRIPTNAME instruction that precedes the file-name string constant.
constexpr std::uint16_t TKS_SCRIPTNAME_WORD = 0x10FC;

// STRCONST record (string constant): [word][byte count][data words], or in
// the long form [0x00FB][data words + 2][byte count][data words]. Bytes are
// stored two per word, the first of each pair in the low byte, and a zero
// byte pads an odd count.
constexpr std::uint16_t TKS_STRCONST_PCODE = 0xFB;
// Longest string of the short form: 13 data words + 2 is the largest length
// that the 4-bit length field holds.
constexpr std::uint16_t TKS_STRCONST_SHORT_MAX_BYTES = 26;
// Words in front of the data: the instruction word and the byte count, plus
// the count word of the long form.
constexpr std::uint16_t TKS_STRCONST_SHORT_PREFIX = 2;
constexpr std::uint16_t TKS_STRCONST_LONG_PREFIX = 3;

// Code positions are 16-bit word indexes.
constexpr std::uint32_t TKS_MAX_POSITIONS = 0x10000;
