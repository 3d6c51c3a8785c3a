#include "kvlpublic.h"

void KvlPubModuleCheck() {}
void KvlPubModuleInit() {}
