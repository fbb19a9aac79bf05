#pragma once
// Numbers in message texts, in the C library's forms but never through the
// host's locale: a host program that sets a comma decimal point must not
// change what the engine says.
#include <string>

namespace torvek {

// printf's "%.*f": `decimals` digits after the point.
std::string fixedText(double value, int decimals);
// printf's "%.*G": `digits` significant digits, trailing zeros dropped,
// exponent form (with a capital E) for very large or small values.
std::string generalText(double value, int digits);

}  // namespace torvek
