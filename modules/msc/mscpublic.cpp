#include "mscpublic.h"

void MscPubModuleCheck() {}
void MscPubModuleInit() {}
