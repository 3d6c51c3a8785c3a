#include "drvhashformat.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// Characters of the parts of an understood conversion.
constexpr std::string_view HASH_FORMAT_FLAGS = "-+ #0";
constexpr std::string_view HASH_FORMAT_CONVERSIONS = "diuoxX";
constexpr std::string_view HASH_FORMAT_SIGNED = "di";
constexpr std::string_view HASH_FORMAT_ALTERNATE = "oxX";  // conversions that take '#'

// The format takes the two hash words and no more.
constexpr std::size_t HASH_FORMAT_MAX_VALUES = 2;

// Room for the widest conversion: field and precision plus sign and prefix.
constexpr std::size_t HASH_FORMAT_OUT_ROOM = 2 * DRV_HASH_FIELD_MAX + 16;

// True for a decimal digit.
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Skips the digits at *pnPos; false when their value exceeds the widest field.
bool SkipNumber(std::string_view text, std::size_t* pnPos) {
    int nValue = 0;
    for (; *pnPos < text.size() && IsDigit(text[*pnPos]); ++*pnPos) {
        nValue = nValue * 10 + (text[*pnPos] - '0');
        if (nValue > DRV_HASH_FIELD_MAX) {
            return false;
        }
    }
    return true;
}

// Length of the understood conversion at the start of text (which starts
// with '%'), through its conversion letter; 0 when it is not understood.
std::size_t ScanConversion(std::string_view text) {
    std::size_t nPos = 1;
    while (nPos < text.size() && HASH_FORMAT_FLAGS.find(text[nPos]) != std::string_view::npos) {
        ++nPos;
    }
    if (!SkipNumber(text, &nPos)) {
        return 0;
    }
    if (nPos < text.size() && text[nPos] == '.') {
        ++nPos;
        if (!SkipNumber(text, &nPos)) {
            return 0;
        }
    }
    if (nPos < text.size() && HASH_FORMAT_CONVERSIONS.find(text[nPos]) != std::string_view::npos) {
        return nPos + 1;
    }
    return 0;
}

// Formats one understood conversion with its value.
std::string FormatConversion(std::string_view conversion, std::uint16_t nValue) {
    // Checked above: flags, digits, one integer letter. The alternate form
    // '#' is defined only for o, x and X, so it is dropped for d, i and u.
    std::string conversionText(conversion);
    if (HASH_FORMAT_ALTERNATE.find(conversion.back()) == std::string_view::npos) {
        std::erase(conversionText, '#');
    }
    std::array<char, HASH_FORMAT_OUT_ROOM> baOut{};
    const bool fSigned = HASH_FORMAT_SIGNED.find(conversion.back()) != std::string_view::npos;
    const int nLen = fSigned ? std::snprintf(baOut.data(), baOut.size(), conversionText.c_str(), static_cast<int>(nValue))
                             : std::snprintf(baOut.data(), baOut.size(), conversionText.c_str(), static_cast<unsigned>(nValue));
    return nLen > 0 ? std::string(baOut.data(), static_cast<std::size_t>(nLen)) : std::string{};
}

}  // namespace

std::string DrvFormatHash(std::string_view format, std::uint16_t nWord0, std::uint16_t nWord1) {
    const std::uint16_t anValues[HASH_FORMAT_MAX_VALUES] = {nWord0, nWord1};
    std::size_t nUsed = 0;
    std::string out;
    std::size_t nPos = 0;
    while (nPos < format.size()) {
        const std::string_view rest = format.substr(nPos);
        if (rest[0] != '%') {
            out += rest[0];
            ++nPos;
        } else if (rest.starts_with("%%")) {
            out += '%';
            nPos += 2;
        } else if (const std::size_t nLen = nUsed < HASH_FORMAT_MAX_VALUES ? ScanConversion(rest) : 0; nLen > 0) {
            out += FormatConversion(rest.substr(0, nLen), anValues[nUsed++]);
            nPos += nLen;
        } else {
            out += '%';  // not understood: printed as it stands
            ++nPos;
        }
    }
    return out;
}
