#include "run/layout_writer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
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
  Text,        // quoted text (or nH text), written `repeat` times
  Skip,        // nX / TRn: move right n columns
  TabTo,       // Tn: move to column n of the record
  TabLeft,     // TLn: move left n columns
  Int,         // Iw, Iw.m
  Fixed,       // Fw.d
  Exponent,    // Ew.d, Ew.dEe, Dw.d
  Alpha,       // A, Aw
  Logic,       // Lw
  Slash,       // r/
  Scale,       // kP
  SignPlus,    // SP
  SignDefault, // S, SS
  LeaveOpen,   // trailing \ (or $): the line is left open
  Colon,       // ':' ends the layout when no value remains
  GroupStart,  // r( ... the repeat count is `repeat`
  GroupEnd,    // )
};

struct Item {
  Op op;
  int repeat = 1;
  int w = 0;         // field width (0 for I0/F0.d: as narrow as the value)
  int d = 0;         // decimals (F, E, D)
  int m = -1;        // Iw.m minimum digits, -1 when absent
  int e = 0;         // Ew.dEe exponent digits, 0 when absent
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
            if (i + 1 < src_.size() && src_[i + 1] == c) { i += 2; continue; }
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
        if (pos_ < src_.size() && src_[pos_] == q) { out += q; ++pos_; continue; }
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
      if (c == ',') { ++pos_; continue; }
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
    if (c == '/') { ++pos_; push(Item{Op::Slash}); return; }
    if (c == ':') { ++pos_; push(Item{Op::Colon}); return; }
    if (c == '\\' || c == '$') { ++pos_; push(Item{Op::LeaveOpen}); return; }

    // optional signed count: repeat count, or scale factor before P
    bool negative = false, hasCount = false;
    if (c == '-' || c == '+') {
      negative = c == '-';
      ++pos_;
      if (!atDigit()) fail("a sign must be followed by a scale factor");
    }
    int count = 1;
    if (atDigit()) { count = number(); hasCount = true; }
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
    if (c == '/') { ++pos_; Item it{Op::Slash}; it.repeat = count; push(it); return; }
    if (c == '\0') fail("a count without an edit descriptor");
    ++pos_;
    switch (c) {
      case 'X': { Item it{Op::Skip}; it.w = count; push(it); return; }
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
        if (peek() == '.') { ++pos_; it.m = number(); }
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
        if (n == 'L') { ++pos_; it.op = Op::TabLeft; }
        else if (n == 'R') { ++pos_; it.op = Op::Skip; }
        it.w = number();
        if (it.op == Op::TabTo && it.w == 0) fail("T0 is not a column");
        push(it);
        return;
      }
      case 'S': {
        if (hasCount) fail("S cannot be repeated");
        char n = peek();
        Item it{Op::SignDefault};
        if (n == 'P') { ++pos_; it.op = Op::SignPlus; }
        else if (n == 'S') { ++pos_; }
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
      default:
        fail(std::string("unknown edit descriptor '") + c + "'");
    }
  }

  std::string_view src_;
  size_t pos_ = 0;
  size_t lastTopGroup_ = 0;
  Layout layout_;
};

// Each distinct layout text is parsed once; report writes happen in hot loops.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

const Layout& parsedLayout(std::string_view text) {
  thread_local std::unordered_map<std::string, Layout, TextHash, std::equal_to<>> cache;
  auto it = cache.find(text);
  if (it != cache.end()) return it->second;
  Layout parsed = Parser(text).parse();
  // The engine's layouts are a few hundred fixed texts; a layout built from
  // data at every call must not make the cache grow without end. A layout is
  // only used within the call that looked it up, so emptying is safe here.
  if (cache.size() >= 4096) cache.clear();
  return cache.emplace(std::string(text), std::move(parsed)).first->second;
}

// ---------------------------------------------------------------------------
// Number fields.

void asterisks(std::string& out, int w) { out.assign(static_cast<size_t>(std::max(w, 1)), '*'); }

// Right-aligns `body` in w columns (w == 0: as narrow as the body), or
// asterisks when it does not fit.
void fit(std::string& out, std::string_view body, int w) {
  if (w == 0) { out.assign(body); return; }
  if (static_cast<int>(body.size()) > w) { asterisks(out, w); return; }
  out.assign(static_cast<size_t>(w) - body.size(), ' ');
  out.append(body);
}

