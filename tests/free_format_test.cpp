// The free-format record reader, held against gfortran's list-directed READ
// (tests/fortran/list_directed_reads.f90, compiled and run here), and the
// messages of records it rejects.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "text/free_format.h"
#include "text/run_stop.h"

namespace torvek {
namespace {

namespace fs = std::filesystem;

// What one read left in its targets, written the way the Fortran oracle
// prints it, so that both sides can be compared line by line.
struct ReadResult {
  std::string status;              // OK, ERR or EOF
  std::vector<std::string> lines;  // one per target, then NEXT (OK only)
  std::string message;             // our message (ERR, EOF)
};

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Targets of one signature, one letter per target (I, R, A), starting from
// the oracle's values -7, -7.5 and 'init'.
struct Targets {
  explicit Targets(const std::string& sig) : sig(sig) {
    ints.fill(-7);
    reals.fill(-7.5);
    texts.fill("init");
    for (size_t j = 0; j < sig.size(); ++j) {
      if (sig[j] == 'I') list.emplace_back(&ints[j]);
      if (sig[j] == 'R') list.emplace_back(&reals[j]);
      if (sig[j] == 'A') list.emplace_back(&texts[j]);
    }
  }
  std::string sig;
  std::array<int32_t, 12> ints{};
  std::array<double, 12> reals{};
  std::array<std::string, 12> texts{};
  std::vector<FreeTarget> list;
};

ReadResult readWithReader(const std::string& sig, const fs::path& file) {
  Targets t(sig);
  LineSource src;
  EXPECT_TRUE(src.open(file.string()));
  ReadResult r;
  try {
    readFree(src, "TEST RECORD", t.list);
  } catch (const RunStop& stop) {
    r.message = stop.message;
    r.status = stop.message.find("END OF INPUT FILE") != std::string::npos ? "EOF" : "ERR";
    return r;
  }
  r.status = "OK";
  for (size_t j = 0; j < sig.size(); ++j) {
    char buf[64];
    if (sig[j] == 'I') r.lines.push_back("I " + std::to_string(t.ints[j]));
    if (sig[j] == 'R') {
      std::snprintf(buf, sizeof buf, "R %.17g", t.reals[j]);
      r.lines.push_back(buf);
    }
    if (sig[j] == 'A') r.lines.push_back("A [" + rtrim(t.texts[j]) + "]");
  }
  std::string next;
  r.lines.push_back(src.nextLine(next) ? "NEXT [" + rtrim(next) + "]" : "NEXT <EOF>");
  return r;
}

// The oracle's real lines are "R  -1.50000000000000000E+003"; bring them to
// the same %.17g form (17 significant digits give back the same double).
std::string normaliseOracleLine(const std::string& line) {
  if (line.rfind("R ", 0) != 0) return line;
  double v = std::strtod(line.c_str() + 2, nullptr);
  char buf[64];
  std::snprintf(buf, sizeof buf, "R %.17g", v);
  return buf;
}

std::string runCommand(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = pclose(p);
  return out;
}

struct Case {
  const char* sig;
  const char* text;
};

// Record texts, each read once by the reader and once by gfortran.
const Case kCases[] = {
    // separators
    {"IIIII", "1 2 3 4 5\nnext\n"},
    {"IIIII", "1,2,3,4,5\nnext\n"},
    {"IIIII", "  1 , 2 ,3,  4 ,5  \nnext\n"},
    {"IIIII", "1\t2\t3 4\t5\nnext\n"},
    // null values
    {"IIIII", "1,,3,,5\nnext\n"},
    {"IIIII", ",2,,4,\n5\nnext\n"},
    {"IIIII", "1 , , 3 ,, 5\nnext\n"},
    {"IIIII", "1\n,2\n3 4 5\nnext\n"},
    {"IIIII", "1,\n,2 3 4\nnext\n"},
    // slash
    {"IIIII", "1 2 / 3 4\nnext\n"},
    {"IIIII", "1 2/\nnext\n"},
    {"IIIII", "/ 1 2 3 4 5\nnext\n"},
    {"IIIII", "1,2,/\nnext\n"},
    {"IIIII", "1\n2 /\nnext\n"},
    // repeat counts
    {"IIIII", "3*7 2*\nnext\n"},
    {"IIIII", "2*, 3 4 5\nnext\n"},
    {"IIIII", "5*4 9 9\nnext\n"},
    {"IIIII", "1 6*2\nnext\n"},
    {"IIIII", "1* 2 2*/\nnext\n"},
    // values across lines, blank lines passed over, rest of the last line skipped
    {"IIIII", "1 2\n3\n\n   \n4 5 6 7\nnext\n"},
    {"IIIII", "1 2 3 4 5 6 abc 'x\nnext\n"},
    {"IIIII", "\n\n1 2 3 4 5\n\nnext\n"},
    {"IIIII", "1 2 3 4 5"},
    {"IIIII", "1 2 3 4 5\r\nnext\r\n"},
    // integers
    {"IIIII", "+1 -2 +0 -0 2147483647\nnext\n"},
    {"IIIII", "-2147483648 00012 -007 10 1\nnext\n"},
    // reals
    {"RRRRR", "1 2.5 -3.25 .5 5.\nnext\n"},
    {"RRRRR", "1.5E3 1.5e-3 2.5D2 2.5d-2 -1.E+2\nnext\n"},
    {"RRRRR", "1.5+3 1.5-3 1+3 2.5D+003 -.5e-1\nnext\n"},
    {"RRRRR", "0.1 0.2 0.3 3.14159265358979323846 1e308\nnext\n"},
    {"RRRRR", "1e-400 4.9e-324 2.2250738585072014e-308 123456789012345678901234567890 -0\nnext\n"},
    {"RRRRR", "2*1.5 ,, 3*\nnext\n"},
    {"RRRRR", "12, 0.001,\n 1.0D0 / 7\nnext\n"},
    // text
    {"AAA", "'it''s' \"say \"\"hi\"\"\" plain\nnext\n"},
    {"AAA", "abc,def/ghi\nnext\n"},
    {"AAA", "'a, b / c' 2*'x y'\nnext\n"},
    {"AAA", "'two\nlines' x y\nnext\n"},
    {"AAA", "123 4.5 -x\nnext\n"},
    {"AAA", "'',, \"\"\nnext\n"},
    {"AAA", "'ab\r\ncd' x y\r\nnext\r\n"},
    // mixed records as the input groups have them
    {"IIRR", "2 0 0. 0.001 extra stuff\nnext\n"},
    {"IIRR", "3,10,,1.5D-3\nnext\n"},
    {"IRA", "5 5 x\nnext\n"},
    {"IRA", "-3, 2.5D0, 'name of it'\nnext\n"},
    {"IRRRRRRIIII", "60 6.0 10 0.001 120 12 360 100 0 0 1\nnext\n"},
    {"IRRRRRRIIII", "60, 6.0, 10,\n0.001 120 ,, 360\n\n100 2*0 1 99\nnext\n"},
    // rejected by both
    {"IIIII", "1 2.0 3 4 5\nnext\n"},
    {"IIIII", "1e2 1 1 1 1\n"},
    {"IIIII", "2147483648 1 1 1 1\n"},
    {"IIIII", "-2147483649 1 1 1 1\n"},
    {"IIIII", "1 abc 1 1 1\n"},
    {"IIIII", "0*5 1 1 1 1\n"},
    {"IIIII", "'5' 1 1 1 1\n"},
    {"IIIII", "1 2 3\n"},
    {"IIIII", "1 2 3\n\n  \n"},
    {"IIIII", ""},
    {"RRRRR", "1 abc 1 1 1\n"},
    {"RRRRR", "1.5e 1 1 1 1\n"},
    {"RRRRR", ". 1 1 1 1\n"},
    {"RRRRR", "- 1 1 1 1\n"},
    {"RRRRR", "1.5E+ 1 1 1 1\n"},
    {"RRRRR", "'1.5' 1 1 1 1\n"},
    {"RRRRR", "1.5 e5 1 1 1\n"},
    {"RRRRR", "1,2,3\n4\n"},
    {"AAA", "'abc'def x y\n"},
    {"AAA", "'never closed x y\n"},
};

class FreeFormatOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("torvek_free_format_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;

  // Runs every case through the reader and through gfortran and compares
  // what the targets hold afterwards (or that both refused the record).
  void compareWithGfortran(const std::vector<Case>& cases) {
    const fs::path source = fs::path(TORVEK_SOURCE_DIR) / "tests/fortran/list_directed_reads.f90";
    const fs::path exe = dir_ / "list_directed_reads";
    int status = 0;
    std::string compilerOutput =
        runCommand("gfortran -O0 -o '" + exe.string() + "' '" + source.string() + "' 2>&1", status);
    ASSERT_EQ(status, 0) << "gfortran could not build the oracle:\n" << compilerOutput;

    const fs::path list = dir_ / "cases.lst";
    {
      std::ofstream lst(list);
      int k = 0;
      for (const Case& c : cases) {
        fs::path f = dir_ / ("case" + std::to_string(++k) + ".txt");
        std::ofstream(f, std::ios::binary) << c.text;
        lst << c.sig << ' ' << f.string() << '\n';
      }
    }
    std::string oracle = runCommand("'" + exe.string() + "' '" + list.string() + "'", status);
    ASSERT_EQ(status, 0) << oracle;

    // Split the oracle's output into its cases.
    std::vector<ReadResult> expected;
    std::istringstream in(oracle);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("CASE ", 0) == 0) {
        expected.push_back({line.substr(line.rfind(' ') + 1), {}, {}});
      } else {
        ASSERT_FALSE(expected.empty()) << line;
        expected.back().lines.push_back(normaliseOracleLine(line));
      }
    }
    ASSERT_EQ(expected.size(), cases.size());

