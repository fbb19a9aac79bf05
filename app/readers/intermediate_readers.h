#pragma once
// Readers of the two files the engine writes and reads back within one
// problem: the pressure-profile file and the p-y curve file. Each is
// rewritten by every problem that generates it, so after a run it holds the
// last such problem.
#include <istream>
#include <string>
#include <vector>

#include "results_model.h"

namespace torvek_app {

struct PressureProfileFile {
  std::vector<ProfileFileRow> rows;  // depth in the increment-length unit
  std::string error;                 // empty when the whole file was read
};
PressureProfileFile readPressureProfileFile(std::istream& in);

struct PyFileCurve {
  double position = 0.0;     // station (user curve) or depth X (generated curve)
  std::vector<double> p, y;  // as written: a generated curve has 34 points, two sides of 17
};
struct PyCurveFile {
  int count = 0;
  std::vector<PyFileCurve> curves;
  std::string error;
};
// `userCurves` is the number of user curves at the head of the file.
PyCurveFile readPyCurveFile(std::istream& in);

}  // namespace torvek_app
