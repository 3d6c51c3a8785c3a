#include "tkspublic.h"

void TksPubModuleCheck() {}
void TksPubModuleInit() {}
