#include "text/free_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "input/record_catalogue.h"  // field names for the messages: pure data
#include "text/run_stop.h"

namespace torvek {

// ---------------------------------------------------------------------------
// LineSource

bool LineSource::open(const std::string& path) {
  close();
  // The whole file is read at once: the records are read line by line from
  // memory, and a value's text is a view into it, never a copy.
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) {
    name_ = path;
    return false;
  }
  // Read as a stream, never sized by seeking: a folder or a device given as
  // a file name reports a size of 2^63 - 1 and reads as nothing. The reading
  // stops just past the first line longer than the cap, which nextLine then
  // refuses: a file without line ends (a device, a binary file) must not
  // take all memory.
  text_.clear();
  std::streambuf* buf = file.rdbuf();
  char block[65536];
  size_t lineStart = 0;
  for (;;) {
    std::streamsize got = 0;
    try {
      got = buf->sgetn(block, sizeof block);
    } catch (...) {
      break;  // a folder, or a device that refuses to be read: nothing more to read
    }
    if (got <= 0) break;
    const size_t from = text_.size();
    text_.append(block, static_cast<size_t>(got));
    const size_t lastEnd = std::string_view(text_).substr(from).rfind('\n');
    if (lastEnd != std::string_view::npos) lineStart = from + lastEnd + 1;
    if (text_.size() - lineStart > kMaxLineLength + 1) {
      // Every line before this one is whole; this one is kept just past the cap.
      text_.resize(lineStart + kMaxLineLength + 2);
      break;
    }
  }
  open_ = true;
  name_ = path;
  lineNumber_ = 0;
  return true;
}

void LineSource::openText(std::string text) {
  close();
  text_ = std::move(text);
  textPos_ = 0;
  open_ = true;
  lineNumber_ = 0;
  name_ = "(text)";
}

void LineSource::openText(std::string text, std::string name) {
  openText(std::move(text));
  name_ = std::move(name);
}

void LineSource::close() {
  text_.clear();
  textPos_ = 0;
  open_ = false;
}

bool LineSource::nextLine(std::string_view& line) {
  line = {};
  if (!open_ || textPos_ >= text_.size()) return false;
  size_t end = text_.find('\n', textPos_);
  if (end == std::string::npos) end = text_.size();
  line = std::string_view(text_).substr(textPos_, end - textPos_);
  textPos_ = end < text_.size() ? end + 1 : end;
  // Files written on DOS machines end their lines with "\r\n".
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++lineNumber_;
  if (line.size() > kMaxLineLength) {
    inputError(errorMessage("FILE '" + name_ + "'", lineNumber_,
                            "THE LINE IS LONGER THAN " + std::to_string(kMaxLineLength) + " CHARACTERS"));
  }
  return true;
}

bool LineSource::nextLine(std::string& line) {
  std::string_view view;
  const bool got = nextLine(view);
  line.assign(view);
  return got;
}

// ---------------------------------------------------------------------------
// Free-format reads

namespace {

// Character classes, looked up: every character of a record passes here.
enum : unsigned char { kBlank = 1, kSeparator = 2, kDigit = 4 };
constexpr std::array<unsigned char, 256> kClass = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned char c : {' ', '\t', '\f', '\v'}) t[c] = kBlank | kSeparator;
  t[static_cast<unsigned char>(',')] = kSeparator;
  t[static_cast<unsigned char>('/')] = kSeparator;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = kDigit;
  return t;
}();
bool isBlank(char c) { return kClass[static_cast<unsigned char>(c)] & kBlank; }
bool isSeparator(char c) { return kClass[static_cast<unsigned char>(c)] & kSeparator; }
bool isDigit(char c) { return kClass[static_cast<unsigned char>(c)] & kDigit; }

// Exact powers of ten in a double: 10^k for k <= 22.
constexpr std::array<double, 23> kExactTens = [] {
  std::array<double, 23> p{};
  double v = 1.0;
  for (size_t k = 0; k < p.size(); ++k, v *= 10.0) p[k] = v;
  return p;
}();

