#include "text/layout_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace torvek {

namespace {

// ---------------------------------------------------------------------------
// A parsed layout: a flat list of edit items, groups marked by a start and an
// end item that point at each other.

enum class Op : unsigned char {
  Text,         // quoted text (or nH text), written `repeat` times
  Skip,         // nX / TRn: move right n columns
  TabTo,        // Tn: move to column n of the record
  TabLeft,      // TLn: move left n columns
  Int,          // Iw, Iw.m
  Fixed,        // Fw.d
  Exponent,     // Ew.d, Ew.dEe, Dw.d
  Alpha,        // A, Aw
  Logic,        // Lw
  Slash,        // r/
  Scale,        // kP
  SignPlus,     // SP
  SignDefault,  // S, SS
  LeaveOpen,    // trailing \ (or $): the line is left open
  Colon,        // ':' ends the layout when no value remains
  GroupStart,   // r( ... the repeat count is `repeat`
  GroupEnd,     // )
};

struct Item {
  Op op;
  int repeat = 1;
  int w = 0;              // field width (0 for I0/F0.d: as narrow as the value)
  int d = 0;              // decimals (F, E, D)
  int m = -1;             // Iw.m minimum digits, -1 when absent
  int e = 0;              // Ew.dEe exponent digits, 0 when absent
  bool hasWidth = false;  // A with a width
  char letter = 'E';      // exponent letter: E or D
  int match = -1;         // GroupStart <-> GroupEnd
  std::string text{};
};

bool isDataOp(Op op) {
  return op == Op::Int || op == Op::Fixed || op == Op::Exponent || op == Op::Alpha || op == Op::Logic;
}

struct Layout {
  std::vector<Item> items;
  size_t reversionAt = 0;  // where the layout is taken up again when values remain
  bool hasData = false;
};

[[noreturn]] void badLayout(std::string_view layout, std::string_view why) {
  throw std::invalid_argument("layout " + std::string(layout) + ": " + std::string(why));
}

// Widths, decimals, counts and scale factors beyond this are not layouts but
// mistakes; the bound also keeps every number rendering within kDigitBuffer.
constexpr long kMaxNumber = 999;
constexpr size_t kDigitBuffer = 2 * kMaxNumber + 320;  // 309 integer digits of the largest double

class Parser {
 public:
  explicit Parser(std::string_view src) : src_(src) {}

  Layout parse() {
    skipBlanks();
    // The outer parentheses are optional; when present they close the list.
    size_t first = pos_;
    bool outer = false;
    if (pos_ < src_.size() && src_[pos_] == '(') {
      size_t close = matchingParen(pos_);
      size_t after = close + 1;
      while (after < src_.size() && src_[after] == ' ') ++after;
      if (after == src_.size()) {
        outer = true;
        pos_ = first + 1;
      }
    }
    parseList(outer ? 0 : -1, /*depth=*/0);
    if (outer) {
      // parseList consumed the closing parenthesis
      skipBlanks();
    }
    if (pos_ != src_.size()) fail("unexpected text after the layout");
    for (const Item& it : layout_.items)
      if (isDataOp(it.op)) layout_.hasData = true;
    layout_.reversionAt = lastTopGroup_;
    return std::move(layout_);
  }

 private:
  [[noreturn]] void fail(std::string_view why) { badLayout(src_, why); }

