#include "drvcompile.h"

#include "sysconsole.h"

// Placeholder until the compile driver lands: refuses honestly.
int Tarnlex(const std::string&, const std::string&, const DrvCompileOptions&) {
    SysPubPrintf("[ERROR] Compiling is not available in this build\n");
    return 1;
}

std::string DrvBuildOutputName(const std::string& optionOName, const std::string& scriptName, bool) {
    return optionOName.empty() ? scriptName : optionOName;
}

void DrvClearIncludeStack() {}
