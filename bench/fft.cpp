// Timing of fft_complex against FFTW (complex to complex, in place as ours) at the block size
// and at the largest spectrum size, with FFTW planned with FFTW_MEASURE, with FFTW_PATIENT and
// with FFTW_EXHAUSTIVE, and the ratios printed after the run. Both sides do the same work per
// iteration: the copy of the fresh input (the same number of bytes) and one in-place transform;
// BM_input_copy times the copy alone, and the ratio is also printed without it. The benchmark
// checks that the transforms agree, so a fast but wrong FFT cannot pass.
//
// Wisdom: with ORVANTA_FFTW_WISDOM=FILE the wisdom of FILE is imported before planning (when
// the file exists) and everything learnt is written back to it after the run, so later runs
// plan at once with the plans found before. The system's wisdom (/etc/fftw/wisdom) is
// imported as well when there is one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/fft.h"

#ifdef ORVANTA_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

std::map<int, double> g_ours_ns;
std::map<std::pair<int, int>, double> g_copy_ns;          // (n, layout) -> ns
std::map<std::pair<int, std::string>, double> g_fftw_ns;  // (n, plan) -> ns

void fill_random(std::vector<double>& re, std::vector<double>& im) {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = u(rng);
    im[i] = u(rng);
  }
}

// The copy of a fresh input alone, as each transform benchmark does it: layout 0 as
// BM_fft_complex (two arrays of n doubles), layout 1 as BM_fftw (n interleaved pairs from FFTW's
// allocator). Where the arrays lie matters to the copy's speed, so each is timed as it is used.
void BM_input_copy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const size_t bytes = static_cast<size_t>(n) * sizeof(double);
  std::vector<double> re(n), im(n), re0(n), im0(n);
  fill_random(re0, im0);
#ifdef ORVANTA_HAVE_FFTW
  fftw_complex* data = fftw_alloc_complex(n);
  fftw_complex* fresh = fftw_alloc_complex(n);
  std::memset(data, 0, 2 * bytes);
  std::memset(fresh, 0, 2 * bytes);
#endif
  const bool interleaved = state.range(1) == 1;
  for (auto _ : state) {
    if (!interleaved) {
      std::memcpy(re.data(), re0.data(), bytes);
      std::memcpy(im.data(), im0.data(), bytes);
      benchmark::DoNotOptimize(re.data());
      benchmark::DoNotOptimize(im.data());
    } else {
#ifdef ORVANTA_HAVE_FFTW
      std::memcpy(data, fresh, 2 * bytes);
      benchmark::DoNotOptimize(data);
#endif
    }
    benchmark::ClobberMemory();
  }
#ifdef ORVANTA_HAVE_FFTW
  fftw_free(data);
  fftw_free(fresh);
#endif
  state.SetLabel(interleaved ? "as BM_fftw" : "as BM_fft_complex");
}

