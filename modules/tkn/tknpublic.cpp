#include "tknpublic.h"

void TknPubModuleCheck() {}
void TknPubModuleInit() {}
