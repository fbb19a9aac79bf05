#pragma once
// Units of the wall model: a value written as "20 ft", "30000 cm4/m" or
// "18 kN/m3" is turned into the number the deck field needs. The parsing and
// the conversion factors are UDUNITS-2's; the few spellings of US
// geotechnical practice that it lacks (pcf, pci, psf, ksf, kips, klf, ...)
// are defined once, on top of it, in units.cpp.
#include <optional>
#include <string>
#include <string_view>

namespace torvek_model {

// A number with the unit text it was written with ("" for a bare number).
struct Quantity {
  double value = 0.0;
  std::string unit;
};

// Splits "20 ft" into 20 and "ft", "-1.5e-3 in" into -1.5e-3 and "in", "7"
// into 7 and "". Returns false (with `error` set) when the text does not
// start with a finite number.
bool splitQuantity(std::string_view text, Quantity& q, std::string& error);

// Converts `value` given in `from` to `to` (both unit spellings). Returns
// nothing and sets `error` ("unknown unit 'furlongs'", "'kN' is not a
// length") when `from` cannot be parsed or is not of the kind of `to`.
// A unit spelled exactly like the target converts without any arithmetic,
// so the numbers of a deck come back bit for bit.
std::optional<double> convertUnit(double value, std::string_view from, std::string_view to, std::string& error);

}  // namespace torvek_model