  void skipBlanks() {
    while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skipBlanks();
    return pos_ < src_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(src_[pos_]))) : '\0';
  }
  bool atDigit() {
    skipBlanks();
    return pos_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_]));
  }
  int number() {
    if (!atDigit()) fail("a number is missing");
    long v = 0;
    while (atDigit()) {
      v = v * 10 + (src_[pos_++] - '0');
      if (v > kMaxNumber) fail("a number is too large");
    }
    return static_cast<int>(v);
  }

  size_t matchingParen(size_t open) {
    int depth = 0;
    for (size_t i = open; i < src_.size(); ++i) {
      char c = src_[i];
      if (c == '\'' || c == '"') {
        // skip the quoted text, doubled quotes included
        ++i;
        while (i < src_.size()) {
          if (src_[i] == c) {
            if (i + 1 < src_.size() && src_[i + 1] == c) {
              i += 2;
              continue;
            }
            break;
          }
          ++i;
        }
        if (i >= src_.size()) fail("unterminated quoted text");
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) return i;
      }
    }
    fail("unbalanced parentheses");
  }

  std::string quoted() {
    char q = src_[pos_++];
    std::string out;
    for (;;) {
      if (pos_ >= src_.size()) fail("unterminated quoted text");
      char c = src_[pos_++];
      if (c == q) {
        if (pos_ < src_.size() && src_[pos_] == q) {
          out += q;
          ++pos_;
          continue;
        }
        return out;
      }
      out += c;
    }
  }

  void push(Item it) { layout_.items.push_back(std::move(it)); }

  // Reads items up to the closing parenthesis of the current list (consumed)
  // or, when closeExpected < 0, up to the end of the text.
  void parseList(int closeExpected, int depth) {
    for (;;) {
      char c = peek();
      if (c == '\0') {
        if (closeExpected >= 0) fail("a closing parenthesis is missing");
        return;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == ')') {
        if (closeExpected < 0) fail("unbalanced parentheses");
        ++pos_;
        return;
      }
      parseItem(depth);
    }
  }

  void parseItem(int depth) {
    char c = peek();
    if (c == '\'' || c == '"') {
      push(Item{Op::Text, 1, 0, 0, -1, 0, false, 'E', -1, quoted()});
      return;
    }
    if (c == '/') {
      ++pos_;
      push(Item{Op::Slash});
      return;
    }
    if (c == ':') {
      ++pos_;
      push(Item{Op::Colon});
      return;
    }
    if (c == '\\' || c == '$') {
      ++pos_;
      push(Item{Op::LeaveOpen});
      return;
    }

    // optional signed count: repeat count, or scale factor before P
    bool negative = false, hasCount = false;
    if (c == '-' || c == '+') {
      negative = c == '-';
      ++pos_;
      if (!atDigit()) fail("a sign must be followed by a scale factor");
    }
    int count = 1;
    if (atDigit()) {
      count = number();
      hasCount = true;
    }
    c = peek();
    if (c == 'P') {
      ++pos_;
      if (!hasCount) fail("P needs a scale factor");
      Item it{Op::Scale};
      it.w = negative ? -count : count;
      push(it);
      return;
    }
    if (negative) fail("a negative number is only allowed before P");
    if (hasCount && count == 0) fail("a repeat count of zero");

    if (c == '(') {
      ++pos_;
      size_t start = layout_.items.size();
      if (depth == 0) lastTopGroup_ = start;
      Item gs{Op::GroupStart};
      gs.repeat = count;
      push(gs);
      parseList(0, depth + 1);
      Item ge{Op::GroupEnd};
      ge.match = static_cast<int>(start);
      push(ge);
      layout_.items[start].match = static_cast<int>(layout_.items.size() - 1);
      return;
    }
    if (c == '\'' || c == '"') {
      Item it{Op::Text};
      it.repeat = count;
      it.text = quoted();
      push(it);
      return;
    }
    if (c == '/') {
      ++pos_;
      Item it{Op::Slash};
      it.repeat = count;
      push(it);
      return;
    }
    if (c == '\0') fail("a count without an edit descriptor");
    ++pos_;
    switch (c) {
      case 'X': {
        Item it{Op::Skip};
        it.w = count;
        push(it);
        return;
      }
      case 'H': {
        if (!hasCount) fail("H needs a length");
        if (pos_ + static_cast<size_t>(count) > src_.size()) fail("H text runs past the end");
        Item it{Op::Text};
        it.text = std::string(src_.substr(pos_, count));
        pos_ += count;
        push(it);
        return;
      }
      case 'I': {
        Item it{Op::Int};
        it.repeat = count;
        it.w = number();
        if (peek() == '.') {
          ++pos_;
          it.m = number();
        }
        push(it);
        return;
      }
      case 'F': {
        Item it{Op::Fixed};
        it.repeat = count;
        it.w = number();
        if (peek() != '.') fail("F needs decimals");
        ++pos_;
        it.d = number();
        push(it);
        return;
      }
      case 'E':
      case 'D': {
        Item it{Op::Exponent};
        it.repeat = count;
        it.letter = c;
        it.w = number();
        if (it.w == 0) fail("an exponent field needs a width");
        if (peek() != '.') fail("an exponent field needs decimals");
        ++pos_;
        it.d = number();
        if (c == 'E' && peek() == 'E') {
          size_t save = pos_;
          ++pos_;
          if (atDigit()) {
            it.e = number();
            if (it.e == 0) fail("zero exponent digits");
          } else {
            pos_ = save;
          }
        }
        push(it);
        return;
      }
      case 'A': {
        Item it{Op::Alpha};
        it.repeat = count;
        if (atDigit()) {
          it.hasWidth = true;
          it.w = number();
          if (it.w == 0) fail("A0 is not a field");
        }
        push(it);
        return;
      }
      case 'L': {
        Item it{Op::Logic};
        it.repeat = count;
        it.w = number();
        if (it.w == 0) fail("L0 is not a field");
        push(it);
        return;
      }
      case 'T': {
        if (hasCount) fail("T cannot be repeated");
        char n = peek();
        Item it{Op::TabTo};
        if (n == 'L') {
          ++pos_;
          it.op = Op::TabLeft;
        } else if (n == 'R') {
          ++pos_;
          it.op = Op::Skip;
        }
        it.w = number();
        if (it.op == Op::TabTo && it.w == 0) fail("T0 is not a column");
        push(it);
        return;
      }
      case 'S': {
        if (hasCount) fail("S cannot be repeated");
        char n = peek();
        Item it{Op::SignDefault};
        if (n == 'P') {
          ++pos_;
          it.op = Op::SignPlus;
        } else if (n == 'S') {
          ++pos_;
        }
        push(it);
        return;
      }
      case 'B': {
        // BN and BZ only govern input; nothing to do on output
        if (hasCount) fail("B cannot be repeated");
        char n = peek();
        if (n != 'N' && n != 'Z') fail("BN or BZ expected");
        ++pos_;
        return;
      }
      default: fail(std::string("unknown edit descriptor '") + c + "'");
    }
  }

  std::string_view src_;
  size_t pos_ = 0;
  size_t lastTopGroup_ = 0;
  Layout layout_;
};

