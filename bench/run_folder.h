#pragma once
// A scratch folder with a NAMES.dat naming one input file and its outputs,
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

  // The text of one of the run's files ("out", "plt", "prs", ...).
  std::string file(const std::string& ext) const {
    std::stringstream ss;
    ss << std::ifstream(dir_ / ("wall." + ext)).rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path dir_, back_;
};

inline std::string exampleText(const std::string& name) {
  std::stringstream ss;
  ss << std::ifstream(std::filesystem::path(TORVEK_SOURCE_DIR) / "examples" / (name + ".dat")).rdbuf();
  return ss.str();
}

}  // namespace torvek::bench
