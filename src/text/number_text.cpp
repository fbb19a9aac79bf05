#include "text/number_text.h"

#include <charconv>

namespace torvek {

namespace {

// Room for the 309 integer digits of the largest double and its decimals.
constexpr size_t kRoom = 700;

std::string rendered(double value, std::chars_format form, int precision, bool capitals) {
  char buf[kRoom];
  if (precision < 0) precision = 0;
  if (precision > 300) precision = 300;
  auto r = std::to_chars(buf, buf + sizeof buf, value, form, precision);
  if (r.ec != std::errc()) return "?";
  if (capitals)
    for (char* p = buf; p != r.ptr; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return std::string(buf, r.ptr);
}

}  // namespace

std::string fixedText(double value, int decimals) { return rendered(value, std::chars_format::fixed, decimals, false); }

std::string generalText(double value, int digits) {
  // printf takes a precision of zero as one
  return rendered(value, std::chars_format::general, digits == 0 ? 1 : digits, true);
}

}  // namespace torvek
