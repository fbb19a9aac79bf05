// Runs the engine once in the current directory, reading NAMES.dat there.
// The golden tests start it as a separate process so that every example
// begins from a freshly loaded library, as a front end's first call does.
#include <cstdint>

extern "C" int32_t ITORVEK(int32_t, int32_t);

int main() { return ITORVEK(5173, 9281) == 0 ? 0 : 1; }
