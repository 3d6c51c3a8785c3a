// Preprocessor: carries out directive lines (definitions, macros, include
// requests) and replaces defined names, token by token, in every other line.
//
// A line is read through the tokeniser, so a name is replaced only where it
// forms a whole token, never inside a longer word or a string literal.
// Definition names are case-sensitive; directive words are not. Lines are
// examined in place; the manager owns two fixed expansion buffers that serve
// every expansion, alternating between passes, and only definitions allocate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rbfpublic.h"
#include "systypes.h"

struct PprManager;

// Directive groups a manager carries out.
constexpr std::uint16_t PPR_CMD_DEFINE = 0x1;    // DEFINE, UNDEF
constexpr std::uint16_t PPR_CMD_SUPERDEF = 0x2;  // SUPERDEF, UNSUP
constexpr std::uint16_t PPR_CMD_MACRO = 0x4;     // MACRO, UNMAC
constexpr std::uint16_t PPR_CMD_INCLUDE = 0x8;   // INCLUDE
// The compiler enables every group but SUPERDEF/UNSUP.
constexpr std::uint16_t PPR_CMD_COMPILER = PPR_CMD_DEFINE | PPR_CMD_MACRO | PPR_CMD_INCLUDE;

// Longest line and longest expansion.
constexpr std::uint16_t PPR_BUFFER_SIZE = 1024;
// Longest include file name handed to the include request (the request
// takes it in a 64-byte text); a longer name is refused.
constexpr std::uint16_t PPR_MAX_INCLUDE_NAME = 63;
// Most expansion passes over one line. Each pass resolves one level of names
// used in values, so chains of up to 63 levels expand; a definition that
// reproduces itself (A as A, or A as B and B as A) never stops replacing and
// ends with PPR_EXPANSION_OVERRUN here instead of looping. The bound also
// keeps the work per line constant (at most this many 1024-byte passes).
constexpr int PPR_MAX_PASSES = 64;

// Include request: opens the named file as the new current source. Returns
// PPR_ABSORBED_COMMAND when it did, PPR_INCLUDE_FILE_MISSING otherwise.
using PprIncludeFunc = ResultCode (*)(void* pCookie, const char* pFileName);

// A new manager for the given directive groups (1..0xF), with empty
// definition lists; include directives call pInclude with pCookie. Returns
// null when an allocation fails.
PprManager* PprPubOpen(std::uint16_t nCommands, PprIncludeFunc pInclude, void* pCookie);
// Processes one line: PPR_ABSORBED_COMMAND for a directive that was carried
// out, a failure code, or success with *pExpanded the line to compile (the
// input itself, or a view of the manager's expansion buffer, valid until the
// next call). On failure *pExpanded is the input line. A null manager gives
// PPR_NOT_OPEN.
ResultCode PprPubProcessLine(PprManager* pManager, const RbfRingBuf* pLine, RbfRingBuf* pExpanded);
// The same for a NUL-terminated line; *ppText is the terminated result (the
// input itself when nothing was replaced or the line failed).
ResultCode PprPubProcessText(PprManager* pManager, const char* pLine, const char** ppText);
// Removes every DEFINE definition (a null manager is ignored).
void PprPubClearDefines(PprManager* pManager);
// Removes every DEFINE, SUPERDEF and MACRO definition (a null manager is
// ignored).
void PprPubClearAll(PprManager* pManager);
// Frees the manager with its definitions and sets *ppManager to null.
void PprPubClose(PprManager** ppManager);

// The word of the nIndex-th directive a manager for the groups nCommands
// carries out, in table order; null past the last one. Lets tools list the
// directives from the table itself.
const char* PprPubDirectiveWord(std::uint16_t nCommands, std::size_t nIndex);

// Module start-up entries (empty).
void PprPubModuleCheck();
void PprPubModuleInit();
