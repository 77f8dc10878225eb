// A measurement series as a lab takes it: a recording whose flow rises in five steps plays, at
// the end of each step a point is taken over the last seconds the measurement kept, and the
// series is fitted, saved and read back.
#include "run/measurement_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "recording/block_files.h"
#include "recording/synth.h"
#include "run/review_ring.h"
#include "support/run_rig.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

constexpr int blocks_per_step = 50;  // about 4 s at 25 kHz
const double step_fmax_hz[] = {600, 1000, 1400, 1800, 2200};

SynthParams step_params(double fmax_hz) {
  SynthParams p;
  p.waveform = FlowWaveform::constant;
  p.fmax_sys_hz = fmax_hz;
  p.fmax_dia_hz = fmax_hz;
  p.duration_s = 5;
  p.snr_db = 25;
  return p;
}

// The recording: five steps of constant flow one after the other.
void write_steps(const std::string& path) {
  auto samples = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  std::ofstream f(path, std::ios::binary);
  for (double fmax : step_fmax_hz) {
    DopplerSynth synth(step_params(fmax));
    for (int k = 0; k < blocks_per_step; ++k) {
      synth.next_block(*samples);
      encode_block_record(*samples, record);
      f.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
  }
  // A few blocks more, so the replay does not reach its end.
  DopplerSynth tail(step_params(step_fmax_hz[4]));
  for (int k = 0; k < 10; ++k) {
    tail.next_block(*samples);
    encode_block_record(*samples, record);
    f.write(reinterpret_cast<const char*>(record.data()), record.size());
  }
}

class SeriesOfFlowSteps : public ::testing::Test, protected test::RunRig<> {
 protected:
  // Plays the recording and takes a point over the last 2 s of each step; the pump setting the
  // students note is the step's f-max / 100.
  MeasurementSeries take_series() {
    write_steps(env.simulation_path);
    MeasurementSeries s;
    s.title = "pump steps";
    s.user_caption = "pump setting";
    s.user_unit = "ml/min";
    run_passes(5 * blocks_per_step, [&] {
      if (host.event_calls % blocks_per_step != 0) return;
      const int step = static_cast<int>(host.event_calls / blocks_per_step) - 1;
      SeriesPoint p = point_over_last(rows_over_last(control->review_ring(), 2.0), 2.0, 0);
      p.user_value = step_fmax_hz[step] / 100;
      p.note = step == 2 ? "tube \"B\", re-clamped" : "";
      s.points.push_back(p);
    });
    return s;
  }
};

TEST_F(SeriesOfFlowSteps, PointsFollowTheStepsAndTheFitAgreesWithTheSums) {
  const MeasurementSeries s = take_series();
  ASSERT_EQ(s.points.size(), 5u);
  const double block_s = st->blocktime_ms / 1000;
  for (size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const SeriesPoint& p = s.points[k];
    // The blocks whose times lie within 2 s, ending with the step's last block.
    EXPECT_EQ(p.blocks, static_cast<int>(std::ceil(2.0 / block_s)));
    EXPECT_NEAR(p.time_s, ((k + 1) * blocks_per_step - 1) * block_s, 1e-9);
    EXPECT_NEAR(p.value(SeriesQuantity::fmax).mean, step_fmax_hz[k], 0.05 * step_fmax_hz[k]);
    EXPECT_LT(p.value(SeriesQuantity::fmax).sd, 0.05 * step_fmax_hz[k]);
    const double fmean_truth = synth_fmean_for(step_params(step_fmax_hz[k]), step_fmax_hz[k]);
    EXPECT_NEAR(p.value(SeriesQuantity::fmean).mean, fmean_truth, 0.1 * fmean_truth);
    EXPECT_GT(p.value(SeriesQuantity::speed).mean, 0);
    EXPECT_GT(p.value(SeriesQuantity::flow).mean, 0);
    // No pulse was found.
    EXPECT_EQ(p.value(SeriesQuantity::pulse).n, 0);
    if (k > 0) {
      EXPECT_GT(p.value(SeriesQuantity::flow).mean,
                s.points[k - 1].value(SeriesQuantity::flow).mean);
    }
  }

  // Volume flow against the pump setting, with the textbook sums computed here.
  double n = 5, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  for (const SeriesPoint& p : s.points) {
    const double x = p.user_value, y = p.value(SeriesQuantity::flow).mean;
    sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
  }
  const double d = n * sxx - sx * sx;
  const double slope = (n * sxy - sx * sy) / d, intercept = (sy * sxx - sx * sxy) / d;
  const double r = (n * sxy - sx * sy) / std::sqrt(d * (n * syy - sy * sy));
  const LineFit f = series_fit(s);
  ASSERT_TRUE(f.valid);
  EXPECT_NEAR(f.slope, slope, 1e-9 * std::abs(slope));
  EXPECT_NEAR(f.intercept, intercept, 1e-9 * (std::abs(intercept) + std::abs(slope)));
  EXPECT_NEAR(f.r2, r * r, 1e-9);
  EXPECT_GT(f.r2, 0.99);  // the flow follows the steps in a straight line
  EXPECT_GT(f.slope_se, 0);
  EXPECT_LT(f.slope_se, 0.05 * f.slope);

  // Through the origin: slope = sum xy / sum xx.
  MeasurementSeries origin = s;
  origin.plot.through_origin = true;
  EXPECT_NEAR(series_fit(origin).slope, sxy / sxx, 1e-9 * sxy / sxx);
  EXPECT_EQ(series_fit(origin).intercept, 0);
}

TEST_F(SeriesOfFlowSteps, TheSavedFileIsDocumentedAndReadsBackAsItWasSaved) {
  MeasurementSeries s = take_series();
  s.plot = {series_user_axis, static_cast<int32_t>(SeriesQuantity::fmax), true};
  const std::string path = dir.file("pump steps.csv");
  std::string error;
  ASSERT_TRUE(save_series(path, s, error)) << error;
  const std::string text = test::slurp(path);
  std::istringstream in(text);
  std::string line;
  const char* header[] = {"# Orvanta measurement series",
                          "# format: 1",
                          "# title: pump steps",
                          "# user value: pump setting",
                          "# user unit: ml/min",
                          "# x: user_value",
                          "# y: fmax_hz",
                          "# fit: origin"};
  for (const char* expected : header) {
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, expected);
  }
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line,
            "point,user_value,speed_cm_s,speed_cm_s_sd,flow_l_min,flow_l_min_sd,fmax_hz,fmax_hz_sd,"
            "fmean_hz,fmean_hz_sd,ri,ri_sd,pi,pi_sd,pulse_min,pulse_min_sd,blocks,window_s,"
            "time_s,note");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line.substr(0, 4), "1,6,");
  // No pulse found: its two fields empty; then 25 blocks over 2 s.
  EXPECT_NE(line.find(",,,25,2,"), std::string::npos) << line;
  EXPECT_NE(text.find("\"tube \"\"B\"\", re-clamped\""), std::string::npos);

  MeasurementSeries back;
  ASSERT_TRUE(open_series(path, back, error)) << error;
  EXPECT_EQ(back.title, s.title);
  EXPECT_EQ(back.user_caption, s.user_caption);
  EXPECT_EQ(back.user_unit, s.user_unit);
  EXPECT_EQ(back.plot.x, s.plot.x);
  EXPECT_EQ(back.plot.y, s.plot.y);
  EXPECT_TRUE(back.plot.through_origin);
  ASSERT_EQ(back.points.size(), s.points.size());
  for (size_t k = 0; k < s.points.size(); ++k) {
    const SeriesPoint &a = s.points[k], &b = back.points[k];
    EXPECT_EQ(b.user_value, a.user_value);
    EXPECT_EQ(b.note, a.note);
    EXPECT_EQ(b.time_s, a.time_s);
    EXPECT_EQ(b.blocks, a.blocks);
    for (size_t q = 0; q < a.values.size(); ++q) {
      if (std::isnan(a.values[q].mean)) {
        EXPECT_TRUE(std::isnan(b.values[q].mean));
      } else {
        EXPECT_EQ(b.values[q].mean, a.values[q].mean);  // bit for bit
        EXPECT_EQ(b.values[q].sd, a.values[q].sd);
      }
    }
  }
  EXPECT_EQ(series_fit(back).slope, series_fit(s).slope);

  // The export: the table without the header block, then the fit.
  const std::string exported = series_export_text(s);
  EXPECT_EQ(exported.rfind("point,user_value,", 0), 0u);
  EXPECT_NE(exported.find("\nline,fmax_hz,user_value,1,5," + series_number(series_fit(s).slope)),
            std::string::npos)
      << exported;
}

