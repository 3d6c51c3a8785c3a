#include "sysassert.h"

bool gfSysPauseOnAssert = false;
