// The executable copy and the descriptive name suffix.
#pragma once

#include <string>

// "_" + the platform name (at most 18 characters, anything but letters,
// digits and '_' replaced by '_') + "_%04X_%04X" of the language hash.
std::string DrvNameSuffix();

// Copies the running executable to <folder>\Tarnx<suffix>.exe. Returns 0 or
// 2000.
int DrvCopyExecutable(const std::string& copyFolder);
