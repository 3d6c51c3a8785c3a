// A fresh temporary folder per test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include "testfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempDirTest : public ::testing::Test {
protected:
    // Creates the folder.
    void SetUp() override {
        mDir = TestMakeFolder("fsa");
    }
    // Removes the folder and its content.
    void TearDown() override {
        TestRemoveFolder(mDir);
    }
    // Absolute path of a name inside the folder.
    std::string Path(const std::string& name) const { return (mDir / name).string(); }
    // Writes a file inside the folder with the given bytes.
    void WriteFile(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories((mDir / name).parent_path());
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    // The bytes of a file inside the folder (empty when missing).
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path mDir;
};
