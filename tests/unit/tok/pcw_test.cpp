// The p-code emitters: the words each one writes, the room check that
// refuses an instruction whole, string constants and literals, variable
// access selection and back-patching.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "../tks/compiledfile.h"
#include "kvgresultcodes.h"
#include "kvlpublic.h"
#include "tkslayout.h"
#include "tokpcodes.h"
#include "tokpcw.h"

namespace {

using Words = std::vector<std::uint16_t>;

// Fixture for the p-code emitters: each test starts from a freshly created writer that already
// holds the file header, so positions taken during a test lie past those header words.
class PcwTest : public CompiledFileTest {
protected:
    // The ASSERTs stop the test here if the writer cannot be created or the header cannot be
    // written, so no emitter ever runs on a half-built writer. The magic number is set before any
    // call that takes the context.
    void SetUp() override {
        CompiledFileTest::SetUp();
        mCtx.mnMagicNumber = TOK_CONTEXT_MAGIC;
        ASSERT_EQ(Create(&mCtx.msWriter), 0);
        ASSERT_EQ(TksPubWriteHeader(&mCtx.msWriter), 0);
    }

    // The words written since position nFrom.
    Words WrittenSince(std::uint16_t nFrom) const { return Tail(ImageWords(&mCtx.msWriter), nFrom); }

    // Runs an emitter and returns its result and the words it wrote.
    std::pair<ResultCode, Words> Run(const std::function<ResultCode(TokContext*)>& emit) {
        // Taking the position before the call keeps the header and any earlier instructions out of
        // the returned words; on a refused instruction the result is empty.
        const std::uint16_t nFrom = TokPcwCurrentPos(&mCtx);
        const ResultCode rc = emit(&mCtx);
        return {rc, WrittenSince(nFrom)};
    }

