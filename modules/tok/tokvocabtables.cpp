// The vocabulary tables: reserved keywords with their primary-key
// information, operators, event names and reserved command words.
//
// Keyword rows are written in id order, which is also the stored order (name
// length, then byte-wise by name): the quick-code lookup relies on rows with
// equal codes being adjacent, and the static checks below refuse to build a
// table that breaks it. The built-in numbers and signatures are shared with
// the firmware that runs the compiled file; they must not change.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "tokparsers.h"
#include "tokpcodes.h"
#include "tokvocabulary.h"

namespace {

// A table name given as a template argument, so that the row built from it
// points at text with static storage duration.
template <std::size_t N>
struct TokTableText {
    // Holds N bytes, N being the literal's length counted with its terminating NUL: "AS" gives N =
    // 3 and the bytes 'A', 'S', '\0'. macText is therefore always a terminated string, which the
    // name and signature pointers of the rows can be read as.
    char macText[N]{};
    // Consteval, so a TokTableText exists only as a compile-time value. Taking the literal by
    // array reference lets N be deduced, and that is what allows a bare literal such as "DDD" to
    // be written as a class-type template argument in the rows below.
    consteval TokTableText(const char (&text)[N]) { std::copy_n(text, N, macText); }
};

// One primary-key record per keyword: the keyword id is part of the
// arguments so that keywords sharing parser, signature and number (UNTIL and
// DOWHILE) still get records of their own.
template <std::uint16_t Id, TokParseFunc ParseFunc, std::uint16_t Number>
constexpr TokPrimKeyInfo StatementInfo{TokKeyKind::Statement, ParseFunc, nullptr, Number};

// The signature arrives as a template parameter object, and C++ gives one such object per distinct
// value. Rows with the same signature text, all the "DD" rows for instance, therefore point their
// argument lists at one shared array. Id still keeps their primary-key records apart.
template <std::uint16_t Id, TokKeyKind Kind, TokParseFunc ParseFunc, TokTableText Signature,
          std::uint16_t Number>
constexpr TokPrimKeyInfo BuiltinInfo{Kind, ParseFunc, Signature.macText, Number};

// Row of a keyword without primary-key information, read by other statements.
template <TokTableText Name, std::uint16_t Id>
constexpr TokRsrvdKey PureKey{TokQuickCodeOf(Name.macText), Name.macText, Id, nullptr};

// Row of a statement keyword: its parser and header p-code (none by default).
template <TokTableText Name, std::uint16_t Id, TokParseFunc ParseFunc,
          std::uint16_t Number = TOK_NO_CODE_NUMBER>
constexpr TokRsrvdKey StatementKey{TokQuickCodeOf(Name.macText), Name.macText, Id,
                                   &StatementInfo<Id, ParseFunc, Number>};

// Row of a built-in subroutine: every signature letter is an argument.
template <TokTableText Name, std::uint16_t Id, TokTableText Signature, std::uint16_t Number>
constexpr TokRsrvdKey BuiltinSub{TokQuickCodeOf(Name.macText), Name.macText, Id,
                                 &BuiltinInfo<Id, TokKeyKind::BuiltinSub, TokPrsParseBUILTinSUB, Signature, Number>};

// Row of a built-in function: the first signature letter is the result type.
template <TokTableText Name, std::uint16_t Id, TokTableText Signature, std::uint16_t Number>
constexpr TokRsrvdKey BuiltinFunc{TokQuickCodeOf(Name.macText), Name.macText, Id,
                                  &BuiltinInfo<Id, TokKeyKind::BuiltinFunc, TokPrsParseBUILTinFUNC, Signature, Number>};

// Row of an event-shaped table.
constexpr TokSymbolicDef Symbol(const char* pName, std::uint16_t nValue) {
    // Builds the event and command-word rows by a plain constexpr call rather than a template, so
    // pName must itself point at storage that outlives the table. Every call below passes a string
    // literal, and the quick code is worked out from it when the constant table is initialised.
    return {TokQuickCodeOf(pName), pName, nValue};
}

// Terminator of the keyword table. TokIsQuickCodeTable requires quick code 0 on the last row and
// refuses it on every earlier row, so 0 marks the end for a scan and no real keyword may produce
// it.
constexpr TokRsrvdKey KEY_TABLE_END{0, nullptr, 0, nullptr};
// Terminator of the symbol tables, held to the same rule. Its null name is what keeps it out of
// the range check in TokMsgEventsNumbered.
constexpr TokSymbolicDef SYMBOL_TABLE_END{0, nullptr, 0};

}  // namespace

