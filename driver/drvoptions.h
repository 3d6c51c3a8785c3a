// The command line: run settings, the option table and the first-argument
// rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Run modes, numbered as the dispatch numbers them.
enum class DrvRunMode : std::uint8_t {
    Compile = 0,        // default
    List = 1,           // /list
    Copy = 2,           // /copy
    Info = 3,           // /I
    AtHash = 4,         // /H
    FormattedHash = 5,  // /h
    LoadList = 6,       // /loadlist
};

// Statuses of option parsing (the process exit status when it fails).
constexpr int DRV_STATUS_NO_SCRIPT = 1;
constexpr int DRV_STATUS_MISSING_FILE = 500;
constexpr int DRV_STATUS_UNKNOWN_ARGUMENT = 1000;
constexpr int DRV_STATUS_NO_FORMAT_OR_COUNT = 1001;  // /h or /llbytes without value
constexpr int DRV_STATUS_NO_FOLDER = 1003;           // /f without value
constexpr int DRV_STATUS_NO_FILENAME = 1004;         // /O or /ll without value
constexpr int DRV_STATUS_FACTORY_SCRIPT = 1050;      // /Y is refused

// Texts taken from option values keep at most this many characters (the
// fixed text fields of the run settings).
constexpr std::size_t DRV_OPTION_TEXT_MAX = 256;

// Bytes per load-list line: the default, and the range that /llbytes values
// are clamped to.
constexpr int DRV_LOADLIST_BYTES_DEFAULT = 24;
constexpr int DRV_LOADLIST_BYTES_MIN = 2;
constexpr int DRV_LOADLIST_BYTES_MAX = 64;

// The settings of one run, filled once by option parsing.
struct DrvRunSettings {
    std::string mScriptName;                 // argument 1, shortened when it names a file
    bool mfScriptExists = false;             // argument 1 names an existing readable file
    std::string mOutputName;                 // /O
    std::string mHashFormat;                 // /h
    std::string mLoadListName;               // /ll
    std::string mCopyFolder = ".\\";         // /f
    int mnLoadListBytes = DRV_LOADLIST_BYTES_DEFAULT;  // /llbytes
    bool mfDeleteOnError = true;             // /N turns it off
    bool mfWaitOnFailure = false;            // /W
    bool mfVerbose = false;                  // /V
    bool mfAddSuffix = false;                // /X
    DrvRunMode meRunMode = DrvRunMode::Compile;
};

// Applies the first-argument rule: records argument 1 as the script name;
// when it names an existing readable regular file, changes the working
// directory to its folder and keeps only its base name and extension.
// Returns the index of the first argument to parse as an option (2 when
// argument 1 is a file, else 1).
std::size_t DrvTakeFirstArgument(const char* pArg1, DrvRunSettings* pSettings);

// Parses args[nFirst..] into the settings, stopping at the first argument
// that fails. Returns 0 or the failing argument's status.
int DrvParseOptions(std::span<const char* const> args, std::size_t nFirst, DrvRunSettings* pSettings);

// The /llbytes value: decimal value of the leading digits (0 if none),
// clamped to the load-list range.
int DrvLoadListBytes(const char* pValue);
