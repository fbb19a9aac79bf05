/*
 * Reads the pressure-profile and p-y curve files, whose records are free-format lines of numbers.
 * nextRecord gives each reader the next non-blank record. Each reader stops at the first problem,
 * leaving error set and keeping the rows or curves read so far.
 */
#include "intermediate_readers.h"

#include <cstdlib>

#include "plot_reader.h"

namespace torvek_app {

namespace {

// The values of the next non-empty free-format record, as numbers.
bool nextRecord(std::istream& in, std::vector<double>& values, int& lineNo, std::string& error) {
  std::string line;
  // Blank lines are skipped but still counted, so lineNo is the 1-based number of the line
  // returned. At the end of the stream the function returns false with error untouched, which lets
  // callers tell an early end from a bad value.
  while (std::getline(in, line)) {
    ++lineNo;
    const auto fields = freeFormatValues(line);
    if (fields.empty()) continue;
    values.clear();
    for (const auto& f : fields) {
      double x = 0.0;
      if (!parseNumber(f, x)) {
        error = "line " + std::to_string(lineNo) + ": '" + f + "' is not a number";
        return false;
      }
      values.push_back(x);
    }
    return true;
  }
  return false;
}

}  // namespace

PressureProfileFile readPressureProfileFile(std::istream& in) {
  PressureProfileFile f;
  std::vector<double> v;
  int lineNo = 0;
  if (!nextRecord(in, v, lineNo, f.error)) {
    if (f.error.empty()) f.error = "the file is empty";
    return f;
  }
  if (v.size() != 1 || v[0] < 0) {
    f.error = "line " + std::to_string(lineNo) + ": the first record must hold the row count alone";
    return f;
  }
  // The count is read as a double and truncated, so 2.7 gives 2 rows.
  const long n = static_cast<long>(v[0]);
  for (long k = 0; k < n; ++k) {
    if (!nextRecord(in, v, lineNo, f.error)) {
      if (f.error.empty()) f.error = "the file ends after " + std::to_string(k) + " of " + std::to_string(n) + " rows";
      return f;
    }
    if (v.size() != 13) {
      f.error =
          "line " + std::to_string(lineNo) + ": a profile row holds 13 values, this one " + std::to_string(v.size());
      return f;
    }
    ProfileFileRow row;
    row.depth = v[0];
    // The thirteen values are the depth followed by twelve columns.
    row.columns.assign(v.begin() + 1, v.end());
    f.rows.push_back(std::move(row));
  }
  return f;
}

PyCurveFile readPyCurveFile(std::istream& in) {
  PyCurveFile f;
  std::vector<double> v;
  int lineNo = 0;
  if (!nextRecord(in, v, lineNo, f.error)) {
    if (f.error.empty()) f.error = "the file is empty";
    return f;
  }
  if (v.size() != 1) {
    f.error = "line " + std::to_string(lineNo) + ": the first record must hold the curve count alone";
    return f;
  }
  f.count = static_cast<int>(v[0]);
  // A negative count reads no curves and leaves error empty.
  for (int k = 0; k < f.count; ++k) {
    if (!nextRecord(in, v, lineNo, f.error)) {
      if (f.error.empty())
        f.error = "the file ends after " + std::to_string(k) + " of " + std::to_string(f.count) + " curves";
      return f;
    }
    if (v.size() != 2 || v[1] < 0) {
      f.error = "line " + std::to_string(lineNo) + ": a curve header holds a position and a point count";
      return f;
    }
    PyFileCurve c;
    c.position = v[0];
    const int m = static_cast<int>(v[1]);
    for (int j = 0; j < m; ++j) {
      if (!nextRecord(in, v, lineNo, f.error) || v.size() != 3) {
        if (f.error.empty()) f.error = "line " + std::to_string(lineNo) + ": a point record holds an index, p and y";
        return f;
      }
      // Each point record holds an index, which is dropped, then p, then y.
      c.p.push_back(v[1]);
      c.y.push_back(v[2]);
    }
    f.curves.push_back(std::move(c));
  }
  return f;
}

}  // namespace torvek_app
