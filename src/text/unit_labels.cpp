#include "text/unit_labels.h"

#include <cmath>
#include <string>

#include "text/layout_writer.h"

namespace torvek {

void selectUnitLabels(UnitLabels& labels, int selector) {
  // Labels common to the three sets.
  labels.slashLabel = "/";
  labels.dashLabel = "-";
  labels.powerLabel = "**";
  labels.twoLabel = "2";
  labels.threeLabel = "3";
  labels.blankLabel2 = "  ";
  labels.fourLabel = "4";
  labels.radianLabel = "RAD";
  if (selector > 0) {  // US customary: inches and pounds, depths in feet
    labels.lengthLabel3 = " IN";
    labels.forceLabel4 = " LBS";
    labels.lengthLabel2 = "IN";
    labels.forceLabel3 = "LBS";
    labels.depthLabel = " FT     ";
    labels.depthLabel2 = "FT      ";
    labels.smallLengthLabel2 = "IN";
    labels.forceLabelB3 = "LBS";
  } else if (selector < 0) {  // SI: metres and kilonewtons
    labels.lengthLabel3 = "  M";
    labels.forceLabel4 = "  KN";
    labels.lengthLabel2 = " M";
    labels.forceLabel3 = " KN";
    labels.depthLabel = "  M     ";
    labels.depthLabel2 = " M      ";
    labels.smallLengthLabel2 = "MM";
    labels.forceLabelB3 = " KN";
  } else {  // neutral: L for length, F for force
    labels.lengthLabel3 = "  L";
    labels.forceLabel4 = "   F";
    labels.lengthLabel2 = " L";
    labels.forceLabel3 = "  F";
    labels.depthLabel = "  L     ";
    labels.depthLabel2 = " L      ";
    labels.smallLengthLabel2 = " L";
    labels.forceLabelB3 = "  F";
  }
}

namespace {

// 10 raised to n in single precision, as the switch between fixed and
// exponent form has always been computed; the float result is widened for
// the comparison with the double value.
double singlePrecisionPowerOfTen(int n) {
  float p = 1.0f;
  for (int i = 0; i < std::abs(n); ++i) p *= 10.0f;
  if (n < 0) p = 1.0f / p;
  return static_cast<double>(p);
}

}  // namespace

void writeNumber(OutputChannel& channel, int width, int digits, double value) {
  // The form is chosen for every value: fixed with the decimals that show
  // `digits` significant digits, or exponent form.
  const double a = std::fabs(value);
  if (value == 0.0 || a < 1.0E-50) {
    channel.appendFixed(width, digits, 0.0);
    return;
  }
  const double t1 = singlePrecisionPowerOfTen(1 - digits);
  const double t2 = singlePrecisionPowerOfTen(digits);
  if (t1 < a && a < t2) {
    // k is the decimal exponent of the leading digit: log10 truncated, one
    // less for magnitudes below 1, so every fixed-form value shows the same
    // number of significant digits (0.5 prints as 0.500000 like 5.0 as 5.00000).
    const double l = std::log10(a);
    int k = static_cast<int>(l);
    if (l < 0.0) k -= 1;
    const int e = digits - k;
    if (e <= digits + 2) {
      channel.appendFixed(width, e, value);
      return;
    }
  }
  channel.appendScientific(width, digits, value);
}

void writeInteger(OutputChannel& channel, int width, long long value) { channel.appendInteger(width, value); }

void writeBlanks(OutputChannel& channel, int count) {
  if (count < 1) return;
  // a text of blanks, not nX: X never leaves blanks at the end of a write
  channel.write("(A,\\)", {std::string(static_cast<size_t>(count), ' ')});
}

void writeLabel1(OutputChannel& channel, std::string_view label) { channel.write("(A1,\\)", {label}); }
void writeLabel2(OutputChannel& channel, std::string_view label) { channel.write("(A2,\\)", {label}); }
void writeLabel3(OutputChannel& channel, std::string_view label) { channel.write("(A3,\\)", {label}); }

void endLine(OutputChannel& channel) { channel.write("(' ')"); }

}  // namespace torvek