// Each distinct layout text is compiled once into its list of edit items;
// report writes happen in hot loops. Most layouts are literals whose text
// stays at one address, so a small table keyed by that address (and checked
// against the text, since a layout built in a reused buffer shares its
// address with other layouts) finds them without hashing the text.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct LayoutCache {
  std::unordered_map<std::string, Layout, TextHash, std::equal_to<>> byText;
  struct Recent {
    const char* data = nullptr;
    size_t size = 0;
    const std::string* text = nullptr;  // the key in byText
    const Layout* layout = nullptr;
  };
  static constexpr size_t kRecent = 256;
  Recent recent[kRecent];
};

const Layout& parsedLayout(std::string_view text) {
  thread_local LayoutCache cache;
  const size_t slot = (reinterpret_cast<uintptr_t>(text.data()) >> 3 ^ text.size()) % LayoutCache::kRecent;
  LayoutCache::Recent& r = cache.recent[slot];
  if (r.data == text.data() && r.size == text.size() && *r.text == text) return *r.layout;
  auto it = cache.byText.find(text);
  if (it == cache.byText.end()) {
    Layout parsed = Parser(text).parse();
    // The engine's layouts are a few hundred fixed texts; a layout built from
    // data at every call must not make the cache grow without end. A layout is
    // only used within the call that looked it up, so emptying is safe here.
    if (cache.byText.size() >= 4096) {
      cache.byText.clear();
      for (auto& e : cache.recent) e = LayoutCache::Recent{};
    }
    it = cache.byText.emplace(std::string(text), std::move(parsed)).first;
  }
  r = LayoutCache::Recent{text.data(), text.size(), &it->first, &it->second};
  return it->second;
}

// ---------------------------------------------------------------------------
// Number fields. Each renders its field into a small buffer of the caller
// (at most the field width, or the body for a zero width), no allocation.

// Copies and fills of the few characters of a field: a plain loop for the
// usual short runs beats a call into the C library.
inline void copyChars(char* to, const char* from, size_t n) {
  if (n > 32) {
    std::memcpy(to, from, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
}
inline void fillChars(char* to, char c, size_t n) {
  if (n > 32) {
    std::memset(to, c, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) to[i] = c;
}

// The characters of one rendered field: `pad` blanks, then `size`
// characters at `data`.
struct Field {
  char* data;
  size_t size = 0;
  size_t pad = 0;
  void push(char c) { data[size++] = c; }
  void push(const char* p, size_t n) {
    copyChars(data + size, p, n);
    size += n;
  }
  void fill(char c, size_t n) {
    fillChars(data + size, c, n);
    size += n;
  }
};

void asterisks(Field& out, int w) {
  out.size = 0;
  out.pad = 0;
  out.fill('*', static_cast<size_t>(std::max(w, 1)));
}

// Right-aligns the body (already in out) in w columns (w == 0: as narrow as
// the body), or asterisks when it does not fit.
void fit(Field& out, int w) {
  out.pad = 0;
  if (w == 0) return;
  if (out.size > static_cast<size_t>(w)) {
    asterisks(out, w);
    return;
  }
  out.pad = static_cast<size_t>(w) - out.size;
}

void formatInteger(Field& out, long long v, const Item& it, bool plus) {
  char digits[32];
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char* end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
  out.size = 0;
  if (it.m >= 0 && mag == 0 && it.m == 0) {
    // Iw.0 of zero: the field is all blanks
    out.pad = 0;
    out.fill(' ', static_cast<size_t>(it.w));
    return;
  }
  if (v < 0)
    out.push('-');
  else if (plus)
    out.push('+');
  const int n = static_cast<int>(end - digits);
  if (it.m > n) out.fill('0', static_cast<size_t>(it.m - n));
  out.push(digits, static_cast<size_t>(n));
  fit(out, it.w);
}

// Infinity and NaN, as gfortran shows them.
bool formatNonFinite(Field& out, double x, int w, bool plus) {
  if (std::isnan(x)) {
    out.size = 0;
    if (w != 0 && w < 3)
      asterisks(out, w);
    else {
      out.push("NaN", 3);
      fit(out, w);
    }
    return true;
  }
  if (std::isinf(x)) {
    out.size = 0;
    const bool neg = x < 0;
    const int n = neg || plus ? 1 : 0;
    if (w == 0 || w >= 3 + n) {
      if (neg)
        out.push('-');
      else if (plus)
        out.push('+');
      if (w == 0 || w >= 8 + n)
        out.push("Infinity", 8);
      else
        out.push("Inf", 3);
      fit(out, w);
    } else {
      asterisks(out, w);
    }
    return true;
  }
  return false;
}

// The exponent after the 'e' of a to_chars scientific rendering.
int exponentOf(const char* e, const char* end) {
  const char* p = e + 1;
  if (p < end && *p == '+') ++p;
  int v = 0;
  std::from_chars(p, end, v);
  return v;
}

// The digits of round(ax / 10^q) (correct decimal rounding of the exact
// binary value, halves to even), without leading zeros (none for zero), into
// `digits`; returns their count.
size_t roundedDigits(double ax, int q, char* digits) {
  char buf[kDigitBuffer];
  size_t n = 0;
  if (q <= 0) {
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, -q);
    for (char* p = buf; p != r.ptr; ++p)
      if (*p != '.') digits[n++] = *p;
  } else {
    if (ax == 0) return 0;
    // decimal exponent of ax from a generous scientific rendering
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, 20);
    int e10 = exponentOf(std::find(buf, r.ptr, 'e'), r.ptr);
    int count = e10 + 1 - q;  // significant digits kept
    if (count < 0) return 0;
    if (count == 0) {
      // ax lies in [10^(q-1), 10^q): rounds to 0 or 1 unit
      double half = 5.0 * std::pow(10.0, q - 1);
      if (ax > half) {
        digits[0] = '1';
        return 1;
      }
      return 0;
    }
    r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, count - 1);
    char* epos = std::find(buf, r.ptr, 'e');
    int e2 = exponentOf(epos, r.ptr);
    for (char* p = buf; p != epos; ++p)
      if (*p != '.') digits[n++] = *p;
    for (int k = 0; k < e2 - e10; ++k) digits[n++] = '0';  // a carry into a new digit
  }
  size_t nz = 0;
  while (nz < n && digits[nz] == '0') ++nz;
  if (nz > 0) {
    std::memmove(digits, digits + nz, n - nz);
    n -= nz;
  }
  return n;
}

