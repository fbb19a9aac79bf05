// The one symbol the shared library exports.
#include <cstdint>

#include "run/run_driver.h"
#include "torvek.h"

extern "C" __attribute__((visibility("default"))) int32_t ITORVEK(int32_t first, int32_t second) {
  return torvek::runEntry(first, second);
}