// A new keyword goes where its name falls by length and then by bytes, not at the end: "BP" sits
// before "ABS" because it is shorter, and "DO" before "IF" by the first byte. Ids need not be
// contiguous; only their uniqueness is checked. Rows may share a parser, as DOWHILE does with
// UNTIL, or as ONFATALERROR does with ONERROR under a different number.
constexpr TokRsrvdKey gaTokRsrvdKeys[] = {
    PureKey<"AS", 1>,
    StatementKey<"BP", 2, TokPrsParseBP, 0xFF>,
    StatementKey<"DO", 3, TokPrcParseDO>,
    StatementKey<"IF", 4, TokPrcParseIF>,
    PureKey<"TO", 5>,
    BuiltinFunc<"ABS", 6, "DD", 0x008>,
    StatementKey<"DIM", 7, TokPrsParseDIM, 0x80>,
    StatementKey<"FOR", 8, TokPrcParseFOR>,
    BuiltinFunc<"MAX", 9, "DDD", 0x007>,
    BuiltinFunc<"MIN", 10, "DDD", 0x006>,
    StatementKey<"SUB", 11, TokPrsParseSUB, 0x81>,
    PureKey<"CALL", 12>,
    StatementKey<"CASE", 13, TokPrcParseCASE>,
    StatementKey<"ELSE", 14, TokPrcParseELSE>,
    PureKey<"LONG", 15>,
    BuiltinFunc<"MID$", 16, "EeDD", 0x004>,
    StatementKey<"NEXT", 17, TokPrcParseNEXT>,
    BuiltinFunc<"RAND", 18, "D", 0x101>,
    PureKey<"REDO", 19>,
    PureKey<"STEP", 20>,
    StatementKey<"STOP", 21, TokPrsParseSTOP, 0x8A>,
    PureKey<"THEN", 22>,
    StatementKey<"BREAK", 23, TokPrcParseBREAK>,
    PureKey<"BYREF", 24>,
    PureKey<"BYVAL", 25>,
    StatementKey<"ENDIF", 26, TokPrcParseENDIF>,
    BuiltinFunc<"FOPEN", 27, "DeE", 0x033>,
    BuiltinFunc<"FREAD", 28, "DDeD", 0x037>,
    BuiltinFunc<"FSEEK", 29, "DDDD", 0x034>,
    BuiltinFunc<"FTELL", 30, "DDd", 0x035>,
    BuiltinFunc<"LEFT$", 31, "EeD", 0x002>,
    StatementKey<"PRINT", 32, TokPrsParsePRINT>,
    BuiltinSub<"RESET", 33, "D", 0x012>,
    PureKey<"ULONG", 34>,
    StatementKey<"UNTIL", 35, TokPrcParseUNTIL>,
    StatementKey<"WHILE", 36, TokPrcParseWHILE>,
    PureKey<"DOWNTO", 37>,
    StatementKey<"ELSEIF", 38, TokPrcParseELSEIF>,
    StatementKey<"ENDSUB", 39, TokPrsParseENDSUB, 0x82>,
    BuiltinSub<"FCLOSE", 40, "d", 0x00A>,
    BuiltinFunc<"RANDEX", 41, "DD", 0x102>,
    BuiltinFunc<"RIGHT$", 42, "EeD", 0x003>,
    StatementKey<"SELECT", 43, TokPrcParseSELECT>,
    StatementKey<"SPRINT", 44, TokPrsParseSPRINT>,
    BuiltinFunc<"STRCMP", 45, "DeE", 0x009>,
    PureKey<"STRING", 46>,
    BuiltinFunc<"STRLEN", 47, "De", 0x000>,
    BuiltinFunc<"STRPOS", 48, "DeeD", 0x005>,
    BuiltinFunc<"STRSUM", 49, "DeDDD", 0x01A>,
    BuiltinFunc<"STRXOR", 50, "DeDDD", 0x01B>,
    BuiltinFunc<"BLEPAIR", 51, "DDD", 0x05E>,
    PureKey<"DISABLE", 52>,
    StatementKey<"DOWHILE", 53, TokPrcParseUNTIL>,
    StatementKey<"ENDFUNC", 54, TokPrsParseENDFUNC, 0x85>,
    StatementKey<"EXITSUB", 55, TokPrsParseEXITSUB, 0x83>,
    BuiltinFunc<"FILELEN", 56, "DD", 0x036>,
    BuiltinFunc<"I2COPEN", 57, "DDDd", 0x08F>,
    PureKey<"INTEGER", 58>,
    StatementKey<"ONERROR", 59, TokPrsParseONERROR, 0x88>,
    StatementKey<"ONEVENT", 60, TokPrsParseONEVENT, 0x87>,
    BuiltinFunc<"SPIOPEN", 61, "DDDDd", 0x098>,
    BuiltinFunc<"SPIREAD", 62, "DeD", 0x09B>,
    BuiltinFunc<"STRFILL", 63, "DeDD", 0x016>,
    BuiltinFunc<"SYSINFO", 64, "DD", 0x017>,
    StatementKey<"CONTINUE", 65, TokPrcParseCONTINUE>,
    StatementKey<"ENDWHILE", 66, TokPrcParseENDWHILE>,
    BuiltinFunc<"EXITCODE", 67, "D", 0x018>,
    StatementKey<"EXITFUNC", 68, TokPrsParseEXITFUNC, 0x86>,
    StatementKey<"FUNCTION", 69, TokPrsParseFUNCTION, 0x84>,
    BuiltinFunc<"GPIOREAD", 70, "DD", 0x0A1>,
    BuiltinSub<"I2CCLOSE", 71, "D", 0x00F>,
    BuiltinSub<"RANDSEED", 72, "D", 0x100>,
    BuiltinSub<"SPICLOSE", 73, "D", 0x010>,
    BuiltinFunc<"SPIWRITE", 74, "De", 0x09A>,
    BuiltinFunc<"SYSINFO$", 75, "ED", 0x024>,
    BuiltinFunc<"TABLEADD", 76, "DeED", 0x011>,
    BuiltinFunc<"UARTINFO", 77, "DD", 0x02C>,
    BuiltinFunc<"UARTOPEN", 78, "DDDDE", 0x02B>,
    BuiltinFunc<"UARTREAD", 79, "De", 0x02E>,
    StatementKey<"ENDSELECT", 80, TokPrcParseENDSELECT>,
    BuiltinSub<"GPIOWRITE", 81, "DD", 0x011>,
    BuiltinFunc<"I2COPENEX", 82, "DDDDDd", 0x090>,
    BuiltinFunc<"STRGETCHR", 83, "DeD", 0x00D>,
    BuiltinFunc<"STRSETCHR", 84, "DeDD", 0x00E>,
    BuiltinFunc<"STRVALDEC", 85, "De", 0x00A>,
    BuiltinFunc<"TABLEINIT", 86, "De", 0x010>,
    BuiltinSub<"UARTBREAK", 87, "D", 0x008>,
    BuiltinSub<"UARTCLOSE", 88, "", 0x006>,
    BuiltinSub<"UARTFLUSH", 89, "D", 0x009>,
    BuiltinFunc<"UARTREADN", 90, "DeD", 0x02F>,
    BuiltinFunc<"UARTWRITE", 91, "De", 0x02D>,
    StatementKey<"WAITEVENT", 92, TokPrsParseWAITEVENT, 0x89>,
    BuiltinFunc<"AESDECRYPT", 93, "Dee", 0x09E>,
    BuiltinFunc<"AESENCRYPT", 94, "Dee", 0x09D>,
    BuiltinFunc<"BLECONNECT", 96, "DeDDDD", 0x078>,
    BuiltinFunc<"BLEENCODE8", 97, "DeDD", 0x107>,
    BuiltinFunc<"FREADUNTIL", 98, "DDeDD", 0x038>,
    BuiltinFunc<"SENDMSGAPP", 99, "DDD", 0x0B5>,
    BuiltinFunc<"STRESCAPE$", 100, "Ee", 0x00B>,
    BuiltinFunc<"STRHEX2BIN", 101, "DeD", 0x019>,
    BuiltinFunc<"STRHEXIZE$", 102, "Ee", 0x01C>,
    StatementKey<"THROWEVENT", 103, TokPrsParseTHROWEVENT, 0x8E>,
    BuiltinFunc<"TIMERIOCTL", 104, "DDDd", 0x02A>,
    BuiltinSub<"TIMERSTART", 105, "DDD", 0x004>,
    BuiltinFunc<"UARTGETCTS", 106, "D", 0x031>,
    BuiltinSub<"UARTSETRTS", 107, "D", 0x007>,
    BuiltinFunc<"AESSETKEYIV", 108, "DDDee", 0x09C>,
    BuiltinSub<"ASSERTVK4XX", 109, "", 0x013>,
    BuiltinFunc<"BLEDECODE32", 110, "DedD", 0x111>,
    BuiltinFunc<"BLEDECODES8", 111, "DedD", 0x108>,
    BuiltinFunc<"BLEDECODEU8", 112, "DedD", 0x109>,
    BuiltinFunc<"BLEENCODE16", 113, "DeDD", 0x10A>,
    BuiltinFunc<"BLEENCODE24", 114, "DeDD", 0x10D>,
    BuiltinFunc<"BLEENCODE32", 115, "DeDD", 0x110>,
    BuiltinFunc<"BLESCANSTOP", 116, "D", 0x07E>,
    BuiltinFunc<"CIRCBUFREAD", 117, "DDd", 0x022>,
    BuiltinFunc<"GPIOSETFUNC", 118, "DDDD", 0x0A0>,
    BuiltinFunc<"I2CREADREG8", 119, "DDDd", 0x095>,
    BuiltinFunc<"LORAMACJOIN", 120, "DD", 0x0A7>,
    BuiltinFunc<"NVCFGKEYGET", 121, "DDd", 0x027>,
    BuiltinFunc<"NVCFGKEYSET", 122, "DDD", 0x028>,
    BuiltinFunc<"NVRECORDGET", 123, "DDe", 0x013>,
    BuiltinFunc<"NVRECORDSET", 124, "DDe", 0x015>,
    BuiltinSub<"STRDEESCAPE", 125, "e", 0x001>,
    BuiltinFunc<"STRSETBLOCK", 126, "DeDDD", 0x00F>,
    BuiltinFunc<"TABLELOOKUP", 127, "DeE", 0x012>,
    BuiltinSub<"TIMERCANCEL", 128, "D", 0x005>,
    BuiltinFunc<"UARTCLOSEEX", 129, "DD", 0x032>,
    BuiltinFunc<"VERBOSEERR$", 130, "ED", 0x100>,
    BuiltinFunc<"BLEDECODES16", 131, "DedD", 0x10B>,
    BuiltinFunc<"BLEDECODES24", 132, "DedD", 0x10E>,
    BuiltinFunc<"BLEDECODEU16", 133, "DedD", 0x10C>,
    BuiltinFunc<"BLEDECODEU24", 134, "DedD", 0x10F>,
    BuiltinFunc<"BLEGATTCOPEN", 135, "DDD", 0x069>,
    BuiltinFunc<"BLEGATTCREAD", 136, "DDDD", 0x072>,
    BuiltinFunc<"BLESCANABORT", 137, "D", 0x07D>,
    BuiltinFunc<"BLESCANFLUSH", 138, "D", 0x07C>,
    BuiltinFunc<"BLESCANSTART", 139, "DDD", 0x07B>,
    BuiltinFunc<"CIRCBUFITEMS", 141, "DDd", 0x023>,
    BuiltinFunc<"CIRCBUFWRITE", 142, "DDD", 0x020>,
    BuiltinFunc<"GETLASTERROR", 143, "D", 0x001>,
    BuiltinFunc<"GETTICKCOUNT", 144, "D", 0x103>,
    BuiltinFunc<"GETTICKSINCE", 145, "DD", 0x104>,
    BuiltinFunc<"I2CREADREG16", 146, "DDDd", 0x096>,
    BuiltinFunc<"I2CREADREG32", 147, "DDDd", 0x097>,
    BuiltinFunc<"I2CWRITEREAD", 148, "DDeed", 0x091>,
    BuiltinFunc<"I2CWRITEREG8", 149, "DDDD", 0x092>,
    StatementKey<"ONFATALERROR", 150, TokPrsParseONERROR, 0x8B>,
    BuiltinFunc<"SPIREADWRITE", 151, "Dee", 0x099>,
    BuiltinFunc<"STRDEHEXIZE$", 152, "Ee", 0x01D>,
    BuiltinFunc<"STRESCAPEEX$", 153, "Eee", 0x00C>,
    BuiltinSub<"STRSHIFTLEFT", 154, "eD", 0x002>,
    BuiltinFunc<"TIMERRUNNING", 155, "DD", 0x029>,
    BuiltinFunc<"BLEADVERTSTOP", 156, "D", 0x05C>,
    BuiltinFunc<"BLEADVRPTINIT", 157, "DeDDD", 0x03C>,
    BuiltinFunc<"BLEBONDINGADD", 158, "DeeeDee", 0x089>,
    BuiltinSub<"BLECONFIGDCDC", 161, "D", 0x00B>,
    BuiltinFunc<"BLEDECODEBITS", 162, "DeDdDD", 0x11A>,
    BuiltinFunc<"BLEDISCONNECT", 163, "DD", 0x064>,
    BuiltinFunc<"BLEENCODEBITS", 164, "DeDDDD", 0x119>,
    BuiltinFunc<"BLEGAPSVCINIT", 165, "DEDDDDDD", 0x03B>,
    BuiltinSub<"BLEGATTCCLOSE", 166, "", 0x00C>,
    BuiltinFunc<"BLEGATTCWRITE", 167, "DDDe", 0x074>,
    BuiltinFunc<"BLEGETADBYTAG", 168, "DeDe", 0x051>,
    BuiltinFunc<"BLESCANCONFIG", 169, "DDD", 0x07A>,
    BuiltinFunc<"BLETXPOWERSET", 171, "DD", 0x060>,
    BuiltinFunc<"CIRCBUFCREATE", 172, "DDd", 0x01F>,
    BuiltinFunc<"GPIOBINDEVENT", 173, "DDDD", 0x0A2>,
    BuiltinFunc<"GPIOCONFIGPWM", 174, "DdD", 0x09F>,
    BuiltinFunc<"I2CWRITEREG16", 175, "DDDD", 0x093>,
    BuiltinFunc<"I2CWRITEREG32", 176, "DDDD", 0x094>,
    BuiltinFunc<"LORAMACRXDATA", 177, "Deddddd", 0x0AA>,
    BuiltinFunc<"LORAMACTXDATA", 178, "DDeD", 0x0A9>,
    BuiltinFunc<"NVRECORDGETEX", 179, "DDeE", 0x014>,
    BuiltinFunc<"STRSPLITLEFT$", 180, "EeD", 0x01E>,
    BuiltinFunc<"UARTREADMATCH", 181, "DeD", 0x030>,
    BuiltinFunc<"BLEADVERTSTART", 182, "DDeDDD", 0x05B>,
    BuiltinFunc<"BLEDECODEFLOAT", 184, "DeddD", 0x113>,
    BuiltinFunc<"BLEENCODEFLOAT", 185, "DeDDD", 0x112>,
    BuiltinFunc<"BLESCANRPTINIT", 186, "De", 0x03D>,
    BuiltinSub<"CIRCBUFDESTROY", 187, "d", 0x003>,
    BuiltinFunc<"LORAMACSTARTCW", 188, "DDDD", 0x0AF>,
    BuiltinSub<"RESETLASTERROR", 189, "", 0x000>,
    BuiltinFunc<"SYSTEMSTATESET", 190, "DD", 0x0B2>,
    BuiltinFunc<"BLEAUTHENTICATE", 192, "DD", 0x05D>,
    BuiltinFunc<"BLEBONDINGSTATS", 193, "Ddd", 0x083>,
    BuiltinFunc<"BLEDECODESFLOAT", 195, "DeddD", 0x116>,
    BuiltinFunc<"BLEDECODESTRING", 196, "DeDeD", 0x11C>,
    BuiltinFunc<"BLEDISCCHARNEXT", 197, "DD", 0x06D>,
    BuiltinFunc<"BLEDISCDESCNEXT", 198, "DD", 0x06F>,
    BuiltinFunc<"BLEENCODESFLOAT", 199, "DeDDD", 0x114>,
    BuiltinFunc<"BLEENCODESTRING", 200, "DeDeDD", 0x11B>,
    BuiltinFunc<"BLEGETADBYINDEX", 201, "DDede", 0x050>,
    BuiltinFunc<"BLEHANDLEUUID16", 202, "DD", 0x11D>,
    BuiltinFunc<"BLESECMNGRIOCAP", 203, "DD", 0x058>,
    BuiltinFunc<"ERASEFILESYSTEM", 204, "DD", 0x0B4>,
    BuiltinFunc<"EXTRACTINTTOKEN", 205, "Ded", 0x026>,
    BuiltinFunc<"EXTRACTSTRTOKEN", 206, "Dee", 0x025>,
    BuiltinFunc<"GPIOASSIGNEVENT", 207, "DDDD", 0x0A4>,
    BuiltinFunc<"GPIOUNBINDEVENT", 208, "DD", 0x0A3>,
    BuiltinFunc<"LORAMACSETDEBUG", 209, "DDDD", 0x0AD>,
    BuiltinFunc<"READPWRSUPPLYMV", 210, "D", 0x0B3>,
    BuiltinFunc<"BLEACCEPTPAIRING", 211, "DDD", 0x063>,
    BuiltinFunc<"BLEADVRPTSCOMMIT", 212, "Dee", 0x053>,
    BuiltinSub<"BLEBONDMNGRERASE", 215, "D", 0x00E>,
    BuiltinFunc<"BLECONNECTCANCEL", 217, "D", 0x079>,
    BuiltinFunc<"BLECONNECTCONFIG", 218, "DDD", 0x077>,
    BuiltinFunc<"BLEDISCCHARFIRST", 219, "DDDDD", 0x06C>,
    BuiltinFunc<"BLEDISCDESCFIRST", 220, "DDDD", 0x06E>,
    BuiltinFunc<"BLEGATTCFINDCHAR", 221, "DDDDDD", 0x070>,
    BuiltinFunc<"BLEGATTCFINDDESC", 222, "DDDDDDDD", 0x071>,
    BuiltinFunc<"BLEGATTCREADDATA", 223, "DDdde", 0x073>,
    BuiltinFunc<"BLEGATTCWRITECMD", 224, "DDDe", 0x075>,
    BuiltinFunc<"BLEHANDLEUUID128", 225, "De", 0x11E>,
    BuiltinFunc<"BLESECMNGROOBKEY", 226, "DDe", 0x067>,
    BuiltinFunc<"BLESETMACADDRESS", 228, "DD", 0x039>,
    BuiltinFunc<"CIRCBUFOVERWRITE", 230, "DDD", 0x021>,
    BuiltinFunc<"LORAMACGETOPTION", 231, "DDe", 0x0AB>,
    BuiltinFunc<"LORAMACLINKCHECK", 232, "D", 0x0A8>,
    BuiltinFunc<"LORAMACSETOPTION", 233, "DDe", 0x0AC>,
    BuiltinFunc<"LORAMACSLEEPMODE", 234, "D", 0x0A6>,
    BuiltinFunc<"LORAMACSTARTCWEX", 235, "DeDDD", 0x0B0>,
    BuiltinFunc<"BLEADVRPTAPPENDAD", 236, "DeDe", 0x05A>,
    BuiltinFunc<"BLEADVRPTGETSPACE", 237, "De", 0x065>,
    BuiltinFunc<"BLECONNMNGRUPDCFG", 240, "DDDD", 0x055>,
    BuiltinFunc<"BLEENCODESFLOATEX", 241, "DeDD", 0x115>,
    BuiltinFunc<"BLEGETDEVICENAME$", 242, "E", 0x03A>,
    BuiltinFunc<"BLESECMNGRBONDREQ", 243, "DD", 0x059>,
    BuiltinFunc<"BLESECMNGROOBPREF", 244, "DD", 0x068>,
    BuiltinFunc<"BLESECMNGRPASSKEY", 245, "DDD", 0x062>,
    BuiltinFunc<"GPIOUNASSIGNEVENT", 246, "DD", 0x0A5>,
    BuiltinFunc<"BLEADVRPTADDUUID16", 247, "DeDDDDDD", 0x052>,
    BuiltinFunc<"BLEBONDINGERASEALL", 248, "D", 0x085>,
    BuiltinFunc<"BLEBONDINGERASEKEY", 249, "De", 0x084>,
    BuiltinFunc<"BLEBONDMNGRGETINFO", 250, "DDed", 0x088>,
    BuiltinFunc<"BLEDECODETIMESTAMP", 252, "DeeD", 0x118>,
    BuiltinFunc<"BLEDISCSERVICENEXT", 253, "DD", 0x06B>,
    BuiltinFunc<"BLEENCODETIMESTAMP", 254, "DeeD", 0x117>,
    BuiltinFunc<"BLEGATTCNOTIFYREAD", 255, "Ddded", 0x076>,
    BuiltinFunc<"BLEGETCURCONNPARMS", 256, "DDddd", 0x03F>,
    BuiltinFunc<"BLESECMNGRKEYSIZES", 257, "DDD", 0x057>,
    BuiltinFunc<"BLESETCURCONNPARMS", 258, "DDDDDD", 0x03E>,
    BuiltinFunc<"BLEWHITELISTCREATE", 259, "DDD", 0x081>,
    BuiltinFunc<"BLEADVRPTADDUUID128", 260, "DeD", 0x04F>,
    BuiltinFunc<"BLEBONDINGISTRUSTED", 263, "DeDddd", 0x087>,
    BuiltinFunc<"BLEBONDINGLOADCCCDS", 264, "Dee", 0x08A>,
    BuiltinFunc<"BLEBONDINGSAVECCCDS", 265, "Dee", 0x08B>,
    BuiltinFunc<"BLEDISCSERVICEFIRST", 267, "DDDD", 0x06A>,
    BuiltinFunc<"BLESCANGETADVREPORT", 268, "Deedd", 0x07F>,
    BuiltinFunc<"BLESCANGETPAGERADDR", 269, "Ded", 0x080>,
    BuiltinFunc<"BLEWHITELISTADDADDR", 271, "DDe", 0x082>,
    BuiltinSub<"BLEWHITELISTDESTROY", 272, "D", 0x00D>,
    BuiltinFunc<"BLEBONDINGPERSISTKEY", 273, "De", 0x086>,
    BuiltinFunc<"BLEENCRYPTCONNECTION", 276, "DDDD", 0x05F>,
    BuiltinFunc<"BLEHANDLEUUIDSIBLING", 277, "DDD", 0x11F>,
    BuiltinFunc<"BLETXPWRWHILEPAIRING", 278, "DD", 0x061>,
    BuiltinFunc<"SETPWRSUPPLYTHRESHMV", 279, "DD", 0x0B1>,
    BuiltinFunc<"LORAMACQUERYTXPOSSIBLE", 280, "DDdd", 0x0AE>,
    BuiltinFunc<"BLESECMNGRJUSTWORKSCONF", 281, "DD", 0x056>,
    BuiltinFunc<"BLEGETADDRFROMCONNHANDLE", 282, "DDe", 0x121>,
    BuiltinFunc<"BLEGETCONNHANDLEFROMADDR", 283, "Ded", 0x120>,
    KEY_TABLE_END,
};

