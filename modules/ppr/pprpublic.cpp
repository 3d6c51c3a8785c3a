// Preprocessor: directive lines and the expansion of defined names.
#include "pprpublic.h"

#include <array>
#include <cstring>
#include <iterator>
#include <list>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kvgresultcodes.h"
#include "sysassert.h"
#include "tknpublic.h"

// Marks a live manager; checked on every public call.
constexpr std::uint32_t PPR_MANAGER_MAGIC = 0x12345678;
// An expansion buffer holds a full-size expansion, its terminating zero and
// a little slack.
constexpr std::size_t PPR_EXPANSION_BUFFER_BYTES = PPR_BUFFER_SIZE + 8;
// Room for the include file name and its terminating zero.
constexpr std::uint16_t PPR_INCLUDE_NAME_BYTES = PPR_MAX_INCLUDE_NAME + 1;

// The definition lists, in the order a name is looked up.
enum PprListType : std::uint8_t {
    PPR_LIST_DEFINE,
    PPR_LIST_SUPERDEF,
    PPR_LIST_MACRO,
    PPR_LIST_COUNT,
};

// What a directive word does.
enum class PprAction : std::uint8_t {
    Define,   // adds a definition to its list
    Remove,   // removes a definition from its list
    Include,  // asks the driver to read an include file
};

struct PprDirective {
    std::uint16_t mnGroup;  // command flag that enables it
    const char* mpWord;     // directive word, compared case-folded
    PprAction meAction;
    PprListType meList;     // list it works on (unused by INCLUDE)
};

// Directive words in the order they are offered; the first enabled row whose
// word matches runs.
constexpr PprDirective gaPprDirectives[] = {
    {PPR_CMD_DEFINE, "DEFINE", PprAction::Define, PPR_LIST_DEFINE},
    {PPR_CMD_DEFINE, "UNDEF", PprAction::Remove, PPR_LIST_DEFINE},
    {PPR_CMD_SUPERDEF, "SUPERDEF", PprAction::Define, PPR_LIST_SUPERDEF},
    {PPR_CMD_SUPERDEF, "UNSUP", PprAction::Remove, PPR_LIST_SUPERDEF},
    {PPR_CMD_MACRO, "MACRO", PprAction::Define, PPR_LIST_MACRO},
    {PPR_CMD_MACRO, "UNMAC", PprAction::Remove, PPR_LIST_MACRO},
    {PPR_CMD_INCLUDE, "INCLUDE", PprAction::Include, PPR_LIST_DEFINE},
};

// Directive word of the compiler's conditional line, which is expanded like
// an ordinary line so that its condition may use defined names.
constexpr const char* PPR_CMPIF_WORD = "CMPIF";

// One definition: the name as written (case kept) and its replacement text,
// possibly empty.
struct PprDefine {
    std::string mName;
    std::string mValue;
};

// The definitions of one type, in the order they were made, each name at
// most once. The index finds a name in constant time however many
// definitions exist, which keeps the compile linear in the script's size;
// its keys view the names held by the list's nodes.
struct PprDefineList {
    std::list<PprDefine> mDefines;
    std::unordered_map<std::string_view, std::list<PprDefine>::iterator> mByName;
};

using PprExpansionBuffer = std::array<std::uint8_t, PPR_EXPANSION_BUFFER_BYTES>;

struct PprManager {
    std::uint16_t mnCommands;  // PPR_CMD_... groups carried out
    std::uint32_t mnMagic;
    std::array<PprDefineList, PPR_LIST_COUNT> maLists;
    std::array<PprExpansionBuffer, 2> maExpansion;  // A and B, alternating between passes
    PprIncludeFunc mpInclude;
    void* mpIncludeCookie;
};

// Asserts that the manager is live (not corrupt, not closed).
static void PprCheckManager(const PprManager* pManager) {
    // The condition spells out PPR_MANAGER_MAGIC so that the report names the value.
    static_assert(PPR_MANAGER_MAGIC == (0x12345678));
    SYS_ASSERT(pManager->mnMagic == (0x12345678));
}

// True for the bytes the tokeniser skips as white space: controls, the space
// and every byte from 0x80 up (signed, they are all at most 32).
static bool PprIsBlank(char c) {
    return static_cast<signed char>(c) <= 32;
}

