// The descriptive name suffix used for the executable copy and, with /X, for
// compiled file names.

#include "toolsnamesuffix.h"

#include <array>
#include <cstdio>

namespace {

// Width of the module name field of the suffix.
constexpr std::size_t MAX_MODULE_NAME_CHARS = 18;

// True for the characters a file name may carry unchanged: ASCII letters,
// digits and '_'.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string ToolsNameSuffix(std::string_view moduleName, std::uint16_t nHash0, std::uint16_t nHash1) {
    std::string suffix = "_";
    for (const char c : moduleName.substr(0, MAX_MODULE_NAME_CHARS)) {
        suffix.push_back(IsNameChar(c) ? c : '_');
    }
    std::array<char, sizeof "_FFFF_FFFF"> hash;
    std::snprintf(hash.data(), hash.size(), "_%04X_%04X", static_cast<unsigned>(nHash0),
                  static_cast<unsigned>(nHash1));
    suffix += hash.data();
    return suffix;
}