void formatInteger(std::string& out, long long v, const Item& it, bool plus) {
  char digits[32];
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char* end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
  std::string body;
  if (v < 0) body += '-';
  else if (plus) body += '+';
  if (it.m >= 0) {
    if (mag == 0 && it.m == 0) {
      // Iw.0 of zero: the field is all blanks
      body.clear();
      if (it.w == 0) { out.clear(); return; }
      out.assign(static_cast<size_t>(it.w), ' ');
      return;
    }
    int n = static_cast<int>(end - digits);
    if (n < it.m) body.append(static_cast<size_t>(it.m - n), '0');
  }
  body.append(digits, end);
  fit(out, body, it.w);
}

// Infinity and NaN, as gfortran shows them.
bool formatNonFinite(std::string& out, double x, int w, bool plus) {
  if (std::isnan(x)) {
    if (w != 0 && w < 3) asterisks(out, w); else fit(out, "NaN", w);
    return true;
  }
  if (std::isinf(x)) {
    bool neg = x < 0;
    std::string sign = neg ? "-" : (plus ? "+" : "");
    int n = static_cast<int>(sign.size());
    if (w == 0 || w >= 8 + n) fit(out, sign + "Infinity", w);
    else if (w >= 3 + n) fit(out, sign + "Inf", w);
    else asterisks(out, w);
    return true;
  }
  return false;
}

// The exponent after the 'e' of a to_chars scientific rendering (not NUL-terminated).
int exponentOf(const char* e, const char* end) {
  const char* p = e + 1;
  if (p < end && *p == '+') ++p;
  int v = 0;
  std::from_chars(p, end, v);
  return v;
}

// The digits of round(ax / 10^q) (correct decimal rounding of the exact
// binary value, halves to even), without leading zeros ("" for zero).
std::string roundedDigits(double ax, int q) {
  char buf[kDigitBuffer];
  std::string digits;
  if (q <= 0) {
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, -q);
    for (char* p = buf; p != r.ptr; ++p)
      if (*p != '.') digits += *p;
  } else {
    if (ax == 0) return "";
    // decimal exponent of ax from a generous scientific rendering
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, 20);
    int e10 = exponentOf(std::find(buf, r.ptr, 'e'), r.ptr);
    int count = e10 + 1 - q;  // significant digits kept
    if (count < 0) return "";
    if (count == 0) {
      // ax lies in [10^(q-1), 10^q): rounds to 0 or 1 unit
      double half = 5.0 * std::pow(10.0, q - 1);
      if (ax > half) return "1";
      return "";
    }
    r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, count - 1);
    char* epos = std::find(buf, r.ptr, 'e');
    int e2 = exponentOf(epos, r.ptr);
    for (char* p = buf; p != epos; ++p)
      if (*p != '.') digits += *p;
    digits.append(static_cast<size_t>(e2 - e10), '0');  // a carry into a new digit
  }
  size_t nz = digits.find_first_not_of('0');
  return nz == std::string::npos ? std::string() : digits.substr(nz);
}

void formatFixed(std::string& out, double x, const Item& it, int scale, bool plus) {
  if (formatNonFinite(out, x, it.w, plus)) return;
  const int d = it.d;
  // value * 10^scale rounded to d decimals is N * 10^-d
  std::string n = roundedDigits(std::fabs(x), -(d + scale));
  if (static_cast<int>(n.size()) < d) n.insert(0, static_cast<size_t>(d) - n.size(), '0');
  std::string_view intPart(n.data(), n.size() - d);
  std::string_view frac(n.data() + intPart.size(), static_cast<size_t>(d));

  std::string body;
  // a negative value keeps its sign even when it rounds to zero
  if (std::signbit(x)) body += '-';
  else if (plus) body += '+';
  if (intPart.empty()) {
    // the leading zero is optional: dropped when the field is too narrow
    // (and by F0.d), required when there are no decimals
    size_t needed = body.size() + 1 + frac.size();
    if (d == 0 || (it.w != 0 && static_cast<int>(needed) < it.w)) body += '0';
  } else {
    body += intPart;
  }
  body += '.';
  body += frac;
  fit(out, body, it.w);
}

