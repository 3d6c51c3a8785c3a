// The language reference, a Markdown file written from the vocabulary: every
// keyword, built-in routine, event, operator, directive, setting and result
// code the compiler knows.
#include <cstdio>
#include <sstream>

#include "genpublic.h"
#include "kvlpublic.h"
#include "tokpcodes.h"
#include "tokvocabulary.h"

namespace {

// The type every event handler returns.
constexpr std::uint16_t GEN_HANDLER_RESULT_TYPE = KVLTYPE_SLONG;

// A number as "0x%0*X (decimal)".
std::string HexAndDecimal(unsigned nValue, int nDigits) {
    char baText[32];
    std::snprintf(baText, sizeof baText, "0x%0*X (%u)", nDigits, nValue, nValue);
    return baText;
}

// Signature letters as a bracketed list of types.
std::string ArgumentList(std::string_view letters) {
    std::string out = "(";
    for (std::size_t i = 0; i < letters.size(); ++i) out += (i > 0 ? ", " : "") + GenTypeOfLetter(letters[i]);
    return out + ")";
}

// A word list as Markdown code spans separated by commas.
std::string CodeList(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "`" : ", `") + word + "`";
    return out;
}

void WriteKeywords(const GenVocabulary& vocabulary, std::ostringstream* pOut) {
    std::ostringstream& out = *pOut;
    out << "## Keywords\n\nKeywords are reserved words and are compared without case.\n\n"
        << "### Statements\n\nA statement keyword starts a statement. Where the statement writes a header "
           "instruction of its own, the instruction is shown.\n\n| Keyword | Header instruction |\n|---|---|\n";
    for (std::size_t i = 0; i < vocabulary.mStatements.size(); ++i) {
        const std::uint16_t nCode = vocabulary.mStatementCodes[i];
        out << "| `" << vocabulary.mStatements[i] << "` | "
            << (nCode == TOK_NO_CODE_NUMBER ? std::string("-") : std::string(TokPCodeMnemonic(static_cast<std::uint8_t>(nCode))) + " " + HexAndDecimal(nCode, 2))
            << " |\n";
    }
    out << "\n### Type keywords\n\nAfter `AS`: " << CodeList(vocabulary.mTypeKeywords) << ".\n\n"
        << "### Other keywords\n\nRead inside statements: " << CodeList(vocabulary.mOtherKeywords) << ".\n\n";
}

void WriteBuiltins(const GenVocabulary& vocabulary, std::ostringstream* pOut) {
    std::ostringstream& out = *pOut;
    out << "## Built-in routines\n\nEach routine is called by the number the firmware knows it by. The signature "
           "letters are those of the compiler's table: `A`/`C` ULONG, `B`/`D` SLONG, `E` STRING; a lower-case letter "
           "passes the argument by reference (BYREF), so it must be a variable. A function's first letter is its "
           "result type.\n\n### Functions\n\n| Function | Number | Signature | Arguments | Returns |\n|---|---|---|---|---|\n";
    for (const GenBuiltin& builtin : vocabulary.mBuiltins) {
        if (!builtin.mfFunction) continue;
        const std::string_view signature = builtin.mSignature;
        out << "| `" << builtin.mName << "` | " << HexAndDecimal(builtin.mnNumber, 3) << " | `" << signature << "` | "
            << ArgumentList(signature.substr(1)) << " | " << GenTypeOfLetter(signature.front()) << " |\n";
    }
    out << "\n### Subroutines\n\n| Subroutine | Number | Signature | Arguments |\n|---|---|---|---|\n";
    for (const GenBuiltin& builtin : vocabulary.mBuiltins) {
        if (builtin.mfFunction) continue;
        out << "| `" << builtin.mName << "` | " << HexAndDecimal(builtin.mnNumber, 3) << " | `" << builtin.mSignature
            << "` | " << ArgumentList(builtin.mSignature) << " |\n";
    }
    out << "\n";
}

