// Temporary folders for tests that write files: one fresh folder per test,
// removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// Creates a new, empty folder under the system's temporary folder whose name
// starts with "tarnlex-<tag>-"; throws when it cannot be created.
inline std::filesystem::path TestMakeFolder(const char* pTag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tarnlex-" + std::string(pTag) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder " + pattern);
    }
    return pattern;
}

// Removes a folder made by TestMakeFolder and everything in it.
inline void TestRemoveFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
