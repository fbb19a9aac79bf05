// The backfill-side and excavation-side overburden tables, and the average
// unit weights and vertical stresses the soil models read from them.
#include "pycurves/overburden.h"

#include <algorithm>

#include "input/constants.h"
#include "pycurves/profiles.h"
#include "text/run_stop.h"
#include "torvek/input_description.h"

namespace torvek {

namespace {

enum class Clear { Weight, Water };

void clearRow(OverburdenRow& row, Clear what) {
  if (what == Clear::Weight) {
    row.gammaTop = row.gammaBottom = 0.0;
  }
  row.waterTop = row.waterBottom = 0.0;
}

// Everything above `level` loses its weight (excavation side above H) or its
// water (above a water table). The row holding the level is split there; both
// parts keep the row's values, so each runs from the layer's top to its bottom
// weight over its own length.
// `countLine` is the soil layer count record's line, for the message of a
// table that cannot take the split.
void clearAbove(OverburdenTable& table, double level, Clear what, int countLine) {
  const int n = table.count;
  if (n == 0 || !(level > table.rows[0].xTop)) return;
  if (level >= table.rows[static_cast<size_t>(n - 1)].xBottom) {
    for (int k = 0; k < n; ++k) clearRow(table.rows[static_cast<size_t>(k)], what);
    return;
  }
  int k = 0;
  while (k < n &&
         !(table.rows[static_cast<size_t>(k)].xTop == level || table.rows[static_cast<size_t>(k)].xBottom > level))
    ++k;
  if (table.rows[static_cast<size_t>(k)].xTop == level) {
    for (int i = 0; i < k; ++i) clearRow(table.rows[static_cast<size_t>(i)], what);
    return;
  }
  if (n >= kMaxOverburdenRows) {
    inputError(kSoilCountGroup, countLine, "THE OVERBURDEN TABLE HAS NO ROOM FOR ANOTHER ROW");
  }
  for (int i = n; i > k + 1; --i) table.rows[static_cast<size_t>(i)] = table.rows[static_cast<size_t>(i - 1)];
  OverburdenRow& upper = table.rows[static_cast<size_t>(k)];
  OverburdenRow lower = upper;
  lower.xTop = level;
  upper.xBottom = level;
  table.rows[static_cast<size_t>(k + 1)] = lower;
  table.count = n + 1;
  for (int i = 0; i <= k; ++i) clearRow(table.rows[static_cast<size_t>(i)], what);
}

// Integral of the effective unit weight of `table` from its origin down to
// X = origin + d, and the length of the rows reached. Returns false when X
// is not below the soil of the table (every result is then 0).
bool integrateTable(ProblemData& pd, const OverburdenTable& table, double d, bool excavationSide, double& integral,
                    double& length) {
  integral = 0.0;
  length = 0.0;
  const double X0 = table.origin;
  const double X = X0 + d;
  if (table.count == 0 || !(X > table.rows[0].xTop)) return false;
  if (excavationSide && !(X > pd.soil.wall.freeHeight)) return false;
  for (int k = 0; k < table.count; ++k) {
    const OverburdenRow& row = table.rows[static_cast<size_t>(k)];
    if (row.xBottom <= X0) continue;
    const double gt = row.gammaTop - row.waterTop;
    const double gb = row.gammaBottom - row.waterBottom;
    if (X < row.xBottom) {
      const double part = X - row.xTop;
      integral += (2.0 * gt + (gb - gt) * part / (row.xBottom - row.xTop)) * part / 2.0;
      length += part;
      return true;
    }
    integral += (gt + gb) * (row.xBottom - row.xTop) / 2.0;
    length += row.xBottom - row.xTop;
  }
  if (X > table.rows[static_cast<size_t>(table.count - 1)].xBottom) {
    // The text runs on after "OF/" on the same line: that is the system's own line.
    pd.files.report.write(
        "(/29X,'**** WARNING ****'/5X,'THE VALUE OF X =',E9.2,'IS BEYOND THE EXTENT OF/',5X,"
        "'THE INPUT CURVE FOR UNIT WEIGHT')",
        {X});
    programStop("4", "THE VALUE OF X IS BEYOND THE EXTENT OF THE INPUT CURVE FOR UNIT WEIGHT", kSoilLayerGroup,
                lastSoilLayerLine(pd));
  }
  return true;
}

double average(double integral, double length) { return length != 0.0 ? integral / length : 0.0; }

}  // namespace

void buildOverburdenTables(ProblemData& pd) {
  const SoilData& soil = pd.soil;
  PyGenData& g = pd.pyGen;
  const double gw = pyGeneratorWaterUnitWeight(pd);
  const int nl = std::clamp(soil.numLayers, 0, kMaxSoilLayers);

  OverburdenTable table;
  if (nl > 0 && soil.layers[0].xTop > 0.0) {
    // A weightless surface row from the top of the wall to the first layer.
    OverburdenRow& surface = table.rows[0];
    surface.xTop = 0.0;
    surface.xBottom = soil.layers[0].xTop;
    table.count = 1;
  }
  for (int L = 0; L < nl; ++L) {
    const SoilLayer& layer = soil.layers[static_cast<size_t>(L)];
    OverburdenRow& row = table.rows[static_cast<size_t>(table.count++)];
    row.xTop = layer.xTop;
    row.xBottom = layer.xBottom;
    row.gammaTop = layer.top.gamma;
    row.gammaBottom = layer.bottom.gamma;
    row.waterTop = row.waterBottom = gw;
  }
  g.X1 = nl > 0 ? soil.layers[0].xTop : 0.0;

  g.backfill = table;
  g.backfill.origin = g.X1;
  clearAbove(g.backfill, soil.wall.waterDepthBackfill, Clear::Water, soil.countLine);

  g.excavation = table;
  g.excavation.origin = soil.wall.freeHeight;
  clearAbove(g.excavation, soil.wall.freeHeight, Clear::Weight, soil.countLine);
  clearAbove(g.excavation, soil.wall.waterDepthExcavation, Clear::Water, soil.countLine);
}

double averageUnitWeightExcavation(ProblemData& pd, double z) {
  double integral = 0.0, length = 0.0;
  integrateTable(pd, pd.pyGen.excavation, z, true, integral, length);
  return average(integral, length);
}

double averageUnitWeightBackfill(ProblemData& pd, double zb) {
  double integral = 0.0, length = 0.0;
  integrateTable(pd, pd.pyGen.backfill, zb, false, integral, length);
  return average(integral, length);
}

double verticalStressExcavation(ProblemData& pd, double z) {
  double integral = 0.0, length = 0.0;
  integrateTable(pd, pd.pyGen.excavation, z, true, integral, length);
  return integral;
}

double verticalStressBackfill(ProblemData& pd, double zb) {
  double integral = 0.0, length = 0.0;
  if (!integrateTable(pd, pd.pyGen.backfill, zb, false, integral, length)) return 0.0;
  return integral + pd.soil.wall.uniformSurfacePressure;
}

}  // namespace torvek
