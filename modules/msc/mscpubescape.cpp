// The escape decoder through which every string literal passes on its way
// into the compiled file.
#include "mscpublic.h"
#include "sysassert.h"

namespace {

// Where the first hex digit waits in state MSC_DEESC_HEX1.
constexpr int HEX1_VALUE_SHIFT = 12;
constexpr std::uint16_t STATE_MASK = 0x00FF;

struct EscapeRow {
    std::uint8_t mnEscape;  // the byte after the backslash
    std::uint8_t mnValue;   // the byte it stands for
};

// The single-character escapes.
constexpr EscapeRow ESCAPES[] = {
    {'r', '\r'},
    {'n', '\n'},
    {'t', '\t'},
    {'"', '"'},
    {'\\', '\\'},
};

// The byte a single-character escape stands for, or -1 when ch is none.
int SimpleEscapeValue(std::uint8_t ch) {
    for (const EscapeRow& row : ESCAPES) {
        if (row.mnEscape == ch) return row.mnValue;
    }
    return -1;
}

// Decoder state while the text is walked. Step() consumes one byte and
// returns false once decoding has stopped.
struct Decoder {
    MscByteSink mpSink;
    void* mpSinkCtx;
    std::uint16_t mnState;
    std::size_t mnOut;

    // Hands one byte to the sink; a refusal stops decoding.
    bool Emit(std::uint8_t ch) {
        if (!mpSink(mpSinkCtx, ch)) {
            mnState = MSC_DEESC_REFUSED;
            return false;
        }
        ++mnOut;
        mnState = MSC_DEESC_NORMAL;
        return true;
    }

    // Stops decoding at an invalid escape.
    bool Invalid() {
        mnState = MSC_DEESC_INVALID;
        return false;
    }

    bool Step(std::uint8_t ch) {
        switch (mnState & STATE_MASK) {
            case MSC_DEESC_NORMAL:
                if (ch == '"') {
                    mnState = MSC_DEESC_QUOTE;
                    return true;
                }
                if (ch == '\\') {
                    mnState = MSC_DEESC_BACKSLASH;
                    return true;
                }
                return Emit(ch);
            case MSC_DEESC_BACKSLASH: {
                const int nValue = SimpleEscapeValue(ch);
                if (nValue >= 0) return Emit(static_cast<std::uint8_t>(nValue));
                if (!MscPubIsHexDigit(ch)) return Invalid();
                mnState = static_cast<std::uint16_t>(MSC_DEESC_HEX1 |
                                                     (MscPubHexDigitValue(static_cast<char>(ch)) << HEX1_VALUE_SHIFT));
                return true;
            }
            case MSC_DEESC_HEX1: {
                if (!MscPubIsHexDigit(ch)) return Invalid();
                const unsigned nHigh = mnState >> HEX1_VALUE_SHIFT;
                return Emit(static_cast<std::uint8_t>(nHigh * 16 + MscPubHexDigitValue(static_cast<char>(ch))));
            }
            case MSC_DEESC_QUOTE:
                return ch == '"' ? Emit('"') : Invalid();
            default:
                return false;  // decoding has already stopped
        }
    }
};

}  // namespace

std::uint16_t MscPubDeEscape(MscByteSink pSink, void* pSinkCtx, std::uint16_t nStartState,
                             const std::uint8_t* pText, std::size_t* pnLen) {
    SYS_ASSERT(pnLen);
    const std::uint16_t nStart = nStartState & STATE_MASK;
    if (!pSink || !pText || *pnLen == 0 || nStart == MSC_DEESC_INVALID || nStart == MSC_DEESC_REFUSED) {
        *pnLen = 0;
        return nStartState;
    }
    Decoder decoder{pSink, pSinkCtx, nStartState, 0};
    for (std::size_t i = 0; i < *pnLen; ++i) {
        if (!decoder.Step(pText[i])) break;
    }
    *pnLen = decoder.mnOut;
    return decoder.mnState;
}
