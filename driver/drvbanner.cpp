/*
 * Prints the compiler's console texts through the console printer: the banner gives the platform,
 * the ATI3 and script versions and the language hash, and the usage text is a table of views
 * printed row by row. Neither function reads or changes any state, so they may be called in any
 * order.
 */
#include "drvbanner.h"

#include <string_view>

#include "kvgplatform.h"
#include "sysconsole.h"

namespace {

// The usage text, one printed line per row.
constexpr std::string_view DRV_USAGE_LINES[] = {
    "\n",
    "Usage::\n",
    "   Tarnlex scriptfilename <MoreOptions>\n",
    "   where <MoreOptions> are:\n",
    "      .            : just a place holder - ignored\n",
    "      /f foldername: Foldername for copy file via /copy argument\n",
    "      /copy        : Copy exe to a descriptive suffixed name file\n",
    "                       Where suffix = mmmm_hhhh_hhhh and mmmm is module name\n",
    "                       and hhhh hhhh is a crc using hex digits\n",
    "      /h formatstring : Print hash info using formatstring in printf\n",
    "      /H           : Simulate 'AT i 13' output for lang hash value\n",
    "      /I           : Print Info (1st argument must be .)\n",
    "      /list        : Disassemble and list the file\n",
    "      /loadlist    : list the file as AT+FWRH lines\n",
    "      /llbytes nn  : loadlist will print nn bytes per AT+FWRH\n",
    "      /ll filename : for loadlist AT+DEL,AT+FOW prepended and AT+FCL postpended\n",
    "      /N           : Do not delete output file on error\n",
    "      /O filename  : Filename for output file, otherwise .kvc extension\n",
    "      /X           : Add suffix (see /copy) to compiled output filename \n",
    "      /V           : List while compiling\n",
    "      /W           : On exit wait for user ack if failed to compile\n",
    "      /Y filename  : Compiled Factory Default Script filename\n",
    "\n",
};

}  // namespace

// Prints the program's identity: name, platform, versions and language hash.
void DrvPrintBanner() {
    SysPubPrintf("VaVedozo Cross Compiler\n");
    SysPubPrintf("\n");
    SysPubPrintf("PLATFORM       : %s\n", KVG_PLATFORM_STRING);
    // The ATI3 version has four numeric parts printed dotted, with no line feed; the call after it
    // ends the line.
    SysPubPrintf("VERSION_ATI3   : %d.%d.%d.%d", KVG_VERSION_ATI3[0], KVG_VERSION_ATI3[1], KVG_VERSION_ATI3[2],
                 KVG_VERSION_ATI3[3]);
    SysPubPrintf("\n");
    SysPubPrintf("VERSION_SCRIPT : %d.%d\n", KVG_VERSION_SCRIPT[0], KVG_VERSION_SCRIPT[1]);
    SysPubPrintf("LANGUAGE_HASH  :");
    // The language hash is fetched as two words, each printed zero-padded to four upper-case hex
    // digits after a blank.
    for (int nWord = 0; nWord < 2; ++nWord) {
        SysPubPrintf(" %04X", KvgPubLanguageHash(nWord));
    }
    SysPubPrintf("\n\n");
}

// Prints the usage text.
void DrvPrintUsage() {
    for (const std::string_view line : DRV_USAGE_LINES) {
        // %.*s prints exactly the view's size, since a string_view need not end in a zero byte.
        SysPubPrintf("%.*s", static_cast<int>(line.size()), line.data());
    }
}
