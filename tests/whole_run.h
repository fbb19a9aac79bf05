#pragma once
// One input text through the run driver, as the front end runs it: in a
// scratch folder of its own, with fresh problem data; the folder is removed
// afterwards and the run's report, monitor and plot texts are kept.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "input/problem_data.h"
#include "run/run_driver.h"
#include "test_files.h"

namespace torvek::testing_support {

struct WholeRun {
  std::string report, monitor, plot;
  std::string err;  // what the run wrote on the standard error stream
  std::unique_ptr<ProblemData> pd;  // as the run left it (its results)
};

inline WholeRun runWholeText(const std::string& input, const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("torvek-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "NAMES.dat") << "1.0\nx\ny\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nprs.txt\n";
  std::ofstream(dir / "in.dat", std::ios::binary) << input;
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::ostringstream err;
  WholeRun out;
  out.pd = std::make_unique<ProblemData>();
  out.pd->files.errorStream = &err;
  RunDriver(*out.pd);
  out.pd->files.errorStream = nullptr;
  out.err = err.str();
  fs::current_path(previous);
  out.report = readFile(dir / "out.txt");
  out.monitor = readFile(dir / "mon.txt");
  out.plot = readFile(dir / "plot.txt");
  fs::remove_all(dir);
  return out;
}

}  // namespace torvek::testing_support
