#pragma once
// The decks of the whole-run benchmarks, and a scratch folder with a
// NAMES.dat naming one input file and its outputs,
// made the working folder while a benchmark runs the engine in it. The folder
// is in memory (/dev/shm) where the machine has one, so that the figures are
// the engine's and not the disk's: on a disk file system, truncating the
// previous run's files and writing them again costs about a fifth of a run in
// the kernel, whatever the engine does.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run/run_driver.h"

namespace torvek::bench {

class RunFolder {
 public:
  RunFolder(const std::string& tag, const std::string& inputText) {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    dir_ = base / ("torvek_bench_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "wall.dat") << inputText;
    std::ofstream names(dir_ / "NAMES.dat");
    names << "bench\nbenchmark\n" << dir_.string() << "\n0\n";
    for (const char* n : {"wall.dat", "wall.out", "wall.plt", "wall.mon", "wall.pyc", "wall.prs"})
      names << (dir_ / n).string() << "\n";
    back_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~RunFolder() {
    std::filesystem::current_path(back_);
    std::filesystem::remove_all(dir_);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  static void run() { torvek::runEntry(torvek::kGuardFirst, torvek::kGuardSecond); }

  // A file of the folder.
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  // The text of one of the run's files ("out", "plt", "prs", ...).
  std::string file(const std::string& ext) const {
    std::stringstream ss;
    ss << std::ifstream(dir_ / ("wall." + ext)).rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path dir_, back_;
};

// 400 increments of 1.5 in (a 50 ft wall), excavation at 20 ft (station 160),
// active pressure growing to the excavation and constant below it, a
// tie-back at 5 ft, and 100 user curves from the excavation to below the toe.
inline std::string wallInput() {
  std::ostringstream in;
  in << "BENCHMARK WALL, 400 INCREMENTS, 100 USER P-Y CURVES, ONE TIE-BACK\n"
     << "1 0 1 1 0 0 0 100 0 0 1 0 1 1 0\n"
     << "400 1.5 12.0 0.0001 240.0 12.0 600.0 100 0 0 0\n"
     << "0 50 1\n"
     << "1 1 6 0\n'PZ22 SHEET PILE, 1 FT OF WALL'\n22 0 22 9 0 0 0.375 0.375\n"
     << "0 0 0 84.7 0 0 0 0 29000000 0 0 0\n0 0 0 0 0 0 0 2 0\n'PZ22'\n0 0\n"
     << "3\n2 0 0 0 0 0\n2 0 160 99 0 0\n1 0 400 99 0 0\n"
     << "0\n5 1.5 29000000 20 15 8 20000\n"
     << "1\n1 0 0 0\n";
  const double ys[] = {-0.4, -0.1, 0.0, 0.05, 0.1, 0.2, 0.4, 0.8, 1.6, 6.0};
  const double fr[] = {0.9, 0.45, 0.0, -0.25, -0.45, -0.7, -0.9, -0.98, -1.0, -1.0};
  for (int k = 0; k < 100; ++k) {
    const int station = 160 + k * 245 / 100;  // every 2 or 3 stations, the last below the toe
    const double z = (station - 160) * 1.5;   // below the excavation, in
    const double pu = 20.0 + 2.5 * z;         // lb/in
    in << station << " 10 1 1\n";
    for (int j = 0; j < 10; ++j) in << ys[j] << " " << fr[j] * pu << "\n";
  }
  in << "0\n";
  return in.str();
}

inline std::string exampleText(const std::string& name) {
  std::stringstream ss;
  ss << std::ifstream(std::filesystem::path(TORVEK_SOURCE_DIR) / "examples" / (name + ".dat")).rdbuf();
  return ss.str();
}

}  // namespace torvek::bench
