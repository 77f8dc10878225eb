// Cost of one block: the whole block evaluation, its spectrum and FFT alone (for the split
// between the FFT and the rest), the fine trace alone, and the offline analyser's per-block
// loop (read a record, evaluate, time course, one CSV row) on one core, each in the standard
// evaluation and beside it in the robust one ("evaluation: robust": band edge, fine trace,
// floor per bin, gating and whatever else apply_evaluation switches on). Blocks come from the
// synthetic recording engine: pulsatile parabolic flow at 25 kHz, SNR 20 dB.
//
// The yardstick is one FFTW transform of 2048 complex points (BM_fftw_2048, when FFTW is
// there): the costs of a run are best read as multiples of it, since the machine's speed and
// load change from run to run. Where the evaluation needs a fresh copy of the block (it filters
// and clears samples in place), the copy is made outside the timed part (manual timing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_params.h"
#include "analysis/derived_params.h"
#include "analysis/doppler_spectrum.h"
#include "analysis/fft.h"
#include "analysis/fine_trace.h"
#include "analysis/mathlib.h"
#include "analysis/spectral_eval.h"
#include "recording/block_files.h"
#include "recording/block_reader.h"
#include "recording/synth.h"
#include "run/block_evaluation.h"
#include "run/offline_analysis.h"
#include "run/section_trace_feed.h"
#include "run/time_course_section.h"
#include "synth_blocks.h"

#if ORVANTA_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using namespace orv;

constexpr int kBlocks = 64;

const std::vector<SpecArray>& blocks() {
  return bench::synth_blocks<kBlocks>();
}

// The parameters of "evaluation: robust".
AnalysisParams robust_params() {
  AnalysisParams p;
  p.evaluation = evaluation_robust;
  apply_evaluation(p);
  return p;
}

using bench_clock = std::chrono::steady_clock;

// Runs evaluate_block on the blocks in turn, each copied into the state first (the evaluation
// works on the samples in place); only the evaluation is timed.
void run_eval_blocks(benchmark::State& state, const AnalysisParams& params) {
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams p = params;
  reset_measurement_state(*st);
  const auto& b = blocks();
  const auto n = static_cast<size_t>(2 * st->blocklen);
  size_t i = 0;
  for (auto _ : state) {
    std::copy_n(b[i++ % b.size()].begin(), n, st->samples_mv.begin());
    const auto t0 = bench_clock::now();
    evaluate_block(*st, p);
    benchmark::DoNotOptimize(st->fmax_hz);
    benchmark::DoNotOptimize(st->fmax_forward_hz);
    state.SetIterationTime(std::chrono::duration<double>(bench_clock::now() - t0).count());
  }
  state.SetItemsProcessed(state.iterations());
}

// The standard evaluation with the f-mean methods 0, 1, 2 (the two-line f-max).
void BM_eval_block(benchmark::State& state) {
  AnalysisParams params;
  params.fmean_method = static_cast<int32_t>(state.range(0));
  run_eval_blocks(state, params);
}
BENCHMARK(BM_eval_block)->Arg(0)->Arg(1)->Arg(2)->UseManualTime();

// The standard evaluation with the band-edge f-max (--fmax-method edge).
void BM_eval_block_edge(benchmark::State& state) {
  AnalysisParams params;
  params.fmax_method = 1;
  run_eval_blocks(state, params);
}
BENCHMARK(BM_eval_block_edge)->UseManualTime();

// The block evaluation in robust use: the wall filter, the floor per bin, both sides' band
// edges and the gate (the fine trace is below and in the analyser's loop).
void BM_eval_block_robust(benchmark::State& state) {
  run_eval_blocks(state, robust_params());
}
BENCHMARK(BM_eval_block_robust)->UseManualTime();

