// Foreign recordings analysed: the same samples as a WAV give the rows of the block records,
// Doppler audio split by direction gives the f-max of the I/Q it was made from, and exchanging
// I and Q mirrors the flow's direction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/derived_params.h"
#include "analysis/direction_split.h"
#include "recording/block_files.h"
#include "recording/recording_source.h"
#include "recording/synth.h"
#include "run/offline_analysis.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

namespace orv {
namespace {

constexpr int32_t block = source_block_samples;
constexpr int blocks = 48;

// A pulsatile synthetic recording as the block records hold it (whole mV), I and Q in turn.
struct Recording {
  std::vector<double> i, q;
};

Recording synthetic(int32_t direction) {
  SynthParams p;
  p.direction = direction;
  p.snr_db = 25;
  DopplerSynth synth(p);
  auto s = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  Recording r;
  for (int b = 0; b < blocks; ++b) {
    synth.next_block(*s);
    encode_block_record(*s, record);
    decode_block_record(record, *s);
    for (int32_t k = 0; k < block; ++k) {
      r.i.push_back((*s)[k]);
      r.q.push_back((*s)[block + k]);
    }
  }
  return r;
}

void write_records(const std::string& path, const Recording& r) {
  auto s = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  std::string bytes;
  for (int b = 0; b < blocks; ++b) {
    s->fill(0.0);
    for (int32_t k = 0; k < block; ++k) {
      (*s)[k] = r.i[b * block + k];
      (*s)[block + k] = r.q[b * block + k];
    }
    encode_block_record(*s, record);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  test::spit(path, bytes);
}

std::vector<double> full_scale(const std::vector<double>& mv, double gain = 1.0) {
  std::vector<double> out;
  for (double v : mv) out.push_back(v * gain / full_scale_mv);
  return out;
}

OfflineSetup setup_for(bool robust) {
  OfflineSetup setup;
  if (robust) {
    setup.params.evaluation = evaluation_robust;
    apply_evaluation(setup.params);
  }
  derive_params(setup.params);
  return setup;
}

std::vector<OfflineRow> analyse(const std::string& path, const RecordingRequest& request,
                                bool robust = false) {
  RecordingSource source;
  std::string error;
  EXPECT_TRUE(source.open(path, request, error)) << error;
  OfflineSetup setup = setup_for(robust);
  if (source.sample_rate()) setup.samplerate = source.sample_rate();
  OfflineAnalysis analysis(setup);
  analysis.reset();
  std::vector<OfflineRow> rows;
  for (int64_t b = 0; b < source.block_count(); ++b) {
    EXPECT_TRUE(source.read(b, analysis.block_buffer(), error)) << error;
    rows.push_back(analysis.analyse_block());
  }
  return rows;
}

TEST(ForeignRecordingAnalysis, AnIqWavGivesTheRowsOfTheBlockRecordsOfTheSameSamples) {
  test::TempDir dir;
  const Recording r = synthetic(1);
  write_records(dir.file("rec.floraw"), r);
  const std::vector<OfflineRow> expected = analyse(dir.file("rec.floraw"), {});
  ASSERT_EQ(expected.size(), static_cast<size_t>(blocks));
  struct Case {
    const char* name;
    test::WavLayout layout;
    double relative;  // float rounding, or the 16-bit quantisation
  };
  const Case cases[] = {{"float32", {3, 2, 32}, 1e-5}, {"int16", {1, 2, 16}, 2e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".wav");
    test::spit(path, test::wav_bytes(c.layout, full_scale(r.i), full_scale(r.q)));
    const std::vector<OfflineRow> rows = analyse(path, {});
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t b = 0; b < rows.size(); ++b) {
      SCOPED_TRACE(b);
      const OfflineRow& e = expected[b];
      const OfflineRow& g = rows[b];
      auto near = [&](double got, double want) {
        EXPECT_NEAR(got, want, c.relative * std::max(1.0, std::fabs(want)));
      };
      near(g.intensity, e.intensity);
      near(g.fmax_hz, e.fmax_hz);
      near(g.fmean_hz, e.fmean_hz);
      near(g.med_fmax, e.med_fmax);
      near(g.med_fmean, e.med_fmean);
      near(g.noise_mean, e.noise_mean);
    }
  }
}

TEST(ForeignRecordingAnalysis, DirectionAudioMadeFromIqGivesItsFmaxPerBlockWithinTwoPercent) {
  test::TempDir dir;
  struct Case {
    int32_t direction;
    bool robust;
  };
  for (const Case c : {Case{1, false}, Case{-1, false}, Case{1, true}}) {
    SCOPED_TRACE(std::to_string(c.direction) + (c.robust ? " robust" : " standard"));
    const Recording r = synthetic(c.direction);
    write_records(dir.file("rec.floraw"), r);
    // The program's own split of the sound by direction, its delay taken out and its DC
    // blocker as good as off (the audio then carries the whole signal); each side, at twice
    // the amplitude of its part of I, is halved again.
    DirectionSplit split;
    split.configure(25000, 0.001);
    const size_t n = r.i.size();
    std::vector<float> towards(n + DirectionSplit::half_taps), away(n + DirectionSplit::half_taps);
    std::vector<double> i = r.i, q = r.q;
    i.resize(n + DirectionSplit::half_taps, 0.0);
    q.resize(n + DirectionSplit::half_taps, 0.0);
    for (size_t at = 0; at < i.size(); at += block) {
      const int32_t len = static_cast<int32_t>(std::min<size_t>(block, i.size() - at));
      split.process(i.data() + at, q.data() + at, len, towards.data() + at, away.data() + at);
    }
    std::vector<double> left(n), right(n);
    for (size_t k = 0; k < n; ++k) {
      left[k] = towards[k + DirectionSplit::half_taps] / 2 / full_scale_mv;
      right[k] = away[k + DirectionSplit::half_taps] / 2 / full_scale_mv;
    }
    const std::string path = dir.file("directions.wav");
    test::spit(path, test::wav_bytes({3, 2, 32}, left, right));

    const std::vector<OfflineRow> expected = analyse(dir.file("rec.floraw"), {}, c.robust);
    const std::vector<OfflineRow> rows = analyse(path, {RecordingLayout::wav_directions}, c.robust);
    ASSERT_EQ(rows.size(), expected.size());
    int compared = 0;
    // The first and last block lack the signal beyond the file's ends.
    for (size_t b = 1; b + 1 < rows.size(); ++b) {
      SCOPED_TRACE(b);
      if (expected[b].fmax_hz == 0) continue;
      EXPECT_NEAR(rows[b].fmax_hz, expected[b].fmax_hz, 0.02 * std::fabs(expected[b].fmax_hz));
      ++compared;
    }
    EXPECT_GT(compared, blocks / 2);
  }
}

TEST(ForeignRecordingAnalysis, ExchangingIAndQMirrorsTheFlowDirection) {
  test::TempDir dir;
  const Recording r = synthetic(1);
  const std::string path = dir.file("rec.wav");
  test::spit(path, test::wav_bytes({3, 2, 32}, full_scale(r.i), full_scale(r.q)));
  const std::vector<OfflineRow> plain = analyse(path, {}, true);
  const std::vector<OfflineRow> swapped =
      analyse(path, {RecordingLayout::automatic, 0, true}, true);
  ASSERT_EQ(plain.size(), swapped.size());
  // Not to the bit: the evaluation clears the block's last Q value, which the exchange moves.
  // (The intensity is I's alone, so it is no mirror quantity.)
  double forward = 0;
  for (size_t b = 0; b < plain.size(); ++b) {
    SCOPED_TRACE(b);
    forward += plain[b].fmax_forward_hz;
    EXPECT_NEAR(swapped[b].fmax_reverse_hz, plain[b].fmax_forward_hz,
                1e-3 * (1 + plain[b].fmax_forward_hz));
    EXPECT_NEAR(swapped[b].fmax_forward_hz, plain[b].fmax_reverse_hz,
                1e-3 * (1 + plain[b].fmax_reverse_hz));
  }
  EXPECT_GT(forward, 0);  // the flow is towards the probe, so the mirror is seen
}

}  // namespace
}  // namespace orv