void formatFixed(Field& out, double x, const Item& it, int scale, bool plus) {
  if (!std::isfinite(x) && formatNonFinite(out, x, it.w, plus)) return;
  const size_t d = static_cast<size_t>(it.d);
  // value * 10^scale rounded to d decimals is N * 10^-d
  char n[kDigitBuffer];
  size_t count = roundedDigits(std::fabs(x), -(it.d + scale), n);
  const size_t lead = count < d ? d - count : 0;  // zeros between the point and the digits
  const size_t intLen = count > d ? count - d : 0;

  out.size = 0;
  // a negative value keeps its sign even when it rounds to zero
  if (std::signbit(x))
    out.push('-');
  else if (plus)
    out.push('+');
  if (intLen == 0) {
    // the leading zero is optional: dropped when the field is too narrow
    // (and by F0.d), required when there are no decimals
    const size_t needed = out.size + 1 + d;
    if (d == 0 || (it.w != 0 && static_cast<int>(needed) < it.w)) out.push('0');
  } else {
    out.push(n, intLen);
  }
  out.push('.');
  out.fill('0', lead);
  out.push(n + intLen, count - intLen);
  fit(out, it.w);
}

// Powers of five below 2^64: 5^k for k <= 27.
constexpr int kPowersOfFive = 28;
constexpr std::array<uint64_t, kPowersOfFive> kFive = [] {
  std::array<uint64_t, kPowersOfFive> p{};
  uint64_t v = 1;
  for (int k = 0; k < kPowersOfFive; ++k, v *= 5) p[static_cast<size_t>(k)] = v;
  return p;
}();
constexpr std::array<uint64_t, 16> kTen = [] {
  std::array<uint64_t, 16> p{};
  uint64_t v = 1;
  for (size_t k = 0; k < p.size(); ++k, v *= 10) p[k] = v;
  return p;
}();

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (size_t n = 0; n < 100; ++n) {
    t[2 * n] = static_cast<char>('0' + n / 10);
    t[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return t;
}();

using u128 = unsigned __int128;

// round(ax * 10^k) for ax = m 2^e exactly, in integers, so the rounding is
// that of the exact binary value. Returns false where the operands would
// leave 128 bits, or on an exact tie (left to to_chars, whose rule for ties
// is the one every other case follows).
bool roundedScaled(uint64_t m, int e, int k, uint64_t& out) {
  u128 q;
  int cmp;  // the remainder against half a unit: -1 below, 0 a tie, 1 above
  if (k >= 0) {
    if (k >= kPowersOfFive) return false;
    // ax 10^k = m 5^k 2^(e + k)
    const u128 n = static_cast<u128>(m) * kFive[static_cast<size_t>(k)];
    const int s = -(e + k);
    if (s <= 0) {
      if (-s > 60 || (n >> (64 - (-s))) != 0) return false;
      out = static_cast<uint64_t>(n << -s);
      return true;
    }
    if (s >= 127) return false;
    q = n >> s;
    const u128 rem = n & ((static_cast<u128>(1) << s) - 1);
    const u128 half = static_cast<u128>(1) << (s - 1);
    cmp = rem < half ? -1 : rem > half ? 1 : 0;
  } else {
    const int j = -k;
    if (j >= kPowersOfFive) return false;
    // ax / 10^j = m 2^(e - j) / 5^j; 5^j is odd, so twice the remainder
    // never equals it when the divisor is a power of five alone
    const int t = e - j;
    const uint64_t five = kFive[static_cast<size_t>(j)];
    if (t >= 0 && t <= 10) {
      const uint64_t n = m << t;  // below 2^63
      q = n / five;
      const uint64_t rem = n - static_cast<uint64_t>(q) * five;
      cmp = rem < five - rem ? -1 : rem > five - rem ? 1 : 0;
    } else if (t < 0) {
      // m / (5^j 2^s) = floor(m / 2^s) / 5^j, in whole numbers
      const int sh = -t;
      if (sh > 60) return false;
      q = (m >> sh) / five;
      const u128 den = static_cast<u128>(five) << sh;
      const u128 rem = m - q * den;
      cmp = rem < den - rem ? -1 : rem > den - rem ? 1 : 0;
    } else {
      if (t > 64) return false;
      const u128 num = static_cast<u128>(m) << t;
      q = num / five;
      const u128 rem = num - q * five;
      cmp = rem < five - rem ? -1 : rem > five - rem ? 1 : 0;
    }
  }
  if (cmp == 0 || q >> 63 != 0) return false;
  out = static_cast<uint64_t>(q) + (cmp > 0 ? 1 : 0);
  return true;
}

// The `sig` significant digits of ax > 0, correctly rounded from its exact
// binary value, into `digits`; returns the decimal exponent of the first
// digit. Up to 15 digits and a moderate exponent are rounded in 128-bit
// integers; the rest, and exact ties, go to to_chars.
int significantDigits(double ax, int sig, char* digits) {
  if (sig <= 15) {
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e = -1074;  // a denormal
    if (biased != 0) {
      m |= uint64_t{1} << 52;
      e = biased - 1075;
    }
    // floor(log10(ax)), or one less: ax lies in [2^(e2 - 1), 2^e2), and
    // floor(x log10(2)) = (x 78913) >> 18 exactly for |x| < 1200 (the
    // shift of a negative number rounds down), without a floating floor
    const int e2 = e + 64 - std::countl_zero(m);
    int e10 = ((e2 - 1) * 78913) >> 18;
    for (int attempt = 0; attempt < 2; ++attempt) {
      uint64_t r = 0;
      if (!roundedScaled(m, e, sig - 1 - e10, r)) break;
      const uint64_t limit = kTen[static_cast<size_t>(sig)];
      if (r > limit) {
        ++e10;  // the estimate was one too low
        continue;
      }
      if (r == limit) {
        // rounded up into a new digit (or the estimate was one too low and
        // the value lies just above a power of ten): 1000..., one power up
        r /= 10;
        ++e10;
      }
      std::to_chars(digits, digits + sig, r);  // exactly sig digits: 10^(sig-1) <= r < 10^sig
      return e10;
    }
  }
  char buf[kDigitBuffer];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, sig - 1);
  // d.ddde+XX: the digits around the point, then the exponent
  digits[0] = buf[0];
  if (sig > 1) copyChars(digits + 1, buf + 2, static_cast<size_t>(sig - 1));
  const char* p = buf + (sig > 1 ? sig + 1 : 1) + 1;
  const bool negative = *p == '-';
  int e = 0;
  for (++p; p < r.ptr; ++p) e = e * 10 + (*p - '0');
  return negative ? -e : e;
}

