// A compiled file that runs out of room: wherever the room ends (inside a
// declaration, a block head whose slots are patched later, a routine header,
// a long-form CASE or a string constant), the compile stops with
// TOK_PCODE_WRITE_OVERRUN on that line, nothing is written beyond the room,
// and the file can still be finished and kept as a failed compile's file is.
#include "contextfixture.h"

#include <iterator>
#include <string>

#include "kvgresultcodes.h"
#include "tkspublic.h"
#include "tokpublic.h"

namespace {

// One script with every kind of statement that writes placeholders and
// patches them, reads its own records back or writes long instructions.
const char* const kaScript[] = {
    "DIM n, u AS ULONG, a[4], s$, t$[3]",
    "SUB Count(BYVAL k, BYREF r, m$)",
    "  DIM i",
    "  FOR i = 1 TO k STEP 2",
    "    IF i == 3 THEN",
    "      CONTINUE",
    "    ELSEIF i > 7 THEN",
    "      EXITSUB",
    "    ELSE",
    "      r = r + i",
    "    ENDIF",
    "  NEXT",
    "  m$ = m$ + \"+\"",
    "ENDSUB",
    "FUNCTION Twice$(BYVAL x$)",
    "ENDFUNC x$ + x$",
    "FUNCTION OnTimer()",
    "  THROWEVENT EVTMR1",
    "ENDFUNC 1",
    "a[n] = a[1] + 2 * (n - 3)",
    "s$ = Twice$(\"ab\") + STRHEXIZE$(s$)",
    "Count(5, n, s$)",
    "WHILE n < 10",
    "  n = n + 1",
    "  IF n == 4 THEN : BREAK : ENDIF",
    "ENDWHILE",
    "DO",
    "  u = u + 1",
    "UNTIL u > 3",
    "DO",
    "  n = n - 1",
    "DOWHILE n > 0",
    "FOR a[2] = 10 DOWNTO 1",
    "NEXT",
    "SELECT ULONG u",
    "CASE 1",
    "  PRINT \"one\"; u",
    "CASE 2 TO 4",
    "  SPRINT #t$[1], u, \"x\"",
    "CASE 5, 7, 9",
    "  BREAK",
    "CASE ELSE",
    "ENDSELECT",
    "ONEVENT EVTMR0 CALL OnTimer",
    "WAITEVENT",
};

class CapacityTest : public ContextTest {
protected:
    // Opens a fresh context whose file holds nCapacity words and compiles
    // the script line by line. *pnFailedLine gets the index of the line that
    // failed (the line count when none did); returns that line's code.
    ResultCode CompileWithRoom(std::uint16_t nCapacity, std::size_t* pnFailedLine) {
        if (mpCtx != nullptr) TokPubClose(&mpCtx, TOK_CLOSE_DISCARD);
        const RbfRingBuf sName = Ring(Path("out.kvc"));
        *pnFailedLine = 0;
        if (const ResultCode rc = TokPubOpen(1, &sName, TOK_MAX_PCODE_WORDS, gaTokReservedCmdWords, &mpCtx);
            rc != SUCCESS) {
            return rc;
        }
        mpCtx->msWriter.mnCapacity = nCapacity;
        for (std::size_t i = 0; i < std::size(kaScript); ++i) {
            if (const ResultCode rc = Line(kaScript[i]); rc > 255) {
                *pnFailedLine = i;
                return rc;
            }
        }
        *pnFailedLine = std::size(kaScript);
        return SUCCESS;
    }
};

TEST_F(CapacityTest, RoomEndingAtAnyWordStopsTheCompileWithOverrun) {
    std::size_t nLine = 0;
    ASSERT_EQ(CompileWithRoom(TOK_MAX_PCODE_WORDS, &nLine), SUCCESS);
    const std::uint16_t nNeeded = mpCtx->msWriter.mnWordsWritten;
    std::size_t nPreviousLine = 0;
    for (std::uint16_t nRoom = mnCodeStart; nRoom < nNeeded; ++nRoom) {
        SCOPED_TRACE("room " + std::to_string(nRoom));
        ASSERT_EQ(CompileWithRoom(nRoom, &nLine), TOK_PCODE_WRITE_OVERRUN);
        EXPECT_LE(mpCtx->msWriter.mnWordsWritten, nRoom);
        // More room never makes an earlier line fail.
        EXPECT_GE(nLine, nPreviousLine);
        nPreviousLine = nLine;
        // Finished as a failed compile's file is when it is kept (/N), without
        // storing it: the closing words do not fit, or a block or routine is
        // still open, or the file is whole.
        ResultCode rcFinish = TksPubFinish(&mpCtx->msWriter);
        if (rcFinish == SUCCESS) rcFinish = TokPubCheckEndOfInput(mpCtx);
        EXPECT_TRUE(rcFinish == SUCCESS || rcFinish == TOK_PCODE_WRITE_OVERRUN || rcFinish == TOK_OPEN_CODE_BLOCK ||
                    rcFinish == TOK_CANNOT_END_IN_ROUTINE_BLOCK)
            << std::hex << rcFinish;
    }
    EXPECT_EQ(nPreviousLine, std::size(kaScript) - 1);
}

}  // namespace
