// End-to-end cases: every tests/e2e/cases/*.case file holds cases that run
// the real tarnlex executable, one GoogleTest test per case.
//
// Case-file format (one directive per line; '#' at the start of a line is a
// comment; blank lines are ignored):
//
//   case <title>                 starts a new case
//   file <name>                  creates <name> (folders as needed); content is
//                                the following lines that start with "| " or
//                                are a bare "|"; each line gets "\n"; content
//                                is literal
//   file-noeol <name>            the same without "\n" after the last line
//   file-hex <name> <hex bytes>  binary file; hex pairs, whitespace ignored;
//                                continuation lines start with whitespace
//   mkdir <dir>
//   before <arg> ...             runs tarnlex first; must exit 0, output ignored
//   args <arg> ...               arguments of the run under test; "..." holds
//                                spaces, with \" and \\ inside quotes
//   status <n>                   exit status as the shell sees it (default 0)
//   stdout                       exact standard output: following "| " lines,
//                                each followed by "\n"; escapes \r \t \n \xHH
//                                and \\, and \c at the end of a line drops its "\n"
//   stderr                       exact standard error, lines as for stdout
//   expect-words <file> <hex words>  the file as little-endian 16-bit words
//   expect-bytes <file> <hex bytes>
//   expect-text <file>           following "| " lines, escapes as for stdout
//   expect-list <file>           the file's annotated listing ("tarnlex <file>
//                                /list", which must exit 0): following "| "
//                                lines, escapes as for stdout, compared with
//                                the listed words from the line that starts
//                                with the first expected line's address (such
//                                as "000f:") to the last word; a first line
//                                without an address compares from the first
//                                listed word. Banner, frames and the size
//                                line are left out
//   expect-absent <file>
//   expect-exe-copy <file>       byte-identical to the tarnlex under test
//
// Each case runs in a fresh empty temporary folder with standard input from
// /dev/null. A case without "stdout" does not check standard output. A case
// without "stderr" accepts nothing on standard error but the compiler's own
// diagnostics lines ("PATH:LINE:COLUMN: error: NAME (0xCODE)" and its forms
// without line or column); anything else there (a sanitizer report, a crash
// message) fails it. A run that
// takes longer than RUN_TIMEOUT_SECONDS is ended. The folder is removed when
// the case passes and kept (its path is shown) when it fails. The variable
// TARNLEX_E2E_CASES, when set, names the folder of case files to run instead.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A tarnlex run that takes longer than this has hung.
constexpr unsigned RUN_TIMEOUT_SECONDS = 60;

// Bytes of context shown around the first difference of two texts.
constexpr std::size_t DIFF_CONTEXT = 40;

// What to do before the run under test, in file order.
struct SetupStep {
    enum class Kind { File, Dir, Before } meKind;
    std::string mName;               // file or folder
    std::string mContent;            // file bytes
    std::vector<std::string> mArgs;  // arguments of a "before" run
};

// A check of a file after the run.
struct FileCheck {
    enum class Kind { Words, Bytes, Text, List, Absent, ExeCopy } meKind;
    std::string mName;
    std::string mExpected;  // bytes, for Words, Bytes, Text and List
    int mnLine = 0;
};

struct E2eCase {
    std::string mTestName;  // unique, letters digits and '_'
    std::string mTitle;
    std::string mWhere;  // file:line of the "case" line
    std::string mError;  // the case file could not be read
    std::vector<SetupStep> mSetup;
    std::vector<std::string> mArgs;
    int mnStatus = 0;
    std::optional<std::string> mStdout;
    std::optional<std::string> mStderr;  // exact, when the case has "stderr"
    std::vector<FileCheck> mChecks;
};

// Thrown for a malformed line of a case file.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text after the first space of a directive line, or empty.
std::string_view RestOf(std::string_view line) {
    const std::size_t nSpace = line.find(' ');
    return nSpace == std::string_view::npos ? std::string_view{} : line.substr(nSpace + 1);
}

// True for a line that continues a hex directive.
bool IsContinuation(std::string_view line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t') &&
           line.find_first_not_of(" \t\r") != std::string_view::npos;
}

