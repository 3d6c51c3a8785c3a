// Test helpers: temporary input files and captured console output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// A file in the temporary folder holding the given bytes; removed with the
// object.
class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes) {
        static int nCounter = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("tools_test_" + std::to_string(::getpid()) + "_" + std::to_string(nCounter++) + ".kvc");
        std::ofstream out(mPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        std::error_code error;
        std::filesystem::remove(mPath, error);
    }
    std::string Name() const { return mPath.string(); }

private:
    std::filesystem::path mPath;
};

// The bytes of 16-bit words as a compiled file stores them, low byte first.
inline std::vector<std::uint8_t> WordBytes(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t nWord : words) {
        bytes.push_back(static_cast<std::uint8_t>(nWord & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(nWord >> 8));
    }
    return bytes;
}

// Runs the operation and returns what it printed on standard output.
inline std::string CaptureOutput(const std::function<void()>& operation) {
    testing::internal::CaptureStdout();
    operation();
    return testing::internal::GetCapturedStdout();
}
