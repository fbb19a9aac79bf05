/*
 * Reads a plot file of one or more problems into PlotFileContents; it also provides the
 * free-format splitter and the number parser to other code. Lines loads the stream once and hands
 * out string_view lines. scanFreeValues slices a line's values in place into a FreeValues, which
 * peekCount uses to choose the next block and freeRecord turns into a fixed-size Record.
 * Fixed-column rows go through fixedRow. A ReadError stops readPlotFile, which keeps the problems
 * finished so far and records the message and line.
 */
#include "plot_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace torvek_app {

// Splits on blanks, tabs, commas and carriage returns and expands r*v, so "2*0.5,1" yields 0.5,
// 0.5 and 1. Tokens such as "*5", "3*" and "x*5" stay as they are.
std::vector<std::string> freeFormatValues(const std::string& line) {
  std::vector<std::string> values;
  std::string token;
  auto flush = [&]() {
    if (token.empty()) return;
    // r*v: r copies of v.
    const size_t star = token.find('*');
    if (star != std::string::npos && star > 0 && star + 1 < token.size()) {
      const std::string r = token.substr(0, star);
      bool digits = true;
      for (char c : r) digits = digits && c >= '0' && c <= '9';
      // A count of six or more digits is kept as text rather than expanded, and a count of 0 adds
      // nothing.
      if (digits && r.size() < 6) {
        for (int i = std::atoi(r.c_str()); i > 0; --i) values.push_back(token.substr(star + 1));
        token.clear();
        return;
      }
    }
    values.push_back(token);
    token.clear();
  };
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      flush();
    } else {
      token += c;
    }
  }
  flush();
  return values;
}

namespace {

// The number as std::from_chars reads it (never through the locale): the
// exponent letter D or d, or none before a three-digit exponent's sign,
// becomes E; a leading '+' is dropped.
bool parseNumberView(std::string_view text, double& value) {
  // The 120-character limit keeps the copy inside s: at most one E is inserted, so n never exceeds
  // 121.
  if (text.empty() || text.size() > 120) return false;
  char s[128];
  size_t n = 0;
  bool mantissaDigit = false, exponentSeen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == 'D' || c == 'd' || c == 'e') c = 'E';
    // Only one exponent is allowed, and only after a mantissa digit, so "E5" and "1E2E3" fail.
    if (c == 'E') {
      if (exponentSeen || !mantissaDigit) return false;
      exponentSeen = true;
    } else if (c == '+' || c == '-') {
      // A three-digit exponent drops its letter: 1.2345-100 is 1.2345E-100.
      if (i > 0 && !exponentSeen && mantissaDigit) {
        s[n++] = 'E';
        exponentSeen = true;
      } else if (i > 0 && s[n - 1] != 'E') {
        return false;
      }
      // from_chars accepts no '+', so a leading or exponent plus is dropped: +1.5E+03 is read as
      // 1.5E03.
      if (c == '+') continue;
    } else if (c >= '0' && c <= '9') {
      // Only digits before the exponent count toward the digit a number needs.
      if (!exponentSeen) mantissaDigit = true;
    } else if (c != '.') {
      return false;
    }
    s[n++] = c;
  }
  if (!mantissaDigit) return false;
  double v = 0.0;
  const auto r = std::from_chars(s, s + n, v);
  if (r.ptr != s + n) return false;
  // from_chars reports both overflow and underflow this way and leaves v unchanged, so the sign
  // after E decides the case. For example, -1.0D-400 gives -0.0 and 1.0D400 fails.
  if (r.ec == std::errc::result_out_of_range) {
    // beyond the range: too small reads as zero, too large is no number
    const char* e = std::find(s, s + n, 'E');
    if (e == s + n || e[1] != '-') return false;
    v = s[0] == '-' ? -0.0 : 0.0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  value = v;
  return true;
}

}  // namespace

// The readers in this file call parseNumberView on views directly; this wrapper takes a string.
bool parseNumber(const std::string& text, double& value) { return parseNumberView(text, value); }

namespace {

// Takes an optional sign and one to nine digits, building the value by hand; nine digits keep v at
// or below 999999999, inside int. A lone sign or an empty field fails.
bool parseInteger(std::string_view text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > 9) return false;
  int v = 0;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    v = v * 10 + (text[k] - '0');
  }
  value = negative ? -v : v;
  return true;
}