// The value of one hex digit, or -1.
int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Hex pairs (whitespace ignored) as bytes.
std::string HexBytes(std::string_view text) {
    std::string digits;
    for (const char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\r') continue;
        if (HexValue(ch) < 0) throw ParseError(std::string("not a hex digit: '") + ch + "'");
        digits += ch;
    }
    if (digits.size() % 2 != 0) throw ParseError("odd number of hex digits");
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes += static_cast<char>(HexValue(digits[i]) * 16 + HexValue(digits[i + 1]));
    }
    return bytes;
}

// Whitespace-separated hex words (a token of more than four digits is split
// into words of four) as little-endian bytes.
std::string HexWords(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string token;
    std::string bytes;
    while (in >> token) {
        if (token.size() > 4 && token.size() % 4 != 0) throw ParseError("bad hex word: " + token);
        for (std::size_t i = 0; i < token.size(); i += 4) {
            unsigned nWord = 0;
            for (const char ch : token.substr(i, 4)) {
                if (HexValue(ch) < 0) throw ParseError("bad hex word: " + token);
                nWord = nWord * 16 + static_cast<unsigned>(HexValue(ch));
            }
            bytes += static_cast<char>(nWord & 0xFF);
            bytes += static_cast<char>(nWord >> 8);
        }
    }
    return bytes;
}

// Decodes the escapes of one expected-output line; *pfNoNewline is set by a
// final \c.
std::string DecodeEscapes(std::string_view line, bool* pfNoNewline) {
    std::string out;
    *pfNoNewline = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        if (++i >= line.size()) throw ParseError("a lone backslash ends the line");
        switch (line[i]) {
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case '\\': out += '\\'; break;
            case 'x':
                if (i + 2 >= line.size() || HexValue(line[i + 1]) < 0 || HexValue(line[i + 2]) < 0) {
                    throw ParseError("bad \\x escape");
                }
                out += static_cast<char>(HexValue(line[i + 1]) * 16 + HexValue(line[i + 2]));
                i += 2;
                break;
            case 'c':
                if (i + 1 != line.size()) throw ParseError("\\c must end the line");
                *pfNoNewline = true;
                break;
            default: throw ParseError(std::string("unknown escape \\") + line[i]);
        }
    }
    return out;
}

// Splits an args/before line into arguments.
std::vector<std::string> SplitArgs(std::string_view text) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string arg;
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) throw ParseError("unterminated quoted argument");
                if (text[i] == '"') break;
                if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
                arg += text[i];
            }
            ++i;
            if (i < text.size() && text[i] != ' ' && text[i] != '\t') throw ParseError("text after a closing quote");
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') arg += text[i++];
        }
        args.push_back(arg);
    }
    return args;
}

// Reads the lines of one case file and turns them into cases.
class CaseFileParser {
public:
    // Reads the file at path; cases are named after the file's stem.
    explicit CaseFileParser(const fs::path& path) : mPath(path), mStem(path.stem().string()) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) mLines.push_back(line);
    }

    // Every case of the file; a malformed case carries its error.
    std::vector<E2eCase> Parse() {
        std::vector<E2eCase> cases;
        while (mnNext < mLines.size()) {
            const std::string_view line = mLines[mnNext];
            if (line.starts_with("case ") || line == "case") {
                cases.push_back(ParseCase());
            } else if (IsIgnorable(line)) {
                ++mnNext;
            } else {
                E2eCase bad;
                bad.mTitle = "outside a case";
                bad.mWhere = Where(mnNext);
                bad.mError = Where(mnNext) + ": a directive before the first case line";
                cases.push_back(bad);
                SkipToNextCase();
            }
        }
        return cases;
    }

