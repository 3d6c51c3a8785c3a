// Prints the fuzzers' dictionary: every keyword, built-in routine, event,
// reserved command word, tokeniser setting, operator and preprocessor
// directive of the language, read from the compiler's own tables, one
// libFuzzer dictionary entry per line.
#include <cstdio>
#include <cstddef>
#include <string>

#include "pprpublic.h"
#include "tokcmd.h"
#include "tokvocabulary.h"

namespace {

// Prints one entry, escaping what a dictionary string cannot hold.
void Entry(const std::string& word) {
    std::printf("\"");
    for (const char ch : word) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            std::printf("\\%c", ch);
        } else if (byte < 0x20 || byte > 0x7E) {
            std::printf("\\x%02X", byte);
        } else {
            std::printf("%c", ch);
        }
    }
    std::printf("\"\n");
}

// Prints the names of a table that ends with a row of quick code 0.
void Names(const TokSymbolicDef* pTable) {
    for (; pTable->mnQuickCode != 0; ++pTable) Entry(pTable->mpName);
}

}  // namespace

int main() {
    for (const TokRsrvdKey* pKey = gaTokRsrvdKeys; pKey->mnQuickCode != 0; ++pKey) Entry(pKey->mpName);
    Names(gaTokPlainEvents);
    Names(gaTokMsgEvents);
    Names(gaTokReservedCmdWords);
    for (const TokTokeniserCmd* pCmd = gaTokTokeniserCmds; pCmd->mnId != 0; ++pCmd) Entry(pCmd->mpName);
    for (const TokOperator& op : gaTokOperators) Entry(op.mpOpKey);
    for (std::size_t i = 0; const char* pWord = PprPubDirectiveWord(PPR_CMD_COMPILER, i); ++i) {
        Entry(std::string("#") + pWord);
    }
    Entry("#CMPIF");  // the conditional line, expanded like an ordinary line
    Entry("#SET");
    // The marks of the fuzz inputs: an include file of the compile target.
    Entry("\n\x01inc.sb\n");
    Entry("#include \"inc.sb\"");
    return 0;
}
