// Runs the engine once in the current directory, reading NAMES.dat there.
// The golden tests start it as a separate process so that every example
// begins from a freshly loaded library, as a front end's first call does.
#include "torvek.h"

int main() { return ITORVEK(TORVEK_GUARD_FIRST, TORVEK_GUARD_SECOND) == TORVEK_RUN_WRITTEN ? 0 : 1; }
