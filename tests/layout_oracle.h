#pragma once
// Runs the Fortran program that prints the expected lines of the layout
// writer's tests and splits its output into blocks by case id.
//
// The program (tests/fortran/layout_oracle.f90) is compiled with gfortran at
// test time into the test's working directory, under a name private to this
// process so that tests running side by side do not trip over each other.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace torvek::testing {

inline bool gfortranAvailable() { return std::system("gfortran --version >/dev/null 2>&1") == 0; }

// Case id -> the lines the case printed (each ending in '\n'). Empty when the
// program could not be built or run; `error` then says why.
inline std::map<int, std::string> layoutOracleBlocks(std::string& error) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(TORVEK_SOURCE_DIR) / "tests" / "fortran" / "layout_oracle.f90";
  const fs::path exe = fs::current_path() / ("layout_oracle_" + std::to_string(::getpid()));
  const std::string compile = "gfortran -O0 -o '" + exe.string() + "' '" + source.string() + "' 2>&1";
  if (std::system(compile.c_str()) != 0) {
    error = "gfortran could not build " + source.string();
    return {};
  }
  std::map<int, std::string> blocks;
  FILE* pipe = ::popen(("'" + exe.string() + "'").c_str(), "r");
  if (pipe == nullptr) {
    error = "cannot run " + exe.string();
    fs::remove(exe);
    return {};
  }
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = ::pclose(pipe);
  fs::remove(exe);
  if (status != 0) {
    error = "the oracle program failed";
    return {};
  }
  int current = -1;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line[0] == '#') {
      current = std::stoi(line.substr(1));
      blocks[current];  // a case may print nothing at all
    } else if (current >= 0) {
      blocks[current] += line + '\n';
    }
  }
  return blocks;
}

// The values the oracle's `sweep` writes through its layouts, in its order.
inline const std::vector<double>& sweepValues() {
  static const std::vector<double> v = {0.0,
                                        -0.0,
                                        1.0e-300,
                                        -1.0e-100,
                                        1.0e-50,
                                        3.14159e-7,
                                        4.9999e-4,
                                        5.0e-4,
                                        -5.0e-4,
                                        1.5e-3,
                                        2.5e-3,
                                        0.0125,
                                        0.1,
                                        0.2,
                                        -0.3,
                                        0.5,
                                        0.9999995,
                                        0.99999,
                                        1.0,
                                        -1.0,
                                        2.5,
                                        3.5,
                                        -4.5,
                                        9.99995,
                                        9.9999,
                                        12.345,
                                        123.456,
                                        -123.456,
                                        999.9995,
                                        1000.0,
                                        12345.678,
                                        99999.95,
                                        99999.0,
                                        100000.0,
                                        -999999.5,
                                        1234567.891,
                                        1.0e15,
                                        -2.0e20,
                                        1.0e99,
                                        9.99999e99,
                                        1.0e100,
                                        -5.0e-100,
                                        1.23456789e200,
                                        1.7e308,
                                        2.2250738585072014e-308,
                                        1.0e-310,
                                        0.45,
                                        0.55};
  return v;
}

}  // namespace torvek::testing
