#include "input/wall_sections.h"

namespace torvek {

void readWallSections(ProblemData&) {}

}  // namespace torvek
