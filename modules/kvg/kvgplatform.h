// Identity of the module this compiler serves, and the language hash.
#pragma once

#include <cstdint>

constexpr const char* KVG_PLATFORM_STRING = "VK440_US";
constexpr int KVG_VERSION_ATI3[4] = {101, 6, 1, 0};
constexpr int KVG_VERSION_SCRIPT[2] = {2, 0};

// Computes the two language-hash words once at start-up (from their start
// values 0xC402 and 0x64DF, the platform string and the language's fixed
// signature bytes). With "VK440_US" they are 0x014E and 0xF0E6.
void KvgPubComputeLanguageHash();

// Hash word 0 or 1 as computed at start-up.
std::uint16_t KvgPubLanguageHash(int nWord);

// Module start-up entries (empty).
void KvgPubModuleCheck();
void KvgPubModuleInit();
