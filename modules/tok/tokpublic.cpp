#include "tokpublic.h"

void TokPubModuleCheck() {}
void TokPubModuleInit() {}
