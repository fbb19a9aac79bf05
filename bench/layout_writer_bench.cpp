// Report lines through the layout writer: the cost of one results-table line
// and of one number written by the number output routine, and one row of the
// results report beside the same nine numbers written with std::to_chars (the
// writer should stay within 1.3 times that).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "text/free_record.h"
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

// One station row of the results report: station, depth and seven results.
void BM_ResultsReportRow(benchmark::State& state) {
  OutputChannel ch;
  ch.openInMemory();
  double x = 0.125;
  int s = 0;
  for (auto _ : state) {
    ch.write("(2X,I4,2X,1P,E10.3,1P,7E12.3)",
             {s, x * 12.0, x * 1e-3, -x * 1e-5, x * 1e5, -x * 1e3, x * 7.0, -x * 0.5, 3.0e10});
    x += 1.0e-3;
    s = (s + 1) % 400;
    if (ch.memory().size() > (1u << 20)) ch.openInMemory();
  }
}
BENCHMARK(BM_ResultsReportRow);

// The same nine numbers as bare std::to_chars into a buffer: the integer, and
// the reals with four significant digits in exponent form, blank-separated.
void BM_ResultsRowBareToChars(benchmark::State& state) {
  std::string buffer(1u << 20, ' ');
  size_t at = 0;
  double x = 0.125;
  int s = 0;
  for (auto _ : state) {
    char* p = buffer.data() + at;
    char* const end = buffer.data() + buffer.size();
    p = std::to_chars(p, end, s).ptr;
    for (double v : {x * 12.0, x * 1e-3, -x * 1e-5, x * 1e5, -x * 1e3, x * 7.0, -x * 0.5, 3.0e10}) {
      *p++ = ' ';
      p = std::to_chars(p, end, v, std::chars_format::scientific, 3).ptr;
    }
    *p++ = '\n';
    at = static_cast<size_t>(p - buffer.data());
    if (at > buffer.size() - 512) at = 0;
    x += 1.0e-3;
    s = (s + 1) % 400;
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_ResultsRowBareToChars);

}  // namespace
}  // namespace torvek

namespace torvek {
namespace {

// One p-y point record of the plot file (two reals in the %.16E form) through
// the record writer, beside the same record through snprintf as the engine
// wrote it before (the record writer should be several times faster).
void BM_FreeRecordOfTwoReals(benchmark::State& state) {
  OutputChannel ch;
  ch.openInMemory();
  double y = 0.0125, p = -18.0;
  for (auto _ : state) {
    writeFreeRecord(ch, {y, p});
    y *= 1.0001;
    p -= 0.37;
    if (ch.memory().size() > (1u << 20)) ch.openInMemory();
  }
}
BENCHMARK(BM_FreeRecordOfTwoReals);

void BM_FreeRecordOfTwoRealsThroughSnprintf(benchmark::State& state) {
  OutputChannel ch;
  ch.openInMemory();
  double y = 0.0125, p = -18.0;
  char buf[64];
  for (auto _ : state) {
    std::string text;
    for (double v : {y, p}) {
      std::snprintf(buf, sizeof buf, "  %.16E", v);
      text += buf;
    }
    ch.write("(A)", {text});
    y *= 1.0001;
    p -= 0.37;
    if (ch.memory().size() > (1u << 20)) ch.openInMemory();
  }
}
BENCHMARK(BM_FreeRecordOfTwoRealsThroughSnprintf);

}  // namespace
}  // namespace torvek
