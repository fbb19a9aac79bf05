// Runs through the entry point as a front end makes them: a fresh start per
// call, calls from two threads at once, a control file read whole, every
// write checked (a full disk, a vanished folder), and input the analysis
// cannot mean refused with its record and line, the run ending through its
// normal end and no file but the outputs touched.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run/run_driver.h"
#include "test_files.h"
#include "torvek.h"

namespace fs = std::filesystem;

namespace torvek {
namespace {

using torvek::testing_support::example;
using torvek::testing_support::exampleNames;
using torvek::testing_support::maskDate;
using torvek::testing_support::readFile;
using torvek::testing_support::writeFile;

// An example's input with one line (1-based) replaced.
std::string exampleWithLine(const std::string& name, size_t line, const std::string& replacement) {
  return torvek::testing_support::withLine(example(name), line, replacement);
}

std::string namesFor(const std::string& base) {
  return "entry\nsound runs\nsound runs\n0\n" + base + ".dat\n" + base + ".out\n" + base + ".plt\n" + base + ".mon\n" +
         base + ".pyc\n" + base + ".prs\n";
}

// The whole error stream of what `f` does.
template <class F>
std::string capturingErrors(F f) {
  std::ostringstream err;
  std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
  f();
  std::cerr.rdbuf(old);
  return err.str();
}

// A scratch directory that is the current directory while the test runs.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("torvek-sound-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  // Every regular file of the directory and its contents.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readFile(e.path());
    return files;
  }
  int32_t run(std::string* err = nullptr) {
    int32_t status = -1;
    std::string e = capturingErrors([&] { status = runEntry(kGuardFirst, kGuardSecond); });
    if (err) *err = e;
    return status;
  }
  fs::path dir, previous;
};

// Item: a call never depends on the call before it. Every example is run
// once in a fresh process, and in this process after another example, then
// again after a third run: all three reports, monitor and plot files agree
// byte for byte (date line aside).
TEST_F(ScratchDir, EveryCallStartsFromFreshProblemData) {
  const std::vector<std::string> names = exampleNames();
  ASSERT_GE(names.size(), 2u);
  for (const std::string& n : names) writeFile(dir / (n + ".dat"), example(n));
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& a = names[i];
    const std::string& b = names[(i + 1) % names.size()];
    SCOPED_TRACE(a + " around " + b);
    // Fresh process.
    const fs::path fresh = dir / ("fresh-" + a);
    fs::create_directories(fresh);
    fs::copy_file(dir / (a + ".dat"), fresh / (a + ".dat"));
    writeFile(fresh / "NAMES.dat", namesFor(a));
    const std::string cmd = "cd '" + fresh.string() + "' && '" + TORVEK_RUN_HERE + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::vector<std::map<std::string, std::string>> inProcess;
    for (const std::string& which : {a, b, a}) {
      writeFile(dir / "NAMES.dat", namesFor(which));
      EXPECT_EQ(run(), TORVEK_RUN_WRITTEN);
      if (which == a) {
        std::map<std::string, std::string> files;
        for (const char* ext : {".out", ".mon", ".plt"}) files[ext] = readFile(dir / (a + ext));
        inProcess.push_back(files);
      }
    }
    for (const char* ext : {".out", ".mon", ".plt"}) {
      const std::string want = maskDate(readFile(fresh / (a + ext)));
      ASSERT_FALSE(want.empty()) << ext;
      EXPECT_EQ(maskDate(inProcess[0][ext]), want) << a << ext << " after the previous example";
      EXPECT_EQ(maskDate(inProcess[1][ext]), want) << a << ext << " after " << b;
    }
  }
}

// Two threads that call at once: the second waits for the first, so both
// runs are whole and the files are those of one run.
TEST_F(ScratchDir, ConcurrentCallsAreSerialised) {
  writeFile(dir / "layered_clay.dat", example("layered_clay"));
  writeFile(dir / "NAMES.dat", namesFor("layered_clay"));
  ASSERT_EQ(run(), TORVEK_RUN_WRITTEN);
  const std::string once = maskDate(readFile(dir / "layered_clay.out"));
  ASSERT_NE(once.find("END OF ANALYSIS"), std::string::npos);

  std::vector<int32_t> status(4, -1);
  capturingErrors([&] {
    std::vector<std::thread> threads;
    for (size_t t = 0; t < status.size(); ++t)
      threads.emplace_back([&, t] { status[t] = runEntry(kGuardFirst, kGuardSecond); });
    for (auto& th : threads) th.join();
  });
  for (int32_t s : status) EXPECT_EQ(s, TORVEK_RUN_WRITTEN);
  EXPECT_EQ(maskDate(readFile(dir / "layered_clay.out")), once);
}

