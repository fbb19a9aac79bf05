#pragma once
// The one writer of report, monitor and plot lines.
//
// A layout is the Fortran format of the line, written exactly as the system
// defines it, with or without its outer parentheses:
//     "(/6X,'Stage No :',I2,2X,A70)"     "5X,73('=')"
// Quoted texts may use apostrophes or double quotes. The writer follows
// Fortran formatted-output rules (nX, 'text', Iw, Iw.m, Fw.d, Ew.d, Dw.d, kP
// scale factor that also scales F fields until changed, Aw, A, Lw, /,
// trailing \ to leave the line open, r(...) groups and repeat counts, reuse of
// the layout from its last group when values remain, early end at the first
// field that needs a value, asterisks on overflow, three-digit exponents
// without the letter). Each distinct layout text is parsed once.
//
// Points worth knowing when writing a layout:
//  - nX (and TRn) only moves the column: blanks appear when something is
//    written after them in the same write, so a line never ends in blanks made
//    by X, not even before '\'. Write trailing blanks as quoted text or with
//    writeBlanks.
//  - A text shorter than its Aw field is padded with blanks on the right (the
//    fixed-length texts of the report: titles, names, labels); a longer one is
//    cut to its first w characters. A prints the text at its own length.
//  - The scale factor kP holds from where it stands to the end of the write,
//    across the reuse of the layout, and scales F fields as well as E and D;
//    0P ends it. SP prints '+' on positive numbers until S or SS.
//  - A negative value keeps its sign when it rounds to zero ("-0.000").
//    Numbers are rounded correctly from the exact binary value (halves to even).
//  - The line is left open only when the '\' is reached: a write that ends
//    early at a field without a value closes its line.
//  - Also understood: Tn, TLn, ':', BN/BZ (ignored), SP/SS/S, nH text, Ew.dEe,
//    Iw.m, I0 and F0.d, '$' as a synonym of '\'.
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace torvek {

// A Fortran LOGICAL value for an Lw field (kept apart from int so that a
// pointer or a number never turns into one by accident).
struct Logical {
  bool value;
};

// One value handed to a layout.
class FieldValue {
 public:
  enum class Kind : unsigned char { Integer, Real, Text, Logical };
  FieldValue(int v) : kind_(Kind::Integer), i_(v) {}
  FieldValue(long v) : kind_(Kind::Integer), i_(v) {}
  FieldValue(long long v) : kind_(Kind::Integer), i_(v) {}
  FieldValue(double v) : kind_(Kind::Real), d_(v) {}
  FieldValue(const char* s) : kind_(Kind::Text), s_(s) {}
  FieldValue(std::string_view s) : kind_(Kind::Text), s_(s) {}
  FieldValue(const std::string& s) : kind_(Kind::Text), s_(s) {}
  FieldValue(Logical b) : kind_(Kind::Logical), i_(b.value ? 1 : 0) {}

  Kind kind() const { return kind_; }
  long long integer() const { return kind_ == Kind::Integer || kind_ == Kind::Logical ? i_ : 0; }
  double real() const { return kind_ == Kind::Real ? d_ : 0.0; }
  std::string_view text() const { return kind_ == Kind::Text ? s_ : std::string_view(); }
  bool logical() const { return kind_ == Kind::Logical && i_ != 0; }

 private:
  Kind kind_;
  // One value per kind; a list of values is built for every write, so it is
  // kept small.
  union {
    long long i_;
    double d_;
    std::string_view s_;  // valid for the duration of the write only
  };
};

// The text one write produces: complete lines each end in '\n'; when the
// layout ends with '\' the last line is left open (no '\n' after it) and
// `leftOpen` is set.
struct FormattedText {
  std::string text;
  bool leftOpen = false;
};

// Formats `values` through `layout`. Throws std::invalid_argument for a layout
// the writer cannot parse (a programming error, never an input error) and
// when a value's kind does not suit its field.
FormattedText formatLayout(std::string_view layout, std::span<const FieldValue> values);
inline FormattedText formatLayout(std::string_view layout, std::initializer_list<FieldValue> values = {}) {
  return formatLayout(layout, std::span<const FieldValue>(values.begin(), values.size()));
}

// Parses `layout` (or takes it from the cache of parsed layouts) and throws
// std::invalid_argument as formatLayout does when it cannot be parsed.
void checkLayout(std::string_view layout);

// What an analysis that keeps its results in memory wants from a channel
// besides (or instead of) its text.
//  - A RecordTap sees the values of every write and free record, as given,
//    at full precision (the plot-data file's records, without formatting).
//  - A LineWatch picks the few writes whose lines it wants to see as text
//    (messages, warnings, the end of the run) by their layout and text
//    values; only those are formatted when the channel discards its text.
class RecordTap {
 public:
  virtual ~RecordTap() = default;
  virtual void onRecord(std::span<const FieldValue> values) = 0;
};
class LineWatch {
 public:
  virtual ~LineWatch() = default;
  virtual bool wants(std::string_view layout, std::span<const FieldValue> values) = 0;
  virtual void onLine(std::string_view line) = 0;  // one line, without its end
};

// A sequential formatted output file (report, monitor, plot-data file, and
// the two intermediate files). Keeps the open line of a write that ended with
// '\' so that the next write continues it. Lines are gathered in memory and
// go to the file in large blocks (and at close), never line by line; a block
// the file does not take marks the channel failed.
class OutputChannel {
 public:
  // Opens (creating or truncating) the file. Returns false when it cannot be opened.
  bool open(const std::string& path);
  void close();  // ends an open line first, then hands everything to the file and closes it
  bool isOpen() const { return file_.is_open() || inMemory_ || discard_; }

  // Every write is checked. A block write, flush or close the system refused
  // (a full disk, a vanished folder) marks the channel as failed for good:
  // what is on disk is not what was written. The run driver asks after each
  // problem and when it closes the run, so that a short file is never taken
  // for a complete one. path() names the file for the message; failed()
  // stays readable after close() and is cleared by the next open().
  bool failed() const { return failed_; }
  const std::string& path() const { return path_; }
  // Hands what is buffered to the file and reports whether every write so
  // far succeeded.
  bool flush();

  void write(std::string_view layout, std::initializer_list<FieldValue> values = {});
  void write(std::string_view layout, std::span<const FieldValue> values);

  // Appends raw text to the open line (used by the number output routines).
  void append(std::string_view text);
  // One field appended to the open line, exactly as a write of "(Fw.d,\\)",
  // "(1P,Ew.d,\\)" or "(Iw,\\)" appends it, without a layout to look up.
  void appendFixed(int w, int d, double value);
  void appendScientific(int w, int d, double value);
  void appendInteger(int w, long long value);
  // Ends the open line, if any.
  void endOpenLine();

  // Writes into memory instead of a file (for tests of report blocks); the
  // text written so far is memory() (an open line is not included). The text
  // stays readable after close(), so a test can read what a whole run wrote.
  // A write, append or endOpenLine on a channel that is not open does nothing.
  void openInMemory();
  const std::string& memory() const;

  // Takes every write and formats nothing (an analysis that writes no
  // files): the channel counts as open and never fails. A tap and a watch
  // still see what they ask for.
  void openDiscarding();
  bool discarding() const { return discard_; }
  void setTap(RecordTap* tap) { tap_ = tap; }
  RecordTap* tap() const { return tap_; }
  void setWatch(LineWatch* watch) { watch_ = watch; }

 private:
  static constexpr size_t kFlushSize = size_t{1} << 16;
  void writeBuffer();  // the buffered text to the file
  void check();        // marks the channel failed when the file stream has failed
  void appendField(size_t pad, std::string_view body);
  std::ofstream file_;
  std::string buf_;       // written, not yet in the file (in memory: all of it)
  size_t openStart_ = 0;  // where the open line starts in buf_
  bool lineOpen_ = false;
  bool inMemory_ = false;
  bool discard_ = false;
  bool failed_ = false;
  RecordTap* tap_ = nullptr;
  LineWatch* watch_ = nullptr;
  std::string path_;
  mutable std::string memoryCopy_;
};

}  // namespace torvek