TEST(SeriesFile, ReadingSaysWhatIsWrong) {
  const std::string good_head =
      "# Orvanta measurement series\n# format: 1\npoint,user_value,flow_l_min,note\n";
  struct Case {
    std::string text;
    const char* reason;  // empty: reads
  } cases[] = {
      {"point,user_value\n1,2\n", "not a measurement series"},
      {"# Orvanta measurement series\n# format: 2\npoint,user_value\n", "format 2"},
      {"# Orvanta measurement series\n# format: 1\n", "no table"},
      {"# Orvanta measurement series\npoint,flow_l_min\n1,2\n", "no column user_value"},
      {good_head + "1,abc,2,\n", "line 4 of the series file: \"abc\" in column user_value"},
      {good_head + "1,2,3,\"a, b\"\r\n\n2,,4,\n", ""},  // CRLF, blank line, an empty value
      // More columns, another order, an unknown header line: still reads.
      {"# Orvanta measurement series\n# lab: 3\nnote,extra,flow_l_min,user_value\nx,9,1.5,7\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MeasurementSeries s;
    std::string error;
    const bool ok = parse_series_file(c.text, s, error);
    EXPECT_EQ(ok, *c.reason == 0) << error;
    if (!ok) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  MeasurementSeries s;
  std::string error;
  ASSERT_TRUE(parse_series_file(good_head + "1,2,3,\"a, b\"\r\n\n2,,4,\n", s, error));
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points[0].note, "a, b");
  EXPECT_EQ(s.points[0].value(SeriesQuantity::flow).mean, 3);
  EXPECT_TRUE(std::isnan(s.points[1].user_value));
  ASSERT_TRUE(parse_series_file(
      "# Orvanta measurement series\nnote,extra,flow_l_min,user_value\nx,9,1.5,7\n", s, error));
  EXPECT_EQ(s.points[0].user_value, 7);
  EXPECT_EQ(s.points[0].note, "x");
}

}  // namespace
}  // namespace orv