// True for the ASCII letters and '_'.
static bool PprIsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// True when the text is a valid definition name: a letter or '_' first, then
// letters, digits or '_'.
static bool PprIsValidName(std::string_view name) {
    if (name.empty() || !PprIsNameStart(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!PprIsNameStart(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

// An owned copy of a view's bytes, segment 0 then segment 1.
static std::string PprCopyText(const RbfRingBuf* pView) {
    std::string text;
    for (const RbfSegment& segment : pView->mBuffer) {
        if (segment.mnLen > 0) {
            text.append(reinterpret_cast<const char*>(segment.u.mpuData), segment.mnLen);
        }
    }
    return text;
}

// A contiguous view of a token of a line being expanded. A token that
// straddles its line's seam is copied into the scratch area, which the
// longest expandable line fits.
static std::string_view PprTokenView(const RbfRingBuf* pToken,
                                     std::array<char, PPR_BUFFER_SIZE>& scratch) {
    const RbfSegment& first = pToken->mBuffer[0];
    if (pToken->mBuffer[1].mnLen == 0) {
        return {reinterpret_cast<const char*>(first.u.mpuData), first.mnLen};
    }
    const std::uint16_t nLen = RbfPubCopyToLinear(pToken, scratch.data(), PPR_BUFFER_SIZE);
    SYS_ASSERT(nLen == RbfPubGetDataLen(pToken));
    return {scratch.data(), nLen};
}

// The bytes [nStart, nEnd) of a line, as a view; nStart <= nEnd.
static RbfRingBuf PprSlice(const RbfRingBuf* pLine, std::uint16_t nStart, std::uint16_t nEnd) {
    RbfRingBuf sSlice = *pLine;
    RbfPubSkip(&sSlice, nStart);
    RbfPubTruncate(&sSlice, static_cast<std::uint16_t>(nEnd - nStart));
    return sSlice;
}

// The definition of the name in one list, or null.
static const PprDefine* PprFindIn(const PprDefineList& list, std::string_view name) {
    const auto found = list.mByName.find(name);
    return found == list.mByName.end() ? nullptr : &*found->second;
}

// The definition that replaces a token: the DEFINE list first, then SUPERDEF,
// then MACRO, compared exactly. Null when the token is not defined.
static const PprDefine* PprFindDefine(const PprManager* pManager, std::string_view token) {
    for (const PprDefineList& list : pManager->maLists) {
        if (const PprDefine* pDefine = PprFindIn(list, token)) {
            return pDefine;
        }
    }
    return nullptr;
}

// Adds a definition at the end of the list. The same name with the same
// value changes nothing; with another value the result is
// PPR_DEFINE_VALUE_DIFF. An allocation failure throws std::bad_alloc and
// leaves the list as it was.
static ResultCode PprAddDefine(PprDefineList& list, std::string name, std::string value) {
    if (const PprDefine* pDefine = PprFindIn(list, name)) {
        return pDefine->mValue == value ? SUCCESS : PPR_DEFINE_VALUE_DIFF;
    }
    list.mDefines.push_back(PprDefine{std::move(name), std::move(value)});
    const auto node = std::prev(list.mDefines.end());
    try {
        list.mByName.emplace(node->mName, node);
    } catch (...) {
        list.mDefines.pop_back();
        throw;
    }
    return SUCCESS;
}

// Removes the definition of the name from the list; an unknown name is no
// error.
static void PprRemoveDefine(PprDefineList& list, std::string_view name) {
    const auto found = list.mByName.find(name);
    if (found == list.mByName.end()) {
        return;
    }
    const auto node = found->second;
    list.mByName.erase(found);  // first: its key views the node's name
    list.mDefines.erase(node);
}

// Frees every definition of the list.
static void PprClearList(PprDefineList& list) {
    list.mByName.clear();
    list.mDefines.clear();
}

// Takes the name after a definition or removal word: a scanning failure is
// returned as it is, no name gives PPR_MISSING_NAME, a token that is not a
// valid name PPR_INVALID_DEFINE_NAME.
static ResultCode PprTakeName(TknLineExtract* pExtract, std::string* pName) {
    const ResultCode nResult = TknPubGetNextToken(pExtract);
    if (RcIsFailure(nResult)) {
        return nResult;
    }
    if (pExtract->mnTokenLen == 0) {
        return PPR_MISSING_NAME;
    }
    *pName = PprCopyText(&pExtract->msToken);
    return PprIsValidName(*pName) ? SUCCESS : PPR_INVALID_DEFINE_NAME;
}

// The value of a definition: the rest of the line after the name, up to the
// end of its last token before the line ends or a comment starts (to the
// line's end when scanning fails, as on an unterminated string), with white
// space trimmed from both ends.
static std::string PprTakeValue(TknLineExtract* pExtract) {
    const std::uint16_t nStart = TknPubGetOffset(pExtract);
    std::uint16_t nEnd = nStart;
    for (;;) {
        if (RcIsFailure(TknPubGetNextToken(pExtract))) {
            nEnd = RbfPubGetDataLen(pExtract->mpLine);
            break;
        }
        if (pExtract->mnTokenLen == 0) {
            break;
        }
        nEnd = TknPubGetOffset(pExtract);
    }
    const RbfRingBuf sValue = PprSlice(pExtract->mpLine, nStart, nEnd);
    std::string value = PprCopyText(&sValue);
    std::size_t nLast = value.size();
    while (nLast > 0 && PprIsBlank(value[nLast - 1])) {
        --nLast;
    }
    std::size_t nFirst = 0;
    while (nFirst < nLast && PprIsBlank(value[nFirst])) {
        ++nFirst;
    }
    return value.substr(nFirst, nLast - nFirst);
}

// True when a byte of the view is zero.
static bool PprHasZeroByte(const RbfRingBuf* pView) {
    for (const RbfSegment& segment : pView->mBuffer) {
        if (segment.mnLen > 0 && std::memchr(segment.u.mpuData, 0, segment.mnLen) != nullptr) {
            return true;
        }
    }
    return false;
}

// Carries out an include directive: the next token, without enclosing double
// quotes, is handed to the include request. Returns SUCCESS when the file was
// opened, a scanning failure, or PPR_INCLUDE_FILE_MISSING (also for a missing
// name, which no file has, and for a name that the request's terminated text
// cannot hold whole: one longer than PPR_MAX_INCLUDE_NAME bytes or with a zero
// byte in it is refused rather than cut, since the cut name would be another
// file's).
static ResultCode PprInclude(const PprManager* pManager, TknLineExtract* pExtract) {
    const ResultCode nResult = TknPubGetNextToken(pExtract);
    if (RcIsFailure(nResult)) {
        return nResult;
    }
    RbfRingBuf sName;
    RbfPubInitEmpty(&sName);
    if (pExtract->mnTokenLen > 0) {
        sName = pExtract->msToken;
        RbfPubStripQuotes(&sName);
    }
    if (RbfPubGetDataLen(&sName) > PPR_MAX_INCLUDE_NAME || PprHasZeroByte(&sName)) {
        return PPR_INCLUDE_FILE_MISSING;
    }
    char aName[PPR_INCLUDE_NAME_BYTES];
    RbfPubCopyToLinear(&sName, aName, PPR_INCLUDE_NAME_BYTES);
    const bool fOpened = pManager->mpInclude != nullptr &&
                         pManager->mpInclude(pManager->mpIncludeCookie, aName) == PPR_ABSORBED_COMMAND;
    return fOpened ? SUCCESS : PPR_INCLUDE_FILE_MISSING;
}

// Carries out one directive whose word has been taken: PPR_ABSORBED_COMMAND
// on success, else its failure. A failing directive leaves the definitions
// as they were.
static ResultCode PprRunDirective(PprManager* pManager, const PprDirective& directive,
                                  TknLineExtract* pExtract) {
    PprDefineList& list = pManager->maLists[directive.meList];
    ResultCode nResult = SUCCESS;
    try {
        std::string name;
        switch (directive.meAction) {
        case PprAction::Define:
            nResult = PprTakeName(pExtract, &name);
            if (nResult == SUCCESS) {
                std::string value = PprTakeValue(pExtract);
                nResult = PprAddDefine(list, std::move(name), std::move(value));
            }
            break;
        case PprAction::Remove:
            nResult = PprTakeName(pExtract, &name);
            if (nResult == SUCCESS) {
                PprRemoveDefine(list, name);
            }
            break;
        case PprAction::Include:
            nResult = PprInclude(pManager, pExtract);
            break;
        }
    } catch (const std::bad_alloc&) {
        return PPR_MALLOC_FAIL;
    }
    return nResult == SUCCESS ? PPR_ABSORBED_COMMAND : nResult;
}

// The directive enabled by the command flags whose word equals the token
// (case-folded), or null.
static const PprDirective* PprFindDirective(std::uint16_t nCommands, const RbfRingBuf* pWord) {
    for (const PprDirective& directive : gaPprDirectives) {
        if ((nCommands & directive.mnGroup) != 0 && RbfPubIsEqualStringNoCase(pWord, directive.mpWord)) {
            return &directive;
        }
    }
    return nullptr;
}

// One expansion pass over a non-empty line into the buffer: every token is
// written in turn, a defined name replaced by its value, with one space for
// each run of white space before a text; a comment ends the line. The output view is
// terminated by a zero in the buffer. *pfReplaced tells whether any name was
// replaced (an empty value counts). PPR_EXPANSION_OVERRUN when the output
// does not fit in PPR_BUFFER_SIZE bytes; scanning failures as they are.
static ResultCode PprExpandPass(const PprManager* pManager, const RbfRingBuf* pLine,
                                PprExpansionBuffer& buffer, RbfRingBuf* pOutput, bool* pfReplaced) {
    TknLineExtract sExtract;
    TknPubLineExtractInit(&sExtract, pLine);
    std::array<char, PPR_BUFFER_SIZE> scratch;
    std::size_t nUsed = 0;
    // One space stands for each run of white space, written only in front of
    // the next text, so runs around empty values merge and no trailing
    // blank is left.
    bool fSpacePending = false;
    *pfReplaced = false;
    for (;;) {
        const ResultCode nResult = TknPubGetNextToken(&sExtract);
        if (RcIsFailure(nResult)) {
            return nResult;
        }
        if (sExtract.mnTokenLen == 0) {
            break;
        }
        if (nUsed == PPR_BUFFER_SIZE) {
            return PPR_EXPANSION_OVERRUN;
        }
        fSpacePending = fSpacePending || sExtract.mnSpaceCount > 0;
        const std::string_view token = PprTokenView(&sExtract.msToken, scratch);
        const PprDefine* pDefine = PprFindDefine(pManager, token);
        const std::string_view text = pDefine != nullptr ? std::string_view(pDefine->mValue) : token;
        *pfReplaced = *pfReplaced || pDefine != nullptr;
        if (text.empty()) {
            continue;  // an empty value: its white space joins the next run
        }
        const std::size_t nSpace = fSpacePending ? 1 : 0;
        if (nSpace + text.size() > PPR_BUFFER_SIZE - nUsed) {
            return PPR_EXPANSION_OVERRUN;
        }
        if (fSpacePending) {
            buffer[nUsed++] = ' ';
            fSpacePending = false;
        }
        std::memcpy(buffer.data() + nUsed, text.data(), text.size());
        nUsed += text.size();
    }
    buffer[nUsed] = 0;
    RbfPubInitFromBuffer(pOutput, buffer.data(), static_cast<std::uint16_t>(nUsed));
    return SUCCESS;
}

// The first byte after the line's leading white space (the bytes the
// tokeniser skips: up to 0x20 and from 0x80 on), or 0 for a blank line: the
// byte the line's first token begins with, unless a comment starts there.
static std::uint8_t PprFirstTokenByte(const RbfRingBuf* pLine) {
    for (const RbfSegment& seg : pLine->mBuffer) {
        for (std::uint16_t i = 0; i < seg.mnLen; ++i) {
            if (static_cast<signed char>(seg.u.mpuData[i]) > ' ') return seg.u.mpuData[i];
        }
    }
    return 0;
}

// True when no list holds a definition.
static bool PprNothingDefined(const PprManager* pManager) {
    for (const PprDefineList& list : pManager->maLists) {
        if (!list.mDefines.empty()) {
            return false;
        }
    }
    return true;
}

// Replaces defined names in the line, pass after pass (so that values may
// use defined names), until a pass replaces nothing; *pExpanded is then the
// line as it stood before that pass. A line without replacements stays the
// input byte for byte; a line that empties is returned empty. On failure
// *pExpanded is left alone.
static ResultCode PprExpandLine(PprManager* pManager, const RbfRingBuf* pLine, RbfRingBuf* pExpanded) {
    const std::uint16_t nLen = RbfPubGetDataLen(pLine);
    if (nLen == 0 || PprNothingDefined(pManager)) {
        *pExpanded = *pLine;
        return SUCCESS;
    }
    if (nLen > PPR_BUFFER_SIZE) {
        return PPR_LINE_TOO_BIG;
    }
    RbfRingBuf sCurrent = *pLine;
    // An empty line ends the passes: the names of the previous pass all had
    // empty values, and a pass needs a line to read.
    for (int nPass = 0; RbfPubGetDataLen(&sCurrent) > 0; ++nPass) {
        if (nPass == PPR_MAX_PASSES) {
            return PPR_EXPANSION_OVERRUN;
        }
        RbfRingBuf sOutput;
        bool fReplaced = false;
        const ResultCode nResult =
            PprExpandPass(pManager, &sCurrent, pManager->maExpansion[nPass % 2], &sOutput, &fReplaced);
        if (RcIsFailure(nResult)) {
            return nResult;
        }
        if (!fReplaced) {
            break;
        }
        sCurrent = sOutput;
    }
    *pExpanded = sCurrent;
    return SUCCESS;
}

PprManager* PprPubOpen(std::uint16_t nCommands, PprIncludeFunc pInclude, void* pCookie) {
    SYS_ASSERT(nCommands>0);
    SYS_ASSERT(nCommands<=0xF);
    auto* pManager = new (std::nothrow) PprManager{};
    if (pManager == nullptr) {
        return nullptr;
    }
    pManager->mnCommands = nCommands;
    pManager->mnMagic = PPR_MANAGER_MAGIC;
    pManager->mpInclude = pInclude;
    pManager->mpIncludeCookie = pCookie;
    return pManager;
}

ResultCode PprPubProcessLine(PprManager* pManager, const RbfRingBuf* pLine, RbfRingBuf* pExpanded) {
    SYS_ASSERT(pLine != nullptr);
    SYS_ASSERT(pExpanded != nullptr);
    *pExpanded = *pLine;
    if (pManager == nullptr) {
        return PPR_NOT_OPEN;
    }
    PprCheckManager(pManager);
    if (RbfPubGetDataLen(pLine) == 0) {
        return SUCCESS;
    }
    // Most lines are ruled out as directives by that byte alone; a string
    // literal is scanned below, since an unterminated one fails the line.
    if (const std::uint8_t first = PprFirstTokenByte(pLine); first != '#' && first != '"') {
        return PprExpandLine(pManager, pLine, pExpanded);
    }
    TknLineExtract sExtract;
    TknPubLineExtractInit(&sExtract, pLine);
    ResultCode nResult = TknPubGetNextToken(&sExtract);
    if (RcIsFailure(nResult)) {
        return nResult;
    }
    if (sExtract.mnTokenLen > 0 && RbfPubIsEqualString(&sExtract.msToken, "#")) {
        nResult = TknPubGetNextToken(&sExtract);
        if (RcIsFailure(nResult)) {
            return nResult;
        }
        if (const PprDirective* pDirective = PprFindDirective(pManager->mnCommands, &sExtract.msToken)) {
            return PprRunDirective(pManager, *pDirective, &sExtract);
        }
        if (!RbfPubIsEqualStringNoCase(&sExtract.msToken, PPR_CMPIF_WORD)) {
            return SUCCESS;  // another "#" line of the compiler's own: passed on unexpanded
        }
    }
    return PprExpandLine(pManager, pLine, pExpanded);
}

ResultCode PprPubProcessText(PprManager* pManager, const char* pLine, const char** ppText) {
    SYS_ASSERT(pLine != nullptr);
    SYS_ASSERT(ppText != nullptr);
    *ppText = pLine;
    if (pManager == nullptr) {
        return PPR_NOT_OPEN;
    }
    // A ring buffer counts its bytes in 16 bits; any longer line is far
    // beyond the longest line that can be expanded.
    const std::size_t nLen = std::strlen(pLine);
    if (nLen > UINT16_MAX) {
        return PPR_LINE_TOO_BIG;
    }
    RbfRingBuf sLine;
    RbfPubInitFromBuffer(&sLine, pLine, static_cast<std::uint16_t>(nLen));
    RbfRingBuf sExpandedLine;
    const ResultCode nResult = PprPubProcessLine(pManager, &sLine, &sExpandedLine);
    SYS_ASSERT(sExpandedLine.mBuffer[1].mnLen==0);
    if (sExpandedLine.mBuffer[0].mnLen == 0) {
        *ppText = "";
    } else {
        // Either the input itself or an expansion buffer, which holds a zero
        // right after the expanded text.
        *ppText = reinterpret_cast<const char*>(sExpandedLine.mBuffer[0].u.mpuData);
    }
    return nResult;
}

void PprPubClearDefines(PprManager* pManager) {
    if (pManager == nullptr) {
        return;
    }
    PprCheckManager(pManager);
    PprClearList(pManager->maLists[PPR_LIST_DEFINE]);
}

void PprPubClearAll(PprManager* pManager) {
    if (pManager == nullptr) {
        return;
    }
    PprCheckManager(pManager);
    for (PprDefineList& list : pManager->maLists) {
        PprClearList(list);
    }
}

void PprPubClose(PprManager** ppManager) {
    if (ppManager == nullptr || *ppManager == nullptr) {
        return;
    }
    PprCheckManager(*ppManager);
    (*ppManager)->mnMagic = 0;
    delete *ppManager;
    *ppManager = nullptr;
}

void PprPubModuleCheck() {}

void PprPubModuleInit() {}

const char* PprPubDirectiveWord(std::uint16_t nCommands, std::size_t nIndex) {
    for (const PprDirective& directive : gaPprDirectives) {
        if ((directive.mnGroup & nCommands) == 0) {
            continue;
        }
        if (nIndex-- == 0) {
            return directive.mpWord;
        }
    }
    return nullptr;
}