    // Value-initialised, so every field not set in SetUp starts at zero.
    TokContext mCtx{};
};

// A variable definition.
TokVarDef Var(std::uint16_t nSpace, std::uint16_t nOffset, std::uint16_t nType, std::uint16_t nArrayLength = 1) {
    // Fields go in aggregate order: space, offset, type, array length. The default length of 1 is
    // what every scalar case below uses.
    return TokVarDef{nSpace, nOffset, nType, nArrayLength};
}

// One-letter aliases keep the rows of the access table on one line each; REF is the bit that turns
// a type into a by-reference type.
constexpr std::uint16_t REF = KVLTYPE_REFTYPE_MASK;
constexpr std::uint16_t L = KVLVARSPACE_LOCAL;
constexpr std::uint16_t G = KVLVARSPACE_GLOBAL;
constexpr std::uint16_t S = KVLVARSPACE_SUPER;

// All cases share one context, so each emitter writes after the previous one and the file grows
// across the whole table.
TEST_F(PcwTest, EmittersWriteTheirInstructionWords) {
    const std::uint16_t aParms[] = {7, 8, 9};
    struct Case {
        const char* what;
        std::function<ResultCode(TokContext*)> emit;
        Words words;
    };
    // The table gives some worked values. PUSHIMM 0x00012345 writes the high half first, 0x0001
    // then 0x2345. PUSHIMM -2 writes its two's complement as 0xFFFF, 0xFFFE. A null parameter
    // array writes one 0xFFFF placeholder per counted slot. SELECT with 100 writes 99.
    const Case cases[] = {
        {"STATEMENT", [](TokContext* p) { return TokPcwWriteOne(p, TOK_PCODE_STATEMENT, 3); }, {0x1301}},
        {"GOSUB", [](TokContext* p) { return TokPcwWriteTwo(p, TOK_PCODE_GOSUB, 0, 0x0123); }, {0x20C9, 0x0123}},
        {"three", [](TokContext* p) { return TokPcwWriteThree(p, TOK_PCODE_SSIMPL, 4, 0, 2); }, {0x3496, 0, 2}},
        {"parms", [&](TokContext* p) { return TokPcwWriteParms(p, TOK_PCODE_JMPNEVER, 0, aParms, 3); },
         {0x40F1, 7, 8, 9}},
        {"parms placeholders", [](TokContext* p) { return TokPcwWriteParms(p, TOK_PCODE_JMPNEVER, 0, nullptr, 2); },
         {0x30F1, 0xFFFF, 0xFFFF}},
        {"typed addrs",
         [](TokContext* p) { return TokPcwWriteTypedAddrs(p, TOK_PCODE_JMPEQ, KVLTYPE_SLONG, nullptr, 2); },
         {0x34F6, 0xFFFF, 0xFFFF}},
        {"jump", [](TokContext* p) { return TokPcwWriteJump(p, TOK_PCODE_JMP, TKS_PLACEHOLDER); }, {0x20F8, 0xFFFF}},
        {"reserve", [](TokContext* p) { return TokPcwReserveWords(p, 3); }, {0xFFFF, 0xFFFF, 0xFFFF}},
        {"built-in FUNCTION 0x105",
         [](TokContext* p) { return TokPcwWriteBuiltInCall(p, true, 0x105, 4, 1); }, {0x30D0, 0x0005, 0x0104}},
        {"built-in SUB 0x1FF", [](TokContext* p) { return TokPcwWriteBuiltInCall(p, false, 0x1FF, 0, 0); },
         {0x30D1, 0x00FF, 0}},
        {"built-in FUNCTION 0x20", [](TokContext* p) { return TokPcwWriteBuiltInCall(p, true, 0x20, 2, 0); },
         {0x30FA, 0x0020, 0x0002}},
        {"built-in SUB 0", [](TokContext* p) { return TokPcwWriteBuiltInCall(p, false, 0, 255, 255); },
         {0x30F9, 0, 0xFFFF}},
        {"PUSHIMM", [](TokContext* p) { return TokPcwWritePushImm(p, KVLTYPE_SLONG, 0x00012345); },
         {0x30D2, 0x0001, 0x2345}},
        {"PUSHIMM negative", [](TokContext* p) { return TokPcwWritePushImm(p, KVLTYPE_SLONG, -2); },
         {0x30D2, 0xFFFF, 0xFFFE}},
        {"CASE", [](TokContext* p) { return TokPcwWriteCase(p, TOK_PCODE_CASE, KVLTYPE_SLONG, 7, 0); },
         {0x44A8, 0xFFFF, 0, 7}},
        {"CASERANGE",
         [](TokContext* p) { return TokPcwWriteCase(p, TOK_PCODE_CASERANGE, KVLTYPE_ULONG, 1, 0x10000); },
         {0x63A7, 0xFFFF, 0, 1, 1, 0}},
        {"SELECT", [](TokContext* p) { return TokPcwWriteSelect(p, KVLTYPE_SLONG, 100); }, {0x24A9, 99}},
        {"DROP complex", [](TokContext* p) { return TokPcwWriteDrop(p, true, 3); }, {0x21CA, 3}},
        {"DROP simple", [](TokContext* p) { return TokPcwWriteDrop(p, false, 4); }, {0x20CA, 4}},
    };
    // The case name is streamed into each failure so a broken row can be told apart.
    for (const Case& c : cases) {
        const auto [rc, words] = Run(c.emit);
        EXPECT_EQ(rc, 0) << c.what;
        EXPECT_EQ(words, c.words) << c.what;
    }
    // After all cases, the writer's word count and the position the emitters report must still
    // agree; an emitter that moved one without the other fails here.
    EXPECT_EQ(mCtx.msWriter.mnWordsWritten, TokPcwCurrentPos(&mCtx));
}

// The same push or pop call must pick a different instruction for each memory space, for a
// by-reference type, and for a complex type. The array forms add the array length as a third word.
TEST_F(PcwTest, VariableAccessFollowsSpaceTypeAndReference) {
    struct Case {
        const char* what;
        ResultCode (*emit)(TokContext*, const TokVarDef*);
        TokVarDef var;
        Words words;
    };
    // The first two rows differ only in space (and in signed versus unsigned type), and they give
    // different first words. The REF rows give the indirect forms. The STRING rows give the
    // complex forms, both with and without REF.
    const Case cases[] = {
        {"PUSHVARSL", TokPcwWritePushVar, Var(L, 6, KVLTYPE_SLONG), {0x22EE, 6}},
        {"PUSHVARSG", TokPcwWritePushVar, Var(G, 6, KVLTYPE_ULONG), {0x22EF, 6}},
        {"POPVARSS", TokPcwWritePopVar, Var(S, 2, KVLTYPE_SLONG), {0x22EA, 2}},
        {"IPUSHVARCL", TokPcwWritePushVar, Var(L, 1, KVLTYPE_SLONG | REF), {0x22D6, 1}},
        {"IPOPVARCG", TokPcwWritePopVar, Var(G, 1, KVLTYPE_ULONG | REF), {0x22D4, 1}},
        {"PUSHVARCG", TokPcwWritePushVarComplex, Var(G, 3, KVLTYPE_STRING), {0x21EC, 3}},
        {"POPVARCL ref", TokPcwWritePopVarComplex, Var(L, 0, KVLTYPE_STRING | REF), {0x21E5, 0}},
        {"PUSHVARARRSG", TokPcwWritePushVarArray, Var(G, 4, KVLTYPE_SLONG, 10), {0x32E3, 4, 10}},
        {"POPVARARRCS", TokPcwWritePopVarArray, Var(S, 0, KVLTYPE_STRING, 5), {0x31DB, 0, 5}},
        {"NEWREFERENCE", TokPcwWriteNewReference, Var(G, 2, KVLTYPE_STRING), {0x30CF, 2, 0x0190}},
    };
    for (const Case& c : cases) {
        // The lambda captures the case by reference, so it must not outlive this loop pass.
        const auto [rc, words] = Run([&](TokContext* p) { return c.emit(p, &c.var); });
        EXPECT_EQ(rc, 0) << c.what;
        EXPECT_EQ(words, c.words) << c.what;
    }
}

// A string, whether plain or by reference, cannot go through the simple push or pop. The type
// check comes before any write, so no words appear.
TEST_F(PcwTest, SimpleAccessToAComplexTypeIsAMismatchAndWritesNothing) {
    for (const TokVarDef& var : {Var(G, 0, KVLTYPE_STRING), Var(L, 0, KVLTYPE_STRING | REF)}) {
        for (auto emit : {TokPcwWritePushVar, TokPcwWritePopVar}) {
            const auto [rc, words] = Run([&](TokContext* p) { return emit(p, &var); });
            EXPECT_EQ(rc, TOK_TYPE_MISMATCH) << var.mVarType;
            EXPECT_TRUE(words.empty()) << var.mVarType;
        }
    }
}

// "abc" comes out as one word for the count 3, then the upper-cased characters two per word; the
// odd third character is padded in the last word.
TEST_F(PcwTest, StringConstantIsUpperCasedAndPadded) {
    const RbfRingBuf sText = RingOf("abc");
    const auto [rc, words] = Run([&](TokContext* p) { return TokPcwWriteStrConst(p, &sText); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(words, (Words{0x40FB, 3, 0x4241, 0x0043}));
}

// Unlike the constant form, the literal keeps its case and has escapes decoded. nSplit cuts the
// ring buffer into two pieces, so the decoder must read an escape across the wrap point.
TEST_F(PcwTest, StringLiteralIsDecodedIntoTheLongForm) {
    struct Case {
        std::string_view text;
        std::size_t nSplit;
        Words words;
    };
    const Case cases[] = {
        {"", std::string_view::npos, {0x00FB, 2, 0}},
        {"ab", std::string_view::npos, {0x00FB, 3, 2, 0x6261}},  // no case change
        {"a\\41", std::string_view::npos, {0x00FB, 3, 2, 0x4161}},
        {"x\\n\"\"", 2, {0x00FB, 4, 3, 0x0A78, 0x0022}},  // escape split over the seam, odd length
    };
    for (const Case& c : cases) {
        const RbfRingBuf sText = RingOf(c.text, c.nSplit);
        const auto [rc, words] = Run([&](TokContext* p) { return TokPcwWriteStrLiteral(p, &sText); });
        EXPECT_EQ(rc, 0) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
    }
}

// With only four words of room, every failure, whether a bad escape or an overrun, must leave the
// file untouched. Then "ab" (four words: 0x00FB, 3, 2 and one data word) fills the room exactly,
// and 0 is left.
TEST_F(PcwTest, StringLiteralThatFailsWritesNothing) {
    // The capacity is counted in absolute words, so room is capacity minus words written; here
    // that is 4.
    mCtx.msWriter.mnCapacity = static_cast<std::uint16_t>(mCtx.msWriter.mnWordsWritten + 4);
    struct Case {
        std::string_view text;
        ResultCode nResult;
    };
    const Case cases[] = {
        {"A\\x41", MSC_INVALID_STRING},
        {"ok\\4", MSC_INVALID_STRING},       // hex escape cut short
        {"abc", TOK_PCODE_WRITE_OVERRUN},    // 3 + 2 words, 4 left
    };
    for (const Case& c : cases) {
        const RbfRingBuf sText = RingOf(c.text);
        const auto [rc, words] = Run([&](TokContext* p) { return TokPcwWriteStrLiteral(p, &sText); });
        EXPECT_EQ(rc, c.nResult) << c.text;
        EXPECT_TRUE(words.empty()) << c.text;
    }
    const RbfRingBuf sFits = RingOf("ab");
    EXPECT_EQ(TokPcwWriteStrLiteral(&mCtx, &sFits), 0);
    EXPECT_EQ(TksPubRoom(&mCtx.msWriter), 0);
}

// Capacity is the written count plus 5. The JMP takes 2, which leaves 3. PUSHIMM takes exactly
// those 3 and is accepted, and then a one-word END is refused. Later, with 2 words of room, the
// 3-word NEWREFERENCE and a 3-word reservation are also refused whole.
TEST_F(PcwTest, InstructionEndingAtCapacityIsAcceptedOneBeyondIsRefused) {
    mCtx.msWriter.mnCapacity = static_cast<std::uint16_t>(mCtx.msWriter.mnWordsWritten + 5);
    ASSERT_EQ(TokPcwWriteTwo(&mCtx, TOK_PCODE_JMP, 0, 0x10), 0);
    // Taken after the JMP, so the expected disk image already holds it.
    const Words before = ImageWords(&mCtx.msWriter);
    EXPECT_EQ(TokPcwWritePushImm(&mCtx, KVLTYPE_SLONG, 1), 0) << "ends exactly at the capacity";
    EXPECT_EQ(TokPcwWriteOne(&mCtx, TOK_PCODE_END, 0), TOK_PCODE_WRITE_OVERRUN);
    mCtx.msWriter.mnCapacity = static_cast<std::uint16_t>(mCtx.msWriter.mnWordsWritten + 2);
    const TokVarDef var = Var(G, 0, KVLTYPE_STRING);
    EXPECT_EQ(TokPcwWriteNewReference(&mCtx, &var), TOK_PCODE_WRITE_OVERRUN);
    EXPECT_EQ(TokPcwReserveWords(&mCtx, 3), TOK_PCODE_WRITE_OVERRUN);
    // Closing flushes the writer to disk. The on-disk words prove that the refused instructions
    // left no partial words behind.
    ASSERT_EQ(TksPubClose(&mCtx.msWriter, true), 0);
    Words expected = before;
    expected.insert(expected.end(), {0x30D2, 0, 1});
    EXPECT_EQ(DiskWords("out.kvc"), expected);
}

// The JMP takes words nJump and nJump+1, where nJump+1 is its target placeholder. The JMPNEVER
// starts at nJump+2, so its two placeholders are at nJump+3 and nJump+4. Patching rewrites them in
// place and leaves the write position at nEnd.
TEST_F(PcwTest, PatchesReplaceWordsAndKeepThePosition) {
    const std::uint16_t nJump = TokPcwCurrentPos(&mCtx);
    ASSERT_EQ(TokPcwWriteJump(&mCtx, TOK_PCODE_JMP, TKS_PLACEHOLDER), 0);
    ASSERT_EQ(TokPcwWriteParms(&mCtx, TOK_PCODE_JMPNEVER, 0, nullptr, 2), 0);
    const std::uint16_t nEnd = TokPcwCurrentPos(&mCtx);
    ASSERT_EQ(TokPcwPatchWord(&mCtx, nJump + 1, nEnd), 0);
    const std::uint16_t aSlots[] = {0x0A, 0x0B};
    ASSERT_EQ(TokPcwPatchWords(&mCtx, nJump + 3, aSlots, 2), 0);
    EXPECT_EQ(TokPcwCurrentPos(&mCtx), nEnd);
    EXPECT_EQ(WrittenSince(nJump), (Words{0x20F8, nEnd, 0x30F1, 0x0A, 0x0B}));
}

// Broken internal contracts end the process with the developer report.
TEST_F(PcwTest, BrokenContractsAreDeveloperFailures) {
    // The report is matched as a regular expression, which is why the parentheses in one row are
    // escaped.
    struct Case {
        std::function<void(TokContext*)> call;
        const char* report;
    };
    // Space 3 is outside the three spaces used above, and the push rejects it with the report in
    // the table.
    const TokVarDef badSpace = Var(3, 0, KVLTYPE_SLONG);
    const Case cases[] = {
        {[](TokContext* p) { TokPcwWriteBuiltInCall(p, true, 512, 0, 0); }, "Unknown Built In Mask"},
        {[](TokContext* p) { TokPcwWriteDrop(p, false, 3); }, "\\(nDropItems&1\\)==0"},
        {[](TokContext* p) { TokPcwWriteOne(p, TOK_PCODE_NOP, 0); }, "nPCodeId!=2"},
        {[](TokContext* p) { TokPcwWriteOne(p, TOK_PCODE_STATEMENT, 16); }, "nContextField<="},
        {[](TokContext* p) { TokPcwWriteParms(p, TOK_PCODE_JMPNEVER, 0, nullptr, 15); }, "nLenField<="},
        {[&](TokContext* p) { TokPcwWritePushVar(p, &badSpace); }, "Unknown mem space type"},
        {[](TokContext* p) { TokPcwWritePushImm(p, KVLTYPE_STRING, 0); }, "KVLTYPE_COMPLEX_TYPE"},
    };
    for (const Case& c : cases) {
        // EXPECT_EXIT runs the call in a child process, so the state it breaks in mCtx does not
        // carry over to the next case. The check needs exit code 1 and the report text on the
        // error stream.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);  // the report goes to standard output
                c.call(&mCtx);
            },
            ::testing::ExitedWithCode(1), c.report);
    }
}

}  // namespace
