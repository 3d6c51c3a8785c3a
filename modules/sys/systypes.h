// Basic fixed-width types shared by every module.
#pragma once

#include <cstdint>

// Status returned by nearly every operation: 0 success, 1..255 no failure,
// above 255 a failure (named in kvgresultcodes.h).
using ResultCode = std::uint16_t;

// Word sizes of the module's value records (complex items, compiled-file
// words).
using UI16 = std::uint16_t;
using UI32 = std::uint32_t;