void BM_fft_complex(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> re(n), im(n), re0(n), im0(n);
  auto ws = std::make_unique<orv::FftWorkspace>();
  fill_random(re0, im0);
  // The transform works in place: each iteration starts from the same input (FFTW below
  // copies the same number of bytes).
  for (auto _ : state) {
    std::memcpy(re.data(), re0.data(), n * sizeof(double));
    std::memcpy(im.data(), im0.data(), n * sizeof(double));
    orv::fft_complex(re.data(), im.data(), n, 1, *ws);
    benchmark::DoNotOptimize(re.data());
    benchmark::DoNotOptimize(im.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

#ifdef ORVANTA_HAVE_FFTW
const char* wisdom_file() {
  const char* f = std::getenv("ORVANTA_FFTW_WISDOM");
  return f && *f ? f : nullptr;
}

void import_wisdom_once() {
  static const bool done = [] {
    fftw_import_system_wisdom();
    if (const char* f = wisdom_file()) fftw_import_wisdom_from_filename(f);
    return true;
  }();
  (void)done;
}

// plan: 0 = FFTW_MEASURE, 1 = FFTW_PATIENT, 2 = FFTW_EXHAUSTIVE (each on top of the wisdom
// gathered so far: a plan is never worse than the wisdom's). EXHAUSTIVE plans for minutes at
// 16384 without wisdom: it runs only with ORVANTA_FFTW_EXHAUSTIVE=1.
void BM_fftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  import_wisdom_once();
  fftw_complex* data = fftw_alloc_complex(n);
  fftw_complex* fresh = fftw_alloc_complex(n);
  // Planning overwrites the array; the input is written afterwards.
  const unsigned flags = which == 0 ? FFTW_MEASURE : which == 1 ? FFTW_PATIENT : FFTW_EXHAUSTIVE;
  fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, flags);
  std::vector<double> re(n), im(n);
  fill_random(re, im);
  for (int i = 0; i < n; ++i) {
    fresh[i][0] = re[i];
    fresh[i][1] = im[i];
  }
  for (auto _ : state) {
    std::memcpy(data, fresh, static_cast<size_t>(n) * sizeof(fftw_complex));
    fftw_execute(plan);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(which == 0 ? "measure" : which == 1 ? "patient" : "exhaustive");

  // Same sign convention (e^-2pi i nk/N), same scaling: the results must agree.
  orv::fft_complex(re.data(), im.data(), n, 1);
  double err = 0, norm = 0;
  for (int i = 0; i < n; ++i) {
    err += std::pow(re[i] - data[i][0], 2) + std::pow(im[i] - data[i][1], 2);
    norm += data[i][0] * data[i][0] + data[i][1] * data[i][1];
  }
  state.counters["rel_err_vs_fftw"] = std::sqrt(err / norm);
  if (!(std::sqrt(err / norm) <= 1e-9)) state.SkipWithError("fft_complex disagrees with FFTW");
  fftw_destroy_plan(plan);
  fftw_free(data);
  fftw_free(fresh);
}
#endif

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      // With repetitions the median counts (it is reported after the single runs).
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      const std::string& args = run.run_name.args;
      const int n = static_cast<int>(std::stol(args));
      const double ns = run.GetAdjustedRealTime();  // the reporter's time unit is ns
      if (name == "BM_fft_complex") g_ours_ns[n] = ns;
      if (name == "BM_input_copy") g_copy_ns[{n, args.empty() ? 0 : args.back() - '0'}] = ns;
      if (name == "BM_fftw") {
        const char plan = args.empty() ? '0' : args.back();
        g_fftw_ns[{n, plan == '0' ? "measure" : plan == '1' ? "patient" : "exhaustive"}] = ns;
      }
    }
  }
};

}  // namespace

BENCHMARK(BM_input_copy)->ArgsProduct({{2048, 16384}, {0, 1}});
BENCHMARK(BM_fft_complex)->Arg(2048)->Arg(16384);
#ifdef ORVANTA_HAVE_FFTW
BENCHMARK(BM_fftw)->ArgsProduct({{2048, 16384}, {0, 1}});
#endif

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef ORVANTA_HAVE_FFTW
  if (const char* e = std::getenv("ORVANTA_FFTW_EXHAUSTIVE"); e && std::string(e) == "1")
    benchmark::RegisterBenchmark("BM_fftw", BM_fftw)->ArgsProduct({{2048, 16384}, {2}});
#endif
  // Run with --benchmark_repetitions=N for a steadier ratio on a busy machine.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
#ifdef ORVANTA_HAVE_FFTW
  if (const char* f = wisdom_file()) fftw_export_wisdom_to_filename(f);
  auto copy_of = [](int n, int layout) {
    const auto it = g_copy_ns.find({n, layout});
    return it == g_copy_ns.end() ? 0.0 : it->second;
  };
  for (const auto& [n, ours] : g_ours_ns) {
    const double ours_copy = copy_of(n, 0), fftw_copy = copy_of(n, 1);
    double best = 0;
    for (const char* plan : {"measure", "patient", "exhaustive"}) {
      const auto it = g_fftw_ns.find({n, plan});
      if (it == g_fftw_ns.end()) continue;
      if (best == 0 || it->second < best) best = it->second;
      std::printf(
          "N=%-6d fft_complex %10.1f ns   FFTW %-10s %10.1f ns   ratio %.2fx   without the "
          "copies (%.1f / %.1f ns) %.2fx\n",
          n, ours, plan, it->second, ours / it->second, ours_copy, fftw_copy,
          (ours - ours_copy) / (it->second - fftw_copy));
    }
    if (best > 0)
      std::printf("N=%-6d ratio to FFTW's best plan %.2fx (without the copies %.2fx)\n", n,
                  ours / best, (ours - ours_copy) / (best - fftw_copy));
  }
#else
  std::printf("FFTW not available: no ratio\n");
#endif
  return 0;
}