    int k = 0;
    for (const Case& c : cases) {
      fs::path f = dir_ / ("case" + std::to_string(++k) + ".txt");
      ReadResult got = readWithReader(c.sig, f);
      const ReadResult& want = expected[static_cast<size_t>(k - 1)];
      SCOPED_TRACE(std::string("case ") + std::to_string(k) + " [" + c.sig + "] text: " + c.text);
      EXPECT_EQ(got.status, want.status) << got.message;
      if (got.status == "OK" && want.status == "OK") {
        EXPECT_EQ(got.lines, want.lines);
      }
    }
  }
};

TEST_F(FreeFormatOracle, ReaderMatchesGfortranListDirectedRead) {
  compareWithGfortran(std::vector<Case>(std::begin(kCases), std::end(kCases)));
}

// Records put together at random from the pieces input files are made of
// (numbers of every form, quoted and plain text, blanks, commas, slashes,
// repeat counts, line ends), read both ways. A fixed seed keeps the run
// repeatable.
TEST_F(FreeFormatOracle, RandomRecordsMatchGfortran) {
  const char* pieces[] = {"12",    "-3",    "+0",  "007",   "1.5",   ".5",      "5.",      "-1e3",  "2.5D-2",
                          "1.5+3", "7E0",   "abc", "x1",    "'a b'", "'it''s'", "\"c,d\"", "' / '", "3*",
                          "2*7",   "2*'q'", "1*",  "2*1.5", "/",     "",        "1.0e",    ".",     "0*1"};
  const char* separators[] = {" ", " ", ",", " , ", ",,", "\t", "\n", "\n\n", "\n  \n", ",\n"};
  const char* signatures[] = {"IIIII", "RRRRR", "AAA"};
  std::mt19937 rng(20240611);
  auto pick = [&rng](auto& table) { return table[rng() % std::size(table)]; };
  std::vector<std::string> texts;
  std::vector<Case> cases;
  texts.reserve(400);
  for (int k = 0; k < 400; ++k) {
    std::string text;
    const int n = 1 + static_cast<int>(rng() % 8);
    for (int j = 0; j < n; ++j) {
      text += pick(pieces);
      text += pick(separators);
    }
    if (rng() % 4 != 0) text += "\nnext\n";
    texts.push_back(text);
  }
  for (size_t k = 0; k < texts.size(); ++k) cases.push_back({signatures[k % 3], texts[k].c_str()});
  compareWithGfortran(cases);
}

