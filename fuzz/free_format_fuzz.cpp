// Fuzz target of the free-format record reader. An input is a signature line
// (one letter per target: I integer, R real, A text; T reads a fixed-column
// title instead) and the record text after it. The text is read again and
// again until the reader ends the run; every outcome must be a value in each
// target or a RunStop whose message names the record group. Anything else
// (a crash, another exception, a sanitizer report) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/free_format.h"
#include "text/run_stop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvek;
  std::string input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const std::string signature = input.substr(0, eol == std::string::npos ? input.size() : eol);
  const std::string text = eol == std::string::npos ? std::string() : input.substr(eol + 1);

  int32_t ints[16] = {};
  double reals[16] = {};
  std::string texts[16];
  std::vector<FreeTarget> targets;
  bool title = false;
  for (size_t j = 0; j < signature.size() && targets.size() < 16; ++j) {
    const size_t k = targets.size();
    switch (signature[j]) {
      case 'I': targets.emplace_back(&ints[k]); break;
      case 'R': targets.emplace_back(&reals[k]); break;
      case 'A': targets.emplace_back(&texts[k]); break;
      case 'T': title = true; break;
      default: break;
    }
  }

  LineSource source;
  source.openText(text);
  for (int read = 0; read < 1000; ++read) {
    try {
      if (title) {
        if (readFixedText(source, "TITLE RECORD", 70).size() != 70) std::abort();
      } else {
        readFree(source, "FUZZ RECORD", targets);
      }
    } catch (const RunStop& stop) {
      const bool named =
          stop.message.rfind("ERROR -- FUZZ RECORD, ", 0) == 0 || stop.message.rfind("ERROR -- TITLE RECORD, ", 0) == 0;
      if (stop.kind != RunStop::Kind::EndRun || !named) std::abort();
      break;
    }
  }
  return 0;
}
