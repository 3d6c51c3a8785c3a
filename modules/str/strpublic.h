// Script string library: operations on the language's string values that the
// program carries for the module firmware; the compiler never calls them.
#pragma once

// Module start-up entries (empty).
void StrPubModuleCheck();
void StrPubModuleInit();
