#include "drvoptions.h"

#include <string_view>

#include "fsatarget.h"

namespace {

// One row of the option table: the argument's exact text, the status when
// its value is missing (0 for an option without value), and what it does
// with the settings (returns 0 or the status that refuses it).
struct DrvOption {
    std::string_view mName;
    int mnMissingValueStatus;
    int (*mpApply)(DrvRunSettings* pSettings, const char* pValue);
};

// The first characters of an option value that a text setting keeps.
std::string TakeText(const char* pValue) {
    const std::string_view value = pValue;
    return std::string(value.substr(0, DRV_OPTION_TEXT_MAX));
}

// Accepts the argument and changes nothing.
int ApplyNothing(DrvRunSettings*, const char*) { return 0; }

// Selects a run mode; a later mode option overrides an earlier one.
template <DrvRunMode eMode>
int ApplyMode(DrvRunSettings* pSettings, const char*) {
    pSettings->meRunMode = eMode;
    return 0;
}

// Sets a flag of the settings.
template <bool DrvRunSettings::*pFlag, bool fValue>
int ApplyFlag(DrvRunSettings* pSettings, const char*) {
    pSettings->*pFlag = fValue;
    return 0;
}

// Stores a file name value, cut to the text setting's length.
template <std::string DrvRunSettings::*pText>
int ApplyText(DrvRunSettings* pSettings, const char* pValue) {
    pSettings->*pText = TakeText(pValue);
    return 0;
}

// /llbytes: the bytes per load-list line.
int ApplyLoadListBytes(DrvRunSettings* pSettings, const char* pValue) {
    pSettings->mnLoadListBytes = DrvLoadListBytes(pValue);
    return 0;
}

// /h: the formatted-hash mode with its format.
int ApplyHashFormat(DrvRunSettings* pSettings, const char* pValue) {
    pSettings->meRunMode = DrvRunMode::FormattedHash;
    pSettings->mHashFormat = TakeText(pValue);
    return 0;
}

// /f: the folder of the executable copy, taken whole.
int ApplyCopyFolder(DrvRunSettings* pSettings, const char* pValue) {
    pSettings->mCopyFolder = pValue;
    return 0;
}

// /Y: a factory default script cannot be compiled by this tool.
int RefuseFactoryScript(DrvRunSettings*, const char*) { return DRV_STATUS_FACTORY_SCRIPT; }

// The options, one row each, in the order of the command-line reference.
constexpr DrvOption DRV_OPTIONS[] = {
    {".", 0, &ApplyNothing},
    {"/list", 0, &ApplyMode<DrvRunMode::List>},
    {"/loadlist", 0, &ApplyMode<DrvRunMode::LoadList>},
    {"/llbytes", DRV_STATUS_NO_FORMAT_OR_COUNT, &ApplyLoadListBytes},
    {"/ll", DRV_STATUS_NO_FILENAME, &ApplyText<&DrvRunSettings::mLoadListName>},
    {"/copy", 0, &ApplyMode<DrvRunMode::Copy>},
    {"/I", 0, &ApplyMode<DrvRunMode::Info>},
    {"/H", 0, &ApplyMode<DrvRunMode::AtHash>},
    {"/h", DRV_STATUS_NO_FORMAT_OR_COUNT, &ApplyHashFormat},
    {"/f", DRV_STATUS_NO_FOLDER, &ApplyCopyFolder},
    {"/N", 0, &ApplyFlag<&DrvRunSettings::mfDeleteOnError, false>},
    {"/W", 0, &ApplyFlag<&DrvRunSettings::mfWaitOnFailure, true>},
    {"/V", 0, &ApplyFlag<&DrvRunSettings::mfVerbose, true>},
    {"/O", DRV_STATUS_NO_FILENAME, &ApplyText<&DrvRunSettings::mOutputName>},
    {"/Y", 0, &RefuseFactoryScript},
    {"/X", 0, &ApplyFlag<&DrvRunSettings::mfAddSuffix, true>},
};

// The table row of an argument (exact, case-sensitive), or null.
const DrvOption* FindOption(std::string_view arg) {
    for (const DrvOption& option : DRV_OPTIONS) {
        if (option.mName == arg) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

std::size_t DrvTakeFirstArgument(const char* pArg1, DrvRunSettings* pSettings) {
    pSettings->mScriptName = pArg1;
    pSettings->mOutputName.clear();
    pSettings->mLoadListName.clear();
    pSettings->mfScriptExists = FsaTgtIsReadableFile(pArg1);
    if (!pSettings->mfScriptExists) {
        return 1;
    }
    const FsaTgtPath parts = FsaTgtSplitPath(pArg1);
    const std::string folder = parts.mDrive + parts.mDir;
    // A name whose folder part cannot be entered (a '\\' that is part of a
    // file name here) is still readable as written: keep it whole.
    if (!folder.empty() && FsaTgtChangeDir(folder)) {
        pSettings->mScriptName = parts.mBase + parts.mExt;
    }
    return 2;
}

int DrvParseOptions(std::span<const char* const> args, std::size_t nFirst, DrvRunSettings* pSettings) {
    for (std::size_t i = nFirst; i < args.size(); ++i) {
        const DrvOption* pOption = FindOption(args[i]);
        if (pOption == nullptr) {
            return DRV_STATUS_UNKNOWN_ARGUMENT;
        }
        const char* pValue = "";
        if (pOption->mnMissingValueStatus != 0) {
            if (i + 1 >= args.size()) {
                return pOption->mnMissingValueStatus;
            }
            pValue = args[++i];
        }
        if (const int nStatus = pOption->mpApply(pSettings, pValue); nStatus != 0) {
            return nStatus;
        }
    }
    return 0;
}

int DrvLoadListBytes(const char* pValue) {
    int nValue = 0;
    for (const char* p = pValue; *p >= '0' && *p <= '9'; ++p) {
        nValue = nValue * 10 + (*p - '0');
        if (nValue > DRV_LOADLIST_BYTES_MAX) {
            break;  // already above the range: more digits change nothing
        }
    }
    if (nValue < DRV_LOADLIST_BYTES_MIN) {
        return DRV_LOADLIST_BYTES_MIN;
    }
    return nValue > DRV_LOADLIST_BYTES_MAX ? DRV_LOADLIST_BYTES_MAX : nValue;
}
