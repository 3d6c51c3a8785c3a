// Test fixture for the compiler context: a context open on a compiled file in
// a fresh temporary folder, lines fed to it, and the code words it wrote
// after the header and the file name.
#pragma once

#include <gtest/gtest.h>

#include "testfolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "kvgplatform.h"
#include "rbfpublic.h"
#include "tknpublic.h"
#include "tkspublic.h"
#include "tokcontext.h"
#include "tokpublic.h"
#include "tokvocabulary.h"

class ContextTest : public ::testing::Test {
protected:
    // Creates the folder and opens a context on "out.kvc" inside it.
    void SetUp() override {
        KvgPubComputeLanguageHash();
        mDir = TestMakeFolder("tok");
        const RbfRingBuf sName = Ring(Path("out.kvc"));
        ASSERT_EQ(TokPubOpen(1, &sName, TOK_MAX_PCODE_WORDS, gaTokReservedCmdWords, &mpCtx), 0);
        mnCodeStart = mpCtx->msWriter.mnWordsWritten;
    }
    // Drops the context without storing and removes the folder.
    void TearDown() override {
        if (mpCtx != nullptr) TokPubClose(&mpCtx, TOK_CLOSE_DISCARD);
        TestRemoveFolder(mDir);
    }

    std::string Path(const std::string& name) const { return (mDir / name).string(); }

    // A ring over a text that lives as long as the test.
    RbfRingBuf Ring(const std::string& text) {
        const std::string& kept = mTexts.emplace_back(text);
        RbfRingBuf sRing{};
        RbfPubInitFromBuffer(&sRing, kept.data(), static_cast<std::uint16_t>(kept.size()));
        return sRing;
    }

    // Compiles one line.
    ResultCode Line(const std::string& text) {
        const RbfRingBuf& sLine = mRings.emplace_back(Ring(text));
        return TokPubProcessLine(mpCtx, &sLine);
    }

    // Points the context's line extract at a text, as the line processor
    // does before a parser runs.
    void StartLine(const std::string& text) {
        const RbfRingBuf& sLine = mRings.emplace_back(Ring(text));
        TknPubLineExtractInit(&mpCtx->msLineExtract, &sLine);
    }

    // The words written after the header and the file name.
    std::vector<std::uint16_t> CodeWords() const {
        std::vector<std::uint16_t> aWords;
        for (std::uint16_t n = mnCodeStart; n < mpCtx->msWriter.mnWordsWritten; ++n) {
            std::uint16_t nWord = 0;
            EXPECT_EQ(TksPubReadWordAt(mpCtx->msWriter.mpFile, n, &nWord), 0);
            aWords.push_back(nWord);
        }
        return aWords;
    }

    // Declares a global variable record directly through the writer.
    void DeclareGlobal(const std::string& name, std::uint16_t nType) {
        const RbfRingBuf sName = Ring(name);
        const std::uint16_t nPos = mpCtx->msWriter.mnWordsWritten;
        ASSERT_EQ(TksPubWriteDim(&mpCtx->msWriter, 0, nType, RbfPubCrc16(0xFFFF, &sName), 1, nullptr), 0);
        if (mpCtx->msWriter.mnGlobalHead == 0xFFFF) mpCtx->msWriter.mnGlobalHead = nPos;
    }

    // Writes a SUB or FUNCTION label record directly through the writer.
    void DeclareRoutine(const std::string& name, bool fFunction, std::uint16_t nRetType) {
        const RbfRingBuf sName = Ring(name);
        ASSERT_EQ(TksPubWriteLabel(&mpCtx->msWriter, RbfPubCrc16(0xFFFF, &sName), fFunction, nRetType), 0);
    }

    std::filesystem::path mDir;
    TokContext* mpCtx = nullptr;
    std::uint16_t mnCodeStart = 0;
    std::list<std::string> mTexts;
    std::list<RbfRingBuf> mRings;
};