private:
    // "file:line" of a 0-based line index.
    std::string Where(std::size_t nIndex) const {
        return mPath.filename().string() + ":" + std::to_string(nIndex + 1);
    }

    // True for a comment or a blank line.
    static bool IsIgnorable(std::string_view line) {
        return line.starts_with("#") || line.find_first_not_of(" \t\r") == std::string_view::npos;
    }

    // Moves to the next "case" line.
    void SkipToNextCase() {
        ++mnNext;
        while (mnNext < mLines.size() && !mLines[mnNext].starts_with("case")) ++mnNext;
    }

    // Parses the case that starts at the current line.
    E2eCase ParseCase() {
        E2eCase c;
        c.mTitle = std::string(RestOf(mLines[mnNext]));
        c.mWhere = Where(mnNext);
        ++mnNext;
        try {
            while (mnNext < mLines.size() && !mLines[mnNext].starts_with("case")) {
                const std::size_t nLine = mnNext++;
                ParseDirective(mLines[nLine], nLine, &c);
            }
        } catch (const ParseError& e) {
            c.mError = Where(mnNext - 1) + ": " + e.what();
            while (mnNext < mLines.size() && !mLines[mnNext].starts_with("case")) ++mnNext;
        }
        return c;
    }

    // The "| " block that follows, one entry per line.
    std::vector<std::string> ReadBlock() {
        std::vector<std::string> block;
        while (mnNext < mLines.size()) {
            const std::string_view line = mLines[mnNext];
            if (line == "|") {
                block.emplace_back();
            } else if (line.starts_with("| ")) {
                block.emplace_back(line.substr(2));
            } else {
                break;
            }
            ++mnNext;
        }
        return block;
    }

    // The directive's text after its first word plus continuation lines.
    std::string ReadWithContinuation(std::string_view first) {
        std::string text(first);
        while (mnNext < mLines.size() && IsContinuation(mLines[mnNext])) text += " " + mLines[mnNext++];
        return text;
    }

    // Literal file content of the block that follows.
    std::string ReadLiteralContent(bool fFinalNewline) {
        std::string content;
        const std::vector<std::string> block = ReadBlock();
        for (std::size_t i = 0; i < block.size(); ++i) {
            content += block[i];
            if (fFinalNewline || i + 1 < block.size()) content += '\n';
        }
        return content;
    }

    // Expected output of the block that follows, escapes decoded.
    std::string ReadExpectedText() {
        std::string text;
        for (const std::string& line : ReadBlock()) {
            bool fNoNewline = false;
            text += DecodeEscapes(line, &fNoNewline);
            if (!fNoNewline) text += '\n';
        }
        return text;
    }

    // Splits "<name> <rest>" and checks that the name is present.
    static std::pair<std::string, std::string_view> NameAndRest(std::string_view text) {
        const std::size_t nSpace = text.find(' ');
        std::string name(text.substr(0, nSpace));
        if (name.empty()) throw ParseError("a file name is missing");
        const fs::path path(name);
        if (path.is_absolute() || std::find(path.begin(), path.end(), "..") != path.end()) {
            throw ParseError("file names stay inside the case folder: " + name);
        }
        return {name, nSpace == std::string_view::npos ? std::string_view{} : text.substr(nSpace + 1)};
    }

    // Applies one directive line to the case.
    void ParseDirective(const std::string& line, std::size_t nLine, E2eCase* pCase) {
        if (IsIgnorable(line)) return;
        const std::string word = line.substr(0, line.find(' '));
        const std::string_view rest = RestOf(line);
        if (word == "file" || word == "file-noeol") {
            auto [name, tail] = NameAndRest(rest);
            if (!tail.empty()) throw ParseError("text after the file name");
            pCase->mSetup.push_back({SetupStep::Kind::File, name, ReadLiteralContent(word == "file"), {}});
        } else if (word == "file-hex") {
            auto [name, tail] = NameAndRest(rest);
            pCase->mSetup.push_back({SetupStep::Kind::File, name, HexBytes(ReadWithContinuation(tail)), {}});
        } else if (word == "mkdir") {
            pCase->mSetup.push_back({SetupStep::Kind::Dir, NameAndRest(rest).first, {}, {}});
        } else if (word == "before") {
            pCase->mSetup.push_back({SetupStep::Kind::Before, {}, {}, SplitArgs(rest)});
        } else if (word == "args") {
            pCase->mArgs = SplitArgs(rest);
        } else if (word == "status") {
            const std::string value(rest);
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 3 ||
                std::stoi(value) > 255) {
                throw ParseError("status must be 0..255: " + value);
            }
            pCase->mnStatus = std::stoi(value);
        } else if (word == "stdout") {
            pCase->mStdout = ReadExpectedText();
        } else if (word == "stderr") {
            pCase->mStderr = ReadExpectedText();
        } else if (word == "expect-words" || word == "expect-bytes") {
            auto [name, tail] = NameAndRest(rest);
            const std::string hex = ReadWithContinuation(tail);
            const bool fWords = word == "expect-words";
            pCase->mChecks.push_back({fWords ? FileCheck::Kind::Words : FileCheck::Kind::Bytes, name,
                                      fWords ? HexWords(hex) : HexBytes(hex), static_cast<int>(nLine + 1)});
        } else if (word == "expect-text" || word == "expect-list") {
            auto [name, tail] = NameAndRest(rest);
            if (!tail.empty()) throw ParseError("text after the file name");
            const FileCheck::Kind eKind = word == "expect-text" ? FileCheck::Kind::Text : FileCheck::Kind::List;
            pCase->mChecks.push_back({eKind, name, ReadExpectedText(), static_cast<int>(nLine + 1)});
        } else if (word == "expect-absent" || word == "expect-exe-copy") {
            const FileCheck::Kind eKind = word == "expect-absent" ? FileCheck::Kind::Absent : FileCheck::Kind::ExeCopy;
            pCase->mChecks.push_back({eKind, NameAndRest(rest).first, {}, static_cast<int>(nLine + 1)});
        } else if (line.starts_with("|")) {
            throw ParseError("content line without a directive that takes content");
        } else {
            throw ParseError("unknown directive: " + word);
        }
    }

    fs::path mPath;
    std::string mStem;
    std::vector<std::string> mLines;
    std::size_t mnNext = 0;
};

