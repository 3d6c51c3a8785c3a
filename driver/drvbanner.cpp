#include "drvbanner.h"