// The values of a free-format record as views into the line, r*v counted
// r times; at most kMax are kept, the count goes on.
struct FreeValues {
  // Only the first kMax values are stored, but count keeps growing, so a line of 20 values reports
  // 20 and still fails the count check in freeRecord.
  static constexpr size_t kMax = 16;
  std::string_view value[kMax];
  size_t count = 0;
};

// The views placed in out point into the line's storage and last only as long as it does.
void scanFreeValues(std::string_view line, FreeValues& out) {
  out.count = 0;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '\r') ++end;
    std::string_view token = line.substr(i, end - i);
    i = end;
    size_t repeat = 1;
    // r*v: r copies of v.
    const size_t star = token.find('*');
    // star < 6 limits the count to five digits. r is built before the digit check but is used only
    // when every character before the star is a digit.
    if (star != std::string_view::npos && star > 0 && star + 1 < token.size() && star < 6) {
      bool digits = true;
      size_t r = 0;
      for (size_t k = 0; k < star; ++k) {
        digits = digits && token[k] >= '0' && token[k] <= '9';
        r = r * 10 + static_cast<size_t>(token[k] - '0');
      }
      if (digits) {
        repeat = r;
        token = token.substr(star + 1);
      }
    }
    // Storing stops at kMax while counting goes on: "100*0" gives a count of 100 with 16 views.
    for (size_t k = 0; k < repeat; ++k, ++out.count)
      if (out.count < FreeValues::kMax) out.value[out.count] = token;
  }
}

// Carries the message readPlotFile reports; the readers below throw it.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file read once into memory, its lines as views into it.
class Lines {
 public:
  // The lines are views into text_, so text_ must not change after this loop. A final newline adds
  // no empty last line, and a last line without one is still kept: "a\nb\n" and "a\nb" both give
  // two lines.
  explicit Lines(std::istream& in) {
    std::ostringstream all;
    all << in.rdbuf();
    text_ = all.str();
    std::string_view t(text_);
    size_t pos = 0;
    while (pos < t.size()) {
      size_t end = t.find('\n', pos);
      if (end == std::string_view::npos) end = t.size();
      std::string_view l = t.substr(pos, end - pos);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      lines_.push_back(l);
      pos = end + 1;
    }
  }
  bool atEnd() const { return next_ >= lines_.size(); }
  // There is no end check here; peekCount and the readers test atEnd first.
  std::string_view peek() const { return lines_[next_]; }
  // Number of free-format values on the next line (0 at the end of the file).
  size_t peekCount() const {
    if (atEnd()) return 0;
    FreeValues v;
    scanFreeValues(peek(), v);
    return v.count;
  }
  std::string_view take(const char* what) {
    if (atEnd()) throw ReadError(std::string("the file ends where ") + what + " was expected");
    return lines_[next_++];
  }
  // next_ is already past the line last taken, so it equals that line's 1-based number.
  int lineNumber() const { return static_cast<int>(next_); }  // of the line last taken

 private:
  std::string text_;
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
};

// A free-format record of `kinds` values: 'i' an integer, 'r' a real.
struct Record {
  // Sized to kMax. freeRecord checks the count first, so only the first entries, as many as the
  // kinds string names, are set, and Record out{} zeroes the rest.
  double v[FreeValues::kMax];
  double operator[](size_t i) const { return v[i]; }
};

Record freeRecord(Lines& lines, const char* kinds, const char* what) {
  FreeValues v;
  scanFreeValues(lines.take(what), v);
  const std::string_view k(kinds);
  // The check uses the full count, so storage stopping at kMax never hides an extra value.
  if (v.count != k.size()) {
    throw ReadError(std::string(what) + ": " + std::to_string(v.count) + " values where " + std::to_string(k.size()) +
                    " belong");
  }
  Record out{};
  for (size_t i = 0; i < v.count; ++i) {
    if (k[i] == 'i') {
      int n = 0;
      if (!parseInteger(v.value[i], n))
        throw ReadError(std::string(what) + ": '" + std::string(v.value[i]) + "' is not an integer");
      out.v[i] = n;
    } else if (!parseNumberView(v.value[i], out.v[i])) {
      throw ReadError(std::string(what) + ": '" + std::string(v.value[i]) + "' is not a number");
    }
  }
  return out;
}