// A plain decimal constant ([-]digits[.digits][E[+-]digits]) whose digits
// make an integer w < 2^53 with a decimal exponent within 22 of it: w and
// 10^|e| are both exact in a double, so w * 10^e or w / 10^-e is one
// correctly rounded operation, the value from_chars gives. The run's own
// files are written in this form. Anything else returns nullptr and goes to
// from_chars.
const char* quickReal(const char* p, const char* end, double& out) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const first = p;
  uint64_t w = 0;
  unsigned d;
  for (; p < end && (d = static_cast<unsigned>(*p - '0')) < 10; ++p) w = w * 10 + d;
  long digits = p - first;
  int shift = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    for (; p < end && (d = static_cast<unsigned>(*p - '0')) < 10; ++p) w = w * 10 + d;
    digits += p - fraction;
    shift = -static_cast<int>(p - fraction);
  }
  // 19 digits cannot overflow w (an overflow with more is never used)
  if (digits == 0 || digits > 19 || w > (uint64_t{1} << 53)) return nullptr;
  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool expNegative = false;
    if (p < end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
    const char* const expFirst = p;
    int exponent = 0;
    for (; p < end && (d = static_cast<unsigned>(*p - '0')) < 10 && p - expFirst < 4; ++p)
      exponent = exponent * 10 + static_cast<int>(d);
    if (p == expFirst || (p < end && static_cast<unsigned>(*p - '0') < 10)) return nullptr;
    shift += expNegative ? -exponent : exponent;
  }
  if (shift > 22 || shift < -22) return nullptr;
  const double v = static_cast<double>(w);
  const double r =
      shift >= 0 ? v * kExactTens[static_cast<size_t>(shift)] : v / kExactTens[static_cast<size_t>(-shift)];
  out = negative ? -r : r;
  return p;
}

// A value text as it stands in the input, shortened for a message line and
// with anything unprintable shown as '?'.
std::string shown(std::string_view text) {
  constexpr size_t kMax = 40;
  std::string s;
  for (size_t i = 0; i < text.size() && i < kMax; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    s += (c < 32 || c >= 127) ? '?' : static_cast<char>(c);
  }
  if (text.size() > kMax) s += "...";
  return s;
}

std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// One item of a read: a value (its text), or a null that leaves the target.
// The texts are views into the source's text, which stays in memory for the
// whole read; only a quoted text that holds a doubled quote or runs over the
// end of a line is built in `own`.
struct Item {
  bool null = true;
  bool quoted = false;
  std::string_view text;  // the value; for a quoted value without its quotes
  std::string_view raw;   // as written in the input, for messages
  int line = 0;
  std::string own;  // storage for a quoted text that is not one piece
  std::string ownRaw;

  Item() = default;
  Item(const Item& o) { *this = o; }
  Item& operator=(const Item& o) {
    null = o.null;
    quoted = o.quoted;
    line = o.line;
    own = o.own;
    ownRaw = o.ownRaw;
    text = o.text.data() == o.own.data() ? std::string_view(own) : o.text;
    raw = o.raw.data() == o.ownRaw.data() ? std::string_view(ownRaw) : o.raw;
    return *this;
  }
};

// Scans the items of one read. A read starts on a new line; the end of a line
// acts as a blank, so values continue on the next lines; what follows the
// last item used is never looked at.
class ItemScanner {
 public:
  ItemScanner(LineSource& source, std::string_view group, size_t wanted)
      : source_(source), group_(group), wanted_(wanted) {}

  // Reads the first line of the read.
  void start() { fetchLine(); }

  // The next item, or false when a slash has ended the read.
  bool next(Item& item) {
    if (repeatLeft_ > 0) {
      --repeatLeft_;
      item = repeated_;
      return true;
    }
    toItem();
    char c = peek();
    if (c == '/') {
      slashSeen_ = true;
      return false;
    }
    if (c == ',') {  // nothing before this comma: a null value
      ++pos_;
      item.null = true;
      item.quoted = false;
      item.text = item.raw = {};
      item.line = source_.lineNumber();
      return true;
    }
    scanValue(item);
    afterValue_ = true;
    return true;
  }

  // A real target whose item is a plain number (digits, a point, an E
  // exponent) ending at a separator is read straight from the text; false
  // leaves the item to next() and the general checks.
  bool nextPlainReal(double* target) {
    if (repeatLeft_ > 0) return false;
    toItem();
    if (pos_ >= line_.size()) return false;
    const char* const begin = line_.data() + pos_;
    const char* const end = line_.data() + line_.size();
    const char* digits = *begin == '-' ? begin + 1 : begin;
    if (digits == end || !(isDigit(*digits) || *digits == '.')) return false;
    double v = 0.0;
    const char* stop = quickReal(begin, end, v);
    if (stop == nullptr) {
      const auto r = std::from_chars(begin, end, v);
      if (r.ec != std::errc()) return false;
      stop = r.ptr;
    }
    if (stop != end && !isSeparator(*stop)) return false;
    *target = v;
    pos_ += static_cast<size_t>(stop - begin);
    afterValue_ = true;
    return true;
  }

