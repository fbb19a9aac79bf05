#include "input/wall_sections.h"

#include <string>

#include "torvek/input_description.h"
#include "input/cross_sections.h"
#include "input/nonlinear_ei.h"
#include "text/run_stop.h"

namespace torvek {

namespace {
}  // namespace

// One record per wall section: top depth, bottom depth, cross-section number.
// Each is echoed as it is read.
void readWallSectionRecords(ProblemData& pd) {
  OutputChannel& rep = pd.files.report;
  const UnitLabels& u = pd.labels;
  rep.write("(/5X,'* WALL SECTIONS *')");
  rep.write("(/5X,'  SECT',9X,' TOP ',7X,'BOTTOM',5X,'SECTION')");
  rep.write("(5X,'      ',9X,1X,A2,12X,A2)", {u.depthLabel2, u.depthLabel2});

  if (pd.control.numWallSections > kMaxWallSections || pd.control.numCrossSections > kMaxCrossSections) {
    tooMuchData(pd, kControlGroup, pd.run.controlRecordLine,
                std::to_string(pd.control.numWallSections) + " WALL SECTIONS AND " +
                    std::to_string(pd.control.numCrossSections) + " CROSS SECTIONS GIVEN; THE TABLES HOLD " +
                    std::to_string(kMaxWallSections) + " EACH");
  }
  for (int32_t i = 1; i <= pd.control.numWallSections; ++i) {
    WallSection& ws = pd.sections.wallSections[i - 1];
    readFree(pd.files.input, kWallSectionGroup, {&ws.topDepth, &ws.bottomDepth, &ws.crossSectionNumber});
    ws.line = pd.files.input.lineNumber();
    writeBlanks(rep, 5);
    writeInteger(rep, 5, i);
    writeBlanks(rep, 1);
    writeNumber(rep, 14, 5, ws.topDepth);
    writeNumber(rep, 14, 5, ws.bottomDepth);
    writeBlanks(rep, 3);
    writeInteger(rep, 5, ws.crossSectionNumber);
    endLine(rep);

    const std::string where =
        "ERROR -- WALL SECTION " + std::to_string(i) + ", LINE " + std::to_string(pd.files.input.lineNumber());
    if (ws.crossSectionNumber < 1 || ws.crossSectionNumber > pd.control.numCrossSections) {
      inputError(where + ": CROSS SECTION " + std::to_string(ws.crossSectionNumber) + " IS NOT ONE OF THE " +
                 std::to_string(pd.control.numCrossSections) + " CROSS SECTIONS");
    }
    // EI is interpolated over the depth range: it must have a length. A
    // section whose bottom lies above its top is echoed in full and stops at
    // the rigidity build ("ERROR STOP -- STATIONS NOT IN ORDER" after its
    // range lines), where the engineer sees which stations are out of order.
    if (ws.bottomDepth == ws.topDepth) {
      inputError(where + ": BOTTOM DEPTH IS EQUAL TO TOP DEPTH");
    }
  }
}

void readWallSections(ProblemData& pd) {
  readWallSectionRecords(pd);
  readCrossSections(pd);
  writeCrossSections(pd);
  writeSectionProperties(pd);
  readNonlinearEiTables(pd);
}

}  // namespace torvek
