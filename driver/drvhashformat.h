// The /h output: the language hash printed through the user's format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Formats the two hash words with a printf-like format taken from the
// command line, without ever handing the user's text to printf.
//
// Understood: "%%" (one percent sign) and at most two integer conversions
// d, i, u, o, x and X, each with any of the flags '-', '+', ' ', '#' and '0',
// a width and a precision written in digits (each at most
// DRV_HASH_FIELD_MAX). The first conversion takes hash word 0, the second
// hash word 1, as unsigned values.
//
// Anything else that starts with '%' is printed as it stands: other
// conversions (%s, %n, %c, %p, %f, ...), length modifiers (%lX), '*' widths,
// positional arguments (%1$X), over-wide fields, a third or later
// conversion, and a lone '%' at the end. The '%' is then an ordinary
// character and the text after it is printed as ordinary text.
std::string DrvFormatHash(std::string_view format, std::uint16_t nWord0, std::uint16_t nWord1);

// Widest field or precision a conversion may ask for: the format itself is
// at most 256 characters long, and nothing wider makes sense for a 16-bit
// value.
constexpr int DRV_HASH_FIELD_MAX = 256;
