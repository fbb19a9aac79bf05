#include "results/plot_file.h"

namespace torvek {

void writeResultsPlotBlock(ProblemData&, int32_t) {}

}  // namespace torvek
