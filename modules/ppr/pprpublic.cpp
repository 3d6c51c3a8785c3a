#include "pprpublic.h"

#include "kvgresultcodes.h"

// Placeholder until the preprocessor lands: every line passes unchanged.
struct PprManager {
    int mnUnused;
};

PprManager* PprPubOpen(std::uint16_t, PprIncludeFunc, void*) { return new PprManager{}; }

ResultCode PprPubProcessLine(PprManager*, const RbfRingBuf* pLine, RbfRingBuf* pExpanded) {
    *pExpanded = *pLine;
    return SUCCESS;
}

ResultCode PprPubProcessText(PprManager*, const char* pLine, const char** ppText) {
    *ppText = pLine;
    return SUCCESS;
}

void PprPubClearDefines(PprManager*) {}
void PprPubClearAll(PprManager*) {}

void PprPubClose(PprManager** ppManager) {
    delete *ppManager;
    *ppManager = nullptr;
}

void PprPubModuleCheck() {}
void PprPubModuleInit() {}
