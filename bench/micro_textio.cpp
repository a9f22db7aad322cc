// The text layer in the hot loops of the run: 17-digit reals (the triple search
// and the filling), whole free-format records, f20.10 fields (the cell file)
// and reading records back.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "io/free_reader.hpp"
#include "io/result_file.hpp"

using namespace tavex;

namespace {

// Coordinates as the triple search makes them: mostly of order 1, any sign.
std::vector<double> coordinates(size_t n) {
  std::mt19937_64 g(7);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  std::vector<double> v(n);
  for (double& x : v) x = u(g);
  return v;
}

// Any finite double, by its bit pattern.
std::vector<double> any_doubles(size_t n) {
  std::mt19937_64 g(11);
  std::vector<double> v;
  while (v.size() < n) {
    const double x = std::bit_cast<double>(g());
    if (std::isfinite(x)) v.push_back(x);
  }
  return v;
}

template <char* (*Format)(char*, double)>
void format_all(benchmark::State& state, const std::vector<double>& values) {
  char buf[kRealChars];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Format(buf, values[i]));
    benchmark::ClobberMemory();
    i = i + 1 == values.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FormatReal_Coordinates(benchmark::State& s) { format_all<format_real>(s, coordinates(1 << 16)); }
void BM_FormatRealExact_Coordinates(benchmark::State& s) { format_all<format_real_exact>(s, coordinates(1 << 16)); }
void BM_FormatReal_AnyDouble(benchmark::State& s) { format_all<format_real>(s, any_doubles(1 << 16)); }
void BM_FormatRealExact_AnyDouble(benchmark::State& s) { format_all<format_real_exact>(s, any_doubles(1 << 16)); }
BENCHMARK(BM_FormatReal_Coordinates);
BENCHMARK(BM_FormatRealExact_Coordinates);
BENCHMARK(BM_FormatReal_AnyDouble);
BENCHMARK(BM_FormatRealExact_AnyDouble);

// The file buffer the records are formatted into, its text going nowhere. Opened to keep what is at the name: a
// result file replaces whatever sits at its name, and run as root that would put a regular file in place of
// /dev/null.
ResultFile nowhere() { return ResultFile::open("/dev/null", ResultFile::Mode::keep); }

// One record of the triple search into a file buffer.
void BM_TripleRecord(benchmark::State& state) {
  const std::vector<double> v = coordinates(3 << 14);
  ResultFile out = nowhere();
  size_t i = 0;
  for (auto _ : state) {
    free_line(out, v[i], v[i + 1], v[i + 2], 17, 123, 245, true, false);
    i = i + 3 >= v.size() ? 0 : i + 3;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TripleRecord);

// One atom line of the cell file: three f20.10 fields and an i4.
void BM_CellLine(benchmark::State& state) {
  const std::vector<double> v = coordinates(3 << 14);
  ResultFile out = nowhere();
  size_t i = 0;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) put_f(out, v[i + static_cast<size_t>(k)], 20, 10);
    put_i(out, 1, 4);
    out.newline();
    i = i + 3 >= v.size() ? 0 : i + 3;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellLine);

// Reading records back: three reals and three integers per line.
void BM_ReadRecords(benchmark::State& state) {
  const std::vector<double> v = coordinates(3 << 12);
  TextBuffer mem;
  for (size_t i = 0; i + 2 < v.size(); i += 3) free_line(mem, v[i], v[i + 1], v[i + 2], 17, 123, 245, true, true);
  const std::string text = mem.take();
  const size_t lines = v.size() / 3;
  for (auto _ : state) {
    FreeReader r = FreeReader::from_string(text, "records");
    double x = 0, y = 0, z = 0;
    int a = 0, b = 0, c = 0;
    for (size_t l = 0; l < lines; ++l)
      r.read({FreeReader::real(x, "x"), FreeReader::real(y, "y"), FreeReader::real(z, "z"),
              FreeReader::integer(a, "i"), FreeReader::integer(b, "j"), FreeReader::integer(c, "k")});
    benchmark::DoNotOptimize(x + y + z + a + b + c);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines));
}
BENCHMARK(BM_ReadRecords);

}  // namespace