// A fixed-column row: `count` fields, field i spanning widths[i] columns
// (its leading blanks included); 'i' integer fields, 'r' real fields. The
// line may end after the last field.
std::vector<double> fixedRow(Lines& lines, const std::vector<int>& widths, const char* kinds, const char* what) {
  const std::string_view line = lines.take(what);
  std::vector<double> out;
  out.reserve(widths.size());
  size_t col = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    // A short line fails at the first field it cuts off. With kStationRow, a 90-column line holds
    // six fields and fails at field 7, which would need 98 columns.
    if (col + static_cast<size_t>(widths[i]) > line.size()) {
      throw ReadError(std::string(what) + ": the line ends before field " + std::to_string(i + 1));
    }
    std::string_view field = line.substr(col, static_cast<size_t>(widths[i]));
    col += static_cast<size_t>(widths[i]);
    // Only leading blanks are removed: a blank field becomes empty and fails to parse, and a
    // trailing blank inside a field fails too.
    const size_t b = field.find_first_not_of(' ');
    field = b == std::string_view::npos ? std::string_view() : field.substr(b);
    // Fortran fills a field with asterisks when its value does not fit the width.
    if (field.find('*') != std::string_view::npos) {
      throw ReadError(std::string(what) + ": field " + std::to_string(i + 1) + " overflowed (" + std::string(field) +
                      ")");
    }
    double v = 0.0;
    if (kinds[i] == 'i') {
      int n = 0;
      if (!parseInteger(field, n))
        throw ReadError(std::string(what) + ": '" + std::string(field) + "' is not an integer");
      v = n;
    } else if (!parseNumberView(field, v)) {
      throw ReadError(std::string(what) + ": '" + std::string(field) + "' is not a number");
    }
    out.push_back(v);
  }
  // Trailing blanks are allowed; any other character after the last field counts as an extra
  // value.
  if (line.find_first_not_of(' ', col) != std::string::npos) {
    throw ReadError(std::string(what) + ": more values than the row holds");
  }
  return out;
}

// Earth-pressure rows: (10(2X,E12.5)) with nine values.
const std::vector<int> kPressureRow(9, 14);
// Station rows: (7(1X,1P,E13.4)).
const std::vector<int> kStationRow(7, 14);
// Support rows: (1X,I5,2X,I5,2X,1P,E12.3,8(2X,1P,E15.4)), ten values for a
// tie-back or strut, five for a wale.
const std::vector<int> kSupportRow = {6, 7, 14, 17, 17, 17, 17, 17, 17, 17};
// Each width includes the blanks before its field: 1X,I5 is 6, 2X,I5 is 7, 2X,E12.3 is 14 and
// 2X,E15.4 is 17.
const std::vector<int> kWaleRow = {6, 7, 14, 17, 17};

// A one-value record, which must be 0, marks no generated earth pressure. Otherwise a two-value
// record gives the row count first, its second value is unused, and that many nine-value rows
// follow.
void readEarthPressure(Lines& lines, EarthPressurePlot& ep) {
  ep.present = true;
  if (lines.peekCount() == 1) {
    const auto r = freeRecord(lines, "i", "the earth-pressure record");
    if (r[0] != 0) throw ReadError("the earth-pressure record of one value must be 0");
    return;
  }
  const auto head = freeRecord(lines, "ii", "the earth-pressure count record");
  ep.generated = true;
  const int n = static_cast<int>(head[0]);
  if (n < 0) throw ReadError("negative earth-pressure row count");
  for (int i = 0; i < n; ++i) ep.rows.push_back(fixedRow(lines, kPressureRow, "rrrrrrrrr", "an earth-pressure row"));
}

