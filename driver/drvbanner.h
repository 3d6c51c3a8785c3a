// Console texts of the command line: the banner and the usage text.
#pragma once

void DrvPrintBanner();
void DrvPrintUsage();