// A test name made of the file stem and the title: letters, digits and '_'.
std::string TestNameOf(const std::string& stem, const std::string& title) {
    std::string name = stem + "_";
    for (const char ch : title) {
        const bool fKeep = std::isalnum(static_cast<unsigned char>(ch)) != 0;
        if (fKeep) {
            name += ch;
        } else if (name.back() != '_') {
            name += '_';
        }
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

// Every case of every case file, sorted by file name, with unique test names.
std::vector<E2eCase> LoadAllCases() {
    std::vector<fs::path> files;
    // TARNLEX_E2E_CASES names another folder of case files (to try out cases).
    const char* pOverride = std::getenv("TARNLEX_E2E_CASES");
    for (const auto& entry : fs::directory_iterator(pOverride != nullptr ? pOverride : E2E_CASES_DIR)) {
        if (entry.path().extension() == ".case") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<E2eCase> all;
    std::map<std::string, int> used;
    for (const fs::path& file : files) {
        for (E2eCase& c : CaseFileParser(file).Parse()) {
            c.mTestName = TestNameOf(file.stem().string(), c.mTitle);
            if (const int n = ++used[c.mTestName]; n > 1) c.mTestName += "_" + std::to_string(n);
            all.push_back(std::move(c));
        }
    }
    return all;
}

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The outcome of one tarnlex run.
struct RunResult {
    int mnStatus = -1;      // exit status as a shell sees it
    std::string mProblem;   // killed by a signal, could not start
    std::string mStdout;
    std::string mStderr;
};

// Runs tarnlex with args in folder dir, standard input from /dev/null, and
// collects its outputs through files in the folder capture.
RunResult RunTarnlex(const std::vector<std::string>& args, const fs::path& dir, const fs::path& capture) {
    const std::string exe = TARNLEX_EXE;
    const std::string outName = (capture / "stdout").string();
    const std::string errName = (capture / "stderr").string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);

    RunResult result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.mProblem = "fork failed";
        return result;
    }
    if (pid == 0) {
        const int fdIn = ::open("/dev/null", O_RDONLY);
        const int fdOut = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int fdErr = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fdIn < 0 || fdOut < 0 || fdErr < 0 || ::chdir(dir.c_str()) != 0 || ::dup2(fdIn, 0) < 0 ||
            ::dup2(fdOut, 1) < 0 || ::dup2(fdErr, 2) < 0) {
            ::_exit(127);
        }
        ::alarm(RUN_TIMEOUT_SECONDS);  // survives exec: a hung run is ended
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int nWait = 0;
    while (::waitpid(pid, &nWait, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(nWait)) {
        result.mnStatus = WEXITSTATUS(nWait);
    } else if (WIFSIGNALED(nWait)) {
        result.mnStatus = 128 + WTERMSIG(nWait);
        result.mProblem = WTERMSIG(nWait) == SIGALRM ? "timed out (hung)"
                                                     : "killed by signal " + std::to_string(WTERMSIG(nWait));
    }
    result.mStdout = ReadFile(outName).value_or("");
    result.mStderr = ReadFile(errName).value_or("");
    return result;
}

// Bytes shown as case-file "| " lines with escapes, so that a failing
// output can be compared by eye and pasted into a case.
std::string ShowAsLines(std::string_view bytes) {
    std::string out = "| ";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(bytes[i]);
        if (ch == '\n') {
            out += i + 1 < bytes.size() ? "\n| " : "\n";
            continue;
        }
        if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\\') {
            out += "\\\\";
        } else if (ch < 0x20 || ch >= 0x7F) {
            static constexpr char HEX[] = "0123456789ABCDEF";
            out += "\\x";
            out += HEX[ch >> 4];
            out += HEX[ch & 0xF];
        } else {
            out += static_cast<char>(ch);
        }
    }
    if (bytes.empty()) return "(nothing)\n";
    if (bytes.back() != '\n') out += "\\c\n";
    return out;
}