void formatExponent(std::string& out, double x, const Item& it, int scale, bool plus) {
  if (formatNonFinite(out, x, it.w, plus)) return;
  const int d = it.d;
  const int k = scale;
  if (k <= -d || k > d + 1) {
    throw std::invalid_argument("scale factor " + std::to_string(k) + " does not suit an exponent field with " +
                                std::to_string(d) + " decimals");
  }
  const int sig = k <= 0 ? d + k : d + 1;  // significant digits shown
  std::string digits;
  int shownExp = 0;
  double ax = std::fabs(x);
  if (ax == 0) {
    digits.assign(static_cast<size_t>(sig), '0');
  } else {
    char buf[kDigitBuffer];
    auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, sig - 1);
    char* epos = std::find(buf, r.ptr, 'e');
    for (char* p = buf; p != epos; ++p)
      if (*p != '.') digits += *p;
    shownExp = exponentOf(epos, r.ptr) + 1 - k;
  }

  // exponent part
  std::string expo;
  int mag = std::abs(shownExp);
  char sign = shownExp < 0 ? '-' : '+';
  char ebuf[16];
  int elen = static_cast<int>(std::to_chars(ebuf, ebuf + sizeof ebuf, mag).ptr - ebuf);
  if (it.e == 0) {
    if (mag <= 99) {
      expo += it.letter;
      expo += sign;
      if (elen < 2) expo += '0';
      expo.append(ebuf, static_cast<size_t>(elen));
    } else if (mag <= 999) {
      // three-digit exponents drop the letter
      expo += sign;
      expo.append(ebuf, static_cast<size_t>(elen));
    } else {
      asterisks(out, it.w);
      return;
    }
  } else {
    if (elen > it.e) { asterisks(out, it.w); return; }
    expo += it.letter;
    expo += sign;
    expo.append(static_cast<size_t>(it.e - elen), '0');
    expo.append(ebuf, static_cast<size_t>(elen));
  }

  std::string body;
  if (std::signbit(x)) body += '-';
  else if (plus) body += '+';
  if (k > 0) {
    body.append(digits, 0, static_cast<size_t>(k));
    body += '.';
    body.append(digits, static_cast<size_t>(k), std::string::npos);
  } else {
    // the leading zero is optional: shown only when the field has room
    size_t needed = body.size() + 1 + static_cast<size_t>(-k) + digits.size() + expo.size();
    if (static_cast<int>(needed) < it.w) body += '0';
    body += '.';
    body.append(static_cast<size_t>(-k), '0');
    body += digits;
  }
  body += expo;
  fit(out, body, it.w);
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
// One write: the records it makes.

class RecordWriter {
 public:
  // Puts text at the current column; columns skipped over become blanks.
  void put(std::string_view s) {
    if (pos_ == rec_.size()) {
      rec_.append(s);
    } else {
      if (pos_ > rec_.size()) rec_.append(pos_ - rec_.size(), ' ');
      size_t overlap = std::min(s.size(), rec_.size() - pos_);
      rec_.replace(pos_, overlap, s.substr(0, overlap));
      rec_.append(s.substr(overlap));
    }
    pos_ += s.size();
  }
  // Columns skipped by X are blanks only when something follows them in the
  // record: a record never ends in blanks made by X.
  void skip(int n) { pos_ += static_cast<size_t>(n); }
  void tabTo(int col) { pos_ = static_cast<size_t>(col - 1); }
  void tabLeft(int n) { pos_ = pos_ > static_cast<size_t>(n) ? pos_ - n : 0; }
  void endRecord() {
    out_ += rec_;
    out_ += '\n';
    rec_.clear();
    pos_ = 0;
  }
  FormattedText finish(bool leaveOpen) {
    FormattedText t;
    if (leaveOpen) {
      out_ += rec_;
      t.leftOpen = true;
    } else {
      endRecord();
    }
    t.text = std::move(out_);
    return t;
  }

 private:
  std::string out_;
  std::string rec_;
  size_t pos_ = 0;
};

}  // namespace

