#include "rbfpublic.h"

void RbfPubModuleCheck() {}
void RbfPubModuleInit() {}