  void countValue() { ++read_; }
  bool slashSeen() const { return slashSeen_; }

  // What follows the read on its last line (after the slash when one ended it).
  std::string_view rest() const {
    size_t p = slashSeen_ ? pos_ + 1 : pos_;
    return p < line_.size() ? line_.substr(p) : std::string_view();
  }

  [[noreturn]] void fail(int line, const std::string& what) const {
    inputError("ERROR -- " + upper(group_) + ", LINE " + std::to_string(line) + ": " + what + " (VALUE " +
               std::to_string(read_ + 1) + " OF " + std::to_string(wanted_) + fieldName() + ")");
  }

  // ", name" of the value being read, from the input catalogue, when the
  // catalogue knows the record.
  std::string fieldName() const {
    const CatalogueRecord* record = catalogueRecordForGroup(group_, wanted_);
    if (record == nullptr || record->fields.size() != wanted_ || read_ >= wanted_) return "";
    return ", " + std::string(record->fields[read_].name);
  }

 private:
  char peek() const { return pos_ < line_.size() ? line_[pos_] : '\n'; }

  void fetchLine() {
    if (!source_.nextLine(line_)) {
      inputError("ERROR -- " + upper(group_) + ", AFTER LINE " + std::to_string(source_.lineNumber()) +
                 ": END OF INPUT FILE WITH " + std::to_string(read_) + " OF " + std::to_string(wanted_) +
                 " VALUES READ");
    }
    pos_ = 0;
  }

  // Moves to where the next item starts: over blanks and line ends, and over
  // the separator that ends the previous value (blanks, and at most one comma
  // with blanks around it). Doing it twice changes nothing.
  void toItem() {
    skipBlanksAndLines();
    if (afterValue_) {
      afterValue_ = false;
      if (peek() == ',') {
        ++pos_;
        skipBlanksAndLines();
      }
    }
  }

  void skipBlanksAndLines() {
    for (;;) {
      while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) return;
      fetchLine();
    }
  }

  // A value at pos_: [r*] followed by a quoted or unquoted constant, or r*
  // alone (r null values).
  void scanValue(Item& item) {
    const int line = source_.lineNumber();
    const size_t begin = pos_;
    size_t p = pos_;
    while (p < line_.size() && isDigit(line_[p])) ++p;
    if (p > pos_ && p < line_.size() && line_[p] == '*') {
      std::string_view digits(line_.data() + pos_, p - pos_);
      long long r = 0;
      for (char d : digits) {
        r = r * 10 + (d - '0');
        if (r > std::numeric_limits<int32_t>::max()) break;
      }
      pos_ = p + 1;
      const std::string_view count = line_.substr(begin, p + 1 - begin);  // "r*"
      const bool nullRepeat = pos_ >= line_.size() || isSeparator(line_[pos_]);
      Item& v = repeated_;
      v.null = true;
      v.quoted = false;
      v.text = {};
      if (!nullRepeat) scanConstant(v);
      v.line = line;
      if (v.quoted && v.raw.data() == v.ownRaw.data()) {
        // a quoted text built piece by piece (it may have run over a line end)
        v.ownRaw.insert(0, count);
        v.raw = v.ownRaw;
      } else {
        v.raw = line_.substr(begin, pos_ - begin);
      }
      if (r == 0) fail(line, "'" + shown(v.raw) + "' HAS A REPEAT COUNT OF ZERO");
      if (r > std::numeric_limits<int32_t>::max()) fail(line, "'" + shown(v.raw) + "' HAS A REPEAT COUNT TOO LARGE");
      repeatLeft_ = r - 1;
      item = v;
      return;
    }
    item.line = line;
    const char c = line_[pos_];
    if (c == '\'' || c == '"') {
      scanConstant(item);
      return;
    }
    // an unquoted constant: on to the separator, from where the digits ended
    while (p < line_.size() && !isSeparator(line_[p])) ++p;
    item.null = false;
    item.quoted = false;
    item.text = item.raw = line_.substr(begin, p - begin);
    pos_ = p;
  }

  void scanConstant(Item& item) {
    item.null = false;
    const char q = peek();
    if (q == '\'' || q == '"') {
      scanQuoted(item, q);
      return;
    }
    const size_t begin = pos_;
    while (pos_ < line_.size() && !isSeparator(line_[pos_])) ++pos_;
    item.quoted = false;
    item.text = line_.substr(begin, pos_ - begin);
    item.raw = item.text;
  }

  // Quoted text: a doubled quote stands for one; the text may go on over the
  // end of a line, which adds nothing to it.
  void scanQuoted(Item& item, char q) {
    const int line = source_.lineNumber();
    item.quoted = true;
    const size_t begin = pos_;
    ++pos_;
    // the usual case: the whole text on this line, no doubled quote
    const size_t close = line_.find(q, pos_);
    if (close != std::string_view::npos && (close + 1 >= line_.size() || line_[close + 1] != q)) {
      item.text = line_.substr(pos_, close - pos_);
      item.raw = line_.substr(begin, close + 1 - begin);
      pos_ = close + 1;
    } else {
      item.own.clear();
      item.ownRaw.assign(1, q);
      for (;;) {
        if (pos_ >= line_.size()) {
          fetchLine();
          continue;
        }
        char c = line_[pos_++];
        if (c == q) {
          if (pos_ < line_.size() && line_[pos_] == q) {
            item.own += q;
            item.ownRaw += q;
            item.ownRaw += q;
            ++pos_;
            continue;
          }
          item.ownRaw += q;
          break;
        }
        item.own += c;
        item.ownRaw += c;
      }
      item.text = item.own;
      item.raw = item.ownRaw;
    }
    if (pos_ < line_.size() && !isSeparator(line_[pos_])) {
      size_t end = pos_;
      while (end < line_.size() && !isSeparator(line_[end])) ++end;
      fail(line, "QUOTED TEXT " + shown(std::string(item.raw) + std::string(line_.substr(pos_, end - pos_))) +
                     " IS NOT FOLLOWED BY A BLANK, COMMA OR SLASH");
    }
  }

  LineSource& source_;
  std::string_view group_;
  size_t wanted_;
  size_t read_ = 0;
  std::string_view line_;
  size_t pos_ = 0;
  bool afterValue_ = false;
  bool slashSeen_ = false;
  long long repeatLeft_ = 0;
  Item repeated_;
};