// A plain number (digits, a point, an E exponent) is read by a quick exact
// path where its digits and exponent allow and by std::from_chars otherwise;
// either way the value must be the bits from_chars gives. Random constants
// around the quick path's limits: 1 to 21 digits, leading zeros, integers
// near 2^53, exponents around +-22, signs, a bare point at either end.
TEST(FreeFormatReads, PlainNumbersReadToTheBitsFromCharsGives) {
  std::mt19937_64 rng(20261215);
  auto below = [&rng](uint64_t n) { return static_cast<int>(rng() % n); };
  std::string text;
  std::vector<std::string> written;
  for (int k = 0; k < 20000; ++k) {
    std::string digits;
    const int n = 1 + below(21);
    for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + below(10));
    if (k % 7 == 0) digits = std::to_string((uint64_t{1} << 53) - 2 + static_cast<uint64_t>(below(5)));
    if (k % 5 == 0) digits.insert(0, std::string(static_cast<size_t>(below(6)), '0'));
    std::string number = k % 3 == 0 ? "-" : "";
    const size_t point = static_cast<size_t>(below(digits.size() + 2));
    if (point <= digits.size())
      number += digits.substr(0, point) + "." + digits.substr(point);
    else
      number += digits;
    if (k % 4 != 0) number += std::string(k % 8 == 1 ? "e" : "E") + (k % 2 ? "-" : "+") + std::to_string(below(40));
    written.push_back(number);
    text += number + (k % 10 == 9 ? "\n" : "  ");
  }
  LineSource src;
  src.openText(text);
  std::vector<double> got(written.size());
  std::vector<FreeTarget> targets;
  for (double& v : got) targets.push_back(&v);
  readFree(src, "PLAIN NUMBERS", targets);
  for (size_t k = 0; k < written.size(); ++k) {
    const std::string& w = written[k];
    double want = 0.0;
    ASSERT_EQ(std::from_chars(w.data(), w.data() + w.size(), want).ptr, w.data() + w.size()) << w;
    EXPECT_EQ(std::bit_cast<uint64_t>(got[k]), std::bit_cast<uint64_t>(want)) << w;
  }
}

