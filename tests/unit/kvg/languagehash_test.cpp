// The language hash computed from the platform string.
#include <gtest/gtest.h>

#include "kvgplatform.h"

namespace {

TEST(KvgLanguageHash, PlatformWords) {
    KvgPubComputeLanguageHash();
    EXPECT_EQ(KvgPubLanguageHash(0), 0x014E);
    EXPECT_EQ(KvgPubLanguageHash(1), 0xF0E6);
    KvgPubComputeLanguageHash();  // computing again gives the same words
    EXPECT_EQ(KvgPubLanguageHash(0), 0x014E);
}

}  // namespace