// Point records list y before p. Only a three-value line, the results header, or the end of the
// file can cut the block short, because curve headers and points hold two values. A cut curve
// keeps the points read so far and the pointCount from its header.
void readPyCurves(Lines& lines, PyCurvePlotBlock& py) {
  py.present = true;
  const auto head = freeRecord(lines, "ii", "the p-y count record");
  py.unitsCode = static_cast<int>(head[0]);
  py.count = static_cast<int>(head[1]);
  for (int k = 0; k < py.count; ++k) {
    // A run that stops while reading curves goes straight to its results block.
    if (lines.atEnd() || lines.peekCount() == 3) {
      py.truncated = true;
      return;
    }
    PyCurvePlot c;
    const auto h = freeRecord(lines, "ri", "a p-y curve header");
    c.position = h[0];
    c.pointCount = static_cast<int>(h[1]);
    for (int j = 0; j < c.pointCount; ++j) {
      if (lines.atEnd() || lines.peekCount() == 3) {
        py.truncated = true;
        py.curves.push_back(c);
        return;
      }
      const auto pt = freeRecord(lines, "rr", "a p-y point record");
      c.y.push_back(pt[0]);
      c.p.push_back(pt[1]);
    }
    py.curves.push_back(std::move(c));
  }
}

// A count of zero or less ends the group with no wales option record. Otherwise the group holds
// that many support rows, then the option record, then one wale row per support if the option is
// positive.
void readSupportGroup(Lines& lines, SupportGroupPlot& g, const char* countWhat) {
  g.count = static_cast<int>(freeRecord(lines, "i", countWhat)[0]);
  if (g.count <= 0) return;
  for (int i = 0; i < g.count; ++i) {
    const auto r = fixedRow(lines, kSupportRow, "iirrrrrrrr", "a support row");
    SupportPlotRow s;
    s.number = static_cast<int>(r[0]);
    s.station = static_cast<int>(r[1]);
    s.depth = r[2];
    s.spacing = r[3];
    s.area = r[4];
    s.angle = r[5];
    s.HF = r[6];
    s.FS = r[7];
    s.FA = r[8];
    s.prestress = r[9];
    g.rows.push_back(s);
  }
  g.walesOption = static_cast<int>(freeRecord(lines, "i", "the wales option record")[0]);
  if (g.walesOption <= 0) return;
  for (int i = 0; i < g.count; ++i) {
    const auto r = fixedRow(lines, kWaleRow, "iirrr", "a wale row");
    g.wales.push_back(WalePlotRow{static_cast<int>(r[0]), static_cast<int>(r[1]), r[2], r[3], r[4]});
  }
}

void readResults(Lines& lines, ResultsPlotBlock& res) {
  const auto head = freeRecord(lines, "iii", "the results header");
  res.plotIndicator = static_cast<int>(head[0]);
  res.resultStationCount = static_cast<int>(head[1]);
  res.unitsCode = static_cast<int>(head[2]);
  // A leading 0 is the failure record, unless station rows follow (a closed
  // problem of stage option 0 also leads with 0).
  res.hasResults = res.plotIndicator != 0 || (res.resultStationCount > 0 && lines.peekCount() == 7);
  if (!res.hasResults) return;
  // This is checked only once results are known to follow, so a failure record with a negative
  // count is accepted.
  if (res.resultStationCount < 0) throw ReadError("negative station count in the results header");
  for (int s = 0; s < res.resultStationCount; ++s) {
    const auto r = fixedRow(lines, kStationRow, "rrrrrrr", "a station row");
    res.stations.push_back(StationPlotRow{r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
  }
  // Tie-backs always come before struts, and each group has its own count record even when that
  // count is zero.
  readSupportGroup(lines, res.tieBacks, "the tie-back count record");
  readSupportGroup(lines, res.struts, "the strut count record");
}

}  // namespace

PlotFileContents readPlotFile(std::istream& in) {
  PlotFileContents out;
  Lines lines(in);
  try {
    // Each pass reads one problem; the loop ends only at the end of the file or at the first
    // ReadError.
    while (!lines.atEnd()) {
      ProblemPlot pb;
      // A problem that stopped before its earth pressure has its results
      // block alone.
      if (lines.peekCount() != 3) {
        readEarthPressure(lines, pb.earthPressure);
        // Two values after the earth-pressure block mark the p-y count record; three would be the
        // results header.
        if (lines.peekCount() == 2) readPyCurves(lines, pb.pyCurves);
      }
      readResults(lines, pb.results);
      out.problems.push_back(std::move(pb));
    }
  } catch (const ReadError& e) {
    // Problems completed before the error stay in out.problems; the one being read is dropped.
    out.error = e.what();
    out.errorLine = lines.lineNumber();
  }
  return out;
}

}  // namespace torvek_app
