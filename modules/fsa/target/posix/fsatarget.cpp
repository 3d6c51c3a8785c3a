#include "fsatarget.h"
