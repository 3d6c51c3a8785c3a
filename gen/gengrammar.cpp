// The editor files: a TextMate grammar (read by many editors) built from the
// vocabulary, and a minimal extension folder around it with the language,
// the grammar and a problem matcher for the compiler's diagnostics line.
#include <algorithm>

#include "genjson.h"
#include "genpublic.h"

namespace {

constexpr const char* GEN_LANGUAGE_ID = "tarnlex";
constexpr const char* GEN_SCOPE = "source.tarnlex";
constexpr const char* GEN_SCRIPT_EXTENSION = ".sb";

// A name may hold letters, digits, '_' and '$'; a vocabulary word matches
// only where no such character touches it.
constexpr const char* GEN_NOT_AFTER_NAME = "(?<![A-Za-z0-9_$])";
constexpr const char* GEN_NOT_BEFORE_NAME = "(?![A-Za-z0-9_$])";

// The alternatives of a regular expression for the words, longest first so
// that no word is cut short by a shorter one it starts with.
std::string Alternatives(std::vector<std::string> words) {
    std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : "|") + GenRegexEscape(word);
    return out;
}

// Whole words, compared without case as the compiler does.
std::string WordsRegex(const std::vector<std::string>& words) {
    return std::string(GEN_NOT_AFTER_NAME) + "(?i:" + Alternatives(words) + ")" + GEN_NOT_BEFORE_NAME;
}

// A rule that gives one scope to every match of a regular expression.
GenJson MatchRule(const std::string& scope, const std::string& regex) {
    return GenJson::Object().Set("name", scope + ".tarnlex").Set("match", regex);
}

// A repository entry holding one rule.
GenJson Single(GenJson rule) { return GenJson::Object().Set("patterns", GenJson::Array().Add(std::move(rule))); }

GenJson Include(const std::string& name) { return GenJson::Object().Set("include", "#" + name); }

template <typename Row, typename Name>
std::vector<std::string> NamesOf(const std::vector<Row>& rows, Name name) {
    std::vector<std::string> names;
    for (const Row& row : rows) names.push_back(name(row));
    return names;
}

// Comments: "//" anywhere, "'" at the start of a line or after white space.
GenJson Comments() {
    return GenJson::Object().Set("patterns", GenJson::Array()
                                                 .Add(MatchRule("comment.line.double-slash", "//.*$"))
                                                 .Add(MatchRule("comment.line.apostrophe", "(?<!\\S)'.*$")));
}

// String literals: a doubled quote and the backslash escapes stand for one
// character; another backslash sequence is refused by the compiler.
GenJson Strings() {
    GenJson inside = GenJson::Array()
                         .Add(MatchRule("constant.character.escape", "\"\""))
                         .Add(MatchRule("constant.character.escape", "\\\\(?:[rnt\"\\\\]|[0-9A-Fa-f]{2})"))
                         .Add(MatchRule("invalid.illegal.escape", "\\\\."));
    return GenJson::Object().Set("name", "string.quoted.double.tarnlex").Set("begin", "\"").Set("end", "\"(?!\")")
        .Set("patterns", std::move(inside));
}

// Integer constants: base prefixes D' H' O' B', 0x hexadecimal, decimal.
GenJson Numbers() {
    const std::string before = GEN_NOT_AFTER_NAME;
    return GenJson::Object().Set(
        "patterns", GenJson::Array()
                        .Add(MatchRule("constant.numeric.prefixed", before + "(?i:[DHOB])'[0-9A-Za-z]*"))
                        .Add(MatchRule("constant.numeric.hex", before + "0x[0-9A-Fa-f]+" + GEN_NOT_BEFORE_NAME))
                        .Add(MatchRule("constant.numeric.decimal", before + "[0-9]+" + GEN_NOT_BEFORE_NAME)));
}

// Lines that start with "#": preprocessor directives and the compiler's own
// commands, with the settings "#SET" changes; the rest of such a line (the
// statements after a "#CMPIF" condition) is coloured as any other line.
GenJson Directives(const GenVocabulary& vocabulary) {
    const std::string head = std::string("^\\s*(#)\\s*(?:(?i:(") + Alternatives(vocabulary.mDirectives) + "))|(?i:(" +
                             Alternatives(vocabulary.mCompilerCommands) + ")))" + GEN_NOT_BEFORE_NAME;
    GenJson captures = GenJson::Object()
                           .Set("1", GenJson::Object().Set("name", "punctuation.definition.directive.tarnlex"))
                           .Set("2", GenJson::Object().Set("name", "keyword.control.directive.preprocessor.tarnlex"))
                           .Set("3", GenJson::Object().Set("name", "keyword.control.directive.compiler.tarnlex"));
    const std::vector<std::string> settings = NamesOf(vocabulary.mSettings, [](const GenSetting& s) { return s.mName; });
    GenJson inside = GenJson::Array()
                         .Add(Include("comments"))
                         .Add(Include("strings"))
                         .Add(MatchRule("constant.language.setting", WordsRegex(settings)))
                         .Add(GenJson::Object().Set("include", "$self"));
    return GenJson::Object().Set("name", "meta.preprocessor.tarnlex").Set("begin", head).Set("beginCaptures", std::move(captures))
        .Set("end", "$").Set("patterns", std::move(inside));
}

