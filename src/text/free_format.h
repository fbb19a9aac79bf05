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
#include <vector>

namespace torvek {

// The longest line read, in characters (end of line not counted). Input
// records are short; the cap keeps a file without line ends from taking all
// memory. A longer line ends the run with a message naming the line.
inline constexpr size_t kMaxLineLength = 65536;

using FreeTarget = std::variant<int32_t*, double*, std::string*>;

// One completed read, as an observer of a LineSource sees it: the values are
// in the targets (null values and values after a slash keep what the target
// held before); `given[i]` says whether target i received a value from the
// input. `rest` is what stands on the last line used after the read's last
// value (or after its slash), which the read skips.
struct FreeRead {
  std::string_view group;
  int firstLine = 0;  // line of the first value (or of the slash)
  int lastLine = 0;   // last line used
  std::span<const FreeTarget> targets;
  std::vector<bool> given;
  bool slash = false;
  std::string_view rest;
};

// Sees every read of a LineSource it is attached to, after the read has
// stored its values; reads that fail are not seen. Front ends use it to show
// what the readers took from a deck (`torvek check`); the analysis never
// attaches one.
class FreeReadObserver {
 public:
  virtual ~FreeReadObserver() = default;
  virtual void onRead(const FreeRead& read) = 0;
};

// A text file read line by line, counting lines so errors can name them.
class LineSource {
 public:
  bool open(const std::string& path);  // false when it cannot be opened
  void openText(std::string text);     // reads from memory (tests)
  // Reads from memory under a file's name (an intermediate file kept in
  // memory), so that messages name it as they would the file.
  void openText(std::string text, std::string name);
  void close();
  bool isOpen() const { return open_; }
  // Next line without its end-of-line (a trailing '\r' is dropped); false at end of file.
  bool nextLine(std::string& line);
  // The same as a view into the source's text, valid until the source is
  // closed or opened again.
  bool nextLine(std::string_view& line);
  int lineNumber() const { return lineNumber_; }  // of the line last returned
  const std::string& name() const { return name_; }
  // The observer stays attached when the source is opened again.
  void setObserver(FreeReadObserver* observer) { observer_ = observer; }
  FreeReadObserver* observer() const { return observer_; }

 private:
  FreeReadObserver* observer_ = nullptr;
  std::string text_;  // the whole file (up to the first line over the length cap)
  size_t textPos_ = 0;
  bool open_ = false;
  int lineNumber_ = 0;
  std::string name_;
};

// Where one value of a read goes: FreeTarget, above.

// Reads one free-format read into `targets`. `group` names the record group
// for messages (e.g. "WALL GEOMETRY RECORD"). A value that does not suit its
// field, or the end of the file before the read has all its values, throws
// RunStop (Kind::EndRun) with a message naming the group, the line number and
// the problem.
void readFree(LineSource& source, std::string_view group, std::span<const FreeTarget> targets);
inline void readFree(LineSource& source, std::string_view group, std::initializer_list<FreeTarget> targets) {
  readFree(source, group, std::span<const FreeTarget>(targets.begin(), targets.size()));
}

// The same read, also handing back what follows the read's last value on its
// last line (the text the engine skips; front ends keep it as a comment).
void readFree(LineSource& source, std::string_view group, std::span<const FreeTarget> targets, std::string* restOfLine);

// Reads the next line as fixed-column text (the title record): the first
// `width` characters, blank-padded to `width`. End of file throws as above.
std::string readFixedText(LineSource& source, std::string_view group, size_t width);

}  // namespace torvek
