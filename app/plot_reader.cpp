/*
 * Reads a plot file of one or more problems into PlotFileContents, stopping at the first record
 * that does not fit. Lines holds every line of the file and a cursor, and the readers take lines
 * from it in order, using peekCount, the number of free-format values on the next line, to decide
 * which block comes next. Each problem is an optional earth-pressure block, an optional p-y block
 * and a results block. Free-format records go through freeRecord and fixed-column rows through
 * fixedRow, and both throw ReadError. readPlotFile turns that error into a message and line number
 * and keeps the problems already read.
 */
#include "plot_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace torvek_app {

// Splits on blanks, tabs, commas and carriage returns, so several separators in a row give no
// empty values: "1.5, 3*2 x" yields 1.5, 2, 2, 2 and x.
std::vector<std::string> freeFormatValues(const std::string& line) {
  std::vector<std::string> values;
  std::string token;
  auto flush = [&]() {
    if (token.empty()) return;
    // r*v: r copies of v.
    const size_t star = token.find('*');
    // A repeat needs digits before the star and text after it, so "*5", "3*" and "a*5" stay single
    // tokens. A count of six or more digits is also kept as text.
    if (star != std::string::npos && star > 0 && star + 1 < token.size()) {
      const std::string r = token.substr(0, star);
      bool digits = true;
      for (char c : r) digits = digits && c >= '0' && c <= '9';
      if (digits && r.size() < 6) {
        // A count of 0, as in "0*7", adds no value at all.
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
  // Flushes the last token, since a line need not end with a separator.
  flush();
  return values;
}

// Accepts Fortran-style reals: the exponent letter may be D, d, e or E. Any character other than a
// digit, '.', a sign or an exponent letter fails at once, and strtod must then consume the whole
// rewritten text.
bool parseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  std::string s;
  s.reserve(text.size() + 1);
  bool mantissaDigit = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == 'D' || c == 'd') c = 'E';
    if (c == 'e') c = 'E';
    // A three-digit exponent drops its letter: 1.2345-100 is 1.2345E-100.
    if ((c == '+' || c == '-') && i > 0 && mantissaDigit && s.back() != 'E' && s.find('E') == std::string::npos) {
      s += 'E';
    }
    if (c >= '0' && c <= '9') mantissaDigit = true;
    else if (c != '.' && c != '+' && c != '-' && c != 'E') return false;
    s += c;
  }
  // errno is cleared because strtod sets it only on a range error, and a leftover value would be
  // misread below.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Both rules must hold: strtod consumed every character, and at least one digit was seen.
  if (end != s.c_str() + s.size() || !mantissaDigit) return false;
  // An overflow returns a huge value and is rejected, so 1.0D400 fails. An underflow returns a
  // value of magnitude below 1 and is kept, so 1.0D-400 reads as a tiny value or zero.
  if (errno == ERANGE && std::fabs(v) > 1.0) return false;
  value = v;
  return true;
}

namespace {

// Takes an optional sign and one to nine digits; the nine-digit limit keeps atoi within int range.
// A lone sign, an empty text or a blank field fails.
bool parseInteger(const std::string& text, int& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size() || text.size() - i > 9) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  value = std::atoi(text.c_str());
  return true;
}

