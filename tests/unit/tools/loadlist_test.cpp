// The load list of small files, compared with the exact command text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvgresultcodes.h"
#include "toolsloadlist.h"
#include "toolstestfiles.h"

namespace {

// Output lines end in CR LF, and the frame lines are written as comments of the command file.
const std::string COMMENT_STARS = "//**************************************************************\r\n";

// Load list of a file holding the bytes; the output and the result.
struct LoadListRun {
    std::string mName;
    std::string mOutput;
    ResultCode mResult = 0xFFFF;

    // Runs the load list at construction so each test only compares the captured text and result
    // code.
    LoadListRun(const std::vector<std::uint8_t>& bytes, int nBytesPerLine, const char* pModuleName) {
        TempFile file(bytes);
        mName = file.Name();
        // An empty or null module name means no DEL, FOW and FCL framing lines.
        mOutput = CaptureOutput([&] { mResult = ToolsLoadList(mName.c_str(), nBytesPerLine, pModuleName); });
    }
    std::string Opening() const { return COMMENT_STARS + "// Compiled file <" + mName + "> \r\n" + COMMENT_STARS; }
    // The closing names the file as well as its byte count.
    std::string Closing(int nBytes) const {
        return COMMENT_STARS + "// File <" + mName + "> size <" + std::to_string(nBytes) + "> bytes\r\n" +
               COMMENT_STARS + "\r\n";
    }
};

// Bytes 0, 1, 2, ... n-1.
std::vector<std::uint8_t> CountingBytes(int n) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < n; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return bytes;
}

TEST(LoadList, SplitsTheFileIntoLinesOfTheGivenWidth) {
    // 50 bytes at 24 per line give lines of 24, 24 and 2 bytes, each byte printed as two
    // upper-case hex digits.
    const LoadListRun run(CountingBytes(50), 24, "");
    EXPECT_EQ(run.mResult, SUCCESS);
    EXPECT_EQ(run.mOutput, run.Opening() +
                               "AT+FWRH \"000102030405060708090A0B0C0D0E0F1011121314151617\"\r\n"
                               "AT+FWRH \"18191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F\"\r\n"
                               "AT+FWRH \"3031\"\r\n" +
                               run.Closing(50));
}

TEST(LoadList, TwoBytesPerLineGiveOneStoredWordPerLine) {
    // Bytes appear in file order, so a word stored low byte first, 0x90FE, prints as FE90.
    const LoadListRun run(WordBytes({0x90FE, 0xABCD, 0x0012}), 2, "");
    EXPECT_EQ(run.mOutput, run.Opening() +
                               "AT+FWRH \"FE90\"\r\n"
                               "AT+FWRH \"CDAB\"\r\n"
                               "AT+FWRH \"1200\"\r\n" +
                               run.Closing(6));
}

TEST(LoadList, ModuleFileNameFramesTheUpload) {
    // A module name wraps the data lines in delete, open and close commands, in that order.
    const LoadListRun run(CountingBytes(3), 24, "app.kvc");
    EXPECT_EQ(run.mOutput, run.Opening() +
                               "AT+DEL \"app.kvc\" +\r\n"
                               "AT+FOW \"app.kvc\"\r\n"
                               "AT+FWRH \"000102\"\r\n"
                               "AT+FCL\r\n" +
                               run.Closing(3));

    // With no data the framing is still written, just with no FWRH line between.
    const LoadListRun empty({}, 24, "app.kvc");
    EXPECT_EQ(empty.mResult, SUCCESS);
    EXPECT_EQ(empty.mOutput, empty.Opening() + "AT+DEL \"app.kvc\" +\r\nAT+FOW \"app.kvc\"\r\nAT+FCL\r\n" +
                                 empty.Closing(0));
}

TEST(LoadList, WidestLineHoldsSixtyFourBytes) {
    // 65 bytes at 64 per line leave one full line and a last line with byte 64, printed as 40.
    const LoadListRun run(CountingBytes(65), 64, nullptr);
    std::string hex;
    for (int i = 0; i < 64; ++i) {
        // Builds the expected hex of bytes 0 to 63 rather than spelling out 128 digits.
        static constexpr char DIGITS[] = "0123456789ABCDEF";
        hex += DIGITS[i >> 4];
        hex += DIGITS[i & 15];
    }
    EXPECT_EQ(run.mOutput, run.Opening() + "AT+FWRH \"" + hex + "\"\r\nAT+FWRH \"40\"\r\n" + run.Closing(65));
}

TEST(LoadList, RefusesFilesItCannotOpen) {
    ResultCode nResult = 0;
    std::string output = CaptureOutput([&] { nResult = ToolsLoadList("/nonexistent/folder/x.kvc", 24, ""); });
    EXPECT_EQ(nResult, TOK_FILE_OPEN_ERROR);
    EXPECT_EQ(output, "\n[ERROR] Compiled Script file </nonexistent/folder/x.kvc> failed to open\n\n");

    // A null name is refused as invalid, the same as an empty name in the listing test.
    output = CaptureOutput([&] { nResult = ToolsLoadList(nullptr, 24, ""); });
    EXPECT_EQ(nResult, TOK_INVALID_FILENAME);
    EXPECT_EQ(output, "\n[ERROR] Compiled Script file not specifid\n\n");
}

}  // namespace
