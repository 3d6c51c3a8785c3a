// Load list: the bytes of a compiled file as the module's upload commands,
// one "AT+FWRH" line per chunk in hex, optionally framed by the commands that
// delete, open and close the file on the module. Lines end in "\r\n" because
// they are sent to the module's command interface as they are.

#include "toolsloadlist.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kvgresultcodes.h"
#include "sysconsole.h"
#include "toolsfile.h"

namespace {

// Bounds of the bytes per line, as the /llbytes option clamps them.
constexpr int MIN_BYTES_PER_LINE = 2;
constexpr int MAX_BYTES_PER_LINE = 64;
// One line: the command, the quotes and the line end around two hex digits
// per byte.
constexpr std::size_t LINE_CHARS = 2 * MAX_BYTES_PER_LINE + 32;

constexpr const char* COMMENT_STAR_LINE =
    "//**************************************************************\r\n";

// Formats the upload command for nBytes bytes (at most MAX_BYTES_PER_LINE)
// into line, NUL-terminated.
void FormatUploadLine(const std::uint8_t* pBytes, std::size_t nBytes, std::array<char, LINE_CHARS>& line) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::size_t nPos = 0;
    for (const char c : {'A', 'T', '+', 'F', 'W', 'R', 'H', ' ', '"'}) {
        line[nPos++] = c;
    }
    for (std::size_t i = 0; i < nBytes; ++i) {
        line[nPos++] = HEX_DIGITS[pBytes[i] >> 4];
        line[nPos++] = HEX_DIGITS[pBytes[i] & 0x0F];
    }
    for (const char c : {'"', '\r', '\n', '\0'}) {
        line[nPos++] = c;
    }
}

// Prints one upload command per nBytesPerLine bytes of the stream up to its
// end; returns the number of bytes read.
unsigned long PrintUploadLines(std::FILE* pFile, std::size_t nBytesPerLine) {
    std::array<std::uint8_t, MAX_BYTES_PER_LINE> bytes;
    std::array<char, LINE_CHARS> line;
    unsigned long nTotal = 0;
    for (;;) {
        const std::size_t nRead = FsaTgtRead(bytes.data(), 1, nBytesPerLine, pFile);
        if (nRead == 0) {
            return nTotal;
        }
        nTotal += nRead;
        FormatUploadLine(bytes.data(), nRead, line);
        SysPubPrintf("%s", line.data());
    }
}

}  // namespace

ResultCode ToolsLoadList(const char* pFileName, int nBytesPerLine, const char* pModuleName) {
    ToolsFile file;
    if (const ResultCode nOpen = ToolsOpenCompiledFile(pFileName, &file); nOpen != SUCCESS) {
        return nOpen;
    }
    SysPubPrintf("%s", COMMENT_STAR_LINE);
    SysPubPrintf("// Compiled file <%s> \r\n", pFileName);
    SysPubPrintf("%s", COMMENT_STAR_LINE);

    const bool fFramed = pModuleName != nullptr && *pModuleName != '\0';
    if (fFramed) {
        SysPubPrintf("AT+DEL \"%s\" +\r\n", pModuleName);
        SysPubPrintf("AT+FOW \"%s\"\r\n", pModuleName);
    }
    // The command line has clamped the count already; clamping here keeps the
    // line buffer safe for any caller.
    const int nClamped = std::clamp(nBytesPerLine, MIN_BYTES_PER_LINE, MAX_BYTES_PER_LINE);
    const unsigned long nTotal = PrintUploadLines(file.get(), static_cast<std::size_t>(nClamped));
    const ResultCode nResult = ToolsCheckReadComplete(pFileName, file.get());
    if (fFramed && nResult == SUCCESS) {
        SysPubPrintf("AT+FCL\r\n");
    }
    file.reset();

    SysPubPrintf("%s", COMMENT_STAR_LINE);
    SysPubPrintf("// File <%s> size <%lu> bytes\r\n", pFileName, nTotal);
    SysPubPrintf("%s\r\n", COMMENT_STAR_LINE);
    return nResult;
}
