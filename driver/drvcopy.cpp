#include "drvcopy.h"

#include "sysconsole.h"

// Placeholder until the executable copy lands: refuses honestly.
std::string DrvNameSuffix() { return ""; }

int DrvCopyExecutable(const std::string&) {
    SysPubPrintf("[ERROR] Copying is not available in this build\n");
    return 2000;
}