// Indexed by operator id; the id order is the precedence the expression
// compiler uses (unary 0..3, binary 4..22, brackets 23 and 24).
constexpr TokOperator gaTokOperators[TOK_OP_COUNT] = {
    {"!", TOK_PCODE_NOT},          // 0
    {"~", TOK_PCODE_COMPLEMENT},   // 1
    {"-", TOK_PCODE_NEGATE},       // 2
    {"+", TOK_PCODE_POSITIVE},     // 3
    {"*", TOK_PCODE_MUL},          // 4
    {"/", TOK_PCODE_DIV},          // 5
    {"%", TOK_PCODE_MOD},          // 6
    {"+", TOK_PCODE_ADD},          // 7
    {"-", TOK_PCODE_SUBTRACT},     // 8
    {"<<", TOK_PCODE_SHIFTLEFT},   // 9
    {">>", TOK_PCODE_SHIFTRIGHT},  // 10
    {"<", TOK_PCODE_LT},           // 11
    {"<=", TOK_PCODE_LE},          // 12
    {">", TOK_PCODE_GT},           // 13
    {">=", TOK_PCODE_GE},          // 14
    {"==", TOK_PCODE_EQ},          // 15
    {"!=", TOK_PCODE_NOTEQ},       // 16
    {"&", TOK_PCODE_BITSAND},      // 17
    {"^", TOK_PCODE_BITSXOR},      // 18
    {"|", TOK_PCODE_BITSOR},       // 19
    {"&&", TOK_PCODE_LOGICALAND},  // 20
    {"^^", TOK_PCODE_LOGICALXOR},  // 21
    {"||", TOK_PCODE_LOGICALOR},   // 22
    {"(", TOK_PCODE_NOP},          // 23
    {")", TOK_PCODE_NOP},          // 24
};

