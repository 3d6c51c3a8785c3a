// Disassembly listing: reads a compiled file word by word and prints every
// instruction with its mnemonic, every operand word in hex, decimal and as
// two characters, and the meaning of the words of the records a developer
// needs to read (header, DIM and SUB records, built-in calls, references,
// print formats). The header's language hash is checked against ours; a
// file built for another vocabulary stops the listing.

#include "toolslist.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "kvgplatform.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "sysconsole.h"
#include "tkslayout.h"
#include "tokpcodes.h"
#include "tokvocabulary.h"
#include "toolsfile.h"

namespace {

// 62 asterisks frame the listing.
constexpr const char* STAR_LINE = "**************************************************************\n";
// Every word annotation starts with this prefix.
constexpr const char* NOTE_PREFIX = "      ;";

// ---------------------------------------------------------------------------
// Instruction annotations (first word of an instruction)

// Opcodes whose context field names a simple value type.
struct OpcodeRange {
    std::uint8_t mnFirst;
    std::uint8_t mnLast;
};
constexpr OpcodeRange TYPED_OPCODES[] = {
    {TOK_PCODE_SUB, TOK_PCODE_SUB},
    {TOK_PCODE_STDSIMPL, TOK_PCODE_STDSIMPL},
    {TOK_PCODE_POSITIVE, TOK_PCODE_SHIFTLEFT},
    {TOK_PCODE_ADD, TOK_PCODE_MUL},
    {TOK_PCODE_JMPEQ, TOK_PCODE_JMPNE},
};

// Context-field type names, indexed by the field (type code).
constexpr const char* CONTEXT_TYPE_NAMES[] = {
    " type:empty",
    " type:uword (donotuse)",
    " type:sword (donotuse)",
    " type:ulong",
    " type:slong",
};
constexpr const char* CONTEXT_TYPE_UNKNOWN = " type:unknown ERROR";

// Variable-access opcodes whose context field is a size in units. Each row
// holds the four opcodes (array store, array load, store, load) of one kind
// and space, and the note they share.
struct MemoryNote {
    std::array<std::uint8_t, 4> maOpcodes;
    const char* mpFormat;
};

// The four variable-access opcodes at a given distance from their complex
// local forms (space, plus TOK_PCODE_SIMPLE_FORM_OFFSET for simple forms).
constexpr std::array<std::uint8_t, 4> MemoryOpcodes(unsigned nOffset) {
    return {static_cast<std::uint8_t>(TOK_PCODE_POPVARARRCL + nOffset),
            static_cast<std::uint8_t>(TOK_PCODE_PUSHVARARRCL + nOffset),
            static_cast<std::uint8_t>(TOK_PCODE_POPVARCL + nOffset),
            static_cast<std::uint8_t>(TOK_PCODE_PUSHVARCL + nOffset)};
}

constexpr unsigned SIMPLE = TOK_PCODE_SIMPLE_FORM_OFFSET;
constexpr MemoryNote MEMORY_NOTES[] = {
    {MemoryOpcodes(KVLVARSPACE_LOCAL), " mem:complex:local <%d units>"},
    {MemoryOpcodes(KVLVARSPACE_GLOBAL), " mem:complex:global <%d units>"},
    {MemoryOpcodes(KVLVARSPACE_SUPER), " mem:complex:super <%d units>"},
    {MemoryOpcodes(SIMPLE + KVLVARSPACE_LOCAL), " mem:simple:local <%d units>"},
    {MemoryOpcodes(SIMPLE + KVLVARSPACE_GLOBAL), " mem:simple:global <%d units>"},
    {MemoryOpcodes(SIMPLE + KVLVARSPACE_SUPER), " mem:simple:super <%d units>"},
};
static_assert(MEMORY_NOTES[0].maOpcodes[0] == 217 && MEMORY_NOTES[5].maOpcodes[3] == 240);

// Longest instruction annotation: a memory note with a two-digit count.
constexpr std::size_t INSTRUCTION_NOTE_CHARS = 40;
using InstructionNote = std::array<char, INSTRUCTION_NOTE_CHARS>;

// True when the opcode lies in one of the ranges.
bool InRanges(std::uint8_t nPCode, std::span<const OpcodeRange> ranges) {
    for (const OpcodeRange& range : ranges) {
        if (nPCode >= range.mnFirst && nPCode <= range.mnLast) {
            return true;
        }
    }
    return false;
}

// Fills the annotation of an instruction word (empty when it has none).
void MakeInstructionNote(std::uint16_t nWord, InstructionNote& note) {
    const auto nPCode = static_cast<std::uint8_t>(TksPCodeOf(nWord));
    const std::uint16_t nContext = TksContextOf(nWord);
    note[0] = '\0';
    if (InRanges(nPCode, TYPED_OPCODES)) {
        const char* pName =
            nContext < std::size(CONTEXT_TYPE_NAMES) ? CONTEXT_TYPE_NAMES[nContext] : CONTEXT_TYPE_UNKNOWN;
        std::snprintf(note.data(), note.size(), "%s", pName);
        return;
    }
    for (const MemoryNote& row : MEMORY_NOTES) {
        for (std::uint8_t nOpcode : row.maOpcodes) {
            if (nOpcode == nPCode) {
                std::snprintf(note.data(), note.size(), row.mpFormat, static_cast<int>(nContext));
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Word annotations (words after the first of an instruction)

// What a word annotation shows besides its fixed text.
enum class WordValue : std::uint8_t {
    None,          // format takes the prefix only
    TypeName,      // + type name of the word
    SpaceAndType,  // + space name of the high byte, type name of the low seven bits
    BuiltinName,   // + name of the built-in routine numbered by the word
    HashWord0,     // format takes the prefix only; then the word is checked
    HashWord1,
};

struct WordLabel {
    const char* mpFormat;  // first %s is the prefix
    WordValue meValue;
};

constexpr WordLabel DIM_LABELS[] = {
    {"%sOffset To Next Var", WordValue::None},
    {"%sSearch Hash", WordValue::None},
    {"%sAddress Offset into memory block", WordValue::None},
    {"%sVariable type : %s", WordValue::TypeName},
    {"%sArray Length", WordValue::None},
};
constexpr WordLabel SUB_LABELS[] = {
    {"%sOffset To Next Label", WordValue::None},
    {"%sSearch Hash", WordValue::None},
    {"%sNum of Args", WordValue::None},
    {"%sCode Start Offset", WordValue::None},
    {"%sSimple Local Block", WordValue::None},
    {"%sComplex Local Block", WordValue::None},
};
constexpr WordLabel STDSIMPL_LABELS[] = {
    {"%sWidth Field", WordValue::None},
    {"%sFormat 1=Dec,2=Hex,3=Oct,4=Bin", WordValue::None},
};
constexpr WordLabel STDSTRING_LABELS[] = {
    {"%sWidth Field", WordValue::None},
};
constexpr WordLabel NEWREFERENCE_LABELS[] = {
    {"%sOffset", WordValue::None},
    {"%sSpace=%s Type=%s", WordValue::SpaceAndType},
};
constexpr WordLabel BUILTIN_LABELS[] = {
    {"%s%s", WordValue::BuiltinName},
};
constexpr WordLabel HEADER_LABELS[] = {
    {"%sVersion", WordValue::None},
    {"%sPcode File Size", WordValue::None},
    {"%sSimple Global Block", WordValue::None},
    {"%sComplex Global Block", WordValue::None},
    {"%sFirst Var DECLARE offset", WordValue::None},
    {"%sFirst Label offset", WordValue::None},
    {"%sLanguage Hash word[0]", WordValue::HashWord0},
    {"%sLanguage Hash word[1]", WordValue::HashWord1},
};

struct OpcodeLabels {
    std::uint8_t mnPCode;
    std::span<const WordLabel> mLabels;
};
constexpr OpcodeLabels WORD_LABELS[] = {
    {TOK_PCODE_DIM, DIM_LABELS},
    {TOK_PCODE_SUB, SUB_LABELS},
    {TOK_PCODE_STDSIMPL, STDSIMPL_LABELS},
    {TOK_PCODE_STDSTRING, STDSTRING_LABELS},
    {TOK_PCODE_NEWREFERENCE, NEWREFERENCE_LABELS},
    {TOK_PCODE_BUILTFNC1, BUILTIN_LABELS},
    {TOK_PCODE_BUILTSUB1, BUILTIN_LABELS},
    {TOK_PCODE_BUILTSUB0, BUILTIN_LABELS},
    {TOK_PCODE_BUILTFNC0, BUILTIN_LABELS},
    {TOK_PCODE_HEADER, HEADER_LABELS},
};

// The label of word nIndex after the first word of an nPCode instruction,
// or null when that word has none.
const WordLabel* FindWordLabel(std::uint8_t nPCode, std::size_t nIndex) {
    for (const OpcodeLabels& row : WORD_LABELS) {
        if (row.mnPCode == nPCode) {
            return nIndex < row.mLabels.size() ? &row.mLabels[nIndex] : nullptr;
        }
    }
    return nullptr;
}

// Compares a header hash word with ours; prints the mismatch message.
ResultCode CheckHashWord(int nHashWord, std::uint16_t nValue) {
    if (nValue == KvgPubLanguageHash(nHashWord)) {
        return SUCCESS;
    }
    SysPubPrintf(nHashWord == 0 ? "\nERROR: First Hash Word Mismatch\n"
                                : "\nERROR: Second Hash Word Mismatch\n");
    return TOK_HASH_MISMATCH;
}

// Prints the annotation of one operand word. Returns TOK_HASH_MISMATCH when
// the word is a header hash word that differs from ours, else SUCCESS.
ResultCode PrintWordNote(std::uint8_t nPCode, std::uint16_t nValue, std::size_t nIndex) {
    const WordLabel* pLabel = FindWordLabel(nPCode, nIndex);
    if (pLabel == nullptr) {
        return SUCCESS;
    }
    switch (pLabel->meValue) {
        case WordValue::None:
            SysPubPrintf(pLabel->mpFormat, NOTE_PREFIX);
            break;
        case WordValue::TypeName:
            SysPubPrintf(pLabel->mpFormat, NOTE_PREFIX, KvlPubTypeName(nValue));
            break;
        case WordValue::SpaceAndType: {
            // Both names may live in shared buffers: keep the first one.
            const std::string space = KvlPubSpaceName(nValue >> 8);
            SysPubPrintf(pLabel->mpFormat, NOTE_PREFIX, space.c_str(), KvlPubTypeName(nValue & 0x7F));
            break;
        }
        case WordValue::BuiltinName:
            SysPubPrintf(pLabel->mpFormat, NOTE_PREFIX, TokBuiltinName(nPCode, nValue));
            break;
        case WordValue::HashWord0:
        case WordValue::HashWord1:
            SysPubPrintf(pLabel->mpFormat, NOTE_PREFIX);
            return CheckHashWord(pLabel->meValue == WordValue::HashWord0 ? 0 : 1, nValue);
    }
    return SUCCESS;
}

// ---------------------------------------------------------------------------
// The listing walk

// Characters 32..126 are shown as they are.
bool IsPrintable(unsigned nByte) { return nByte >= 32 && nByte <= 126; }

class Lister {
public:
    // Lists from the current position of an open file.
    explicit Lister(std::FILE* pFile) : mpFile(pFile) {}

    // Lists every instruction up to the end of the file. Returns SUCCESS, or
    // TOK_HASH_MISMATCH after the mismatching header word.
    ResultCode Run() {
        std::uint16_t nWord = 0;
        while (ReadWord(nWord)) {
            const ResultCode nResult = ListInstruction(nWord);
            if (nResult != SUCCESS) {
                return nResult;
            }
        }
        return SUCCESS;
    }

    // Number of whole words read so far.
    unsigned long WordsRead() const { return mnWordCounter; }

private:
    // Reads one little-endian word; false at the end of the file (a last odd
    // byte does not make a word).
    bool ReadWord(std::uint16_t& nWord) {
        const int nLow = FsaTgtGetc(mpFile);
        if (nLow == EOF) {
            return false;
        }
        const int nHigh = FsaTgtGetc(mpFile);
        if (nHigh == EOF) {
            return false;
        }
        nWord = static_cast<std::uint16_t>(nLow | (nHigh << 8));
        return true;
    }

    // Lists the instruction whose first word has just been read. A file that
    // ends inside it ends it quietly.
    ResultCode ListInstruction(std::uint16_t nWord) {
        const auto nPCode = static_cast<std::uint8_t>(TksPCodeOf(nWord));
        if (nPCode == TOK_PCODE_STATEMENT) {
            SysPubPrintf("\n");
        }
        InstructionNote note;
        MakeInstructionNote(nWord, note);
        SysPubPrintf("%04lx: 0x%04x          [%s] (%3d)%s\n", mnWordCounter, static_cast<unsigned>(nWord),
                     TokPCodeMnemonic(nPCode), static_cast<int>(nPCode), note.data());
        ++mnWordCounter;

        unsigned long nRemaining = TksLenOf(nWord);
        if (nRemaining == 0) {
            std::uint16_t nCount = 0;
            if (!ReadWord(nCount)) {
                return SUCCESS;
            }
            SysPubPrintf("%04lx: 0x%04x   (%5d)\n", mnWordCounter, static_cast<unsigned>(nCount),
                         static_cast<int>(nCount));
            ++mnWordCounter;
            nRemaining = nCount;
        }
        // The length counts the first word (or, in the long form, the count
        // word does not count itself); a count of 0 leaves nothing to list.
        nRemaining = nRemaining > 0 ? nRemaining - 1 : 0;
        return ListOperandWords(nPCode, nRemaining);
    }

    // Lists the nRemaining words after an instruction's first (and count)
    // word, with their annotations and, for STRCONST, the collected text.
    ResultCode ListOperandWords(std::uint8_t nPCode, unsigned long nRemaining) {
        mText.clear();
        for (unsigned long nIndex = 0; nIndex < nRemaining; ++nIndex) {
            std::uint16_t nValue = 0;
            if (!ReadWord(nValue)) {
                return SUCCESS;
            }
            PrintOperandWord(nValue);
            const ResultCode nResult = PrintWordNote(nPCode, nValue, nIndex);
            if (nResult != SUCCESS) {
                return nResult;
            }
            if (nIndex + 1 == nRemaining && nPCode == TOK_PCODE_STRCONST) {
                SysPubPrintf("      [%s]", mText.c_str());
            }
            SysPubPrintf("\n");
        }
        return SUCCESS;
    }

    // Prints address, hex, decimal and the two characters of an operand word
    // (high byte first) and collects its bytes (low byte first) as text.
    void PrintOperandWord(std::uint16_t nValue) {
        SysPubPrintf("%04lx:   0x%04x ", mnWordCounter, static_cast<unsigned>(nValue));
        SysPubPrintf("(%5d) ", static_cast<int>(nValue));
        ++mnWordCounter;
        const unsigned nHigh = nValue >> 8;
        const unsigned nLow = nValue & 0xFF;
        SysPubPrintf("%c%c", IsPrintable(nHigh) ? static_cast<int>(nHigh) : ' ',
                     IsPrintable(nLow) ? static_cast<int>(nLow) : ' ');
        mText.push_back(IsPrintable(nLow) ? static_cast<char>(nLow) : '.');
        mText.push_back(IsPrintable(nHigh) ? static_cast<char>(nHigh) : '.');
    }

    std::FILE* mpFile;
    unsigned long mnWordCounter = 0;  // index of the next word; words read so far
    std::string mText;                // characters of the current instruction
};

}  // namespace

ResultCode ToolsListFile(const char* pFileName) {
    ToolsFile file;
    if (const ResultCode nOpen = ToolsOpenCompiledFile(pFileName, &file); nOpen != SUCCESS) {
        return nOpen;
    }
    SysPubPrintf("%s", STAR_LINE);
    SysPubPrintf("Compiled file <%s> ...\n", pFileName);
    SysPubPrintf("%s", STAR_LINE);

    Lister lister(file.get());
    ResultCode nResult = lister.Run();
    if (nResult == SUCCESS) {
        nResult = ToolsCheckReadComplete(pFileName, file.get());
    }
    file.reset();

    SysPubPrintf("%s", STAR_LINE);
    SysPubPrintf("File size <%lu> bytes\n", 2 * lister.WordsRead());
    SysPubPrintf("%s\n", STAR_LINE);
    return nResult;
}
