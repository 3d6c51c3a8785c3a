#include "kvgplatform.h"

#include <cstring>

#include "mscpublic.h"

namespace {

// Start values of the two hash words.
constexpr std::uint16_t HASH_START[2] = {0xC402, 0x64DF};
// Fixed signature bytes of this language version, hashed after the platform.
constexpr std::uint8_t LANGUAGE_SIGNATURE[] = {0x94, 0x18, 0x00, 0x01, 0x00, 0xFA, 0xFE};

std::uint16_t gaLanguageHash[2];

}  // namespace

void KvgPubComputeLanguageHash() {
    const auto* pPlatform = reinterpret_cast<const std::uint8_t*>(KVG_PLATFORM_STRING);
    const std::size_t nPlatformLen = std::strlen(KVG_PLATFORM_STRING);
    for (int i = 0; i < 2; ++i) {
        const std::uint16_t n = MscPubCrc16(HASH_START[i], pPlatform, nPlatformLen);
        gaLanguageHash[i] = MscPubCrc16(n, LANGUAGE_SIGNATURE, sizeof LANGUAGE_SIGNATURE);
    }
}

std::uint16_t KvgPubLanguageHash(int nWord) { return gaLanguageHash[nWord & 1]; }

void KvgPubModuleCheck() {}
void KvgPubModuleInit() {}
