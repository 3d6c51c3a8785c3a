// The mnemonic table behind the listing: named instructions, the
// variable-access families addressed by offset, and unused numbers.

#include <gtest/gtest.h>

#include <string>

#include "kvlpublic.h"
#include "tokpcodes.h"

namespace {

// Each case pairs a p-code constant with the exact mnemonic text TokPCodeMnemonic must return for
// it.
TEST(PCodes, NamedInstructionsMatchTheirNumbers) {
    struct Case {
        std::uint8_t pcode;
        const char* mnemonic;
    };
    const Case cases[] = {
        {TOK_PCODE_BP_NAME, "_BP"},          {TOK_PCODE_STATEMENT, "STATEMENT"},
        {TOK_PCODE_NOP, "NOP"},              {TOK_PCODE_CACHEFAIL, "CACHEFAIL"},
        {TOK_PCODE_DIM, "DIM"},              {TOK_PCODE_FUNCTION, "FUNCTION"},
        {TOK_PCODE_ONFATALERROR, "ONFATALERROR"}, {TOK_PCODE_THROWEVENT, "THROWEVENT"},
        {TOK_PCODE_SVAR, "SVAR"},            {TOK_PCODE_PRNCHANNEL, "PRNCHANNEL"},
        {TOK_PCODE_STDCHR, "STDCHR"},        {TOK_PCODE_STDSTRING, "STDSTRING"},
        {TOK_PCODE_CASEELSE, "CASEELSE"},    {TOK_PCODE_SELECT, "SELECT"},
        {TOK_PCODE_JMPNEIC, "JMPNEIC"},      {TOK_PCODE_REFOFFSETADD, "REFOFFSETADD"},
        {TOK_PCODE_POSITIVE, "POSITIVE"},    {TOK_PCODE_LOGICALOR, "LOGICALOR"},
        {TOK_PCODE_NOTEQ, "NOTEQ"},          {TOK_PCODE_SHIFTRIGHT, "SHIFTRIGHT"},
        {TOK_PCODE_MUL, "MUL"},              {TOK_PCODE_GOSUB, "GOSUB"},
        {TOK_PCODE_STRCAT, "STRCAT"},        {TOK_PCODE_NEWREFERENCE, "NEWREFERENCE"},
        {TOK_PCODE_BUILTFNC1, "BUILTFNC1"},  {TOK_PCODE_BUILTSUB1, "BUILTSUB1"},
        {TOK_PCODE_PUSHIMM, "PUSHIMM"},      {TOK_PCODE_JMPNEVER, "JMPNEVER"},
        {TOK_PCODE_ENDIMM, "ENDIMM"},        {TOK_PCODE_JMP, "JMP"},
        {TOK_PCODE_BUILTSUB0, "BUILTSUB0"},  {TOK_PCODE_BUILTFNC0, "BUILTFNC0"},
        {TOK_PCODE_STRCONST, "STRCONST"},    {TOK_PCODE_SCRIPTNAME, "SCRIPTNAME"},
        {TOK_PCODE_END, "END"},              {TOK_PCODE_HEADER, "HEADER"},
        {TOK_PCODE_BP, "BP"},
    };
    // EXPECT_STREQ compares the characters, so a mnemonic that is right but stored elsewhere still
    // passes.
    for (const Case& c : cases) {
        // Streaming int(c.pcode) makes a failure print the number rather than a raw byte as a
        // character.
        EXPECT_STREQ(TokPCodeMnemonic(c.pcode), c.mnemonic) << int(c.pcode);
    }
}

// The emitters reach the variable-access instructions from the CL form by
// adding the space and, for simple values, the simple-form offset.
TEST(PCodes, VariableAccessFamiliesFollowTheirBaseForms) {
    // base is the number of the complex, local-space instruction of the family; the other members
    // are reached by adding to it.
    struct Family {
        std::uint8_t base;
        const char* stem;
        // When false, the family's names carry no "C" and no simple-form numbers are checked.
        bool simpleForms;
    };
    const Family families[] = {
        {TOK_PCODE_IPOPVARCL, "IPOPVARC", false},
        {TOK_PCODE_IPUSHVARCL, "IPUSHVARC", false},
        {TOK_PCODE_POPVARARRCL, "POPVARARR", true},
        {TOK_PCODE_PUSHVARARRCL, "PUSHVARARR", true},
        {TOK_PCODE_POPVARCL, "POPVAR", true},
        {TOK_PCODE_PUSHVARCL, "PUSHVAR", true},
    };
    // The letters are indexed by the space number itself, so they must follow the order of the
    // space constants starting at KVLVARSPACE_LOCAL.
    const char spaces[] = {'L', 'G', 'S'};
    for (const Family& f : families) {
        for (std::uint16_t nSpace = KVLVARSPACE_LOCAL; nSpace < KVLVARSPACE_NUMOF; ++nSpace) {
            const std::string stem = f.stem;
            // With simple forms, PUSHVAR in space 1 is expected as "PUSHVARCG"; without them,
            // IPUSHVARC in space 1 is "IPUSHVARCG".
            const std::string complex = f.simpleForms ? stem + "C" + spaces[nSpace] : stem + spaces[nSpace];
            EXPECT_EQ(TokPCodeMnemonic(static_cast<std::uint8_t>(f.base + nSpace)), complex);
            if (f.simpleForms) {
                // The simple form sits a fixed offset above the complex one in each space, e.g.
                // PUSHVAR in space 1 gives "PUSHVARSG".
                const auto nSimple = static_cast<std::uint8_t>(f.base + TOK_PCODE_SIMPLE_FORM_OFFSET + nSpace);
                EXPECT_EQ(TokPCodeMnemonic(nSimple), stem + "S" + spaces[nSpace]);
            }
        }
    }
}

TEST(PCodes, UnlistedNumbersAreUnknown) {
    // Numbers between named instructions and family blocks must all fall back to "UNKNOWN"; the
    // cast keeps each in the one-byte argument.
    for (int nPCode : {3, 5, 64, 127, 140, 141, 143, 147, 170, 173, 176, 203, 242, 244}) {
        EXPECT_STREQ(TokPCodeMnemonic(static_cast<std::uint8_t>(nPCode)), "UNKNOWN") << nPCode;
    }
}

}  // namespace
