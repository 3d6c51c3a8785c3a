// The diagnostics line of a failing compile: one line on standard error in
// the form editors and build tasks jump from,
//     PATH:LINE:COLUMN: error: NAME (0xCODE)
// or "PATH: error: NAME (0xCODE)" where no line applies. Standard output
// (the error report) is not touched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "systypes.h"

// A failing line: nLine of the file fileName (a name as the compile opened it,
// relative to the working directory), nColumn its 1-based byte column (0 or
// less means the first column).
void DrvDiagLine(std::string_view fileName, std::uint32_t nLine, long nColumn, ResultCode nResult);

// A failure that concerns a whole file rather than one of its lines.
void DrvDiagFile(std::string_view fileName, ResultCode nResult);

// The text of a diagnostics line without its line feed; nLine 0 leaves out
// line and column. The path is used as given.
std::string DrvDiagFormat(std::string_view path, std::uint32_t nLine, long nColumn, ResultCode nResult);

// A file name of the compile as the user can open it from the folder the
// compiler was started in: relative to that folder when the file lies
// inside it, else absolute. The compile may run in another folder (the
// script's), and an include name may be written with backslashes or in
// another case than the file on disk; both are resolved as the compile does.
std::string DrvDiagUserPath(std::string_view fileName);
