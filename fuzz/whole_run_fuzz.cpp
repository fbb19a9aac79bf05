// Fuzz target of a whole run. The fuzzer's bytes are the input data file of a
// run: they are written into a scratch directory next to a NAMES.dat that
// names it, and the run driver analyses them on a fresh problem data set of
// its own. Whatever the input, the run must end through its normal end: the
// report closes with "END OF ANALYSIS". A crash, a sanitizer report, a hang
// (libFuzzer's -timeout), an internal error (an exception other than a run
// stop) or a run that ends any other way is a fault.
//
// Then the same input goes through the entry point three times in this one
// process, with another input between (the part after a line "%%%%" when
// the bytes hold one, else their second half): input A, input B, input A.
// Both runs of A must give the report, monitor and plot file of the fresh
// run, byte for byte but the date line; anything else is a state that
// outlived a call.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "input/problem_data.h"
#include "run/run_driver.h"
#include "torvek.h"

namespace {

namespace fs = std::filesystem;

// The scratch directory, one per process. The engine reads NAMES.dat from
// the current directory, so each run works from there and then goes back
// (libFuzzer reads its corpus by relative paths between runs).
const fs::path& scratchDirectory() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("torvek-whole-run-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::ofstream names(d / "NAMES.dat");
    names << "fuzz\nwhole run\nwhole run\n0\n"
          << "input.dat\nreport.out\nplot.plt\nmonitor.mon\ncurves.pyc\nprofile.prs\n";
    return d;
  }();
  return dir;
}

std::string readFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeInput(const std::string& text) {
  std::ofstream input("input.dat", std::ios::binary | std::ios::trunc);
  input.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The outputs of a run, the report's date line masked.
std::string outputs() {
  std::string all;
  for (const char* name : {"report.out", "monitor.mon", "plot.plt"}) {
    std::string text = readFile(name);
    size_t at = 0;
    while ((at = text.find("\n               Date:  ", at)) != std::string::npos) {
      const size_t end = text.find('\n', at + 1);
      text.replace(at + 1, (end == std::string::npos ? text.size() : end) - at - 1, "<date>");
      at += 7;
    }
    all += std::string(name) + "\n" + text;
  }
  return all;
}

// A run through the entry point, as a front end calls it (its messages to
// the standard error stream are not wanted here).
int32_t entryRun() {
  std::ostringstream sink;
  std::streambuf* old = std::cerr.rdbuf(sink.rdbuf());
  const int32_t status = torvek::runEntry(torvek::kGuardFirst, torvek::kGuardSecond);
  std::cerr.rdbuf(old);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvek;
  const fs::path home = fs::current_path();
  fs::current_path(scratchDirectory());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string inputA = bytes, inputB;
  if (const size_t cut = bytes.find("\n%%%%\n"); cut != std::string::npos) {
    inputA = bytes.substr(0, cut + 1);
    inputB = bytes.substr(cut + 6);
  } else {
    inputB = bytes.substr(size / 2);
  }
  writeInput(inputA);
  std::remove("report.out");

  // The standard error stream's messages are kept: an engine fault shows
  // there as a line of its own.
  std::ostringstream err;
  auto pd = std::make_unique<ProblemData>();
  pd->files.errorStream = &err;
  RunDriver(*pd);
  pd.reset();

  // The closing line must be the report's last: a title that happens to hold
  // the words does not count.
  const std::string report = readFile("report.out");
  const std::string fresh = outputs();

  // A, B, A through the entry point in this process: each A as the fresh run.
  for (const std::string* next : {&inputA, &inputB, &inputA}) {
    writeInput(*next);
    if (entryRun() != TORVEK_RUN_WRITTEN) {
      std::fprintf(stderr, "whole-run fuzz: the entry point did not write its files\n");
      std::abort();
    }
    if (next == &inputA && outputs() != fresh) {
      std::fprintf(stderr, "whole-run fuzz: a run through the entry point differs from a fresh run of its input\n");
      std::abort();
    }
  }
  fs::current_path(home);
  const size_t end = report.rfind("     END OF ANALYSIS");
  if (end == std::string::npos || report.find_first_not_of(" \n", end + 20) != std::string::npos) {
    std::fprintf(stderr, "whole-run fuzz: the run did not end through END OF ANALYSIS\n");
    std::abort();
  }
  // An exception other than a run stop reached the driver: a fault of the
  // engine, even though the run was closed properly. (Only a line that starts
  // so counts: the words inside a title or an echoed input text do not.)
  const std::string errText = "\n" + err.str();
  if (errText.find("\nINTERNAL ERROR -- ") != std::string::npos || errText.find("\nTORVEK: ") != std::string::npos) {
    std::fprintf(stderr, "whole-run fuzz: the run ended on an internal error\n");
    std::abort();
  }
  return 0;
}
