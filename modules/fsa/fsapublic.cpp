#include "fsapublic.h"

void FsaPubModuleCheck() {}
void FsaPubModuleInit() {}
