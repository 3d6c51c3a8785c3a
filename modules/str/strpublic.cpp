/*
 * Provides the string module's check and init hooks, both doing nothing.
 */
#include "strpublic.h"

void StrPubModuleCheck() {}
void StrPubModuleInit() {}