FormattedText formatLayout(std::string_view layoutText, std::span<const FieldValue> values) {
  const Layout& layout = parsedLayout(layoutText);
  const std::vector<Item>& items = layout.items;
  RecordWriter rw;
  std::string field;
  size_t vi = 0;
  int scale = 0;
  bool plus = false;
  bool leaveOpen = false;

  struct Frame { size_t start; int left; };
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
              break;
            case Op::Fixed:
              if (v.kind() != FieldValue::Kind::Real) wrongKind(layoutText, v, "an F");
              formatFixed(field, v.real(), it, scale, plus);
              break;
            case Op::Exponent:
              if (v.kind() != FieldValue::Kind::Real) wrongKind(layoutText, v, "an E or D");
              formatExponent(field, v.real(), it, scale, plus);
              break;
            case Op::Alpha: {
              if (v.kind() != FieldValue::Kind::Text) wrongKind(layoutText, v, "an A");
              std::string_view s = v.text();
              if (!it.hasWidth) {
                field.assign(s);
              } else if (static_cast<int>(s.size()) >= it.w) {
                field.assign(s.substr(0, static_cast<size_t>(it.w)));
              } else {
                // a text shorter than its field is padded on the right, as a
                // fixed-length text of the field's width prints
                field.assign(s);
                field.append(static_cast<size_t>(it.w) - s.size(), ' ');
              }
              break;
            }
            case Op::Logic:
              if (v.kind() != FieldValue::Kind::Logical) wrongKind(layoutText, v, "an L");
              field.assign(static_cast<size_t>(it.w - 1), ' ');
              field += v.logical() ? 'T' : 'F';
              break;
            default:
              break;
          }
          rw.put(field);
        }
        break;
    }
    ++i;
  }
done:
  return rw.finish(leaveOpen);
}

// ---------------------------------------------------------------------------
// Output channels.

bool OutputChannel::open(const std::string& path) {
  if (isOpen()) close();
  file_.clear();
  path_ = path;
  failed_ = false;
  file_.open(path, std::ios::out | std::ios::trunc);
  return file_.is_open();
}

void OutputChannel::check() {
  if (file_.is_open() && !file_.good()) failed_ = true;
}

bool OutputChannel::flush() {
  if (file_.is_open()) {
    file_.flush();
    check();
  }
  return !failed_;
}

void OutputChannel::openInMemory() {
  if (file_.is_open()) close();
  inMemory_ = true;
  memory_.clear();
  openLine_.clear();
  lineOpen_ = false;
}

void OutputChannel::close() {
  endOpenLine();
  if (file_.is_open()) {
    file_.flush();
    check();
    file_.close();
    if (file_.fail()) failed_ = true;
    file_.clear();
  }
  inMemory_ = false;  // the text written stays readable through memory()
}

void OutputChannel::write(std::string_view layout, std::initializer_list<FieldValue> values) {
  write(layout, std::span<const FieldValue>(values.begin(), values.size()));
}

void OutputChannel::write(std::string_view layout, std::span<const FieldValue> values) {
  // A file that failed to open swallows its lines: the run goes on.
  if (!isOpen()) return;
  emit(formatLayout(layout, values));
}

void OutputChannel::append(std::string_view text) {
  if (!isOpen()) return;
  openLine_ += text;
  lineOpen_ = true;
}

void OutputChannel::endOpenLine() {
  if (!lineOpen_) return;
  openLine_ += '\n';
  if (inMemory_) memory_ += openLine_;
  else if (file_.is_open()) {
    file_ << openLine_;
    check();
  }
  openLine_.clear();
  lineOpen_ = false;
}

void OutputChannel::emit(const FormattedText& t) {
  std::string_view text = t.text;
  size_t lastEnd = text.rfind('\n');
  if (lastEnd != std::string_view::npos) {
    // complete lines: the open line (if any) is continued by the first one
    std::string_view complete = text.substr(0, lastEnd + 1);
    if (inMemory_) {
      memory_ += openLine_;
      memory_ += complete;
    } else {
      file_ << openLine_ << complete;
      check();
    }
    openLine_.clear();
    lineOpen_ = false;
    text = text.substr(lastEnd + 1);
  }
  if (t.leftOpen) {
    openLine_ += text;
    lineOpen_ = true;
  }
}

}  // namespace torvek
