// One run of the command line: starts every module, reads the arguments
// into the run settings, runs exactly one run mode and returns its status.
// Nothing is shut down at the end.
#include "drvrun.h"

#include <cstdint>
#include <string>

#include "drvbanner.h"
#include "drvcompile.h"
#include "drvcopy.h"
#include "drvhashformat.h"
#include "drvoptions.h"
#include "fsapublic.h"
#include "kvgplatform.h"
#include "kvlpublic.h"
#include "mscpublic.h"
#include "pprpublic.h"
#include "rbfpublic.h"
#include "strpublic.h"
#include "sysconsole.h"
#include "tknpublic.h"
#include "tkspublic.h"
#include "tokpublic.h"
#include "toolslist.h"
#include "toolsloadlist.h"

namespace {

// The start-up entries of one module.
struct DrvModuleEntries {
    void (*mpCheck)();
    void (*mpInit)();
};

// Every module, in the fixed start-up order.
constexpr DrvModuleEntries DRV_MODULES[] = {
    {&MscPubModuleCheck, &MscPubModuleInit},
    {&KvgPubModuleCheck, &KvgPubModuleInit},
    {&KvlPubModuleCheck, &KvlPubModuleInit},  // value-type self-checks, then the language hash
    {&RbfPubModuleCheck, &RbfPubModuleInit},
    {&StrPubModuleCheck, &StrPubModuleInit},
    {&FsaPubModuleCheck, &FsaPubModuleInit},
    {&TknPubModuleCheck, &TknPubModuleInit},
    {&TokPubModuleCheck, &TokPubModuleInit},
    {&PprPubModuleCheck, &PprPubModuleInit},
    {&TksPubModuleCheck, &TksPubModuleInit},
};

// Prints the error line for a script that does not exist; returns 500.
int ReportMissingScript(const char* pArg1) {
    SysPubPrintf("[ERROR] File [%s] does not exist\n", pArg1);
    return DRV_STATUS_MISSING_FILE;
}

// Prints the usage text after a failing tool; returns the tool's status.
int UsageOnFailure(int nStatus) {
    if (nStatus != 0) {
        DrvPrintUsage();
    }
    return nStatus;
}

// Compile mode: the script into the compiled file.
int RunCompile(const DrvRunSettings& settings) {
    if (settings.mfVerbose) {
        DrvPrintBanner();
    }
    const std::string outputName = DrvBuildOutputName(settings.mOutputName, settings.mScriptName, settings.mfAddSuffix);
    const DrvCompileOptions options{settings.mfVerbose, settings.mfDeleteOnError};
    return Tarnlex(settings.mScriptName, outputName, options);
}

// List mode: the banner, then the annotated listing of the compiled file.
int RunList(const DrvRunSettings& settings) {
    DrvPrintBanner();
    return UsageOnFailure(ToolsListFile(settings.mScriptName.c_str()));
}

// Load-list mode: the compiled file as module upload commands.
int RunLoadList(const DrvRunSettings& settings) {
    if (settings.mfVerbose) {
        DrvPrintBanner();
    }
    return UsageOnFailure(
        ToolsLoadList(settings.mScriptName.c_str(), settings.mnLoadListBytes, settings.mLoadListName.c_str()));
}

// The hash as the module's "AT I 13" reply.
int RunAtHash() {
    SysPubPrintf("\nat i 13\n10\t13\t%04X %04X \r\n00\r", KvgPubLanguageHash(0), KvgPubLanguageHash(1));
    return 0;
}

// The hash through the user's format.
int RunFormattedHash(const DrvRunSettings& settings) {
    const std::string text = DrvFormatHash(settings.mHashFormat, KvgPubLanguageHash(0), KvgPubLanguageHash(1));
    SysPubPrintf("%s\n", text.c_str());
    return 0;
}

// Runs the selected mode; returns its status. pArg1 is argument 1 as given.
int RunMode(const DrvRunSettings& settings, const char* pArg1) {
    switch (settings.meRunMode) {
        case DrvRunMode::Compile:
            return settings.mfScriptExists ? RunCompile(settings) : ReportMissingScript(pArg1);
        case DrvRunMode::List:
            return settings.mfScriptExists ? RunList(settings) : ReportMissingScript(pArg1);
        case DrvRunMode::LoadList:
            return settings.mfScriptExists ? RunLoadList(settings) : ReportMissingScript(pArg1);
        case DrvRunMode::Copy:
            return DrvCopyExecutable(settings.mCopyFolder);
        case DrvRunMode::Info:
            DrvPrintBanner();
            return 0;
        case DrvRunMode::AtHash:
            return RunAtHash();
        case DrvRunMode::FormattedHash:
            return RunFormattedHash(settings);
    }
    return 0;
}

// With /W, a failed run waits for one key before the process ends.
void WaitOnFailure(const DrvRunSettings& settings, int nStatus) {
    if (settings.mfWaitOnFailure && nStatus != 0) {
        SysPubPrintf("\nHit any key to exit\n");
        SysPubReadKey();
    }
}

}  // namespace

void DrvStartModules() {
    for (const DrvModuleEntries& module : DRV_MODULES) {
        module.mpCheck();
    }
    for (const DrvModuleEntries& module : DRV_MODULES) {
        module.mpInit();
    }
    DrvClearIncludeStack();
}

int DrvRunCommandLine(std::span<const char* const> args) {
    DrvRunSettings settings;
    if (args.size() < 2) {
        DrvPrintUsage();
        return DRV_STATUS_NO_SCRIPT;
    }
    DrvStartModules();
    const std::size_t nFirstOption = DrvTakeFirstArgument(args[1], &settings);
    int nStatus = DrvParseOptions(args, nFirstOption, &settings);
    if (nStatus != 0) {
        DrvPrintUsage();
    } else {
        nStatus = RunMode(settings, args[1]);
    }
    WaitOnFailure(settings, nStatus);
    return nStatus;
}
