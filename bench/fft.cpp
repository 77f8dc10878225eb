// Timing of fft_complex against FFTW (complex to complex, planned with FFTW_MEASURE) at the
// block size and at the largest spectrum size, with the ratio printed after the run. The
// benchmark also checks that both transforms agree, so a fast but wrong FFT cannot pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "analysis/fft.h"

#ifdef ORVANTA_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

std::map<int, double> g_ours_ns;
std::map<int, double> g_fftw_ns;

void fill_random(std::vector<double>& re, std::vector<double>& im) {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = u(rng);
    im[i] = u(rng);
  }
}

void BM_fft_complex(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> re(n), im(n), re0(n), im0(n);
  auto ws = std::make_unique<orv::FftWorkspace>();
  fill_random(re0, im0);
  // The copy of the input (32 KB at N = 2048) stays in the timing: pausing the timer around it
  // would cost more than the copy. It counts against us.
  for (auto _ : state) {
    std::copy(re0.begin(), re0.end(), re.begin());
    std::copy(im0.begin(), im0.end(), im.begin());
    orv::fft_complex(re.data(), im.data(), n, 1, *ws);
    benchmark::DoNotOptimize(re.data());
    benchmark::DoNotOptimize(im.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

#ifdef ORVANTA_HAVE_FFTW
void BM_fftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  fftw_complex* in = fftw_alloc_complex(n);
  fftw_complex* out = fftw_alloc_complex(n);
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
  std::vector<double> re(n), im(n);
  fill_random(re, im);
  for (int i = 0; i < n; ++i) {
    in[i][0] = re[i];
    in[i][1] = im[i];
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());

  // Same sign convention (e^-2pi i nk/N), same scaling: the results must agree.
  orv::fft_complex(re.data(), im.data(), n, 1);
  double err = 0, norm = 0;
  for (int i = 0; i < n; ++i) {
    err += std::pow(re[i] - out[i][0], 2) + std::pow(im[i] - out[i][1], 2);
    norm += out[i][0] * out[i][0] + out[i][1] * out[i][1];
  }
  state.counters["rel_err_vs_fftw"] = std::sqrt(err / norm);
  if (!(std::sqrt(err / norm) <= 1e-9)) state.SkipWithError("fft_complex disagrees with FFTW");
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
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
      const int n = static_cast<int>(std::stol(run.run_name.args));
      const double ns = run.GetAdjustedRealTime();  // the reporter's time unit is ns
      if (name == "BM_fft_complex") g_ours_ns[n] = ns;
      if (name == "BM_fftw") g_fftw_ns[n] = ns;
    }
  }
};

}  // namespace

BENCHMARK(BM_fft_complex)->Arg(2048)->Arg(16384);
#ifdef ORVANTA_HAVE_FFTW
BENCHMARK(BM_fftw)->Arg(2048)->Arg(16384);
#endif

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Run with --benchmark_repetitions=N for a steadier ratio on a busy machine.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
#ifdef ORVANTA_HAVE_FFTW
  for (const auto& [n, ours] : g_ours_ns) {
    const auto it = g_fftw_ns.find(n);
    if (it == g_fftw_ns.end()) continue;
    std::printf("N=%-6d fft_complex %10.1f ns   FFTW %10.1f ns   ratio %.2fx\n", n, ours,
                it->second, ours / it->second);
  }
#else
  std::printf("FFTW not available: no ratio\n");
#endif
  return 0;
}
