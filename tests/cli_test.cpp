// The torvek command: honest exit codes and a summary that never says "ended
// normally" after a stop or a failure; no output on the input or on any file
// not asked for; private working files, so runs on one base name at once
// never mix; a full disk leaves the outputs of the run before as they were.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_files.h"

namespace fs = std::filesystem;

namespace {

using torvek::testing_support::example;
using torvek::testing_support::maskDate;
using torvek::testing_support::readFile;
using torvek::testing_support::withLine;
using torvek::testing_support::writeFile;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct CliResult {
  int exit = -1;
  std::string out, err;
};

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("torvek-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  CliResult torvek(const std::string& args) {
    const fs::path out = dir.string() + ".stdout", err = dir.string() + ".stderr";
    const std::string cmd = quoted(TORVEK_CLI) + " " + args + " >" + quoted(out) + " 2>" + quoted(err);
    const int status = std::system(cmd.c_str());
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
  }
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? readFile(e.path()) : "(not a file)";
    return files;
  }
  fs::path dir;
};

std::string lastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The summary's closing line: the last line before the warnings on the deck,
// which follow the summary when there are any.
std::string closingLine(const std::string& out) { return lastLine(out.substr(0, out.find("\nWarnings ("))); }

TEST_F(Cli, ExitCodesAndTheClosingLineOfTheSummary) {
  const std::string demo = example("demo");
  std::string secondFails, secondEchoOnly;
  {
    // Problem 1 continues (code 1 with stage option 0), problem 2 has a p-y option off the list.
    std::string first = demo.substr(0, demo.rfind("0\n")) + "1\n";
    secondFails = first + withLine(demo, 2, "1 0 1 1 0 0 3 5 0 0 1 0 1 1 0");
    // ... or asks for an echo only.
    secondEchoOnly = first + withLine(demo, 3, "60 6.0 12.0 0.0001 180.0 12.0 360.0 -5 0 0 0");
  }
  const std::string echoOnly =
      "the deck stops after its echo by its own request (a negative maximum number of iterations or count of "
      "specified points), so no analysis was made";
  struct Case {
    const char* name;
    std::string input;
    int exit;
    std::string closing;  // the summary's last line
  };
  const Case cases[] = {
      {"completed", demo, 0, "The run ended normally (END OF ANALYSIS): every problem completed."},
      {"allowable deflection exceeded", withLine(demo, 3, "60 6.0 0.0001 0.0001 180.0 12.0 360.0 100 0 0 0"), 1,
       "The run ended (END OF ANALYSIS), but problem 1 (SHEET-PILE WALL WITH ONE TIE-BACK IN SAND, USER P-Y "
       "CURVES) did not complete: MAX ALLOWABLE DEFLECTION EXCEEDED AT *** 61 *** STATIONS."},
      {"not closed", withLine(demo, 3, "60 6.0 12.0 0.0 180.0 12.0 360.0 1 0 0 0"), 1,
       "The run ended (END OF ANALYSIS), but problem 1 (SHEET-PILE WALL WITH ONE TIE-BACK IN SAND, USER P-Y "
       "CURVES) did not complete: MAXIMUM NUMBER OF ITERATIONS REACHED; SOLUTION NOT CLOSED WITHIN SPECIFIED "
       "TOLERANCE."},
      {"input error", withLine(demo, 2, "1 0 1 1 0 0 3 5 0 0 1 0 1 1 0"), 3,
       "The run stopped in problem 1 (SHEET-PILE WALL WITH ONE TIE-BACK IN SAND, USER P-Y CURVES): ERROR -- "
       "PROGRAM CONTROL RECORD, LINE 2: P-Y CURVE OPTION 3 IS NOT ONE OF 0, 1 AND 2"},
      // The deck's own request for an echo only is no failure.
      {"negative iteration limit", withLine(demo, 3, "60 6.0 12.0 0.0001 180.0 12.0 360.0 -1 0 0 0"), 0,
       "The run ended normally (END OF ANALYSIS) after the echo of problem 1 (SHEET-PILE WALL WITH ONE TIE-BACK IN "
       "SAND, USER P-Y CURVES): " +
           echoOnly + "."},
      {"negative count of specified points", withLine(demo, 2, "1 -1 1 1 0 0 0 5 0 0 1 0 1 1 0"), 0,
       "The run ended normally (END OF ANALYSIS) after the echo of problem 1 (SHEET-PILE WALL WITH ONE TIE-BACK IN "
       "SAND, USER P-Y CURVES): " +
           echoOnly + "."},
      {"second problem echoes only", secondEchoOnly, 0,
       "The run ended normally (END OF ANALYSIS) after the echo of problem 2 (Long Term : SHEET-PILE WALL WITH ONE "
       "TIE-BACK IN SAND, USER P-Y CURVES): " +
           echoOnly + " of it; every problem before it completed."},
      {"second problem stops", secondFails, 3,
       // demo.dat has 75 lines: problem 2's title is line 76, its control record line 77.
       "The run stopped in problem 2 (Long Term : SHEET-PILE WALL WITH ONE TIE-BACK IN SAND, USER P-Y CURVES): "
       "ERROR -- PROGRAM CONTROL RECORD, LINE 77: P-Y CURVE OPTION 3 IS NOT ONE OF 0, 1 AND 2"},
      {"input ends after a completed problem", demo.substr(0, demo.rfind("0\n")), 3,
       "The run stopped after problem 1 (SHEET-PILE WALL WITH ONE TIE-BACK IN SAND, USER P-Y CURVES): ERROR -- "
       "CONTINUATION CODE, AFTER LINE 74: END OF INPUT FILE WITH 0 OF 1 VALUES READ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / "wall.dat", c.input);
    const CliResult r = torvek("-o " + quoted((dir / "out").string()) + " " + quoted((dir / "wall.dat").string()));
    EXPECT_EQ(r.exit, c.exit) << r.out << r.err;
    EXPECT_EQ(closingLine(r.out), c.closing) << r.out;
    if (c.exit != 0) {
      EXPECT_EQ(r.out.find("ended normally"), std::string::npos);
    }
  }
  // Usage and file-system failures.
  EXPECT_EQ(torvek("").exit, 2);
  EXPECT_EQ(torvek("--nonsense x.dat").exit, 2);
  EXPECT_EQ(torvek(quoted((dir / "missing.dat").string())).exit, 2);
  EXPECT_EQ(torvek("-o /proc/torvek-cannot-be-here " + quoted((dir / "wall.dat").string())).exit, 4);
  // --help lists every code.
  const CliResult help = torvek("--help");
  EXPECT_EQ(help.exit, 0);
  for (const char* line : {"  0  every problem", "  1  every problem was analysed", "  2  usage",
                           "  3  an input error or a stop", "  4  file system"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

// No output lands on the input or on any file not asked for: an input named
// like an output, a path with a control character, an output name taken by
// a directory are refused before anything is written.
TEST_F(Cli, NeverWritesOnTheInputOrAFileNotAskedFor) {
  writeFile(dir / "notes.txt", "the engineer's own notes\n");
  struct Case {
    std::string input;
    std::string message;
  };
  std::vector<Case> cases;
  for (const char* ext : {".out", ".plt", ".mon", ".pyc", ".prs"})
    cases.push_back({std::string("wall") + ext, "would overwrite the input file"});
  cases.push_back({"wall\nnotes.txt", "holds a control character"});
  cases.push_back({"wall\t.dat", "holds a control character"});
  cases.push_back({"wall.dat ", "ends in a blank"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    writeFile(dir / c.input, example("demo"));
    const auto before = snapshot();
    const CliResult r = torvek(quoted((dir / c.input).string()));
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(), before);
    fs::remove(dir / c.input);
  }
  // An output name taken by a directory.
  writeFile(dir / "wall.dat", example("demo"));
  fs::create_directories(dir / "wall.plt");
  auto before = snapshot();
  CliResult r = torvek(quoted((dir / "wall.dat").string()));
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find("exists and is not a file"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(), before);
  fs::remove_all(dir / "wall.plt");

  // A run that completes adds its outputs and changes nothing else.
  before = snapshot();
  r = torvek(quoted((dir / "wall.dat").string()));
  EXPECT_EQ(r.exit, 0) << r.err;
  auto after = snapshot();
  for (const auto& [name, text] : before) EXPECT_EQ(after[name], text) << name;
  for (const auto& [name, text] : after) {
    if (before.count(name) == 0) {
      EXPECT_TRUE(name == "wall.out" || name == "wall.plt" || name == "wall.mon" || name == "wall.json" ||
                  name == "wall.html")
          << name;
    }
  }

  // A line with no end is cut at the documented limit, naming the line.
  r = torvek("-o " + quoted((dir / "zero").string()) + " /dev/zero");
  EXPECT_EQ(r.exit, 3);
  EXPECT_NE(r.out.find("ERROR -- FILE '/dev/zero', LINE 1: THE LINE IS LONGER THAN 65536 CHARACTERS"),
            std::string::npos)
      << r.out;
}

// Two runs on one base name in one folder at the same time: each works in
// files of its own and the outputs in place are those of one whole run.
TEST_F(Cli, RunsOnOneBaseNameAtOnceNeverMix) {
  writeFile(dir / "wall.dat", example("sheet_pile_sand_static"));
  ASSERT_EQ(torvek(quoted((dir / "wall.dat").string())).exit, 0);
  std::map<std::string, std::string> once;
  for (const char* ext : {".out", ".plt", ".mon", ".pyc", ".prs"})
    once[ext] = maskDate(readFile(dir / (std::string("wall") + ext)));
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const std::string one = quoted(TORVEK_CLI) + " " + quoted((dir / "wall.dat").string());
    const std::string cmd = "(" + one + " >" + quoted(dir.string() + ".a") + " 2>&1; echo $? >>" +
                            quoted(dir.string() + ".a") + ") & (" + one + " >" + quoted(dir.string() + ".b") +
                            " 2>&1; echo $? >>" + quoted(dir.string() + ".b") + ") & wait";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* which : {".a", ".b"}) {
      const std::string out = readFile(dir.string() + which);
      EXPECT_EQ(lastLine(out), "0") << out;
      EXPECT_NE(out.find("The run ended normally (END OF ANALYSIS): every problem completed."), std::string::npos)
          << out;
      fs::remove(dir.string() + which);
    }
    for (const char* ext : {".out", ".plt", ".mon", ".pyc", ".prs"})
      EXPECT_EQ(maskDate(readFile(dir / (std::string("wall") + ext))), once[ext]) << ext;
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().filename().string().rfind(".torvek-", 0), 0u) << "working directory left behind";
  }
}

// A full disk: torvek says which file it could not write, exits 4, and the
// outputs of the run before are left whole.
TEST_F(Cli, FullDiskLeavesTheEarlierOutputsWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a 64 KiB tmpfs (CI runs as root)";
  const fs::path mnt = dir / "small";
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  writeFile(mnt / "wall.dat", example("demo"));
  // Without the HTML report (it carries its charting code), so that one run fits.
  ASSERT_EQ(torvek("--no-html " + quoted((mnt / "wall.dat").string())).exit, 0);
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(mnt)) before[e.path().filename().string()] = readFile(e.path());
  // Leave room for less than one more run.
  const size_t used = [&] {
    size_t n = 0;
    for (const auto& [name, text] : before) n += (text.size() + 4095) / 4096 * 4096;
    return n;
  }();
  writeFile(mnt / "filler", std::string(64 * 1024 - used - 3 * 4096, 'x'));
  before["filler"] = readFile(mnt / "filler");
  const CliResult r = torvek("--no-html " + quoted((mnt / "wall.dat").string()));
  EXPECT_EQ(r.exit, 4) << r.out << r.err;
  EXPECT_NE(r.err.find("COULD NOT BE WRITTEN"), std::string::npos) << r.err;
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(mnt)) after[e.path().filename().string()] = readFile(e.path());
  EXPECT_EQ(after, before);
}

}  // namespace