void formatExponent(Field& out, double x, const Item& it, int scale, bool plus) {
  if (!std::isfinite(x) && formatNonFinite(out, x, it.w, plus)) return;
  const int d = it.d;
  const int k = scale;
  if (k <= -d || k > d + 1) {
    throw std::invalid_argument("scale factor " + std::to_string(k) + " does not suit an exponent field with " +
                                std::to_string(d) + " decimals");
  }
  const int sig = k <= 0 ? d + k : d + 1;  // significant digits shown
  // The usual fields of the run's files, 1P,Ew.d ([-]d.dddE+xx) and 0P,Ew.d
  // ([-][0].dddE+xx, the zero where the field has room), with a two-digit
  // exponent that fits: written straight into the field.
  if ((k == 1 || k == 0) && it.e == 0 && sig <= 15 && x != 0 && std::isfinite(x)) {
    const bool negative = std::signbit(x);
    // the body without the optional zero: sign, digits, point, E+xx
    const size_t body = (negative || plus ? 1u : 0u) + static_cast<size_t>(sig) + 5;
    if (it.w == 0 || body <= static_cast<size_t>(it.w)) {
      const bool zero = k == 0 && body < static_cast<size_t>(it.w);
      char* p = out.data;
      if (negative)
        *p++ = '-';
      else if (plus)
        *p++ = '+';
      if (zero) *p++ = '0';
      const int shown = significantDigits(std::fabs(x), sig, p + 1) + 1 - k;
      if (shown >= -99 && shown <= 99) {
        if (k == 1) p[0] = p[1];  // d.ddd: the first digit before the point
        p[k] = '.';
        p += 1 + sig;
        const unsigned mag = static_cast<unsigned>(shown < 0 ? -shown : shown);
        p[0] = it.letter;
        p[1] = shown < 0 ? '-' : '+';
        p[2] = kDigitPairs[2 * mag];
        p[3] = kDigitPairs[2 * mag + 1];
        out.size = body + (zero ? 1 : 0);
        out.pad = it.w == 0 ? 0 : static_cast<size_t>(it.w) - out.size;
        return;
      }
    }
  }
  char buf[kDigitBuffer];
  const char* const digits = buf;  // the significant digits, without the point
  const size_t nd = static_cast<size_t>(sig);
  int shownExp = 0;
  const double ax = std::fabs(x);
  if (ax == 0) {
    std::memset(buf, '0', nd);
  } else {
    shownExp = significantDigits(ax, sig, buf) + 1 - k;
  }

  // exponent part
  char expo[16];
  size_t ne = 0;
  const int mag = std::abs(shownExp);
  const char sign = shownExp < 0 ? '-' : '+';
  char ebuf[16];
  const int elen = static_cast<int>(std::to_chars(ebuf, ebuf + sizeof ebuf, mag).ptr - ebuf);
  if (it.e == 0) {
    if (mag <= 99) {
      expo[ne++] = it.letter;
      expo[ne++] = sign;
      if (elen < 2) expo[ne++] = '0';
    } else if (mag <= 999) {
      // three-digit exponents drop the letter
      expo[ne++] = sign;
    } else {
      asterisks(out, it.w);
      return;
    }
  } else {
    if (elen > it.e) {
      asterisks(out, it.w);
      return;
    }
    expo[ne++] = it.letter;
    expo[ne++] = sign;
    for (int z = elen; z < it.e; ++z) expo[ne++] = '0';
  }
  std::memcpy(expo + ne, ebuf, static_cast<size_t>(elen));
  ne += static_cast<size_t>(elen);

  out.size = 0;
  if (std::signbit(x))
    out.push('-');
  else if (plus)
    out.push('+');
  if (k > 0) {
    out.push(digits, static_cast<size_t>(k));
    out.push('.');
    out.push(digits + k, nd - static_cast<size_t>(k));
  } else {
    // the leading zero is optional: shown only when the field has room
    const size_t needed = out.size + 1 + static_cast<size_t>(-k) + nd + ne;
    if (static_cast<int>(needed) < it.w) out.push('0');
    out.push('.');
    out.fill('0', static_cast<size_t>(-k));
    out.push(digits, nd);
  }
  out.push(expo, ne);
  fit(out, it.w);
}

