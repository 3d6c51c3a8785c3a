// The compile driver: turns one script file into one compiled file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "systypes.h"

// Settings of a compile that come from the command line.
struct DrvCompileOptions {
    bool mfVerbose = false;
    bool mfDeleteOnError = true;  // /N turns it off
};

// Compiles a script (a bare name in the working directory) into the output
// file. Returns the driver status: 0, 1, 4, 5, 10, 11, 12, 13 or 20.
int Tarnlex(const std::string& scriptName, const std::string& outputName, const DrvCompileOptions& options);

// The output file name: the /O name if given, else the script name, else
// "_$$$_.kvc"; folder dropped; base name, the descriptive suffix when
// fAddSuffix, then the /O name's extension (possibly empty) or ".kvc".
std::string DrvBuildOutputName(const std::string& optionOName, const std::string& scriptName, bool fAddSuffix);

// Clears the include stack's file table (once at start-up).
void DrvClearIncludeStack();

// A source file of an in-process compile: a name relative to the script's
// folder (no "..", not absolute) and its bytes.
struct DrvSourceFile {
    std::string mName;
    std::string mBytes;
};

// What an in-process compile gives back.
struct DrvCompileResult {
    int mnStatus = 0;          // the driver status, as Tarnlex returns it
    std::string mConsole;      // everything the compile printed
    bool mfCompiled = false;   // a compiled file was left under the output name
    std::string mCompiled;     // its bytes
};

// Name of the script and of its compiled file in an in-process compile.
constexpr const char* DRV_INPROCESS_SCRIPT = "script.sb";
constexpr const char* DRV_INPROCESS_OUTPUT = "script.kvc";

// Compiles script bytes in-process: the script (as "script.sb") and its
// include files are written to a fresh temporary folder, which is the
// working folder while Tarnlex compiles them exactly as the command line
// does; the console is collected instead of printed. The folder is removed
// and the working folder restored afterwards, so nothing of one call is
// left for the next. A file whose name would leave the folder is not
// written. Status 11 when the temporary folder cannot be made.
DrvCompileResult DrvCompileSource(std::string_view script, std::span<const DrvSourceFile> includes,
                                  const DrvCompileOptions& options);
