// Basic fixed-width types shared by every module.
#pragma once

#include <cstdint>

// Status returned by nearly every operation: 0 success, 1..255 no failure,
// above 255 a failure (named in kvgresultcodes.h).
using ResultCode = std::uint16_t;