// The command takes its results from the engine in memory: a trace of a run
// shows the report and the plot-data file opened for writing only, never
// read back (every open of them is write-only).
TEST_F(Cli, NeverReadsBackTheReportOrThePlotFile) {
  const fs::path deck = dir / "wall.dat";
  writeFile(deck, example("demo"));
  const fs::path trace = dir.string() + ".trace";
  // LeakSanitizer cannot work under ptrace: the sanitizer build traces the
  // command with leak checks off (the other tests keep them).
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=open,openat,openat2 -o " + quoted(trace.string()) + " " +
                          quoted(TORVEK_CLI) + " --csv " + quoted(deck.string()) + " >" +
                          quoted(dir.string() + ".log") + " 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string log = readFile(dir.string() + ".log");
  fs::remove(dir.string() + ".log");
  ASSERT_TRUE(WIFEXITED(status)) << cmd << "\n" << log;
  ASSERT_EQ(WEXITSTATUS(status), 0) << cmd << "\n" << log;
  std::istringstream lines(readFile(trace));
  fs::remove(trace);
  std::string line;
  int writes = 0;
  for (const char* ext : {".out\"", ".plt\"", ".mon\""}) {
    lines.clear();
    lines.seekg(0);
    while (std::getline(lines, line)) {
      if (line.find(std::string("wall") + ext) == std::string::npos) continue;
      EXPECT_NE(line.find("O_WRONLY"), std::string::npos) << "opened other than for writing: " << line;
      ++writes;
    }
  }
  EXPECT_GE(writes, 3) << "the trace shows no open of the run's files at all";
}

