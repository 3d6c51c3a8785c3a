// The escape decoder (states, split texts, a bounded sink) and the small
// character helpers.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mscpublic.h"

namespace {

// A byte sink that stores at most mnCapacity bytes and refuses the rest.
struct BoundedSink {
    // Holds the bytes the sink has accepted, in order.
    std::string msOut;
    // Put refuses bytes once this many are stored; a test lowers it to make the decoder stop
    // early.
    std::size_t mnCapacity = 1000;

    // This has the callback shape MscPubDeEscape takes, and pCtx is the sink passed alongside it.
    // Returning false tells the decoder the byte was not taken.
    static bool Put(void* pCtx, std::uint8_t ch) {
        auto* pSink = static_cast<BoundedSink*>(pCtx);
        if (pSink->msOut.size() >= pSink->mnCapacity) return false;
        pSink->msOut.push_back(static_cast<char>(ch));
        return true;
    }
};

// Pairs the decoder's end state with the count it writes back through its length argument.
struct DecodeResult {
    std::uint16_t mnState;
    std::size_t mnCount;
};

// Decodes one piece into the sink, carrying nState.
DecodeResult Decode(BoundedSink& sink, std::string_view text, std::uint16_t nState = MSC_DEESC_NORMAL) {
    // MscPubDeEscape reads the input length from nLen and writes back the number of bytes given to
    // the sink. That number becomes mnCount.
    std::size_t nLen = text.size();
    const std::uint16_t nEnd =
        MscPubDeEscape(&BoundedSink::Put, &sink, nState, reinterpret_cast<const std::uint8_t*>(text.data()), &nLen);
    return {nEnd, nLen};
}

struct EscapeCase {
    std::string_view mText;
    std::uint16_t mnEndState;  // low byte only
    std::string_view mOutput;
};

// Each text is decoded as one piece, starting from the normal state. The count must equal the
// output length, so bytes after an invalid escape are neither written nor counted.
TEST(MscDeEscape, Cases) {
    const EscapeCase cases[] = {
        {"plain text", MSC_DEESC_NORMAL, "plain text"},
        {"a\\r\\n\\t\\\"\\\\b", MSC_DEESC_NORMAL, "a\r\n\t\"\\b"},
        {"\\41\\42", MSC_DEESC_NORMAL, "AB"},
        {"\\4a\\4A\\ff", MSC_DEESC_NORMAL, "JJ\xFF"},
        {"\\00z", MSC_DEESC_NORMAL, std::string_view("\0z", 2)},
        {"say \"\"hi\"\"", MSC_DEESC_NORMAL, "say \"hi\""},
        {"A\\x41", MSC_DEESC_INVALID, "A"},       // stops at the x
        {"\\4g", MSC_DEESC_INVALID, ""},          // second hex digit missing
        {"a\"b", MSC_DEESC_INVALID, "a"},         // lone quote followed by text
        {"\\4", MSC_DEESC_HEX1, ""},              // hex escape cut short
        {"ab\\", MSC_DEESC_BACKSLASH, "ab"},      // trailing backslash
        {"ab\"", MSC_DEESC_QUOTE, "ab"},          // trailing quote
    };
    for (const EscapeCase& c : cases) {
        BoundedSink sink;
        const DecodeResult r = Decode(sink, c.mText);
        // Only the low byte is compared, because the full state can also carry pending data, such
        // as the first digit of a cut hex escape.
        EXPECT_EQ(r.mnState & 0xFF, c.mnEndState) << c.mText;
        EXPECT_EQ(sink.msOut, c.mOutput) << c.mText;
        EXPECT_EQ(r.mnCount, c.mOutput.size()) << c.mText;
    }
}

// The state returned for one piece is passed into the next. An escape or a doubled quote split
// between pieces therefore decodes as if the text were whole.
TEST(MscDeEscape, StateCarriesAcrossPieces) {
    BoundedSink sink;
    DecodeResult r = Decode(sink, "ab\\");
    EXPECT_EQ(r.mnState, MSC_DEESC_BACKSLASH);
    r = Decode(sink, "n", r.mnState);
    EXPECT_EQ(r.mnState, MSC_DEESC_NORMAL);
    EXPECT_EQ(sink.msOut, "ab\n");

    // The first hex digit waits in the state between pieces.
    BoundedSink hex;
    // The piece "\\7" ends with the digit 7 pending. The next piece's e completes 0x7E, which is
    // '~'.
    r = Decode(hex, "\\7");
    EXPECT_EQ(r.mnState & 0xFF, MSC_DEESC_HEX1);
    r = Decode(hex, "e", r.mnState);
    EXPECT_EQ(r.mnState, MSC_DEESC_NORMAL);
    EXPECT_EQ(hex.msOut, "~");

    // A quote ending one piece and a quote starting the next form a doubled quote, which decodes
    // to one quote.
    BoundedSink quote;
    r = Decode(quote, "x\"");
    r = Decode(quote, "\"y", r.mnState);
    EXPECT_EQ(quote.msOut, "x\"y");
}

// The sink has room for three bytes, so it refuses the fourth. The decoder then ends in REFUSED
// and reports 3 as its count.
TEST(MscDeEscape, RefusingSinkStops) {
    BoundedSink sink;
    sink.mnCapacity = 3;
    const DecodeResult r = Decode(sink, "abcdef");
    EXPECT_EQ(r.mnState, MSC_DEESC_REFUSED);
    EXPECT_EQ(r.mnCount, 3u);
    EXPECT_EQ(sink.msOut, "abc");
    // A stopped decode stays stopped in the next piece.
    const DecodeResult again = Decode(sink, "gh", r.mnState);
    EXPECT_EQ(again.mnState, MSC_DEESC_REFUSED);
    EXPECT_EQ(again.mnCount, 0u);
}

// A null sink function or a null input writes nothing, sets the count to zero and returns the
// start state unchanged. Empty input does the same.
TEST(MscDeEscape, NothingToDecodeKeepsStartState) {
    BoundedSink sink;
    std::size_t nLen = 5;
    EXPECT_EQ(MscPubDeEscape(nullptr, &sink, MSC_DEESC_BACKSLASH, reinterpret_cast<const std::uint8_t*>("abcde"), &nLen),
              MSC_DEESC_BACKSLASH);
    EXPECT_EQ(nLen, 0u);
    nLen = 5;
    EXPECT_EQ(MscPubDeEscape(&BoundedSink::Put, &sink, MSC_DEESC_QUOTE, nullptr, &nLen), MSC_DEESC_QUOTE);
    EXPECT_EQ(nLen, 0u);
    EXPECT_EQ(Decode(sink, "", MSC_DEESC_BACKSLASH).mnState, MSC_DEESC_BACKSLASH);
    EXPECT_TRUE(sink.msOut.empty());
}

// Both letter cases map to 10 through 15.
TEST(MscHelpers, HexDigitValue) {
    const std::string_view digits = "0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(MscPubHexDigitValue(digits[i]), values[i]) << digits[i];
}

// A byte that is not a hex digit ends the process with exit code 1, so a caller must test the
// digit before asking for its value.
TEST(MscHelpersDeathTest, NonHexDigitAsserts) {
    EXPECT_EXIT(MscPubHexDigitValue('g'), testing::ExitedWithCode(1), "");
}

// Printable bytes such as space, slash, backslash, ~ and $ are allowed. Quote, *, :, <, >, ?, |,
// control bytes, bytes from 0x80 up and the zero byte are refused.
TEST(MscHelpers, FileNameChars) {
    for (const char ch : std::string_view("aZ09_-. /\\~!$")) EXPECT_TRUE(MscPubIsFileNameChar(ch)) << ch;
    for (const char ch : std::string_view("\"*:<>?|\t\x1F\x7F\x80\xFF")) {
        // 0x7F (DEL) is the one byte in 32..127 that is allowed.
        EXPECT_EQ(MscPubIsFileNameChar(ch), ch == '\x7F') << int(static_cast<unsigned char>(ch));
    }
    EXPECT_FALSE(MscPubIsFileNameChar('\0'));
}

// The result is the index of the first match within the first n bytes, or -1. A byte lying beyond
// the given length is not found, and a length of zero finds nothing.
TEST(MscHelpers, FindByte) {
    const auto* p = reinterpret_cast<const std::uint8_t*>("abcabc");
    EXPECT_EQ(MscPubFindByte(p, 6, 'c'), 2);
    EXPECT_EQ(MscPubFindByte(p, 6, 'z'), -1);
    EXPECT_EQ(MscPubFindByte(p, 2, 'c'), -1);
    EXPECT_EQ(MscPubFindByte(p, 0, 'a'), -1);
}

}  // namespace
