// The program's own block evaluation gives back the f-max and f-mean a synthetic recording
// was made with, within the method's error.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "recording/synth.h"
#include "run/block_evaluation.h"

namespace orv {
namespace {

struct Errors {
  double rms_fmax = 0, rms_fmean = 0;
};

Errors evaluate_against_truth(const SynthParams& p, int blocks) {
  auto st = std::make_unique<MeasurementState>();
  st->samplerate = p.samplerate;
  AnalysisParams params;
  reset_measurement_state(*st);
  DopplerSynth synth(p);
  Errors e;
  for (int b = 0; b < blocks; ++b) {
    SynthBlockTruth t;
    synth.next_block(st->samples_mv, &t);
    evaluate_block(*st, params);
    e.rms_fmax += std::pow(st->fmax_hz - t.fmax_hz, 2);
    e.rms_fmean += std::pow(st->fmean_hz - t.fmean_hz, 2);
  }
  e.rms_fmax = std::sqrt(e.rms_fmax / blocks);
  e.rms_fmean = std::sqrt(e.rms_fmean / blocks);
  return e;
}

TEST(SynthEvaluation, EvaluationRecoversTheTruthOfParabolicFlow) {
  struct Case {
    const char* name;
    SynthParams p;
  };
  SynthParams bundled;  // the settings of the bundled recording
  SynthParams away = bundled;
  away.direction = -1;
  SynthParams steady;
  steady.waveform = FlowWaveform::constant;
  steady.fmax_sys_hz = 2000;
  SynthParams fast = steady;
  fast.samplerate = 50000;
  fast.fmax_sys_hz = 1000;
  const Case cases[] = {{"bundled", bundled}, {"away", away}, {"steady", steady}, {"50 kHz", fast}};
  for (const Case& c : cases) {
    Errors e = evaluate_against_truth(c.p, 40);
    EXPECT_LT(e.rms_fmax, 150) << c.name;  // about 50 to 80 Hz with this method
    EXPECT_LT(e.rms_fmean, 120) << c.name;
  }
}

}  // namespace
}  // namespace orv
