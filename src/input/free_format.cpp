#include "input/free_format.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "input/record_catalogue.h"
#include "run/run_stop.h"

namespace torvek {

// ---------------------------------------------------------------------------
// LineSource

bool LineSource::open(const std::string& path) {
  close();
  file_.clear();
  file_.open(path, std::ios::in | std::ios::binary);
  open_ = file_.is_open();
  inMemory_ = false;
  name_ = path;
  lineNumber_ = 0;
  return open_;
}

void LineSource::openText(std::string text) {
  close();
  text_ = std::move(text);
  textPos_ = 0;
  inMemory_ = open_ = true;
  lineNumber_ = 0;
  name_ = "(text)";
}

void LineSource::close() {
  if (file_.is_open()) file_.close();
  file_.clear();
  text_.clear();
  textPos_ = 0;
  open_ = inMemory_ = false;
}

bool LineSource::nextLine(std::string& line) {
  line.clear();
  if (!open_) return false;
  if (inMemory_) {
    if (textPos_ >= text_.size()) return false;
    size_t end = text_.find('\n', textPos_);
    if (end == std::string::npos) end = text_.size();
    line.assign(text_, textPos_, end - textPos_);
    textPos_ = end < text_.size() ? end + 1 : end;
  } else {
    if (!std::getline(file_, line)) return false;
  }
  // Files written on DOS machines end their lines with "\r\n".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return true;
}

// ---------------------------------------------------------------------------
// Free-format reads

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool isSeparator(char c) { return isBlank(c) || c == ',' || c == '/'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
struct Item {
  bool null = true;
  bool quoted = false;
  std::string text;  // the value; for a quoted value without its quotes
  std::string raw;   // as written in the input, for messages
  int line = 0;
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
    skipBlanksAndLines();
    if (afterValue_) {
      // The separator that ends the previous value: blanks, and at most one
      // comma with blanks around it.
      afterValue_ = false;
      if (peek() == ',') {
        ++pos_;
        skipBlanksAndLines();
      }
    }
    char c = peek();
    if (c == '/') {
      slashSeen_ = true;
      return false;
    }
    if (c == ',') {  // nothing before this comma: a null value
      ++pos_;
      item = Item{};
      item.line = source_.lineNumber();
      return true;
    }
    scanValue(item);
    afterValue_ = true;
    return true;
  }

  void countValue() { ++read_; }
  bool slashSeen() const { return slashSeen_; }
  // What follows the read on its last line (after the slash when one ended it).
  std::string_view rest() const {
    size_t p = slashSeen_ ? pos_ + 1 : pos_;
    return p < line_.size() ? std::string_view(line_).substr(p) : std::string_view();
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
      const bool nullRepeat = pos_ >= line_.size() || isSeparator(line_[pos_]);
      Item v;
      if (!nullRepeat) scanConstant(v);
      v.line = line;
      v.raw = line_.substr(begin, pos_ - begin);
      if (r == 0) fail(line, "'" + shown(v.raw) + "' HAS A REPEAT COUNT OF ZERO");
      if (r > std::numeric_limits<int32_t>::max()) fail(line, "'" + shown(v.raw) + "' HAS A REPEAT COUNT TOO LARGE");
      repeated_ = v;
      repeatLeft_ = r - 1;
      item = v;
      return;
    }
    scanConstant(item);
    item.line = line;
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
    item.text.clear();
    item.raw.assign(1, q);
    ++pos_;
    for (;;) {
      if (pos_ >= line_.size()) {
        fetchLine();
        continue;
      }
      char c = line_[pos_++];
      if (c == q) {
        if (pos_ < line_.size() && line_[pos_] == q) {
          item.text += q;
          item.raw += q;
          item.raw += q;
          ++pos_;
          continue;
        }
        item.raw += q;
        break;
      }
      item.text += c;
      item.raw += c;
    }
    if (pos_ < line_.size() && !isSeparator(line_[pos_])) {
      size_t end = pos_;
      while (end < line_.size() && !isSeparator(line_[end])) ++end;
      fail(line, "QUOTED TEXT " + shown(item.raw + line_.substr(pos_, end - pos_)) +
                     " IS NOT FOLLOWED BY A BLANK, COMMA OR SLASH");
    }
  }

  LineSource& source_;
  std::string_view group_;
  size_t wanted_;
  size_t read_ = 0;
  std::string line_;
  size_t pos_ = 0;
  bool afterValue_ = false;
  bool slashSeen_ = false;
  long long repeatLeft_ = 0;
  Item repeated_;
};

// Integer field: optional sign and digits, within 32 bits.
void storeInteger(const ItemScanner& scan, const Item& item, int32_t* target) {
  if (item.quoted) scan.fail(item.line, "QUOTED TEXT " + shown(item.raw) + " IS NOT A VALID INTEGER");
  const std::string& s = item.text;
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
// which Fortran list-directed input takes as 1.5E+3).
void storeReal(const ItemScanner& scan, const Item& item, double* target) {
  if (item.quoted) scan.fail(item.line, "QUOTED TEXT " + shown(item.raw) + " IS NOT A VALID NUMBER");
  const std::string& s = item.text;
  auto bad = [&]() { scan.fail(item.line, "'" + shown(s) + "' IS NOT A VALID NUMBER"); };
  std::string norm;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
  size_t mantissaDigits = 0;
  while (i < s.size() && isDigit(s[i])) norm += s[i++], ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    norm += s[i++];
    while (i < s.size() && isDigit(s[i])) norm += s[i++], ++mantissaDigits;
  }
  if (mantissaDigits == 0) bad();
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      bad();
    }
    norm += 'E';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) norm += s[i++], ++expDigits;
    if (expDigits == 0 || i != s.size()) bad();
  }
  errno = 0;
  double v = std::strtod(norm.c_str(), nullptr);
  // A value beyond the double range would poison the analysis; one below it
  // comes out as zero or a denormal, as in Fortran.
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
  Item item;
  if (restOfLine != nullptr) restOfLine->clear();
  size_t index = 0;
  for (const FreeTarget& target : targets) {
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
