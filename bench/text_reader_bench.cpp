// Reading back the earth-pressure profile file of the sand example
// (examples/sheet_pile_sand_static.dat): through the engine's free-format
// reader, and as a bare std::from_chars scan of the same text that only adds
// the numbers up. The reader should stay within 1.5 times the bare scan.
#include <benchmark/benchmark.h>
#include <charconv>
#include <string>
#include <vector>

#include "run_folder.h"
#include "text/free_format.h"

namespace {

// The text of the pressure-profile file the sand example writes.
const std::string& sandProfileText() {
  static const std::string text = [] {
    torvek::bench::RunFolder folder("prs", torvek::bench::exampleText("sheet_pile_sand_static"));
    folder.run();
    return folder.file("prs");
  }();
  return text;
}

void BM_ReadPressureProfileFile(benchmark::State& state) {
  const std::string& text = sandProfileText();
  if (text.empty()) {
    state.SkipWithError("the sand example wrote no pressure-profile file");
    return;
  }
  std::vector<double> row(13);
  for (auto _ : state) {
    torvek::LineSource src;
    src.openText(text);
    int32_t n = 0;
    torvek::readFree(src, "PRESSURE FILE ROW COUNT", {&n});
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      torvek::readFree(src, "PRESSURE FILE ROW",
                       {&row[0], &row[1], &row[2], &row[3], &row[4], &row[5], &row[6], &row[7], &row[8], &row[9],
                        &row[10], &row[11], &row[12]});
      sum += row[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPressureProfileFile);

// Every blank-separated number of the text through std::from_chars.
void BM_BareFromCharsScanOfProfileFile(benchmark::State& state) {
  const std::string& text = sandProfileText();
  if (text.empty()) {
    state.SkipWithError("the sand example wrote no pressure-profile file");
    return;
  }
  for (auto _ : state) {
    const char* p = text.data();
    const char* end = p + text.size();
    double sum = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      if (p == end) break;
      double v = 0;
      auto r = std::from_chars(p, end, v);
      sum += v;
      p = r.ptr == p ? p + 1 : r.ptr;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareFromCharsScanOfProfileFile);

}  // namespace
