#pragma once
#include "input/problem_data.h"

namespace torvek {

// Lateral pressure of the listed surcharges at depth z below the top of the
// wall; sets pd.earthPressure.surchargePressure (0 when none is listed).
void surchargeAtDepth(ProblemData& pd, double z);

}  // namespace torvek