const char* kindName(FieldValue::Kind k) {
  switch (k) {
    case FieldValue::Kind::Integer: return "an integer";
    case FieldValue::Kind::Real: return "a real";
    case FieldValue::Kind::Text: return "a text";
    case FieldValue::Kind::Logical: return "a logical";
  }
  return "a value";
}

[[noreturn]] void wrongKind(std::string_view layout, const FieldValue& v, const char* field) {
  badLayout(layout, std::string(kindName(v.kind())) + " value cannot go into " + field + " field");
}

// ---------------------------------------------------------------------------
// One write: the records it makes, appended to the end of `out`.

class RecordWriter {
 public:
  // The record is built in a buffer kept from write to write and goes to
  // `out` whole when it ends.
  explicit RecordWriter(std::string& out) : out_(out), rec_(scratch()) {
    if (rec_.size() < 512) rec_.resize(512);
  }

  // Puts text at the current column; columns skipped over become blanks.
  void put(const char* s, size_t n) {
    reserve(pos_ + n);
    char* r = rec_.data();
    if (pos_ > len_) fillChars(r + len_, ' ', pos_ - len_);
    copyChars(r + pos_, s, n);
    pos_ += n;
    if (pos_ > len_) len_ = pos_;
  }
  void put(std::string_view s) { put(s.data(), s.size()); }
  void put(const Field& f) {
    reserve(pos_ + f.pad + f.size);
    char* r = rec_.data();
    if (pos_ > len_) fillChars(r + len_, ' ', pos_ - len_);
    fillChars(r + pos_, ' ', f.pad);
    copyChars(r + pos_ + f.pad, f.data, f.size);
    pos_ += f.pad + f.size;
    if (pos_ > len_) len_ = pos_;
  }
  // Columns skipped by X are blanks only when something follows them in the
  // record: a record never ends in blanks made by X.
  void skip(int n) { pos_ += static_cast<size_t>(n); }
  void tabTo(int col) { pos_ = static_cast<size_t>(col - 1); }
  void tabLeft(int n) { pos_ = pos_ > static_cast<size_t>(n) ? pos_ - n : 0; }
  void endRecord() {
    reserve(len_ + 1);
    rec_[len_] = '\n';
    out_.append(rec_.data(), len_ + 1);
    len_ = pos_ = 0;
  }
  // Ends the write; returns true when its last line is left open.
  bool finish(bool leaveOpen) {
    if (leaveOpen) {
      out_.append(rec_.data(), len_);
      len_ = pos_ = 0;
    } else {
      endRecord();
    }
    return leaveOpen;
  }