// Events whose handlers take no arguments; the value is the event number.
constexpr TokSymbolicDef gaTokPlainEvents[] = {
    Symbol("EVTMR0", 2),
    Symbol("EVTMR1", 3),
    Symbol("EVTMR2", 12),
    Symbol("EVTMR3", 13),
    Symbol("EVTMR4", 4),
    Symbol("EVTMR5", 5),
    Symbol("EVTMR6", 10),
    Symbol("EVTMR7", 11),
    Symbol("EVVSPRX", 9),
    Symbol("EVUARTRX", 6),
    Symbol("EVGPIOCHAN0", 7),
    Symbol("EVGPIOCHAN1", 8),
    Symbol("EVGPIOCHAN2", 16),
    Symbol("EVGPIOCHAN3", 17),
    Symbol("EVNOTIFYBUF", 19),
    Symbol("EVATTRNOTIFY", 20),
    Symbol("EVVSPTXEMPTY", 14),
    Symbol("EVDETECTCHAN0", 24),
    Symbol("EVUARTTXEMPTY", 15),
    Symbol("EVLORAMACJOINED", 31),
    Symbol("EVLORAMACNEXTTX", 44),
    Symbol("EVLORAMACNOSYNC", 37),
    Symbol("EVLORAMACRXDATA", 34),
    Symbol("EVLORAMACTXDONE", 30),
    Symbol("EVBLE_ADV_REPORT", 25),
    Symbol("EVBLE_FAST_PAGED", 28),
    Symbol("EVLORAMACJOINING", 29),
    Symbol("EVLORAMACRXERROR", 40),
    Symbol("EVBLE_ADV_TIMEOUT", 18),
    Symbol("EVLORAMACJOINFAIL", 32),
    Symbol("EVBLE_CONN_TIMEOUT", 26),
    Symbol("EVBLE_SCAN_TIMEOUT", 27),
    Symbol("EVLORAMACMICFAILED", 39),
    Symbol("EVLORAMACRXTIMEOUT", 41),
    Symbol("EVLORAMACTXTIMEOUT", 36),
    Symbol("EVLORAMACFRAMESLOSS", 42),
    Symbol("EVLORAMACRXCOMPLETE", 35),
    Symbol("EVLORAMACTXCOMPLETE", 33),
    Symbol("EVLORAMACDOWNLINKREPEATED", 38),
    Symbol("EVLORAMACTXDRPAYLOADSIZEERROR", 43),
    SYMBOL_TABLE_END,
};

