// Report lines through the layout writer: the cost of one results-table line
// and of one number written by the number output routine.
#include <benchmark/benchmark.h>

#include "text/layout_writer.h"
#include "text/unit_labels.h"

namespace torvek {
namespace {

void BM_ResultsTableLine(benchmark::State& state) {
  OutputChannel ch;
  ch.openInMemory();
  double x = 0.125;
  for (auto _ : state) {
    ch.write("(1X,I5,F10.2,1P,6E12.4)", {17, x, x * 3.1, -x, x * 1e5, x * 1e-7, 0.0, x * 2.0});
    x += 1.0e-3;
    if (ch.memory().size() > (1u << 20)) ch.openInMemory();
  }
}
BENCHMARK(BM_ResultsTableLine);

void BM_WriteNumber(benchmark::State& state) {
  OutputChannel ch;
  ch.openInMemory();
  double x = 0.00123;
  for (auto _ : state) {
    writeNumber(ch, 13, 5, x);
    x *= 1.7;
    if (x > 1e9) x = 0.00123;
    ch.endOpenLine();
    if (ch.memory().size() > (1u << 20)) ch.openInMemory();
  }
}
BENCHMARK(BM_WriteNumber);

}  // namespace
}  // namespace torvek