// Integer field: optional sign and digits, within 32 bits.
void storeInteger(const ItemScanner& scan, const Item& item, int32_t* target) {
  if (item.quoted) scan.fail(item.line, "QUOTED TEXT " + shown(item.raw) + " IS NOT A VALID INTEGER");
  const std::string_view s = item.text;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) scan.fail(item.line, "'" + shown(s) + "' IS NOT A VALID INTEGER");
  long long v = 0;
  bool tooLarge = false;
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) scan.fail(item.line, "'" + shown(s) + "' IS NOT A VALID INTEGER");
    if (!tooLarge) {
      v = v * 10 + (s[i] - '0');
      if (v > 2147483648LL) tooLarge = true;
    }
  }
  if (negative) v = -v;
  if (tooLarge || v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    scan.fail(item.line, "'" + shown(s) + "' IS TOO LARGE FOR AN INTEGER");
  *target = static_cast<int32_t>(v);
}

// Real field: an integer or decimal constant with an optional exponent,
// written with E or D (either case) or as a bare signed exponent ("1.5+3",
// which Fortran list-directed input takes as 1.5E+3). The value is converted
// by std::from_chars, so the host's locale never changes what is read.
void storeReal(const ItemScanner& scan, const Item& item, double* target) {
  if (item.quoted) scan.fail(item.line, "QUOTED TEXT " + shown(item.raw) + " IS NOT A VALID NUMBER");
  const std::string_view s = item.text;
  // The usual form (digits, a point, an E exponent) goes to from_chars as it
  // stands; the Fortran forms and anything doubtful take the way below.
  {
    const size_t lead = !s.empty() && s[0] == '-' ? 1 : 0;
    if (lead < s.size() && (isDigit(s[lead]) || s[lead] == '.')) {
      double v = 0.0;
      const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
        *target = v;
        return;
      }
    }
  }
  auto bad = [&]() { scan.fail(item.line, "'" + shown(s) + "' IS NOT A VALID NUMBER"); };
  // The constant in the form from_chars reads: no leading '+', the exponent
  // after an 'E'.
  char small[96];
  std::string large;
  char* norm = small;
  if (s.size() + 2 > sizeof small) {
    large.resize(s.size() + 2);
    norm = large.data();
  }
  size_t n = 0;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    if (negative) norm[n++] = '-';
    ++i;
  }
  size_t mantissaDigits = 0;
  size_t leadingZeros = 0;  // before the first significant digit
  size_t intDigits = 0;     // significant digits before the point
  bool significant = false;
  while (i < s.size() && isDigit(s[i])) {
    if (s[i] != '0') significant = true;
    if (significant) ++intDigits;
    norm[n++] = s[i++], ++mantissaDigits;
  }
  if (i < s.size() && s[i] == '.') {
    norm[n++] = s[i++];
    while (i < s.size() && isDigit(s[i])) {
      if (s[i] != '0') significant = true;
      if (!significant) ++leadingZeros;
      norm[n++] = s[i++], ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) bad();
  long long exponent = 0;
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      bad();
    }
    norm[n++] = 'E';
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      norm[n++] = s[i++];
    }
    size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      norm[n++] = s[i++], ++expDigits;
    }
    if (expDigits == 0 || i != s.size()) bad();
    if (expNegative) exponent = -exponent;
  }
  double v = 0.0;
  const auto r = std::from_chars(norm, norm + n, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the double range either way: a value too large would poison the
    // analysis; one too small comes out as zero, as in Fortran.
    const long long magnitude =
        exponent + (intDigits > 0 ? static_cast<long long>(intDigits) : -static_cast<long long>(leadingZeros));
    if (magnitude > 0) scan.fail(item.line, "'" + shown(s) + "' IS TOO LARGE FOR A REAL NUMBER");
    v = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || r.ptr != norm + n) {
    bad();
  }
  if (!std::isfinite(v)) scan.fail(item.line, "'" + shown(s) + "' IS TOO LARGE FOR A REAL NUMBER");
  *target = v;
}

}  // namespace

