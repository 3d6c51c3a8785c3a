// The descriptive name suffix that tells which module and language version a
// file belongs to: "_<module name>_<hash word 0>_<hash word 1>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Builds "_" + the module name (its first 18 characters, every character other
// than a letter, a digit or '_' replaced by '_') + "_%04X_%04X" of the two
// hash words.
std::string ToolsNameSuffix(std::string_view moduleName, std::uint16_t nHash0, std::uint16_t nHash1);