// Events whose handlers receive arguments; the value is the event number,
// which also indexes gppTokMsgEventArgLists.
constexpr TokSymbolicDef gaTokMsgEvents[] = {
    Symbol("EVBLEMSG", 0),
    Symbol("EVDISCON", 1),
    Symbol("EVMSGAPP", 22),
    Symbol("EVAUTHVAL", 7),
    Symbol("EVCHARHVC", 2),
    Symbol("EVCHARVAL", 3),
    Symbol("EVATTRREAD", 16),
    Symbol("EVAUTHCCCD", 8),
    Symbol("EVAUTHDESC", 10),
    Symbol("EVAUTHSCCD", 9),
    Symbol("EVCHARCCCD", 4),
    Symbol("EVCHARDESC", 6),
    Symbol("EVCHARSCCD", 5),
    Symbol("EVDISCCHAR", 12),
    Symbol("EVDISCDESC", 14),
    Symbol("EVFINDCHAR", 13),
    Symbol("EVFINDDESC", 15),
    Symbol("EVATTRWRITE", 17),
    Symbol("EVGATTCTOUT", 18),
    Symbol("EVLORAMACADR", 21),
    Symbol("EVDISCPRIMSVC", 11),
    Symbol("EVLORAMACLINKCHECKRESPMSG", 19),
    Symbol("EVLORAMACSEQUENCECOMPLETE", 20),
    SYMBOL_TABLE_END,
};