// NAMES.dat is read whole on every call. Whatever is wrong with it, the
// message names NAMES.dat and the record, and no file is opened: the input
// and the outputs of the run before stay as they were. The system's two
// lines asking to create the files again come first only where the control
// file is missing or ends before its last record; a message about a record
// that is there stands alone.
TEST_F(ScratchDir, ControlFileThatCannotBeUsedOpensNothing) {
  writeFile(dir / "in.dat", example("demo"));
  writeFile(dir / "NAMES.dat", "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n");
  ASSERT_EQ(run(), TORVEK_RUN_WRITTEN);
  fs::create_symlink("in.dat", dir / "link.dat");
  const std::string head = "1.0\nx\ny\n0\n";
  struct Case {
    std::string names;
    std::string message;
    bool missing = false;  // a record is missing: the system's two lines first
  };
  const Case cases[] = {
      {"", "ERROR -- NAMES.dat, LINE 1: RECORD 1 IS MISSING (THE FILE HAS 0 RECORDS; IT NEEDS 10)", true},
      {"1.0\nx\n", "ERROR -- NAMES.dat, LINE 3: RECORD 3 IS MISSING (THE FILE HAS 2 RECORDS; IT NEEDS 10)", true},
      {"1.0\nx\ny\n", "ERROR -- NAMES.dat, LINE 4: RECORD 4 IS MISSING (THE FILE HAS 3 RECORDS; IT NEEDS 10)", true},
      {head + "in.dat\nout.txt\nplot.txt\n",
       "ERROR -- NAMES.dat, LINE 8: RECORD 8 IS MISSING (THE FILE HAS 7 RECORDS; IT NEEDS 10)", true},
      {head + "in.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\n",
       "ERROR -- NAMES.dat, LINE 10: RECORD 10 IS MISSING (THE FILE HAS 9 RECORDS; IT NEEDS 10)", true},
      {"1.0\nx\ny\nzero\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 4: RECORD 4 IS NOT ONE INTEGER"},
      // A name is never cut to another path.
      {head + "in.dat\n" + std::string(250, 'd') + "/out.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 6: THE REPORT FILE NAME IS LONGER THAN THE 255 CHARACTERS A NAME MAY HAVE"},
      {head + "in.dat\n" + std::string(70000, 'o') + "\nplot.txt\nmon.txt\npy.txt\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 6: THE LINE IS LONGER THAN 65536 CHARACTERS"},
      {head + "in.dat\nout.txt\nplot.txt\n   \npy.txt\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 8: THE MONITOR FILE NAME IS BLANK"},
      {head + "in.dat\nout.txt\nplot\t.txt\nmon.txt\npy.txt\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 7: THE PLOT FILE NAME HOLDS A CONTROL CHARACTER (CODE 9)"},
      // The same file twice: by name, by another spelling, through a link.
      {head + "in.dat\nin.dat\nplot.txt\nmon.txt\npy.txt\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 6: THE REPORT FILE 'in.dat' IS THE SAME FILE AS THE INPUT DATA FILE (RECORD 5)"},
      {head + "in.dat\nout.txt\nplot.txt\nmon.txt\n./in.dat\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 9: THE P-Y CURVE FILE './in.dat' IS THE SAME FILE AS THE INPUT DATA FILE (RECORD 5)"},
      {head + "in.dat\nout.txt\nplot.txt\nlink.dat\npy.txt\nprs.txt\n",
       "ERROR -- NAMES.dat, LINE 8: THE MONITOR FILE 'link.dat' IS THE SAME FILE AS THE INPUT DATA FILE (RECORD 5)"},
      {head + "in.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nplot.txt\n",
       "ERROR -- NAMES.dat, LINE 10: THE PRESSURE FILE 'plot.txt' IS THE SAME FILE AS THE PLOT FILE (RECORD 7)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    writeFile(dir / "NAMES.dat", c.names);
    const auto before = snapshot();
    std::string err;
    EXPECT_EQ(run(&err), TORVEK_CONTROL_FILE_ERROR);
    const std::string ask = " PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n BEFORE COMPUTATION.  TRY IT AGAIN!\n";
    EXPECT_EQ(err, (c.missing ? ask : std::string()) + c.message + "\n");
    EXPECT_EQ(snapshot(), before);
  }
}

// A file the run cannot open: the message names it, ITORVEK says so, and
// nothing before the failing file is rewritten for nothing.
TEST_F(ScratchDir, FileThatCannotBeOpenedIsAFileFailure) {
  struct Case {
    std::string example;
    std::string names;
    std::string message;
  };
  const Case cases[] = {
      {"demo", "in.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n",
       "ERROR -- INPUT DATA FILE 'in.dat': THE FILE CANNOT BE OPENED"},
      {"demo", "demo.dat\ngone/out.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n",
       "ERROR -- REPORT FILE 'gone/out.txt': THE FILE CANNOT BE OPENED"},
      // The intermediate files are opened in the middle of the run.
      {"sheet_pile_sand_static", "sheet_pile_sand_static.dat\nout.txt\nplot.txt\nmon.txt\ngone/py.txt\nprs.txt\n",
       "ERROR -- P-Y CURVE FILE 'gone/py.txt': THE FILE CANNOT BE OPENED FOR WRITING"},
      {"sheet_pile_sand_static", "sheet_pile_sand_static.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\ngone/prs.txt\n",
       "ERROR -- PRESSURE FILE 'gone/prs.txt': THE FILE CANNOT BE OPENED FOR WRITING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    writeFile(dir / (c.example + ".dat"), example(c.example));
    writeFile(dir / "NAMES.dat", "1.0\nx\ny\n0\n" + c.names);
    std::string err;
    EXPECT_EQ(run(&err), TORVEK_FILE_ERROR);
    EXPECT_NE(err.find(c.message + "\n"), std::string::npos) << err;
    if (fs::exists(dir / "out.txt")) {
      // The report says it too, and still ends through END OF ANALYSIS.
      const std::string report = readFile(dir / "out.txt");
      EXPECT_NE(report.find("     " + c.message + "\n"), std::string::npos);
      EXPECT_LT(report.find(c.message), report.rfind("     END OF ANALYSIS"));
    }
    fs::remove(dir / "out.txt");
  }
}

// A small file system: whatever room is left, a run either writes every
// file in full (and returns 0) or says which file it could not write (and
// returns the file-failure value); never a report cut short that looks
// complete, never the false "END OF INPUT FILE" of an intermediate file cut
// short.
TEST(SoundRunsFullDisk, EveryWriteIsChecked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a 64 KiB tmpfs (CI runs as root)";
  const fs::path mnt = fs::temp_directory_path() / ("torvek-full-disk-" + std::to_string(::getpid()));
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) {
    fs::remove_all(mnt);
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path p;
    ~Unmount() {
      ::umount2(p.c_str(), MNT_DETACH);
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } unmount{mnt};
  const fs::path previous = fs::current_path();
  fs::current_path(mnt);
  // An example that fits with room to spare and writes the p-y curve file
  // it reads back; a filler file leaves less and less room, so the disk runs
  // full in each of the files in turn.
  const std::string input = example("pressure_table_strip");
  int failures = 0, written = 0;
  for (size_t filler = 0; filler <= 56 * 1024; filler += 4 * 1024) {
    SCOPED_TRACE("filler " + std::to_string(filler));
    for (const auto& e : fs::directory_iterator(mnt)) fs::remove_all(e.path());
    {
      std::ofstream("NAMES.dat") << "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n";
      std::ofstream("in.dat") << input;
      std::ofstream("filler") << std::string(filler, 'x');
    }
    std::string err;
    int32_t status = -1;
    err = capturingErrors([&] { status = runEntry(kGuardFirst, kGuardSecond); });
    EXPECT_EQ(err.find("END OF INPUT FILE"), std::string::npos) << err;
    if (status == TORVEK_FILE_ERROR) {
      ++failures;
      EXPECT_NE(err.find("COULD NOT BE WRITTEN"), std::string::npos) << err;
      const std::string report = readFile("out.txt");
      if (report.find("END OF ANALYSIS") != std::string::npos) {
        // A report that got its end names the file that did not.
        EXPECT_NE(report.find("COULD NOT BE WRITTEN"), std::string::npos);
      }
    } else {
      ++written;
      EXPECT_EQ(status, TORVEK_RUN_WRITTEN) << err;
      const std::string report = readFile("out.txt");
      EXPECT_EQ(report.substr(report.size() - 50), "     END OF ANALYSIS                             \n");
      EXPECT_NE(readFile("mon.txt").find("END OF ANALYSIS"), std::string::npos);
    }
  }
  fs::current_path(previous);
  EXPECT_GT(failures, 0);  // the sweep reached a full disk
  EXPECT_GT(written, 0);   // and a run that fits
}

// Input the analysis cannot mean, each in its smallest form: the report and
// the error stream name the record, its line and the value; the run ends
// through END OF ANALYSIS on the report and the monitor file; ITORVEK
// returns 0 (the files were written); no other file is touched.
TEST_F(ScratchDir, InvalidInputIsRefusedWithItsRecordAndLine) {
  std::string userCurveRising = example("cantilever_sand");
  userCurveRising.replace(userCurveRising.find("0.3 -5\n9 -5\n"), 12, "0.3 -5\n9 4\n");
  std::string twentyOnePoints = exampleWithLine("demo", 2, "1 21 1 1 0 0 0 5 0 0 1 0 1 1 0");
  {
    std::string pts;
    for (int i = 0; i < 21; ++i) pts += "1 " + std::to_string(i) + " 0 0\n";
    twentyOnePoints.insert(twentyOnePoints.find("0 30 1\n"), pts);
  }
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> report;  // consecutive report lines that must stand before END OF ANALYSIS
  };
  const Case cases[] = {
      {"zero modulus",
       exampleWithLine("demo", 8, "0 0 0 84.7 0 0 0 0 0 0 0 0"),
       {"     ERROR -- CROSS SECTION 1 RECORD D, LINE 8: YOUNG MODULUS 0 MUST BE GREATER THAN ZERO"}},
      {"negative inertia",
       exampleWithLine("demo", 8, "0 0 0 -84.7 0 0 0 0 29000000 0 0 0"),
       {"     ERROR -- CROSS SECTION 1 RECORD D, LINE 8: MOMENT OF INERTIA -84.7 MUST BE GREATER THAN ZERO"}},
      {"negative unit weight",
       exampleWithLine("sheet_pile_sand_static", 19, "-0.0694 0 35.0 0 0 0"),
       {"     ERROR -- SOIL PROPERTIES AT LAYER TOP (LAYER 1), LINE 19: UNIT WEIGHT -0.0694 IS NEGATIVE"}},
      {"friction angle of 100 degrees",
       exampleWithLine("sheet_pile_sand_static", 20, "0.0694 0 100 0 0 0"),
       {"     ERROR -- SOIL PROPERTIES AT LAYER BOTTOM (LAYER 1), LINE 20: FRICTION ANGLE 100 DEGREES IS OUTSIDE 0 "
        "TO 90 DEGREES"}},
      {"friction angle of 1e300",
       exampleWithLine("sheet_pile_sand_static", 19, "0.0694 0 1e300 0 0 0"),
       {"     ERROR -- SOIL PROPERTIES AT LAYER TOP (LAYER 1), LINE 19: FRICTION ANGLE 1E+300 DEGREES IS OUTSIDE 0 "
        "TO 90 DEGREES"}},
      {"negative friction angle",
       exampleWithLine("sheet_pile_sand_static", 19, "0.0694 0 -10 0 0 0"),
       {"     ERROR -- SOIL PROPERTIES AT LAYER TOP (LAYER 1), LINE 19: FRICTION ANGLE -10 DEGREES IS OUTSIDE 0 TO "
        "90 DEGREES"}},
      {"p-y option 3",
       exampleWithLine("demo", 2, "1 0 1 1 0 0 3 5 0 0 1 0 1 1 0"),
       {"     ERROR -- PROGRAM CONTROL RECORD, LINE 2: P-Y CURVE OPTION 3 IS NOT ONE OF 0, 1 AND 2"}},
      {"earth pressure option 7",
       exampleWithLine("demo", 2, "1 0 1 1 0 7 0 5 0 0 1 0 1 1 0"),
       {"     ERROR -- PROGRAM CONTROL RECORD, LINE 2: EARTH PRESSURE OPTION 7 IS NOT ONE OF 0 TO 6"}},
      {"negative user p-y curve count",
       exampleWithLine("demo", 2, "1 0 1 1 0 0 0 -1 0 0 1 0 1 1 0"),
       {"     ERROR -- PROGRAM CONTROL RECORD, LINE 2: NUMBER OF USER P-Y CURVES -1 IS NEGATIVE"}},
      {"negative tie-back count",
       exampleWithLine("demo", 2, "1 0 1 1 0 0 0 5 0 0 -1 0 1 1 0"),
       {"     ERROR -- PROGRAM CONTROL RECORD, LINE 2: NUMBER OF TIE BACKS -1 IS NEGATIVE"}},
      {"surcharge kind 4",
       exampleWithLine("sheet_pile_sand_static", 16, "1\n4 100 24 0 0 1"),
       {"     ERROR -- SURCHARGE RECORD 1, LINE 17: SURCHARGE KIND 4 IS NOT 1 (POINT LOAD), 2 (LINE LOAD) OR 3 "
        "(STRIP LOAD)"}},
      {"p-y curve pushing the wall",
       userCurveRising,
       {"     ERROR -- USER P-Y CURVE 1 AT STATION 20 (in.dat, LINE 21): THE RESISTANCE RISES FROM -5 AT POINT 4 TO "
        "4 AT POINT 5 -- IT MUST OPPOSE THE DEFLECTION (P FALLING AS Y RISES)"}},
      {"zero p-multiplier",
       exampleWithLine("cantilever_sand", 21, "20 5 0 1.0"),
       {"     ERROR -- USER P-Y CURVE 1 AT STATION 20 (in.dat, LINE 21): THE P-MULTIPLIER 0 AND THE Y-MULTIPLIER 1 "
        "MUST BE GREATER THAN ZERO"}},
      {"load range out of order",
       exampleWithLine("demo", 15, "1 0 20 297 0 0"),
       {"     ERROR STOP -- STATIONS NOT IN ORDER",
        "     ERROR -- LOAD RECORD 3, LINE 15: THE RANGE ENDS AT STATION 20, ABOVE ITS START AT STATION 30"}},
      {"more specified points than the table holds",
       twentyOnePoints,
       {"     TOO MUCH DATA FOR AVAILABLE STORAGE",
        "     ERROR -- PROGRAM CONTROL RECORD, LINE 2: 21 SPECIFIED DEFLECTIONS AND SLOPES GIVEN; THE TABLE HOLDS 20"}},
      {"a line without end",
       "TITLE\n" + std::string(70000, '1'),
       {"     ERROR -- FILE 'in.dat', LINE 2: THE LINE IS LONGER THAN 65536 CHARACTERS"}},
  };
  writeFile(dir / "NAMES.dat", "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n");
  writeFile(dir / "notes.txt", "an engineer's own file\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"out.txt", "plot.txt", "mon.txt", "py.txt", "prs.txt"}) fs::remove(dir / f);
    writeFile(dir / "in.dat", c.input);
    const auto before = snapshot();
    std::string err;
    EXPECT_EQ(run(&err), TORVEK_RUN_WRITTEN) << err;
    const std::string report = readFile(dir / "out.txt");
    std::string lines;
    for (const std::string& l : c.report) lines += l + "\n";
    const size_t at = report.find("\n" + lines);
    EXPECT_NE(at, std::string::npos) << report.substr(report.size() > 3000 ? report.size() - 3000 : 0);
    EXPECT_EQ(report.substr(report.size() - 50), "     END OF ANALYSIS                             \n");
    EXPECT_LT(at, report.size() - 50);
    const std::string monitor = readFile(dir / "mon.txt");
    EXPECT_EQ(monitor.substr(monitor.size() - 50), "     END OF ANALYSIS                             \n");
    // The error stream has the message too (the detail line of a system stop).
    EXPECT_NE(err.find(c.report.back().substr(5) + "\n"), std::string::npos) << err;
    // The input and the engineer's own file are as they were.
    auto after = snapshot();
    for (const auto& [name, text] : before) EXPECT_EQ(after[name], text) << name;
    // The torvek command ends with the code of an input error or stop.
    const std::string cmd = "'" + std::string(TORVEK_CLI) + "' -o cli in.dat >cli.txt 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << readFile(dir / "cli.txt");
    EXPECT_EQ(readFile(dir / "in.dat"), c.input);
    fs::remove_all(dir / "cli");
    fs::remove(dir / "cli.txt");
  }
}

// A negative iteration limit, or a negative count of specified points, is
// the deck's own request for an echo of its input and no analysis: the
// report is that of the analysed deck up to the geometry echo (the
// solution-control lines left out with the negative limit), then END OF
// ANALYSIS; the monitor file has the heading and END OF ANALYSIS; nothing is
// said on the error stream; the plot file holds the final results block of a
// run that stops at the same place (too many specified points).
TEST_F(ScratchDir, ADeckAskingForAnEchoOnlyEndsAfterItWithoutAMessage) {
  writeFile(dir / "NAMES.dat", "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n");
  auto runOf = [&](const std::string& input, std::string& report, std::string& monitor, std::string& plot) {
    for (const char* f : {"out.txt", "plot.txt", "mon.txt", "py.txt", "prs.txt"}) fs::remove(dir / f);
    writeFile(dir / "in.dat", input);
    std::string err;
    EXPECT_EQ(run(&err), TORVEK_RUN_WRITTEN);
    report = readFile(dir / "out.txt");
    monitor = readFile(dir / "mon.txt");
    plot = readFile(dir / "plot.txt");
    // The date and time of the run are not the input's.
    const size_t date = report.find("Date:");
    if (date != std::string::npos) report.erase(date, report.find('\n', date) - date);
    return err;
  };
  std::string analysed, analysedMonitor, analysedPlot;
  runOf(example("demo"), analysed, analysedMonitor, analysedPlot);
  std::string tooMany = exampleWithLine("demo", 2, "1 21 1 1 0 0 0 5 0 0 1 0 1 1 0");
  std::string stoppedReport, stoppedMonitor, stoppedPlot;
  runOf(tooMany, stoppedReport, stoppedMonitor, stoppedPlot);
  ASSERT_NE(stoppedReport.find("TOO MUCH DATA"), std::string::npos);

  const std::string end = "\n\n     END OF ANALYSIS                             \n";
  // The analysed report up to the end of the line that starts with `last`.
  auto through = [&](const std::string& last) {
    const size_t at = analysed.find(last);
    return at == std::string::npos ? std::string("(no " + last + ")") : analysed.substr(0, analysed.find('\n', at) + 1);
  };
  auto replacedIn = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string points = "NO OF POINTS FOR SPECIFIED DEFLECTIONS AND SLOPES  = ";
  const struct {
    const char* name;
    std::string input;
    std::string report;
  } cases[] = {
      {"negative iteration limit", exampleWithLine("demo", 3, "60 6.0 12.0 0.0001 180.0 12.0 360.0 -1 0 0 0"),
       through("      INCREMENT LENGTH") + end},
      {"negative count of specified points", exampleWithLine("demo", 2, "1 -1 1 1 0 0 0 5 0 0 1 0 1 1 0"),
       replacedIn(through("      MAXIMUM NUMBER OF ITERATIONS"), points + " 0", points + "-1") + end},
  };
  // The monitor file's heading: two empty lines and the title.
  size_t headingEnd = 0;
  for (int i = 0; i < 3; ++i) headingEnd = analysedMonitor.find('\n', headingEnd) + 1;
  const std::string heading = analysedMonitor.substr(0, headingEnd);
  ASSERT_NE(heading.find("SHEET-PILE WALL"), std::string::npos);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string report, monitor, plot;
    EXPECT_EQ(runOf(c.input, report, monitor, plot), "");
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(monitor, heading + end);
    EXPECT_EQ(plot, stoppedPlot);
  }
}

