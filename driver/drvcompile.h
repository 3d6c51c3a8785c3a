// The compile driver: turns one script file into one compiled file.
#pragma once

#include <string>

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