// Where two texts first differ: line, column and the text around it.
std::string FirstTextDifference(std::string_view expected, std::string_view actual) {
    const auto [itE, itA] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const std::size_t nAt = static_cast<std::size_t>(itE - expected.begin());
    const std::size_t nLine = 1 + static_cast<std::size_t>(std::count(expected.begin(), itE, '\n'));
    const std::size_t nLineStart = expected.substr(0, nAt).rfind('\n');
    const std::size_t nColumn = nAt - (nLineStart == std::string_view::npos ? 0 : nLineStart + 1) + 1;
    const std::size_t nFrom = nAt > DIFF_CONTEXT / 2 ? nAt - DIFF_CONTEXT / 2 : 0;
    std::ostringstream out;
    out << "first difference at byte " << nAt << " (line " << nLine << ", column " << nColumn << ")\n"
        << "  expected there: " << ShowAsLines(expected.substr(nFrom, DIFF_CONTEXT))
        << "  actual there:   " << ShowAsLines(actual.substr(std::min(nFrom, actual.size()), DIFF_CONTEXT));
    return out.str();
}

// Where two byte strings first differ, counted in words or bytes.
std::string FirstBinaryDifference(std::string_view expected, std::string_view actual, bool fWords) {
    const std::size_t nUnit = fWords ? 2 : 1;
    const auto unitAt = [&](std::string_view bytes, std::size_t nIndex) -> std::string {
        if ((nIndex + 1) * nUnit > bytes.size()) return "(end)";
        unsigned nValue = static_cast<unsigned char>(bytes[nIndex * nUnit]);
        if (fWords) nValue |= static_cast<unsigned>(static_cast<unsigned char>(bytes[nIndex * nUnit + 1])) << 8;
        char baText[8];
        std::snprintf(baText, sizeof baText, fWords ? "%04X" : "%02X", nValue);
        return baText;
    };
    std::size_t nIndex = 0;
    while (nIndex * nUnit < std::max(expected.size(), actual.size()) &&
           unitAt(expected, nIndex) == unitAt(actual, nIndex)) {
        ++nIndex;
    }
    std::ostringstream out;
    out << "sizes: expected " << expected.size() << " bytes, actual " << actual.size() << " bytes\n"
        << "first difference at " << (fWords ? "word " : "byte ") << nIndex << ": expected "
        << unitAt(expected, nIndex) << ", actual " << unitAt(actual, nIndex);
    return out.str();
}

// The lines of a text, each without its "\n".
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t nEnd = text.find('\n');
        lines.emplace_back(text.substr(0, nEnd));
        text = nEnd == std::string_view::npos ? std::string_view{} : text.substr(nEnd + 1);
    }
    return lines;
}

// True for a listing frame line of stars.
bool IsFrame(std::string_view line) { return line.starts_with("*****"); }

// The listed words of a /list output: the lines between the frame under
// "Compiled file <...>" and the closing frame; nothing without these frames.
std::optional<std::vector<std::string>> ListedWords(std::string_view listing) {
    const std::vector<std::string> lines = LinesOf(listing);
    const auto itTitle = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.starts_with("Compiled file <"); });
    if (itTitle == lines.end() || itTitle + 1 == lines.end() || !IsFrame(itTitle[1])) return std::nullopt;
    const auto itClose = std::find_if(itTitle + 2, lines.end(), IsFrame);
    if (itClose == lines.end()) return std::nullopt;
    return std::vector<std::string>(itTitle + 2, itClose);
}

