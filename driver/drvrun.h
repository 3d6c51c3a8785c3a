// One run of the command line, as the process entry makes it.
#pragma once

#include <span>

// Runs every module's start-up check, then every module's initialise entry,
// then clears the compile driver's include stack. Done again, it starts
// them afresh.
void DrvStartModules();

// Runs the command line (argument 0 is the program's own path): starts the
// modules, reads the options, runs one run mode and returns its status, the
// exit status of the process.
int DrvRunCommandLine(std::span<const char* const> args);