namespace {

// The robust iteration from the command line: the flag on a deck, on
// `torvek run`, and the model's [analysis] iteration; without either, the
// run is the specified one and says nothing of it.
TEST_F(Cli, RobustIterationFromTheFlagOrTheModel) {
  const fs::path deck =
      fs::path(TORVEK_SOURCE_DIR) / "tests" / "iteration_walls" / "two_cycle_regrows_weak_rock_shaft.dat";
  writeFile(dir / "shaft.dat", readFile(deck));
  ASSERT_EQ(
      torvek("model -o " + quoted((dir / "robust.toml").string()) + " " + quoted((dir / "shaft.dat").string())).exit,
      0);
  std::string model = readFile(dir / "robust.toml");
  const size_t at = model.find("[analysis]\n");
  ASSERT_NE(at, std::string::npos);
  model.insert(at + 11, "iteration = \"robust\"\n");
  writeFile(dir / "robust.toml", model);

  struct Case {
    std::string args;  // after `torvek`
    std::string json;  // the BASE.json written
    bool robust;
  };
  const std::string shaft = quoted((dir / "shaft.dat").string());
  const Case cases[] = {
      {shaft, "shaft.json", false},
      {"--robust-iteration " + shaft, "shaft.json", true},
      {"run --robust-iteration " + shaft, "shaft.json", true},
      {"run " + quoted((dir / "robust.toml").string()), "robust.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir / c.json);
    const CliResult r = torvek(c.args);
    // The specified iteration does not close this wall; the robust one does.
    EXPECT_EQ(r.exit, c.robust ? 0 : 1) << r.err;
    EXPECT_EQ(r.out.find("Iteration: robust,") != std::string::npos, c.robust) << r.out;
    const nlohmann::json doc = nlohmann::json::parse(readFile(dir / c.json));
    const nlohmann::json& p = doc["problems"][0];
    ASSERT_EQ(p.contains("iteration"), c.robust);
    if (c.robust) {
      EXPECT_EQ(p["iteration"]["method"], "robust");
      EXPECT_EQ(p["iteration"]["solves"], p["iterations"]);
    }
  }
  // The deck of a robust model says how to run it.
  const CliResult d =
      torvek("deck -o " + quoted((dir / "decks").string()) + " " + quoted((dir / "robust.toml").string()));
  EXPECT_EQ(d.exit, 0);
  EXPECT_NE(d.out.find("torvek --robust-iteration"), std::string::npos) << d.out;
}

}  // namespace