// The address a listing line starts with ("000f:"), or empty.
std::string_view AddressOf(std::string_view line) {
    constexpr std::size_t ADDRESS_DIGITS = 4;
    if (line.size() <= ADDRESS_DIGITS || line[ADDRESS_DIGITS] != ':') return {};
    for (std::size_t i = 0; i < ADDRESS_DIGITS; ++i) {
        if (HexValue(line[i]) < 0) return {};
    }
    return line.substr(0, ADDRESS_DIGITS + 1);
}

// Lists a compiled file with "/list" and compares its words from the first
// expected line's address on with the expected lines.
void CheckListing(const FileCheck& check, const fs::path& dir, const fs::path& capture) {
    const RunResult run = RunTarnlex({check.mName, "/list"}, dir, capture);
    ASSERT_TRUE(run.mProblem.empty()) << "listing " << check.mName << ": " << run.mProblem;
    ASSERT_EQ(run.mnStatus, 0) << "listing " << check.mName << " failed:\n" << ShowAsLines(run.mStdout);
    EXPECT_TRUE(run.mStderr.empty()) << "listing wrote to standard error:\n" << run.mStderr;
    const std::optional<std::vector<std::string>> words = ListedWords(run.mStdout);
    ASSERT_TRUE(words.has_value()) << "no listed words in:\n" << ShowAsLines(run.mStdout);
    const std::vector<std::string> expected = LinesOf(check.mExpected);
    auto itFrom = words->begin();
    if (!expected.empty() && !AddressOf(expected.front()).empty()) {
        const std::string_view address = AddressOf(expected.front());
        itFrom = std::find_if(words->begin(), words->end(),
                              [&](const std::string& line) { return line.starts_with(address); });
        ASSERT_NE(itFrom, words->end()) << "the listing has no word " << address << "\n"
                                        << ShowAsLines(run.mStdout);
    }
    std::string actual;
    for (auto it = itFrom; it != words->end(); ++it) actual += *it + "\n";
    if (actual != check.mExpected) {
        ADD_FAILURE() << "the listing of " << check.mName << " differs\n--- expected:\n"
                      << ShowAsLines(check.mExpected) << "--- actual:\n"
                      << ShowAsLines(actual) << FirstTextDifference(check.mExpected, actual);
    }
}

// Checks one file of the folder after the run.
void CheckFile(const FileCheck& check, const fs::path& dir, const fs::path& capture) {
    SCOPED_TRACE("check of " + check.mName + " at case line " + std::to_string(check.mnLine));
    const fs::path path = dir / check.mName;
    if (check.meKind == FileCheck::Kind::Absent) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << check.mName << " should not exist";
        return;
    }
    if (check.meKind == FileCheck::Kind::List) {
        CheckListing(check, dir, capture);
        return;
    }
    const std::optional<std::string> actual = ReadFile(path);
    if (!actual || fs::is_directory(path)) {
        ADD_FAILURE() << check.mName << " does not exist or cannot be read";
        return;
    }
    switch (check.meKind) {
        case FileCheck::Kind::Text:
            if (*actual != check.mExpected) {
                ADD_FAILURE() << check.mName << " differs\n--- expected:\n"
                              << ShowAsLines(check.mExpected) << "--- actual:\n"
                              << ShowAsLines(*actual) << FirstTextDifference(check.mExpected, *actual);
            }
            break;
        case FileCheck::Kind::Words:
        case FileCheck::Kind::Bytes:
            if (*actual != check.mExpected) {
                ADD_FAILURE() << check.mName << " differs\n"
                              << FirstBinaryDifference(check.mExpected, *actual,
                                                       check.meKind == FileCheck::Kind::Words);
            }
            break;
        case FileCheck::Kind::ExeCopy: {
            const std::optional<std::string> exe = ReadFile(TARNLEX_EXE);
            ASSERT_TRUE(exe.has_value());
            if (*actual != *exe) {
                ADD_FAILURE() << check.mName << " is not a copy of the executable\n"
                              << FirstBinaryDifference(*exe, *actual, false);
            }
            break;
        }
        case FileCheck::Kind::Absent:
        case FileCheck::Kind::List: break;
    }
}