// Operators of expressions, longest first; brackets are punctuation.
GenJson Operators(const GenVocabulary& vocabulary) {
    std::vector<std::string> operators;
    std::vector<std::string> brackets;
    for (const GenOperator& op : vocabulary.mOperators) {
        (op.mText == "(" || op.mText == ")" ? brackets : operators).push_back(op.mText);
    }
    return GenJson::Object().Set("patterns", GenJson::Array()
                                                 .Add(MatchRule("keyword.operator", Alternatives(operators)))
                                                 .Add(MatchRule("punctuation.section.parens", Alternatives(brackets))));
}

// The grammar's repository: one entry per kind of vocabulary.
GenJson Repository(const GenVocabulary& vocabulary) {
    std::vector<std::string> functions;
    std::vector<std::string> subroutines;
    for (const GenBuiltin& builtin : vocabulary.mBuiltins) (builtin.mfFunction ? functions : subroutines).push_back(builtin.mName);
    std::vector<std::string> events = NamesOf(vocabulary.mPlainEvents, [](const GenEvent& e) { return e.mName; });
    for (const GenEvent& event : vocabulary.mMessageEvents) events.push_back(event.mName);
    return GenJson::Object()
        .Set("comments", Comments())
        .Set("directives", Directives(vocabulary))
        .Set("strings", Strings())
        .Set("numbers", Numbers())
        .Set("statements", Single(MatchRule("keyword.control.statement", WordsRegex(vocabulary.mStatements))))
        .Set("types", Single(MatchRule("storage.type", WordsRegex(vocabulary.mTypeKeywords))))
        .Set("keywords", Single(MatchRule("keyword.other", WordsRegex(vocabulary.mOtherKeywords))))
        .Set("builtin-functions", Single(MatchRule("support.function.builtin", WordsRegex(functions))))
        .Set("builtin-subroutines", Single(MatchRule("support.function.builtin.subroutine", WordsRegex(subroutines))))
        .Set("events", Single(MatchRule("support.constant.event", WordsRegex(events))))
        .Set("operators", Operators(vocabulary));
}

}  // namespace

std::string GenGrammarJson(const GenVocabulary& vocabulary) {
    GenJson patterns = GenJson::Array();
    for (const char* pName : {"comments", "directives", "strings", "numbers", "statements", "types", "keywords",
                              "builtin-functions", "builtin-subroutines", "events", "operators"}) {
        patterns.Add(Include(pName));
    }
    return GenJson::Object()
        .Set("name", "Tarnlex script")
        .Set("scopeName", GEN_SCOPE)
        .Set("fileTypes", GenJson::Array().Add(std::string(GEN_SCRIPT_EXTENSION).substr(1)))
        .Set("patterns", std::move(patterns))
        .Set("repository", Repository(vocabulary))
        .Dump();
}

std::string GenPackageJson() {
    // The diagnostics line: PATH:LINE:COLUMN: error: NAME (0xCODE).
    GenJson pattern = GenJson::Object()
                          .Set("regexp", "^(.+?):(\\d+):(\\d+): (error): (.+)$")
                          .Set("file", 1).Set("line", 2).Set("column", 3).Set("severity", 4).Set("message", 5);
    GenJson matcher = GenJson::Object()
                          .Set("name", GEN_LANGUAGE_ID)
                          .Set("owner", GEN_LANGUAGE_ID)
                          .Set("source", "tarnlex")
                          .Set("fileLocation", GenJson::Array().Add("autoDetect").Add("${workspaceFolder}"))
                          .Set("pattern", std::move(pattern));
    GenJson language = GenJson::Object()
                           .Set("id", GEN_LANGUAGE_ID)
                           .Set("aliases", GenJson::Array().Add("Tarnlex script").Add(GEN_LANGUAGE_ID))
                           .Set("extensions", GenJson::Array().Add(GEN_SCRIPT_EXTENSION))
                           .Set("configuration", "./language-configuration.json");
    GenJson grammar = GenJson::Object()
                          .Set("language", GEN_LANGUAGE_ID)
                          .Set("scopeName", GEN_SCOPE)
                          .Set("path", "./syntaxes/tarnlex.tmLanguage.json");
    GenJson contributes = GenJson::Object()
                              .Set("languages", GenJson::Array().Add(std::move(language)))
                              .Set("grammars", GenJson::Array().Add(std::move(grammar)))
                              .Set("problemMatchers", GenJson::Array().Add(std::move(matcher)));
    return GenJson::Object()
        .Set("name", "tarnlex-script")
        .Set("displayName", "Tarnlex script")
        .Set("description", "Syntax colouring for Tarnlex scripts and a problem matcher for the compiler's diagnostics")
        .Set("version", "1.0.0")
        .Set("publisher", "tarnlex")
        .Set("engines", GenJson::Object().Set("vscode", "^1.60.0"))
        .Set("categories", GenJson::Array().Add("Programming Languages"))
        .Set("contributes", std::move(contributes))
        .Dump();
}

std::string GenLanguageConfigurationJson() {
    const auto pair = [](const char* pOpen, const char* pClose) { return GenJson::Array().Add(pOpen).Add(pClose); };
    return GenJson::Object()
        .Set("comments", GenJson::Object().Set("lineComment", "'"))
        .Set("brackets", GenJson::Array().Add(pair("(", ")")).Add(pair("[", "]")))
        .Set("autoClosingPairs", GenJson::Array().Add(pair("(", ")")).Add(pair("[", "]")).Add(pair("\"", "\"")))
        .Set("surroundingPairs", GenJson::Array().Add(pair("(", ")")).Add(pair("[", "]")).Add(pair("\"", "\"")))
        .Dump();
}