// The block copy that the real-time loops below pay too (samples into the state).
void BM_block_copy(benchmark::State& state) {
  auto st = std::make_unique<MeasurementState>();
  const auto& b = blocks();
  size_t i = 0;
  for (auto _ : state) {
    st->samples_mv = b[i++ % b.size()];
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_block_copy);

void BM_calc_spectrum(benchmark::State& state) {
  auto out = std::make_unique<SpecArray>();
  auto ws = std::make_unique<SpectrumWorkspace>();
  const auto& b = blocks();
  size_t i = 0;
  for (auto _ : state) {
    calc_spectrum(b[i++ % b.size()], *out, 2048, false, *ws);
    benchmark::DoNotOptimize((*out)[1100]);
  }
}
BENCHMARK(BM_calc_spectrum);

// The program's own transform of 2048 points in place; the copy of its input is not timed.
void BM_fft_2048(benchmark::State& state) {
  std::vector<double> re(2048), im(2048);
  auto ws = std::make_unique<FftWorkspace>();
  const auto& b = blocks();
  size_t i = 0;
  for (auto _ : state) {
    const SpecArray& s = b[i++ % b.size()];
    std::copy(s.begin(), s.begin() + 2048, re.begin());
    std::copy(s.begin() + 2048, s.begin() + 4096, im.begin());
    const auto t0 = bench_clock::now();
    fft_complex(re.data(), im.data(), 2048, 1, *ws);
    benchmark::DoNotOptimize(re[5]);
    state.SetIterationTime(std::chrono::duration<double>(bench_clock::now() - t0).count());
  }
}
BENCHMARK(BM_fft_2048)->UseManualTime();

#if ORVANTA_HAVE_FFTW
// The yardstick: one FFTW transform of 2048 complex points (out of place, so its input stays
// as it is and needs no copy; the plan measured once).
void BM_fftw_2048(benchmark::State& state) {
  constexpr int n = 2048;
  fftw_complex* in = fftw_alloc_complex(n);
  fftw_complex* out = fftw_alloc_complex(n);
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
  const SpecArray& s = blocks()[3];
  for (int k = 0; k < n; ++k) {
    in[k][0] = s[static_cast<size_t>(k)];
    in[k][1] = s[static_cast<size_t>(n + k)];
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out[5][0]);
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
BENCHMARK(BM_fftw_2048);
#endif

// The two smoothing passes of a block (the black line), on the block's spectrum.
void BM_smoothing(benchmark::State& state) {
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  reset_measurement_state(*st);
  st->samples_mv = blocks()[10];
  evaluate_block(*st, params);
  const int32_t lo = freq_to_bin(bin_scale(*st), -8000), hi = freq_to_bin(bin_scale(*st), 8000);
  const int32_t h = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    st->spec_smooth = st->spec_raw;
    smooth_range_into(st->spec_raw, st->spec_smooth, lo, 1022, h);
    smooth_range_into(st->spec_raw, st->spec_smooth, 1026, hi, h);
    benchmark::DoNotOptimize(st->spec_smooth[1100]);
  }
}
BENCHMARK(BM_smoothing)->Arg(10)->Arg(100);

// The options of a benchmark argument: 0 the classic evaluation, 1 the band-edge f-max and the
// fine trace, 2 "evaluation: robust" (apply_evaluation).
AnalysisParams params_for(int64_t arg) {
  if (arg == 2) return robust_params();
  AnalysisParams p;
  p.fmax_method = arg != 0 ? 1 : 0;
  p.fine_trace = arg != 0;
  return p;
}

// The analyser's loop as the tool runs it, records read from a file and rows written to
// /dev/null. Argument 1: with the band-edge f-max and the fine trace; 2: the robust
// evaluation, with the columns of the directions.
void BM_analyser_blocks(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "orvanta_bench_eval_block.floraw").string();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    BlockRecordBytes rec;
    for (const auto& blk : blocks()) {
      encode_block_record(blk, rec);
      std::fwrite(rec.data(), 1, rec.size(), f);
    }
    std::fclose(f);
  }
  BlockFileReader reader;
  std::string error;
  if (!reader.open(path, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::FILE* sink = std::fopen("/dev/null", "w");
  OfflineSetup setup;
  setup.params = params_for(state.range(0));
  const bool directions = setup.params.robust_beats;
  OfflineAnalysis analysis{setup};
  analysis.reset();
  int64_t i = 0;
  for (auto _ : state) {
    reader.read(i++ % reader.record_count(), analysis.block_buffer(), error);
    const OfflineRow& r = analysis.analyse_block();
    std::fprintf(sink,
                 "%lld,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,"
                 "%.17g,%.17g\n",
                 static_cast<long long>(r.block), r.intensity, r.fmax_hz, r.fmean_hz, r.noise_mean,
                 r.noise_sdev, r.med_intensity, r.med_fmax, r.med_fmean, r.speed_cm_s, r.flow_l_min,
                 r.f_sys, r.f_dia, r.ri, r.pi);
    if (directions)
      std::fprintf(sink, ",%.17g,%.17g,%d,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n",
                   r.fmax_forward_hz, r.fmax_reverse_hz, r.flow ? 1 : 0, r.forward.f_sys,
                   r.forward.f_dia, r.forward.ri, r.forward.pi, r.reverse.f_sys, r.reverse.f_dia,
                   r.reverse.ri, r.reverse.pi);
  }
  state.SetItemsProcessed(state.iterations());
  std::fclose(sink);
  std::filesystem::remove(path);
}
BENCHMARK(BM_analyser_blocks)->Arg(0)->Arg(1)->Arg(2);

// The fine trace alone, per block (16 windows of 512 samples at 25 kHz): argument 1 the
// band-edge f-max's trace of the standard evaluation, 2 the robust one (floor per bin, both
// sides, gating). The trace only reads the block, so the blocks are fed as they are.
void BM_fine_trace(benchmark::State& state) {
  const AnalysisParams params = params_for(state.range(0));
  auto trace = std::make_unique<FineTrace>();
  const auto& b = blocks();
  const int32_t n = bench::synth_block_length;
  const int32_t rate = bench::synth_samplerate;
  trace->reset(rate);
  for (int64_t i = 0; i < 150; ++i) {  // past the floor's start-up
    const SpecArray& s = b[static_cast<size_t>(i % kBlocks)];
    trace->add_samples(s.data(), s.data() + n, n, rate, params, true);
  }
  size_t i = 0;
  for (auto _ : state) {
    const SpecArray& s = b[i++ % b.size()];
    trace->add_samples(s.data(), s.data() + n, n, rate, params, true);
    benchmark::DoNotOptimize(trace->fmax_points()[0]);
  }
  state.counters["points"] = trace->count();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_fine_trace)->Arg(1)->Arg(2);

// The core of the live pass for one block with a full 10 s history: evaluation, pulse analysis
// of the section, and the section's append with its beat analysis (drawing not included).
// Argument 1: band-edge f-max and fine trace (about 2000 points in the history); 2: the robust
// evaluation (its beat analysis per direction every quarter second).
void BM_live_core_pass(benchmark::State& state) {
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams params = params_for(state.range(0));
  reset_measurement_state(*st);
  TimeCourseSection section(*st, 10, &params);
  PulseAnalysis pulse(*st, section);
  SectionTraceFeed feed;
  feed.reset(*st, params);
  section.reset();
  auto pass = [&](int64_t i) {
    st->samples_mv = blocks()[i % kBlocks];
    evaluate_block(*st, params);
    pulse.update();
    feed.feed(section, *st, params);
    section.block_done();
  };
  for (int64_t i = 0; i < 150; ++i) pass(i);  // fill the 10 s history
  int64_t i = 0;
  for (auto _ : state) pass(i++);
  state.counters["history_points"] = section.time_course().count;
}
BENCHMARK(BM_live_core_pass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