// Our messages: uppercase, naming the record group, the line and what was
// wrong. The last group holds values gfortran would take but an analysis
// must not: infinities, not-a-number, values beyond the double range.
TEST(FreeFormatErrors, MessagesNameGroupLineAndValue) {
  struct ErrorCase {
    const char* sig;
    const char* text;
    const char* message;
  };
  const ErrorCase cases[] = {
      {"IIIII", "1 2.0 3 4 5\n", "ERROR -- TEST RECORD, LINE 1: '2.0' IS NOT A VALID INTEGER (VALUE 2 OF 5)"},
      {"IIIII", "1 2\n\n3 ABC 5\n", "ERROR -- TEST RECORD, LINE 3: 'ABC' IS NOT A VALID INTEGER (VALUE 4 OF 5)"},
      {"IIIII", "1 2 3 4 99999999999\n",
       "ERROR -- TEST RECORD, LINE 1: '99999999999' IS TOO LARGE FOR AN INTEGER (VALUE 5 OF 5)"},
      {"IIIII", "'5'\n", "ERROR -- TEST RECORD, LINE 1: QUOTED TEXT '5' IS NOT A VALID INTEGER (VALUE 1 OF 5)"},
      {"IIIII", "1 0*4\n", "ERROR -- TEST RECORD, LINE 1: '0*4' HAS A REPEAT COUNT OF ZERO (VALUE 2 OF 5)"},
      {"IIIII", "1 2\n3\n", "ERROR -- TEST RECORD, AFTER LINE 2: END OF INPUT FILE WITH 3 OF 5 VALUES READ"},
      {"IIIII", "", "ERROR -- TEST RECORD, AFTER LINE 0: END OF INPUT FILE WITH 0 OF 5 VALUES READ"},
      {"RRRRR", "1.0 SAND\n", "ERROR -- TEST RECORD, LINE 1: 'SAND' IS NOT A VALID NUMBER (VALUE 2 OF 5)"},
      {"RRRRR", "1.5Q2\n", "ERROR -- TEST RECORD, LINE 1: '1.5Q2' IS NOT A VALID NUMBER (VALUE 1 OF 5)"},
      {"AAA", "'AB'CD\n",
       "ERROR -- TEST RECORD, LINE 1: QUOTED TEXT 'AB'CD IS NOT FOLLOWED BY A BLANK, COMMA OR SLASH (VALUE 1 OF 3)"},
      {"AAA", "'open\n", "ERROR -- TEST RECORD, AFTER LINE 1: END OF INPUT FILE WITH 0 OF 3 VALUES READ"},
      {"RRRRR", "1 inf\n", "ERROR -- TEST RECORD, LINE 1: 'inf' IS NOT A VALID NUMBER (VALUE 2 OF 5)"},
      {"RRRRR", "NaN\n", "ERROR -- TEST RECORD, LINE 1: 'NaN' IS NOT A VALID NUMBER (VALUE 1 OF 5)"},
      {"RRRRR", "1e400\n", "ERROR -- TEST RECORD, LINE 1: '1e400' IS TOO LARGE FOR A REAL NUMBER (VALUE 1 OF 5)"},
      {"RRRRR", "-1.8D308\n", "ERROR -- TEST RECORD, LINE 1: '-1.8D308' IS TOO LARGE FOR A REAL NUMBER (VALUE 1 OF 5)"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    Targets t(c.sig);
    LineSource src;
    src.openText(c.text);
    try {
      readFree(src, "test record", t.list);
      ADD_FAILURE() << "accepted";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, RunStop::Kind::EndRun);
      EXPECT_EQ(stop.message, c.message);
    }
  }
}

