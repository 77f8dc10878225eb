#include "run/block_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analysis/derived_params.h"
#include "analysis/doppler_spectrum.h"
#include "analysis/spectral_eval.h"
#include "run/format.h"
#include "run/offline_analysis.h"
#include "support/doppler_signals.h"

namespace orv {
namespace {

TEST(BlockEvaluation, ResetSetsWindowLengthBlockTimeAndAxis) {
  auto st = std::make_unique<MeasurementState>();
  st->samplerate = 6250;
  median_window_push(st->win_fmax, 5);
  reset_measurement_state(*st);
  EXPECT_NEAR(st->blocktime_ms, 327.84, 1e-9);
  EXPECT_EQ(st->fres_hz, 6250.0f / 2048);
  EXPECT_EQ(st->zero_bin, 1024);
  for (const MedianWindow* w : {&st->win_intensity, &st->win_fmean, &st->win_fmax}) {
    EXPECT_EQ(w->k, 24);
    EXPECT_EQ(w->n, 0);
    EXPECT_EQ(w->median, 0);
    EXPECT_EQ(w->last, 0);
  }
  // Window length 2 * round(refresh / 1000 * 12.5), halves to even.
  EXPECT_EQ(median_window_length(1000), 24);  // 12.5 -> 12
  EXPECT_EQ(median_window_length(1080), 28);  // 13.5 -> 14
  EXPECT_EQ(median_window_length(200), 4);    // 2.5 -> 2
  EXPECT_EQ(median_window_length(40), 0);     // 0.5 -> 0
}

TEST(BlockEvaluation, ClearsTheLastQuadratureValueBeforeEvaluating) {
  auto a = std::make_unique<MeasurementState>();
  auto b = std::make_unique<MeasurementState>();
  AnalysisParams pa, pb;
  reset_measurement_state(*a);
  reset_measurement_state(*b);
  test::add_tone(a->samples_mv, 2048, 25000, 700, 300);
  a->samples_mv[4095] = 2500;
  a->samples_mv[4096] = 2500;  // the repeated last element of a device block
  b->samples_mv = a->samples_mv;
  b->samples_mv[4095] = 0;

  evaluate_block(*a, pa);
  eval_block(*b, pb);
  EXPECT_EQ(a->samples_mv[4095], 0);
  EXPECT_EQ(a->samples_mv[4096], 2500);
  EXPECT_EQ(a->spec_raw, b->spec_raw);
  EXPECT_EQ(a->fmax_hz, b->fmax_hz);
  EXPECT_EQ(a->fmean_hz, b->fmean_hz);
  EXPECT_EQ(a->intensity, b->intensity);
}

TEST(BlockEvaluation, OfflineAnalysisTakesTheLimitFromTheStartNoiseValue) {
  // The single-precision copies of +-F follow noise_start_hz, as the dialog keeps them.
  OfflineSetup setup;
  setup.params.noise_start_hz = 6000;
  OfflineAnalysis a(setup);
  EXPECT_EQ(a.params().f_upper, 6000.0f);
  EXPECT_EQ(a.params().f_lower, -6000.0f);
  a.reset();
  test::add_tone(a.block_buffer(), 2048, 25000, 700, 300);
  a.analyse_block();
  EXPECT_EQ(a.state().fend_bin, 1024 + 492);  // 6000 Hz = 491.52 bins
}

// Block b of a continuous stream at 25 kHz: the receiver's DC offset and a slow wall echo
// (together 60 dB above the flow), a flow tone of 3 mV at 1500 Hz and white noise.
void wall_and_flow_block(SpecArray& s, int32_t b, bool clutter = true, bool flow = true) {
  s.fill(0);
  for (int32_t k = 0; k < 2048; ++k) {
    const double t = (2048.0 * b + k) / 25000;
    double i = 0, q = 0;
    if (clutter) {
      const double wall = 0.5 + 2.5 * std::sin(2 * test::pi * 1.2 * t);  // Doppler up to 30 Hz
      i += 800 + 2000 * std::cos(wall);
      q += -500 + 2000 * std::sin(wall);
    }
    if (flow) {
      i += 3 * std::cos(2 * test::pi * 1500 * t);
      q += 3 * std::sin(2 * test::pi * 1500 * t);
    }
    s[k] = i;
    s[2048 + k] = q;
  }
  test::add_noise(s, 2048, 0.05, static_cast<uint32_t>(b + 1));  // a floor 35 dB below the flow
}

TEST(BlockEvaluation, WallFilterRunsOnTheStreamBeforeTheSpectrum) {
  auto st = std::make_unique<MeasurementState>();
  auto plain = std::make_unique<MeasurementState>();
  auto flow_only = std::make_unique<MeasurementState>();
  AnalysisParams params, off;
  params.wall_filter_hz = 100;
  for (MeasurementState* s : {st.get(), plain.get(), flow_only.get()}) reset_measurement_state(*s);
  WallFilter stream;  // the same filter run over the whole stream, block after block
  stream.configure(100, 25000);
  auto own = std::make_unique<SpecArray>();
  for (int32_t b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    wall_and_flow_block(st->samples_mv, b);
    wall_and_flow_block(plain->samples_mv, b);
    wall_and_flow_block(flow_only->samples_mv, b, false);
    wall_and_flow_block(*own, b);
    evaluate_block(*st, params);
    evaluate_block(*plain, off);
    evaluate_block(*flow_only, off);
    (*own)[4095] = 2 * (*own)[4094] - (*own)[4093];  // the stand-in (see the next test)
    stream.process(own->data(), own->data() + 2048, 2048);
    // The samples are the stream's, filtered on from the last block.
    for (int32_t k = 0; k < 4095; ++k) ASSERT_EQ(st->samples_mv[k], (*own)[k]) << k;
    EXPECT_EQ(st->samples_mv[4095], 0);
    // Without the filter the wall's side lobes cover the spectrum between it and the flow; with
    // it the spectrum there is as low as with the flow alone, and the flow's bin is unchanged.
    auto mean_level = [](const SpecArray& spec, double from_hz, double to_hz) {
      const BinScale scale = bin_scale(25000, 2048);
      double sum = 0;
      const int32_t lo = freq_to_bin(scale, from_hz), hi = freq_to_bin(scale, to_hz);
      for (int32_t k = lo; k <= hi; ++k) sum += spec[k] * spec[k];
      return 10 * std::log10(sum / (hi - lo + 1));
    };
    const double with_filter = mean_level(st->spec_raw, 300, 1000);
    EXPECT_GT(mean_level(plain->spec_raw, 300, 1000) - with_filter, 25);
    EXPECT_LT(with_filter - mean_level(flow_only->spec_raw, 300, 1000), 3);
    EXPECT_NEAR(mean_level(st->spec_raw, 1500, 1500), mean_level(flow_only->spec_raw, 1500, 1500),
                0.5);
  }

  // The measurement reset forgets the stream: block 0 comes out as it did first.
  reset_measurement_state(*st);
  wall_and_flow_block(st->samples_mv, 0);
  wall_and_flow_block(*own, 0);
  (*own)[4095] = 2 * (*own)[4094] - (*own)[4093];
  evaluate_block(*st, params);
  WallFilter fresh;
  fresh.configure(100, 25000);
  fresh.process(own->data(), own->data() + 2048, 2048);
  for (int32_t k = 0; k < 4095; ++k) ASSERT_EQ(st->samples_mv[k], (*own)[k]) << k;

  // A new cut-off is designed at once; 0 Hz leaves the samples as they are.
  params.wall_filter_hz = 250;
  wall_and_flow_block(st->samples_mv, 1);
  evaluate_block(*st, params);
  EXPECT_EQ(st->wall_filter.cutoff_hz(), 250);
  params.wall_filter_hz = 0;
  wall_and_flow_block(st->samples_mv, 2);
  wall_and_flow_block(*own, 2);
  (*own)[4095] = 0;
  evaluate_block(*st, params);
  EXPECT_FALSE(st->wall_filter.active());
  for (int32_t k = 0; k < 4096; ++k) ASSERT_EQ(st->samples_mv[k], (*own)[k]) << k;
}

TEST(BlockEvaluation, WallFilterStandsInForTheLastQuadratureValue) {
  // A device's last Q value is half a sample. Fed into the filter as it is, the step of half
  // the clutter would ring on into the next block; the line through the two values before it
  // stands in for it, so the blocks come out as from the true stream.
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  params.wall_filter_hz = 100;
  reset_measurement_state(*st);
  WallFilter truth;
  truth.configure(100, 25000);
  auto own = std::make_unique<SpecArray>();
  for (int32_t b = 0; b < 4; ++b) {
    wall_and_flow_block(st->samples_mv, b);
    st->samples_mv[4095] /= 2;
    evaluate_block(*st, params);
    wall_and_flow_block(*own, b);
    truth.process(own->data(), own->data() + 2048, 2048);
    double error = 0;  // against the flow's 9 mV^2
    for (int32_t k = 0; k < 4095; ++k) error += std::pow(st->samples_mv[k] - (*own)[k], 2);
    EXPECT_LT(10 * std::log10(error / 2048 / 9), -45) << "block " << b;
  }
}

TEST(BlockEvaluation, TheIntensityLimitJudgesTheSignalAsReceivedAndTheGateTheFlow) {
  // A flow of 3 mV (far below the intensity limit on its own) under a wall echo 60 dB above it:
  // the probe receives a strong signal, the wall filter leaves the flow, and the flow gate, not
  // the intensity of what the filter left, says whether the block carries flow.
  struct Case {
    const char* name;
    bool clutter, flow;
    bool found;  // f-max at the flow's 1500 Hz in the last blocks; else 0 (no signal, no flow)
  };
  const Case cases[] = {
      {"quiet flow under a strong echo", true, true, true},
      {"the echo alone", true, false, false},
      {"quiet flow alone: below the limit", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto st = std::make_unique<MeasurementState>();
    AnalysisParams params;
    params.evaluation = evaluation_robust;
    apply_evaluation(params);
    reset_measurement_state(*st);
    for (int32_t b = 0; b < 40; ++b) {
      wall_and_flow_block(st->samples_mv, b, c.clutter, c.flow);
      auto received = std::make_unique<SpecArray>(st->samples_mv);
      evaluate_block(*st, params);
      EXPECT_EQ(st->intensity, block_intensity(*received, 2048, st->blocktime_ms));
      if (b < 30) continue;
      if (c.found) {
        EXPECT_GE(st->intensity, params.min_intensity);
        EXPECT_NEAR(st->fmax_hz, 1500, 100) << "block " << b;
      } else {
        EXPECT_EQ(st->fmax_hz, 0) << "block " << b;
      }
    }
  }
}

TEST(BlockEvaluation, ReadoutTexts) {
  EvalReadout r;
  r.noise_value = 12.3456;
  r.integral_mean = 0.61191023920813781;
  r.integral_sdev = 12.5;
  EXPECT_EQ(noise_value_text(r, ','), format_number(12.3456, 4, 2, ','));
  const std::string t = integral_noise_text(r, '.');
  EXPECT_EQ(t, "mean=" + format_number(r.integral_mean, 6, 4, '.') +
                   "sdev=" + format_number(12.5, 6, 4, '.'));
  EXPECT_EQ(t.find(' '), std::string::npos);
  EXPECT_EQ(t.rfind("mean=0.6119", 0), 0u);
}

}  // namespace
}  // namespace orv