// Thrown by the readers below for a missing or malformed record; readPlotFile catches it and
// records its message.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Lines {
 public:
  // Reads the stream to its end up front and drops a trailing carriage return from each line, so
  // the readers can look ahead without touching the stream.
  explicit Lines(std::istream& in) {
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines_.push_back(l);
    }
  }
  bool atEnd() const { return next_ >= lines_.size(); }
  // peek has no end check, so callers test atEnd first, as peekCount does.
  const std::string& peek() const { return lines_[next_]; }
  // Number of free-format values on the next line (0 at the end of the file).
  size_t peekCount() const { return atEnd() ? 0 : freeFormatValues(peek()).size(); }
  const std::string& take(const char* what) {
    if (atEnd()) throw ReadError(std::string("the file ends where ") + what + " was expected");
    return lines_[next_++];
  }
  // next_ is already past the line last taken, so it equals that line's 1-based number: after
  // lines_[0] is taken it is 1.
  int lineNumber() const { return static_cast<int>(next_); }  // of the line last taken

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// A free-format record of `kinds` values: 'i' an integer, 'r' a real.
std::vector<double> freeRecord(Lines& lines, const char* kinds, const char* what) {
  // The value count is checked before any value is parsed, so a record with an extra value fails
  // as a whole.
  const std::vector<std::string> v = freeFormatValues(lines.take(what));
  const std::string k(kinds);
  if (v.size() != k.size()) {
    throw ReadError(std::string(what) + ": " + std::to_string(v.size()) + " values where " +
                    std::to_string(k.size()) + " belong");
  }
  std::vector<double> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    // Integer fields are stored as doubles and cast back to int by the callers.
    if (k[i] == 'i') {
      int n = 0;
      if (!parseInteger(v[i], n)) throw ReadError(std::string(what) + ": '" + v[i] + "' is not an integer");
      out[i] = n;
    } else if (!parseNumber(v[i], out[i])) {
      throw ReadError(std::string(what) + ": '" + v[i] + "' is not a number");
    }
  }
  return out;
}

// A fixed-column row: `count` fields, field i spanning widths[i] columns
// (its leading blanks included); 'i' integer fields, 'r' real fields. The
// line may end after the last field.
std::vector<double> fixedRow(Lines& lines, const std::vector<int>& widths, const char* kinds, const char* what) {
  const std::string& line = lines.take(what);
  std::vector<double> out;
  size_t col = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    // A short line fails at the first field it cuts off. With kPressureRow, a 100-column line
    // holds seven full fields and fails at field 8, which would need 112 columns.
    if (col + static_cast<size_t>(widths[i]) > line.size()) {
      throw ReadError(std::string(what) + ": the line ends before field " + std::to_string(i + 1));
    }
    std::string field = line.substr(col, static_cast<size_t>(widths[i]));
    col += static_cast<size_t>(widths[i]);
    // Only leading blanks are stripped. A trailing blank inside a field reaches the parser and
    // fails, and an all-blank field becomes empty and fails too.
    const size_t b = field.find_first_not_of(' ');
    field = b == std::string::npos ? std::string() : field.substr(b);
    // Fortran fills a field with asterisks when its value does not fit the width.
    if (field.find('*') != std::string::npos) {
      throw ReadError(std::string(what) + ": field " + std::to_string(i + 1) + " overflowed (" + field + ")");
    }
    double v = 0.0;
    if (kinds[i] == 'i') {
      int n = 0;
      if (!parseInteger(field, n)) throw ReadError(std::string(what) + ": '" + field + "' is not an integer");
      v = n;
    } else if (!parseNumber(field, v)) {
      throw ReadError(std::string(what) + ": '" + field + "' is not a number");
    }
    out.push_back(v);
  }
  // Trailing blanks are allowed, but any other character after the last field counts as an extra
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

// A one-value record, which must be 0, marks a problem with no generated earth pressure. Otherwise
// a two-value record gives the row count first, its second value is unused, and that many
// nine-value rows follow.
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

// Point records list y before p. Curve headers and point records both hold two values, so only a
// three-value line (the results header) or the end of the file can cut the block short. A curve
// cut inside its points is kept with the points read so far, and its pointCount stays as the
// header gave it.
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
// that many support rows, then the wales option record, then one wale row per support if the
// option is positive.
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
  // This is checked only after results are known to follow, so a failure record with a negative
  // count is accepted.
  if (res.resultStationCount < 0) throw ReadError("negative station count in the results header");
  for (int s = 0; s < res.resultStationCount; ++s) {
    const auto r = fixedRow(lines, kStationRow, "rrrrrrr", "a station row");
    res.stations.push_back(StationPlotRow{r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
  }
  // The tie-back group always comes before the strut group, and each has its own count record even
  // when that count is zero.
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
        // Two values on the line after the earth-pressure block mark the p-y count record; three
        // would be the results header.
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
