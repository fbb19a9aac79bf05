#pragma once
// Free-format (list-directed) records of the input data file and of the two
// intermediate files the run reads back.
//
// One read takes as many values as its targets. It starts at the beginning of
// a new line and continues over as many lines as it needs; the rest of the
// last line used is skipped. Values are separated by blanks, a comma or the
// end of a line; blank lines are passed over. Two commas with nothing between
// them leave the target as it was (null value); a slash ends the read and
// leaves every target not yet read as it was. r*v is r copies of v, r* is r
// null values. Integers take a sign and digits only; reals take integers,
// decimals and E or D exponents; text may be quoted with apostrophes or
// double quotes (and must be when it holds blanks, commas or slashes).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace torvek {

// A text file read line by line, counting lines so errors can name them.
class LineSource {
 public:
  bool open(const std::string& path);  // false when it cannot be opened
  void openText(std::string text);     // reads from memory (tests)
  void close();
  bool isOpen() const { return open_; }
  // Next line without its end-of-line (a trailing '\r' is dropped); false at end of file.
  bool nextLine(std::string& line);
  // The same as a view into the source's text, valid until the source is
  // closed or opened again.
  bool nextLine(std::string_view& line);
  int lineNumber() const { return lineNumber_; }  // of the line last returned
  const std::string& name() const { return name_; }

 private:
  std::string text_;  // the whole file
  size_t textPos_ = 0;
  bool open_ = false;
  int lineNumber_ = 0;
  std::string name_;
};

// Where one value of a read goes.
using FreeTarget = std::variant<int32_t*, double*, std::string*>;

// Reads one free-format read into `targets`. `group` names the record group
// for messages (e.g. "WALL GEOMETRY RECORD"). A value that does not suit its
// field, or the end of the file before the read has all its values, throws
// RunStop (Kind::EndRun) with a message naming the group, the line number and
// the problem.
void readFree(LineSource& source, std::string_view group, std::span<const FreeTarget> targets);
inline void readFree(LineSource& source, std::string_view group, std::initializer_list<FreeTarget> targets) {
  readFree(source, group, std::span<const FreeTarget>(targets.begin(), targets.size()));
}

// Reads the next line as fixed-column text (the title record): the first
// `width` characters, blank-padded to `width`. End of file throws as above.
std::string readFixedText(LineSource& source, std::string_view group, size_t width);

}  // namespace torvek