void WriteEvents(const GenVocabulary& vocabulary, std::ostringstream* pOut) {
    std::ostringstream& out = *pOut;
    const std::string result = KvlPubTypeName(GEN_HANDLER_RESULT_TYPE);
    out << "## Events\n\nAn event handler (`ONEVENT` event `CALL` handler) is a `FUNCTION` returning " << result
        << " whose parameters match the event's arguments, all passed by value.\n\n"
        << "| Event | Number | Handler |\n|---|---|---|\n";
    for (const auto* pEvents : {&vocabulary.mPlainEvents, &vocabulary.mMessageEvents}) {
        for (const GenEvent& event : *pEvents) {
            out << "| `" << event.mName << "` | " << event.mnNumber << " | FUNCTION " << ArgumentList(event.mArguments)
                << " returning " << result << " |\n";
        }
    }
    out << "\n";
}

void WriteOperators(const GenVocabulary& vocabulary, std::ostringstream* pOut) {
    std::ostringstream& out = *pOut;
    out << "## Operators\n\nBy precedence level: a lower level binds tighter.\n\n"
        << "| Level | Operator | Kind | Instruction |\n|---|---|---|---|\n";
    for (const GenOperator& op : vocabulary.mOperators) {
        const bool fBracket = op.mnLevel >= TOK_OP_OPEN_BRACKET;
        const std::uint16_t nPCode = gaTokOperators[op.mnLevel].mnPCode;
        out << "| " << op.mnLevel << " | `" << (op.mText == "|" ? "\\|" : op.mText == "||" ? "\\|\\|" : op.mText) << "` | "
            << (fBracket ? "bracket" : op.mfUnary ? "unary" : "binary") << " | "
            << (nPCode == TOK_PCODE_NOP ? "-" : TokPCodeMnemonic(static_cast<std::uint8_t>(nPCode))) << " |\n";
    }
    out << "\n";
}

void WriteDirectives(const GenVocabulary& vocabulary, std::ostringstream* pOut) {
    std::ostringstream& out = *pOut;
    out << "## Lines that start with #\n\nPreprocessor directives (compared without case): "
        << CodeList(vocabulary.mDirectives) << ".\n\nThe compiler's own commands: " << CodeList(vocabulary.mCompilerCommands)
        << ". `#SET` changes one compile setting for the rest of the compile:\n\n"
        << "| Setting | Number | Smallest | Largest | Default |\n|---|---|---|---|---|\n";
    for (const GenSetting& setting : vocabulary.mSettings) {
        out << "| `" << setting.mName << "` | " << setting.mnId << " | " << setting.mnMin << " | " << setting.mnMax
            << " | " << setting.mnDefault << " |\n";
    }
    out << "\nNames reserved by the module's command interpreter, which no variable or routine may take: "
        << CodeList(vocabulary.mReservedWords) << ".\n\n";
}

void WriteResultCodes(const GenVocabulary& vocabulary, std::ostringstream* pOut) {
    std::ostringstream& out = *pOut;
    out << "## Result codes\n\nA failing compile reports one of these codes with its name (codes above 0x00FF are "
           "failures). The firmware's numbered run-time errors 0x0680 to 0x06FF and 0x0780 to 0x07FF are shown as "
           "\"NON-FATAL DIZ ERROR = 0xNN (n)\" and \"FATAL DIZ ERROR = 0xNN (n)\"; any other code without a name as "
           "\"UNKNOWN RESULT CODE 0xNNNN\".\n\n| Code | Name |\n|---|---|\n";
    for (const GenResultName& row : vocabulary.mResultNames) {
        char baCode[8];
        std::snprintf(baCode, sizeof baCode, "0x%04X", row.mnCode);
        out << "| " << baCode << " | `" << row.mName << "` |\n";
    }
}

}  // namespace

std::string GenReferenceMarkdown(const GenVocabulary& vocabulary) {
    std::ostringstream out;
    out << "# Tarnlex language reference\n\n"
        << "Written by the build (tarngen) from the compiler's own tables; do not edit it by hand. "
        << "The user guide (guide.md) explains the command line and the reports.\n\n";
    WriteKeywords(vocabulary, &out);
    WriteBuiltins(vocabulary, &out);
    WriteEvents(vocabulary, &out);
    WriteOperators(vocabulary, &out);
    WriteDirectives(vocabulary, &out);
    WriteResultCodes(vocabulary, &out);
    return out.str();
}
