// The editor and documentation generator: turns the compiler's own tables
// (keywords, built-in routines, events, operators, directives, tokeniser
// settings, result-code names) into an editor syntax grammar, a minimal
// editor extension and a language reference, so that none of them can
// drift from what the compiler accepts. The build runs it (tarngen); the
// files it writes are never edited or committed by hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One built-in routine of the keyword table.
struct GenBuiltin {
    std::string mName;
    std::uint16_t mnNumber;
    std::string mSignature;  // letters as in the table
    bool mfFunction;         // a function: the first letter is the result
};

// One event with its number and (for message events) handler arguments.
struct GenEvent {
    std::string mName;
    std::uint16_t mnNumber;
    std::string mArguments;  // signature letters, empty for plain events
};

// One operator of the expression compiler; its index is its precedence
// level (lower binds tighter).
struct GenOperator {
    std::string mText;
    int mnLevel;
    bool mfUnary;
};

// One setting that "#SET" may change.
struct GenSetting {
    std::string mName;
    std::uint16_t mnId;
    std::int32_t mnMin;
    std::int32_t mnMax;
    std::int32_t mnDefault;
};

// One named result code.
struct GenResultName {
    std::uint16_t mnCode;
    std::string mName;
};

// The language as the compiler's tables define it, in table order.
struct GenVocabulary {
    std::vector<std::string> mStatements;       // statement keywords
    std::vector<std::uint16_t> mStatementCodes;  // their header instruction, or the "no code" value
    std::vector<std::string> mTypeKeywords;     // INTEGER, LONG, ULONG, STRING
    std::vector<std::string> mOtherKeywords;    // keywords read inside statements
    std::vector<GenBuiltin> mBuiltins;
    std::vector<GenEvent> mPlainEvents;
    std::vector<GenEvent> mMessageEvents;
    std::vector<GenOperator> mOperators;
    std::vector<std::string> mDirectives;       // preprocessor words after "#"
    std::vector<std::string> mCompilerCommands;  // the compiler's own words after "#"
    std::vector<GenSetting> mSettings;
    std::vector<std::string> mReservedWords;    // names no variable may take
    std::vector<GenResultName> mResultNames;    // sorted by code
};

// Reads every table.
GenVocabulary GenReadVocabulary();

// The named result codes, sorted by code.
std::vector<GenResultName> GenResultNames();

// A signature letter as the type it stands for ("SLONG", "BYREF STRING").
std::string GenTypeOfLetter(char letter);

// Text escaped for a JSON string literal (without the quotes).
std::string GenJsonEscape(std::string_view text);
// Text escaped for a regular expression (a backslash before every
// metacharacter).
std::string GenRegexEscape(std::string_view text);

// The generated files, each as its complete text.
std::string GenGrammarJson(const GenVocabulary& vocabulary);
std::string GenPackageJson();
std::string GenLanguageConfigurationJson();
std::string GenReferenceMarkdown(const GenVocabulary& vocabulary);

// Paths of the generated files below the output folder.
constexpr const char* GEN_GRAMMAR_PATH = "editor/vscode/syntaxes/tarnlex.tmLanguage.json";
constexpr const char* GEN_PACKAGE_PATH = "editor/vscode/package.json";
constexpr const char* GEN_LANGUAGE_CONFIGURATION_PATH = "editor/vscode/language-configuration.json";
constexpr const char* GEN_REFERENCE_PATH = "docs/reference.md";