// Argument signatures of the message-event handlers, by event number; every
// argument is passed by value.
constexpr const char* gppTokMsgEventArgLists[TOK_MSG_EVENT_COUNT] = {
    "DD",    // 0 EVBLEMSG
    "DD",    // 1 EVDISCON
    "D",     // 2 EVCHARHVC
    "DDD",   // 3 EVCHARVAL
    "DD",    // 4 EVCHARCCCD
    "DD",    // 5 EVCHARSCCD
    "DD",    // 6 EVCHARDESC
    "DDD",   // 7 EVAUTHVAL
    "DDD",   // 8 EVAUTHCCCD
    "DDD",   // 9 EVAUTHSCCD
    "DDDD",  // 10 EVAUTHDESC
    "DDDD",  // 11 EVDISCPRIMSVC
    "DDDDD", // 12 EVDISCCHAR
    "DDDD",  // 13 EVFINDCHAR
    "DDD",   // 14 EVDISCDESC
    "DD",    // 15 EVFINDDESC
    "DDD",   // 16 EVATTRREAD
    "DDD",   // 17 EVATTRWRITE
    "D",     // 18 EVGATTCTOUT
    "DD",    // 19 EVLORAMACLINKCHECKRESPMSG
    "DD",    // 20 EVLORAMACSEQUENCECOMPLETE
    "DD",    // 21 EVLORAMACADR
    "DD",    // 22 EVMSGAPP
};

