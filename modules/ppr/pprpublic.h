// Preprocessor: carries out directive lines (definitions, macros, include
// requests) and replaces defined names, token by token, in every other line.
#pragma once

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
// Longest include file name handed to the include request.
constexpr std::uint16_t PPR_MAX_INCLUDE_NAME = 63;

// Include request: opens the named file as the new current source. Returns
// PPR_ABSORBED_COMMAND when it did, PPR_INCLUDE_FILE_MISSING otherwise.
using PprIncludeFunc = ResultCode (*)(void* pCookie, const char* pFileName);

// A new manager for the given directive groups (1..0xF), or null when an
// allocation fails.
PprManager* PprPubOpen(std::uint16_t nCommands, PprIncludeFunc pInclude, void* pCookie);
// Processes one line: PPR_ABSORBED_COMMAND for a directive that was carried
// out, a failure code, or success with *pExpanded the line to compile (the
// input itself, or a view of the manager's expansion buffer).
ResultCode PprPubProcessLine(PprManager* pManager, const RbfRingBuf* pLine, RbfRingBuf* pExpanded);
// The same for a NUL-terminated line; *ppText is the terminated result.
ResultCode PprPubProcessText(PprManager* pManager, const char* pLine, const char** ppText);
void PprPubClearDefines(PprManager* pManager);
void PprPubClearAll(PprManager* pManager);
void PprPubClose(PprManager** ppManager);

// Module start-up entries (empty).
void PprPubModuleCheck();
void PprPubModuleInit();