TEST(FreeFormatErrors, LongOrUnprintableValuesAreShortenedInTheMessage) {
  LineSource src;
  src.openText(std::string(60, 'X') + "\n");
  int32_t v = 0;
  try {
    readFree(src, "PROGRAM CONTROL RECORD", {&v});
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.message, "ERROR -- PROGRAM CONTROL RECORD, LINE 1: '" + std::string(40, 'X') +
                                "...' IS NOT A VALID INTEGER (VALUE 1 OF 1)");
  }
  src.openText(std::string("1\x01") + "\n");
  try {
    readFree(src, "PROGRAM CONTROL RECORD", {&v});
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_NE(stop.message.find("'1?' IS NOT A VALID INTEGER"), std::string::npos) << stop.message;
  }
}

// Successive reads on one source: each starts on a new line, and the line
// numbers of the messages count every line, blank or not.
TEST(FreeFormatReads, SuccessiveReadsStartOnNewLinesAndCountLines) {
  LineSource src;
  src.openText("1 2 3 ignored\n\n4\n5 6\nX\n");
  int32_t a = 0, b = 0, c = 0;
  readFree(src, "FIRST", {&a, &b});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(src.lineNumber(), 1);
  readFree(src, "SECOND", {&c});
  EXPECT_EQ(c, 4);
  EXPECT_EQ(src.lineNumber(), 3);
  readFree(src, "THIRD", {});  // a read with no values passes one line
  EXPECT_EQ(src.lineNumber(), 4);
  try {
    readFree(src, "FOURTH", {&a});
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.message, "ERROR -- FOURTH, LINE 5: 'X' IS NOT A VALID INTEGER (VALUE 1 OF 1)");
  }
}