 private:
  static std::string& scratch() {
    thread_local std::string buffer;
    return buffer;
  }
  void reserve(size_t n) {
    if (n > rec_.size()) rec_.resize(std::max(n, 2 * rec_.size()));
  }
  std::string& out_;
  std::string& rec_;
  size_t len_ = 0;  // characters of the record so far
  size_t pos_ = 0;  // current column (0-based)
};

// Formats `values` through `layoutText` onto the end of `out`; returns true
// when the last line is left open.
bool appendLayout(std::string& out, std::string_view layoutText, std::span<const FieldValue> values) {
  const Layout& layout = parsedLayout(layoutText);
  const std::vector<Item>& items = layout.items;
  RecordWriter rw(out);
  char fieldBuffer[kDigitBuffer + 16];
  Field field{fieldBuffer};
  size_t vi = 0;
  int scale = 0;
  bool plus = false;
  bool leaveOpen = false;

  struct Frame {
    size_t start;
    int left;
  };
  Frame frames[64];
  int depth = 0;

  size_t valuesAtReversion = static_cast<size_t>(-1);
  size_t i = 0;
  for (;;) {
    if (i == items.size()) {
      if (vi >= values.size()) break;
      // a layout (or its last group) without fields would never use the values up
      if (!layout.hasData || vi == valuesAtReversion)
        badLayout(layoutText, "more values than the layout has fields for");
      valuesAtReversion = vi;
      // more values than fields: a new line, and the layout again from its
      // last group (gfortran keeps the line when it was already marked open)
      if (!leaveOpen) rw.endRecord();
      i = layout.reversionAt;
      continue;
    }
    const Item& it = items[i];
    switch (it.op) {
      case Op::GroupStart:
        if (depth == 64) badLayout(layoutText, "groups nested too deep");
        frames[depth++] = Frame{i, it.repeat};
        ++i;
        continue;
      case Op::GroupEnd: {
        Frame& f = frames[depth - 1];
        if (--f.left > 0) {
          i = f.start + 1;
        } else {
          --depth;
          ++i;
        }
        continue;
      }
      case Op::Text:
        for (int r = 0; r < it.repeat; ++r) rw.put(it.text);
        break;
      case Op::Skip: rw.skip(it.w); break;
      case Op::TabTo: rw.tabTo(it.w); break;
      case Op::TabLeft: rw.tabLeft(it.w); break;
      case Op::Slash:
        for (int r = 0; r < it.repeat; ++r) rw.endRecord();
        break;
      case Op::Scale: scale = it.w; break;
      case Op::SignPlus: plus = true; break;
      case Op::SignDefault: plus = false; break;
      case Op::LeaveOpen: leaveOpen = true; break;
      case Op::Colon:
        if (vi >= values.size()) goto done;
        break;
      case Op::Int:
      case Op::Fixed:
      case Op::Exponent:
      case Op::Alpha:
      case Op::Logic:
        for (int r = 0; r < it.repeat; ++r) {
          // the layout ends at the first field that finds no value
          if (vi >= values.size()) goto done;
          const FieldValue& v = values[vi++];
          switch (it.op) {
            case Op::Int:
              if (v.kind() != FieldValue::Kind::Integer) wrongKind(layoutText, v, "an I");
              formatInteger(field, v.integer(), it, plus);
              rw.put(field);
              break;
            case Op::Fixed:
              if (v.kind() != FieldValue::Kind::Real) wrongKind(layoutText, v, "an F");
              formatFixed(field, v.real(), it, scale, plus);
              rw.put(field);
              break;
            case Op::Exponent:
              if (v.kind() != FieldValue::Kind::Real) wrongKind(layoutText, v, "an E or D");
              formatExponent(field, v.real(), it, scale, plus);
              rw.put(field);
              break;
            case Op::Alpha: {
              if (v.kind() != FieldValue::Kind::Text) wrongKind(layoutText, v, "an A");
              const std::string_view s = v.text();
              if (!it.hasWidth) {
                rw.put(s);
              } else if (s.size() >= static_cast<size_t>(it.w)) {
                rw.put(s.substr(0, static_cast<size_t>(it.w)));
              } else {
                // a text shorter than its field is padded on the right, as a
                // fixed-length text of the field's width prints
                rw.put(s);
                field.size = field.pad = 0;
                field.fill(' ', static_cast<size_t>(it.w) - s.size());
                rw.put(field);
              }
              break;
            }
            case Op::Logic:
              if (v.kind() != FieldValue::Kind::Logical) wrongKind(layoutText, v, "an L");
              field.size = field.pad = 0;
              field.fill(' ', static_cast<size_t>(it.w - 1));
              field.push(v.logical() ? 'T' : 'F');
              rw.put(field);
              break;
            default: break;
          }
        }
        break;
    }
    ++i;
  }
done:
  return rw.finish(leaveOpen);
}

}  // namespace

FormattedText formatLayout(std::string_view layoutText, std::span<const FieldValue> values) {
  FormattedText t;
  t.leftOpen = appendLayout(t.text, layoutText, values);
  return t;
}