// Words the module's command interpreter reserves; no variable or routine
// may take one of these names.
constexpr TokSymbolicDef gaTokReservedCmdWords[] = {
    Symbol("!", 0),
    Symbol("=", 0),
    Symbol("?", 0),
    Symbol("AT", 0),
    Symbol("SO", 0),
    Symbol("ATI", 0),
    Symbol("ATZ", 0),
    Symbol("ABORT", 0),
    Symbol("RESUME", 0),
    SYMBOL_TABLE_END,
};

// ---- build-time checks of the tables above ----
namespace {

// True when a row belongs strictly after its predecessor: a longer name, or
// one of the same length that sorts later byte by byte.
constexpr bool TokRowFollows(const char* pPrev, const char* pNext) {
    // string_view over the NUL-terminated names, so size() is the name length and the comparison
    // is byte-wise through char_traits. That is the stored order the table header describes.
    const std::string_view prev(pPrev);
    const std::string_view next(pNext);
    // Strict: equal names give false, so a duplicated name fails the check. Example: "TO" then
    // "ABS" passes on length (2 < 3); "MAX" then "MIN" passes on the second byte; "MIN" then "MAX"
    // fails.
    return prev.size() < next.size() || (prev.size() == next.size() && prev < next);
}

// True when every row before the terminator carries a name without lower-case
// letters in stored order, the quick codes never fall, and the terminator is
// the last row.
template <typename Row, std::size_t N>
constexpr bool TokIsQuickCodeTable(const Row (&aTable)[N]) {
    // Stops one short of N, so the terminator is left to the final return. A table holding only
    // its terminator (N = 1) loops zero times and passes or fails on the terminator test alone.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        // A zero quick code or a null name before the last row would look like the terminator and
        // end a scan early, so such a row is refused.
        if (aTable[i].mnQuickCode == 0 || aTable[i].mpName == nullptr) {
            return false;
        }
        // Compares each row with the one before it only. Strict order chains along the table, so
        // the whole table is in stored order and holds no duplicate name anywhere.
        if (i > 0 && !TokRowFollows(aTable[i - 1].mpName, aTable[i].mpName)) {
            return false;
        }
        // The lookups stop at the first row whose quick code is larger.
        if (i > 0 && aTable[i - 1].mnQuickCode > aTable[i].mnQuickCode) {
            // Name order alone does not prove code order, so the codes are checked on their own.
            // Equal codes on neighbouring rows pass, since the lookup relies on rows with equal
            // codes being adjacent.
            return false;
        }
        // They compare the upper-cased token with the name as it stands.
        for (const char* p = aTable[i].mpName; *p != '\0'; ++p) {
            // Only the bytes 'a' to 'z' are refused. Digits, '$' and punctuation such as the "!"
            // command word pass, as names like "MID$" and "STRESCAPE$" need.
            if (*p >= 'a' && *p <= 'z') return false;
        }
    }
    // The last row must be a terminator by its quick code. Its name is not examined, so a
    // zero-code row that carries a name would also pass here.
    return aTable[N - 1].mnQuickCode == 0;
}

