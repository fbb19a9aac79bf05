#include "units.h"

#include <udunits2.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "torvek/input_description.h"

namespace torvek_model {

namespace {

// The spellings of US practice that UDUNITS-2 does not know, each defined
// once from units it does know. Unit weights in practice are weights, so pcf
// and pci are pound-force (not pound-mass) per cubic foot and inch.
struct ExtraUnit {
  const char* name;
  const char* definition;
};
constexpr ExtraUnit kExtraUnits[] = {
    {"kips", "kip"},     {"pcf", "lbf/ft^3"}, {"pci", "lbf/in^3"},      {"kcf", "kip/ft^3"},
    {"psf", "lbf/ft^2"}, {"ksf", "kip/ft^2"}, {"tsf", "2000 lbf/ft^2"}, {"plf", "lbf/ft"},
    {"klf", "kip/ft"},   {"pli", "lbf/in"},   {"kli", "kip/in"},        {"deg", "arc_degree"},
};

struct System {
  ut_system* system = nullptr;
  std::string loadError;
};

System& unitSystem() {
  static System s;
  static std::once_flag once;
  std::call_once(once, [] {
    ut_set_error_message_handler(ut_ignore);
    s.system = ut_read_xml(nullptr);
    if (s.system == nullptr) {
      s.loadError = "the UDUNITS-2 unit database cannot be read (is libudunits2-data installed?)";
      return;
    }
    for (const ExtraUnit& e : kExtraUnits) {
      ut_unit* u = ut_parse(s.system, e.definition, UT_ASCII);
      if (u == nullptr) continue;
      // A name UDUNITS-2 already has keeps its own meaning.
      ut_unit* existing = ut_get_unit_by_name(s.system, e.name);
      if (existing == nullptr && ut_get_unit_by_symbol(s.system, e.name) == nullptr) {
        ut_map_name_to_unit(e.name, UT_ASCII, u);
      }
      ut_free(existing);
      ut_free(u);
    }
  });
  return s;
}

struct UnitFree {
  void operator()(ut_unit* u) const { ut_free(u); }
};
using UnitPtr = std::unique_ptr<ut_unit, UnitFree>;

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// UDUNITS-2 reads "in4" as in^4 and "kN/m3" as kN/m^3; "deg" and "degrees"
// are its own. A few common forms with characters it does not take are
// rewritten first.
std::string normalised(std::string_view unit) {
  std::string out;
  for (size_t i = 0; i < unit.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(unit[i]);
    if (c == 0xC2 && i + 1 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0xB2) {  // ²
      out += '2', ++i;
    } else if (c == 0xC2 && i + 1 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0xB3) {  // ³
      out += '3', ++i;
    } else if (c == 0xE2 && i + 2 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0x81 &&
               static_cast<unsigned char>(unit[i + 2]) == 0xB4) {  // ⁴
      out += '4', i += 2;
    } else if (c == 0xC2 && i + 1 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0xB7) {  // ·
      out += '*', ++i;
    } else if (c == 0xC2 && i + 1 < unit.size() && static_cast<unsigned char>(unit[i + 1]) == 0xB0) {  // °
      out += "deg", ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return trimmed(out);
}

UnitPtr parse(std::string_view unit) {
  System& s = unitSystem();
  if (s.system == nullptr) return nullptr;
  std::string text = normalised(unit);
  if (text.empty()) return nullptr;
  return UnitPtr(ut_parse(s.system, text.c_str(), UT_ASCII));
}

// What kind of quantity a deck unit measures, for messages: the first kind
// of the input description whose unit it converts to.
std::string kindOf(std::string_view target) {
  UnitPtr t = parse(target);
  for (const torvek::QuantityDescription& q : torvek::quantityDescriptions()) {
    if (q.udunits.si.empty()) continue;
    UnitPtr u = parse(q.udunits.si);
    if (t && u && ut_are_convertible(t.get(), u.get())) return std::string(q.what);
  }
  return "'" + std::string(target) + "'";
}

}  // namespace

bool splitQuantity(std::string_view text, Quantity& q, std::string& error) {
  std::string t = trimmed(text);
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (first != last && *first == '+') ++first;
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || !std::isfinite(v)) {
    error = "'" + t + "' does not start with a number";
    return false;
  }
  q.value = v;
  q.unit = trimmed(std::string_view(ptr, static_cast<size_t>(last - ptr)));
  return true;
}

namespace {

// The factor from one unit to another (1 for the same spelling), or nothing
// with `error` set.
std::optional<double> conversionFactor(std::string_view from, std::string_view to, std::string& error) {
  System& s = unitSystem();
  if (s.system == nullptr) {
    error = s.loadError;
    return std::nullopt;
  }
  if (normalised(from) == normalised(to)) return 1.0;
  UnitPtr f = parse(from);
  if (!f) {
    error = "unknown unit '" + std::string(from) + "'";
    return std::nullopt;
  }
  UnitPtr t = parse(to);
  if (!t) {
    error = "internal: the deck unit '" + std::string(to) + "' does not parse";
    return std::nullopt;
  }
  // Angles are dimensionless to UDUNITS-2: degrees would convert to a plain
  // ratio. An angle field takes angle units only, and a ratio field none.
  const bool toAngle = normalised(to) == "deg" || normalised(to) == "rad";
  UnitPtr rad = parse("rad");
  UnitPtr one = parse("1");
  const bool fromDimensionless = ut_are_convertible(f.get(), one.get()) != 0;
  if (!ut_are_convertible(f.get(), t.get()) ||
      (toAngle && fromDimensionless && normalised(from) != "deg" && normalised(from) != "degree" &&
       normalised(from) != "degrees" && normalised(from) != "rad" && normalised(from) != "radian" &&
       normalised(from) != "radians")) {
    error = "'" + std::string(from) + "' is not " + kindOf(to);
    return std::nullopt;
  }
  cv_converter* cv = ut_get_converter(f.get(), t.get());
  if (cv == nullptr) {
    error = "'" + std::string(from) + "' cannot be converted to " + std::string(to);
    return std::nullopt;
  }
  const double factor = cv_convert_double(cv, 1.0);
  const double offset = cv_convert_double(cv, 0.0);
  cv_free(cv);
  if (offset != 0.0 || !std::isfinite(factor) || factor == 0.0) {
    error = "'" + std::string(from) + "' cannot be converted to " + std::string(to) + " by a factor";
    return std::nullopt;
  }
  // UDUNITS-2 goes through SI, so ft to in comes out as 11.999999999999998.
  // Every factor between the units of practice is exact to far fewer than 15
  // digits; rounding it there gives 12 and 1000 back, so 20 ft is 240 in.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::scientific, 14);
  double snapped = factor;
  std::from_chars(buf, res.ptr, snapped);
  return snapped;
}

}  // namespace

std::optional<double> convertUnit(double value, std::string_view from, std::string_view to, std::string& error) {
  // Parsing a unit is the dearest step of reading a model, and a model (or a
  // study of many variants of one) spells the same few units again and
  // again: each pair is worked out once per thread.
  struct Known {
    std::optional<double> factor;
    std::string error;
  };
  thread_local std::unordered_map<std::string, Known> known;
  std::string key;
  key.reserve(from.size() + to.size() + 1);
  key.append(from).push_back('\x1f');
  key.append(to);
  auto it = known.find(key);
  if (it == known.end()) {
    Known k;
    {
      // UDUNITS-2 parses with state of its own that threads would share:
      // one conversion is worked out at a time (the Python module converts
      // models on several threads).
      static std::mutex udunits;
      std::lock_guard<std::mutex> lock(udunits);
      k.factor = conversionFactor(from, to, k.error);
    }
    if (!k.factor && unitSystem().system == nullptr) {
      error = k.error;  // the database did not load: nothing to remember
      return std::nullopt;
    }
    it = known.emplace(std::move(key), std::move(k)).first;
  }
  if (!it->second.factor) {
    error = it->second.error;
    return std::nullopt;
  }
  return value * *it->second.factor;
}

}  // namespace torvek_model