void checkLayout(std::string_view layout) { (void)parsedLayout(layout); }

// ---------------------------------------------------------------------------
// Output channels.

bool OutputChannel::open(const std::string& path) {
  if (isOpen()) close();
  discard_ = false;
  buf_.clear();
  lineOpen_ = false;
  failed_ = false;
  path_ = path;
  file_.clear();
  file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  return file_.is_open();
}

void OutputChannel::check() {
  if (file_.is_open() && !file_.good()) failed_ = true;
}

bool OutputChannel::flush() {
  if (file_.is_open()) {
    writeBuffer();
    file_.flush();
    check();
  }
  return !failed_;
}

void OutputChannel::openInMemory() {
  if (file_.is_open()) close();
  discard_ = false;
  inMemory_ = true;
  buf_.clear();
  lineOpen_ = false;
  failed_ = false;
  path_.clear();
}

void OutputChannel::openDiscarding() {
  if (isOpen()) close();
  discard_ = true;
  buf_.clear();
  lineOpen_ = false;
  failed_ = false;
  path_.clear();
}

void OutputChannel::close() {
  discard_ = false;
  endOpenLine();
  if (file_.is_open()) {
    writeBuffer();
    file_.flush();
    check();
    file_.close();
    if (file_.fail()) failed_ = true;
    file_.clear();
  }
  inMemory_ = false;  // the text written stays readable through memory()
}

const std::string& OutputChannel::memory() const {
  if (!lineOpen_) return buf_;
  // an open line is not part of the text written so far
  memoryCopy_.assign(buf_, 0, openStart_);
  return memoryCopy_;
}

void OutputChannel::writeBuffer() {
  if (!file_.is_open() || buf_.empty()) return;
  file_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
  if (file_.fail()) failed_ = true;
  buf_.clear();
  openStart_ = 0;
}

void OutputChannel::write(std::string_view layout, std::initializer_list<FieldValue> values) {
  write(layout, std::span<const FieldValue>(values.begin(), values.size()));
}

void OutputChannel::write(std::string_view layout, std::span<const FieldValue> values) {
  // A file that failed to open swallows its lines: the run goes on.
  if (!isOpen()) return;
  if (tap_) tap_->onRecord(values);
  if (watch_ && watch_->wants(layout, values)) {
    const std::string text = formatLayout(layout, values).text;
    for (size_t from = 0; from < text.size();) {
      size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      watch_->onLine(std::string_view(text).substr(from, end - from));
      from = end + 1;
    }
  }
  if (discard_) return;
  const size_t before = buf_.size();
  bool leftOpen;
  try {
    leftOpen = appendLayout(buf_, layout, values);
  } catch (...) {
    buf_.resize(before);  // a write that fails leaves nothing behind
    throw;
  }
  if (leftOpen) {
    if (!lineOpen_) openStart_ = before;
    // the line open now starts after the last complete line of this write
    const size_t lastEnd = buf_.rfind('\n');
    if (lastEnd != std::string::npos && lastEnd >= before) openStart_ = lastEnd + 1;
    lineOpen_ = true;
  } else {
    lineOpen_ = false;
    if (!inMemory_ && buf_.size() >= kFlushSize) writeBuffer();
  }
}

void OutputChannel::append(std::string_view text) {
  if (!isOpen() || discard_) return;
  if (!lineOpen_) openStart_ = buf_.size();
  buf_ += text;
  lineOpen_ = true;
}

void OutputChannel::appendField(size_t pad, std::string_view body) {
  if (!lineOpen_) openStart_ = buf_.size();
  buf_.append(pad, ' ');
  buf_ += body;
  lineOpen_ = true;
}

void OutputChannel::appendFixed(int w, int d, double value) {
  if (!isOpen() || discard_) return;
  Item it{Op::Fixed};
  it.w = w;
  it.d = d;
  char buffer[kDigitBuffer + 16];
  Field field{buffer};
  formatFixed(field, value, it, 0, false);
  appendField(field.pad, std::string_view(field.data, field.size));
}

void OutputChannel::appendScientific(int w, int d, double value) {
  if (!isOpen() || discard_) return;
  if (w == 0) badLayout("1P,E0.d", "an exponent field needs a width");
  Item it{Op::Exponent};
  it.w = w;
  it.d = d;
  char buffer[kDigitBuffer + 16];
  Field field{buffer};
  formatExponent(field, value, it, 1, false);
  appendField(field.pad, std::string_view(field.data, field.size));
}

void OutputChannel::appendInteger(int w, long long value) {
  if (!isOpen() || discard_) return;
  Item it{Op::Int};
  it.w = w;
  char buffer[64];
  Field field{buffer};
  formatInteger(field, value, it, false);
  appendField(field.pad, std::string_view(field.data, field.size));
}

void OutputChannel::endOpenLine() {
  if (!lineOpen_) return;
  buf_ += '\n';
  lineOpen_ = false;
  if (!inMemory_ && buf_.size() >= kFlushSize) writeBuffer();
}

}  // namespace torvek