// True when no two rows share a keyword id.
constexpr bool TokHasUniqueKeywordIds() {
    // Compares every row with every row, terminator included. The cost therefore grows with the
    // square of the table size and is paid at compile time.
    for (const TokRsrvdKey& sRow : gaTokRsrvdKeys) {
        std::size_t nCount = 0;
        for (const TokRsrvdKey& sOther : gaTokRsrvdKeys) {
            // A row always matches itself, so a count of 1 means no other row has its id. The
            // terminator (id 0) is counted as an "other" row, so a keyword given id 0 would reach
            // a count of 2 and fail.
            nCount += (sRow.mpName != nullptr && sOther.mnKeywordEnum == sRow.mnKeywordEnum) ? 1 : 0;
        }
        // Only named rows are judged. The first id found on a second row ends the whole check with
        // false.
        if (sRow.mpName != nullptr && nCount != 1) {
            return false;
        }
    }
    // Reached only when every named row's id occurs exactly once in the table.
    return true;
}

// True when every message event's number indexes the argument-list table.
constexpr bool TokMsgEventsNumbered() {
    for (const TokSymbolicDef& sRow : gaTokMsgEvents) {
        // The range check covers named rows only. It does not ask the numbers to be distinct, so
        // two events carrying one number would both pass and would share an argument list.
        if (sRow.mpName != nullptr && sRow.mnSymbolValue >= TOK_MSG_EVENT_COUNT) {
            return false;
        }
    }
    // Ties the table's length to the argument-list count. With 23 named events here plus the
    // terminator, 24 entries in all, the check holds only when TOK_MSG_EVENT_COUNT is 23. That is
    // also the number of lists gppTokMsgEventArgLists spells out.
    return std::size(gaTokMsgEvents) == TOK_MSG_EVENT_COUNT + 1;
}

// Evaluated while compiling. A row placed out of order, a lower-case name or a missing terminator
// stops the build with this message, before any lookup can use the table.
static_assert(TokIsQuickCodeTable(gaTokRsrvdKeys), "keywords must be sorted by length, then name");
// The plain events are ordered by name, not by event number: "EVTMR7" (11) precedes "EVVSPRX" (9).
// The numbers in a table therefore say nothing about its order.
static_assert(TokIsQuickCodeTable(gaTokPlainEvents), "plain events must be sorted by length, then name");
// Same rule for the message events. Their numbers are left unordered by the name order, so they
// are checked separately by TokMsgEventsNumbered.
static_assert(TokIsQuickCodeTable(gaTokMsgEvents), "message events must be sorted by length, then name");
// The single-character words come first by length and sort "!", "=", "?" by their byte values.
// Every row's value here is 0, so only the names tell the rows apart.
static_assert(TokIsQuickCodeTable(gaTokReservedCmdWords), "command words must be sorted by length, then name");
// Ids are checked only for uniqueness, not for order or range.
static_assert(TokHasUniqueKeywordIds(), "keyword ids must be unique");
// Checks the range and the count of the event numbers, not that each number appears once.
static_assert(TokMsgEventsNumbered(), "one argument list per message event");

}  // namespace