// r*v is r appearances of v, each taken by its own target. gfortran refuses
// a repeat that runs on into a target of another type; the reader follows
// the language rule instead, so "3*0" may cover an integer and two reals.
TEST(FreeFormatReads, RepeatedValueServesTargetsOfDifferentTypes) {
  LineSource src;
  src.openText("3*5\n2*1.5\n");
  int32_t i = 0;
  double r = 0.0;
  std::string t;
  readFree(src, "MIXED", {&i, &r, &t});
  EXPECT_EQ(i, 5);
  EXPECT_EQ(r, 5.0);
  EXPECT_EQ(t, "5");
  try {
    readFree(src, "MIXED", {&r, &i});
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.message, "ERROR -- MIXED, LINE 2: '1.5' IS NOT A VALID INTEGER (VALUE 2 OF 2)");
  }
}

// A repeated quoted text that runs over the end of its line: both copies are
// the whole text, and a message about it shows the count and the text, not a
// piece of the next line (the raw text was once cut from the wrong line).
TEST(FreeFormatReads, RepeatedQuotedTextOverALineEnd) {
  LineSource src;
  src.openText("x 2*'ab\n'  7\n");
  std::string a, b, c;
  int32_t n = 0;
  readFree(src, "TEXTS", {&a, &b, &c, &n});
  EXPECT_EQ(a, "x");
  EXPECT_EQ(b, "ab");
  EXPECT_EQ(c, "ab");
  EXPECT_EQ(n, 7);
  src.openText("x 2*'ab\n'\n");
  double r = 0.0;
  try {
    readFree(src, "TEXTS", {&a, &r});
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.message, "ERROR -- TEXTS, LINE 1: QUOTED TEXT 2*'ab' IS NOT A VALID NUMBER (VALUE 2 OF 2)");
  }
}

TEST(FreeFormatReads, FixedTextTitleIsCutAndPadded) {
  LineSource src;
  src.openText(std::string(75, 'T') + "\r\nshort\n");
  EXPECT_EQ(readFixedText(src, "TITLE RECORD", 70), std::string(70, 'T'));
  EXPECT_EQ(readFixedText(src, "TITLE RECORD", 70), "short" + std::string(65, ' '));
  try {
    (void)readFixedText(src, "TITLE RECORD", 70);
    ADD_FAILURE() << "accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.message, "ERROR -- TITLE RECORD, AFTER LINE 2: END OF INPUT FILE");
  }
}

TEST(FreeFormatReads, LineSourceFromFileAndFromText) {
  const fs::path f = fs::temp_directory_path() / ("torvek_line_source_" + std::to_string(::getpid()) + ".txt");
  const std::string text = "first\r\n\nthird";  // last line without its end
  std::ofstream(f, std::ios::binary) << text;
  LineSource fromFile, fromText;
  ASSERT_TRUE(fromFile.open(f.string()));
  fromText.openText(text);
  for (LineSource* s : {&fromFile, &fromText}) {
    std::string line;
    ASSERT_TRUE(s->nextLine(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(s->nextLine(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(s->nextLine(line));
    EXPECT_EQ(line, "third");
    EXPECT_EQ(s->lineNumber(), 3);
    EXPECT_FALSE(s->nextLine(line));
  }
  fs::remove(f);
  LineSource missing;
  EXPECT_FALSE(missing.open((fs::temp_directory_path() / "torvek_no_such_dir/none.dat").string()));
  EXPECT_FALSE(missing.isOpen());
  // A folder named as a file reads as an empty file (it reports a size of
  // 2^63 - 1 when sized by seeking: nothing may be allocated from that).
  LineSource folder;
  if (folder.open(fs::temp_directory_path().string())) {
    std::string line;
    EXPECT_FALSE(folder.nextLine(line));
  }
}

}  // namespace
}  // namespace torvek
