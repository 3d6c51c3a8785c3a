// Test fixture for code that writes a compiled file: a fresh temporary
// folder per test, the language hash computed, and ways to look at the words
// written, both in the open file and on disk after it was stored.
#pragma once

#include <gtest/gtest.h>

#include "testfolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "kvgplatform.h"
#include "rbfpublic.h"
#include "tkspublic.h"

class CompiledFileTest : public ::testing::Test {
protected:
    // Creates the folder and computes the language hash the header carries.
    void SetUp() override {
        KvgPubComputeLanguageHash();
        mDir = TestMakeFolder("tks");
    }
    // Drops a file still open (nothing stored) and removes the folder.
    void TearDown() override {
        for (TksWriter* pWriter : mOpen) {
            TksPubClose(pWriter, false);
        }
        TestRemoveFolder(mDir);
    }

    // Absolute path of a name inside the folder.
    std::string Path(const std::string& name) const { return (mDir / name).string(); }

    // A writer that lives as long as the test.
    TksWriter* NewWriter() { return &mWriters.emplace_back(); }

    // Creates the file `name` in the folder for a writer that outlives the
    // test body; the fixture abandons the file at the end unless the test
    // closes it.
    ResultCode Create(TksWriter* pWriter, std::uint16_t nMaxWords = 0xFF00, const std::string& name = "out.kvc") {
        const std::string path = Path(name);
        RbfRingBuf sName{};
        RbfPubInitFromString(&sName, path.c_str());
        mOpen.push_back(pWriter);
        return TksPubCreate(pWriter, 1, &sName, nMaxWords);
    }

    // Every word written so far, read back from the open file.
    static std::vector<std::uint16_t> ImageWords(const TksWriter* pWriter) {
        std::vector<std::uint16_t> aWords(pWriter->mnWordsWritten);
        for (std::uint16_t i = 0; i < aWords.size(); ++i) {
            EXPECT_EQ(TksPubReadWordAt(pWriter->mpFile, i, &aWords[i]), 0) << "word " << i;
        }
        return aWords;
    }

    // The words of a file on disk, low byte first; an odd trailing byte fails.
    std::vector<std::uint16_t> DiskWords(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes.size() % 2, 0u);
        std::vector<std::uint16_t> aWords;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            aWords.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                        (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
        }
        return aWords;
    }

    // Words from..end of a list.
    static std::vector<std::uint16_t> Tail(const std::vector<std::uint16_t>& aWords, std::size_t nFrom) {
        return nFrom < aWords.size() ? std::vector<std::uint16_t>(aWords.begin() + static_cast<std::ptrdiff_t>(nFrom), aWords.end())
                                     : std::vector<std::uint16_t>{};
    }

    std::filesystem::path mDir;
    std::list<TksWriter> mWriters;
    std::vector<TksWriter*> mOpen;
};

// A ring over text that outlives it, in one segment or split in two at nSplit.
inline RbfRingBuf RingOf(std::string_view text, std::size_t nSplit = std::string_view::npos) {
    RbfRingBuf sRing{};
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t nFirst = nSplit < text.size() ? nSplit : text.size();
    sRing.mBuffer[0].u.mpuData = p;
    sRing.mBuffer[0].mnLen = static_cast<std::uint16_t>(nFirst);
    sRing.mBuffer[1].u.mpuData = p + nFirst;
    sRing.mBuffer[1].mnLen = static_cast<std::uint16_t>(text.size() - nFirst);
    return sRing;
}
