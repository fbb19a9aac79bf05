#pragma once
// Unit label texts printed next to report numbers, and the small routines
// that write one number, integer, label or run of blanks into the open line.
// The engine computes in the units of the input and never converts on output;
// the labels only say which units those are.
#include <string>
#include <string_view>

namespace torvek {

class OutputChannel;

struct UnitLabels {
  std::string lengthLabel3;       // 3: " IN" / "  M" / "  L"
  std::string forceLabel4;        // 4: " LBS" / "  KN" / "   F"
  std::string lengthLabel2;       // 2: "IN" / " M" / " L"
  std::string forceLabel3;        // 3: "LBS" / " KN" / "  F"
  std::string slashLabel;         // 1: "/"
  std::string dashLabel;          // 1: "-"
  std::string powerLabel;         // 2: "**"
  std::string twoLabel;           // 1: "2"
  std::string threeLabel;         // 1: "3"
  std::string blankLabel2;        // 2: two blanks
  std::string fourLabel;          // 1: "4"
  std::string radianLabel;        // 3: "RAD"
  std::string depthLabel;         // 8: " FT     " / "  M     " / "  L     "
  std::string depthLabel2;        // 8: "FT      " / " M      " / " L      "
  std::string smallLengthLabel2;  // 2: "IN" / "MM" / " L"
  std::string forceLabelB3;       // 3: "LBS" / " KN" / "  F"
};

// selector > 0: US customary; < 0: SI; 0: neutral.
void selectUnitLabels(UnitLabels& labels, int selector);

// Writes one real into the open line in fixed or exponent form, whichever
// shows `digits` significant digits (field width `width`); leaves the line open.
void writeNumber(OutputChannel& channel, int width, int digits, double value);
// Writes an integer right-aligned in `width` columns; leaves the line open.
void writeInteger(OutputChannel& channel, int width, long long value);
// Writes `count` blanks (nothing when count < 1); leaves the line open.
void writeBlanks(OutputChannel& channel, int count);
// Write the first 1, 2 or 3 characters of a label; leave the line open.
void writeLabel1(OutputChannel& channel, std::string_view label);
void writeLabel2(OutputChannel& channel, std::string_view label);
void writeLabel3(OutputChannel& channel, std::string_view label);
// Writes one blank and ends the line.
void endLine(OutputChannel& channel);

}  // namespace torvek