// Odd but possible values stay: an elastic cross section that no wall
// section uses is only echoed, so its zero modulus is no error; clay layers
// with a friction angle of zero stay as they are.
TEST_F(ScratchDir, OddButPossibleValuesAreAnalysed) {
  std::string unusedSection = exampleWithLine("demo", 2, "1 0 1 2 0 0 0 5 0 0 1 0 1 1 0");
  unusedSection.replace(unusedSection.find("0 0\n3\n"), 6,
                        "2 2 6 0\n'SPARE'\n22 0 22 9 0 0 0.375 0.375\n0 0 0 0 0 0 0 0 0 0 0 0\n"
                        "0 0 0 0 0 0 0 2 0\n'SPARE'\n0 0\n0 0\n3\n");
  const std::string inputs[] = {unusedSection, example("layered_clay")};
  writeFile(dir / "NAMES.dat", "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n");
  for (const std::string& input : inputs) {
    writeFile(dir / "in.dat", input);
    std::string err;
    EXPECT_EQ(run(&err), TORVEK_RUN_WRITTEN) << err;
    const std::string report = readFile(dir / "out.txt");
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report.substr(0, 3000);
    EXPECT_NE(report.find("***** ANALYSIS COMPLETED *****"), std::string::npos);
  }
}

}  // namespace
}  // namespace torvek