// Fails when an output differs from the expected text; an output without
// an expected text is not checked.
void ExpectSameOutput(const char* pWhich, const std::optional<std::string>& expected, const std::string& actual) {
    if (expected && *expected != actual) {
        ADD_FAILURE() << pWhich << " differs\n--- expected:\n"
                      << ShowAsLines(*expected) << "--- actual:\n"
                      << ShowAsLines(actual) << FirstTextDifference(*expected, actual);
    }
}

// Creates the case folder's files and folders and runs the "before" runs.
void PrepareFolder(const E2eCase& c, const fs::path& dir, const fs::path& capture) {
    for (const SetupStep& step : c.mSetup) {
        switch (step.meKind) {
            case SetupStep::Kind::Dir: fs::create_directories(dir / step.mName); break;
            case SetupStep::Kind::File: {
                fs::create_directories((dir / step.mName).parent_path());
                std::ofstream(dir / step.mName, std::ios::binary) << step.mContent;
                break;
            }
            case SetupStep::Kind::Before: {
                const RunResult before = RunTarnlex(step.mArgs, dir, capture);
                ASSERT_EQ(before.mnStatus, 0) << "a before run failed " << before.mProblem << "\n"
                                              << ShowAsLines(before.mStdout) << before.mStderr;
                ASSERT_TRUE(before.mStderr.empty()) << "a before run wrote to standard error:\n" << before.mStderr;
                break;
            }
        }
    }
}

// A fresh temporary folder holding the case folder and the captured outputs.
fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tarnlex-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    fs::create_directory(fs::path(pattern) / "work");
    fs::create_directory(fs::path(pattern) / "capture");
    return pattern;
}

// Shows a case by its place in its case file in test reports.
void PrintTo(const E2eCase& c, std::ostream* pOut) { *pOut << c.mWhere; }

class E2e : public ::testing::TestWithParam<E2eCase> {};

// True when every line of the text is one diagnostics line of a failed
// compile: "PATH: error: NAME (0xCODE)" with an optional ":LINE" or
// ":LINE:COLUMN" after PATH.
bool OnlyDiagnosticsLines(const std::string& text) {
    const auto isDiagnostics = [](std::string_view line) {
        // ... ": error: " NAME " (0x" four hex digits ")"
        const std::size_t nError = line.find(": error: ");
        if (nError == std::string_view::npos || nError == 0) return false;
        const std::string_view tail = line.substr(nError + 9);
        const std::size_t nOpen = tail.find(" (0x");
        if (nOpen == std::string_view::npos || nOpen == 0 || tail.size() != nOpen + 9 || tail.back() != ')') return false;
        const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if (!std::all_of(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(nOpen), isName)) return false;
        const std::string_view hex = tail.substr(nOpen + 4, 4);
        return std::all_of(hex.begin(), hex.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'); });
    };
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!isDiagnostics(line)) return false;
    }
    return text.empty() || text.back() == '\n';
}

TEST_P(E2e, Run) {
    const E2eCase& c = GetParam();
    SCOPED_TRACE(c.mWhere + ": case " + c.mTitle);
    ASSERT_TRUE(c.mError.empty()) << c.mError;
    const fs::path root = MakeTempFolder();
    const fs::path dir = root / "work";
    const fs::path capture = root / "capture";
    PrepareFolder(c, dir, capture);
    if (!HasFatalFailure()) {
        const RunResult run = RunTarnlex(c.mArgs, dir, capture);
        EXPECT_TRUE(run.mProblem.empty()) << run.mProblem;
        EXPECT_EQ(run.mnStatus, c.mnStatus) << "exit status";
        ExpectSameOutput("standard output", c.mStdout, run.mStdout);
        if (c.mStderr) {
            ExpectSameOutput("standard error", c.mStderr, run.mStderr);
        } else {
            EXPECT_TRUE(OnlyDiagnosticsLines(run.mStderr)) << "standard error:\n" << run.mStderr;
        }
        for (const FileCheck& check : c.mChecks) CheckFile(check, dir, capture);
    }
    if (HasFailure()) {
        std::printf("case folder kept: %s\n", dir.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, E2e, ::testing::ValuesIn(LoadAllCases()),
                         [](const ::testing::TestParamInfo<E2eCase>& info) { return info.param.mTestName; });

}  // namespace