void readFree(LineSource& source, std::string_view group, std::span<const FreeTarget> targets) {
  readFree(source, group, targets, nullptr);
}

void readFree(LineSource& source, std::string_view group, std::span<const FreeTarget> targets,
              std::string* restOfLine) {
  ItemScanner scan(source, group, targets.size());
  scan.start();
  FreeReadObserver* observer = source.observer();
  FreeRead seen;
  if (observer != nullptr) seen.given.assign(targets.size(), false);
  auto report = [&]() {
    if (observer == nullptr) return;
    seen.group = group;
    if (seen.firstLine == 0) seen.firstLine = source.lineNumber();
    seen.lastLine = source.lineNumber();
    seen.targets = targets;
    seen.slash = scan.slashSeen();
    seen.rest = scan.rest();
    observer->onRead(seen);
  };
  if (restOfLine != nullptr) restOfLine->clear();
  Item item;
  size_t index = 0;
  for (const FreeTarget& target : targets) {
    // The plain-number path reads straight from the text; an observer needs
    // each value's line and whether it was given, so it takes the general path.
    if (auto* dp = std::get_if<double*>(&target); dp && observer == nullptr && scan.nextPlainReal(*dp)) {
      scan.countValue();
      ++index;
      continue;
    }
    if (!scan.next(item)) {  // a slash: the remaining targets keep their values
      if (restOfLine != nullptr) *restOfLine = std::string(scan.rest());
      report();
      return;
    }
    if (observer != nullptr) {
      if (seen.firstLine == 0) seen.firstLine = item.line;
      seen.given[index] = !item.null;
    }
    ++index;
    if (!item.null) {
      if (auto* ip = std::get_if<int32_t*>(&target)) {
        storeInteger(scan, item, *ip);
      } else if (auto* dp = std::get_if<double*>(&target)) {
        storeReal(scan, item, *dp);
      } else {
        **std::get_if<std::string*>(&target) = item.text;
      }
    }
    scan.countValue();
  }
  if (restOfLine != nullptr) *restOfLine = std::string(scan.rest());
  report();
}

std::string readFixedText(LineSource& source, std::string_view group, size_t width) {
  std::string line;
  if (!source.nextLine(line)) {
    inputError("ERROR -- " + upper(group) + ", AFTER LINE " + std::to_string(source.lineNumber()) +
               ": END OF INPUT FILE");
  }
  line.resize(width, ' ');
  if (FreeReadObserver* observer = source.observer()) {
    std::string taken = line;
    const FreeTarget target = &taken;
    FreeRead seen;
    seen.group = group;
    seen.firstLine = seen.lastLine = source.lineNumber();
    seen.targets = std::span<const FreeTarget>(&target, 1);
    seen.given = {true};
    observer->onRead(seen);
  }
  return line;
}

}  // namespace torvek
