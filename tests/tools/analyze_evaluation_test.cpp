// orvanta-analyze with --evaluation standard|robust: the option and what it switches on, the
// outputs of each mode (standard unchanged but for the summary's last keys; robust with the
// columns of the directions), the quality flags of both modes on recordings that earn them,
// and the mirror: the complex conjugate of a recording gives the same magnitudes and indices.
#if defined(ORVANTA_ANALYZE_EXE) && defined(ORVANTA_SYNTH_EXE) && defined(ORVANTA_ANALYZE_LIB)
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_params.h"
#include "analyze_options.h"
#include "recording/block_files.h"
#include "recording/block_reader.h"
#include "recording/synth.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

using test::slurp;

int run(const std::string& exe, const std::string& args, const std::string& out) {
  const std::string cmd =
      "timeout 120 '" + exe + "' " + args + " >'" + out + "' 2>/dev/null </dev/null";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  return parts;
}

struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
  int col(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

Csv read_csv(const std::string& text) {
  Csv c;
  const auto lines = split(text, '\n');
  if (lines.empty()) return c;
  c.header = split(lines[0], ',');
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> row;
    for (const auto& cell : split(lines[i], ',')) row.push_back(std::strtod(cell.c_str(), nullptr));
    c.rows.push_back(row);
  }
  return c;
}

// The flags of a summary, as written.
std::string json_flags(const std::string& json) {
  std::smatch m;
  return std::regex_search(json, m, std::regex(R"("flags": \[(.*)\]\n\}\n$)")) ? m[1].str()
                                                                               : "(no flags)";
}

bool parse(std::vector<const char*> args, analyze::Options& opts, std::string& error) {
  args.insert(args.begin(), "orvanta-analyze");
  args.push_back("x.floraw");
  return analyze::parse_options(static_cast<int>(args.size()), args.data(), opts, error);
}

TEST(AnalyzeEvaluation, RobustSwitchesTheOptionsOnAndTheSingleOnesChangeItsParts) {
  std::string error;
  analyze::Options standard;
  ASSERT_TRUE(parse({"--evaluation", "standard"}, standard, error)) << error;
  const AnalysisParams& s = standard.setup.params;
  EXPECT_EQ(s.evaluation, evaluation_standard);
  EXPECT_EQ(s.fmax_method, 0);
  EXPECT_FALSE(s.fine_trace || s.noise_floor_per_bin || s.flow_gating || s.robust_beats);
  EXPECT_EQ(s.wall_filter_hz, 0);

  analyze::Options robust;
  ASSERT_TRUE(parse({"--evaluation=robust"}, robust, error)) << error;
  const AnalysisParams& r = robust.setup.params;
  EXPECT_EQ(r.evaluation, evaluation_robust);
  EXPECT_EQ(r.fmax_method, 1);
  EXPECT_TRUE(r.fine_trace && r.noise_floor_per_bin && r.flow_gating && r.robust_beats);
  EXPECT_EQ(r.wall_filter_hz, robust_wall_filter_hz);

  // Given beside it, in either order, a single option changes its part.
  for (const auto& args : {std::vector<const char*>{"--evaluation", "robust", "--trace", "block",
                                                    "--wall-filter", "0"},
                           std::vector<const char*>{"--wall-filter", "0", "--trace", "block",
                                                    "--evaluation", "robust"}}) {
    analyze::Options mixed;
    ASSERT_TRUE(parse(args, mixed, error)) << error;
    EXPECT_FALSE(mixed.setup.params.fine_trace);
    EXPECT_EQ(mixed.setup.params.wall_filter_hz, 0);
    EXPECT_EQ(mixed.setup.params.fmax_method, 1);
    EXPECT_TRUE(mixed.setup.params.robust_beats);
  }
  analyze::Options wall;
  ASSERT_TRUE(parse({"--wall-filter", "250"}, wall, error)) << error;
  EXPECT_EQ(wall.setup.params.wall_filter_hz, 250);
  EXPECT_EQ(wall.setup.params.evaluation, evaluation_standard);
  EXPECT_FALSE(wall.setup.params.robust_beats);

  for (const auto& bad :
       {std::vector<const char*>{"--evaluation", "fast"}, std::vector<const char*>{"--evaluation"},
        std::vector<const char*>{"--wall-filter", "10"},
        std::vector<const char*>{"--wall-filter", "1001"},
        std::vector<const char*>{"--wall-filter", "-25"},
        std::vector<const char*>{"--wall-filter", "high"}}) {
    analyze::Options o;
    std::string why;
    EXPECT_FALSE(parse(bad, o, why)) << bad[0];
    EXPECT_FALSE(why.empty());
  }
  test::TempDir dir;
  EXPECT_EQ(run(ORVANTA_ANALYZE_EXE, "--evaluation fast x", dir.file("o.txt")), 2);
  EXPECT_EQ(run(ORVANTA_ANALYZE_EXE, "--wall-filter 20 x", dir.file("o.txt")), 2);
}

class AnalyzeEvaluationRuns : public ::testing::Test {
 protected:
  std::string synth(const std::string& name, const std::string& args) {
    const std::string rec = dir.file(name + ".floraw");
    EXPECT_EQ(run(ORVANTA_SYNTH_EXE, args + " --output " + rec, dir.file("synth.txt")), 0) << args;
    return rec;
  }
  // Analyses rec; the CSV's text, and the summary in json.
  std::string analyse(const std::string& rec, const std::string& args, std::string& json) {
    const std::string csv = dir.file("out.csv"), summary = dir.file("out.json");
    EXPECT_EQ(run(ORVANTA_ANALYZE_EXE, args + " --summary " + summary + " '" + rec + "'", csv), 0)
        << args;
    json = slurp(summary);
    return slurp(csv);
  }

  test::TempDir dir;
};

TEST_F(AnalyzeEvaluationRuns, StandardIsTheDefaultAndRobustAddsTheDirections) {
  const std::string rec = synth("p", "--duration 6 --seed 4");
  std::string json_default, json_standard, json_robust;
  const std::string csv_default = analyse(rec, "", json_default);
  EXPECT_EQ(analyse(rec, "--evaluation standard", json_standard), csv_default);
  EXPECT_EQ(json_standard, json_default);
  EXPECT_NE(json_default.find("\n  \"evaluation\": \"standard\",\n  \"flags\": ["),
            std::string::npos)
      << json_default;
  EXPECT_EQ(json_default.find("forward_"), std::string::npos);
  EXPECT_EQ(split(csv_default, '\n')[0],
            "block,intensity_mv2_ms,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity_mv2_ms,"
            "med_fmax_hz,med_fmean_hz,speed_cm_s,flow_l_min,f_sys_hz,f_dia_hz,ri,pi");

  const Csv robust = read_csv(analyse(rec, "--evaluation robust", json_robust));
  ASSERT_EQ(robust.header.size(), 26u);
  EXPECT_EQ(robust.header[15], "fmax_forward_hz");
  EXPECT_EQ(robust.header[25], "reverse_pi");
  ASSERT_EQ(robust.rows.size(), read_csv(csv_default).rows.size());
  const int fwd = robust.col("fmax_forward_hz"), rev = robust.col("fmax_reverse_hz"),
            flow = robust.col("flow");
  int forward_rows = 0, flow_rows = 0;
  for (const auto& row : robust.rows) {
    ASSERT_EQ(row.size(), 26u);
    EXPECT_GE(row[static_cast<size_t>(fwd)], 0);
    EXPECT_GE(row[static_cast<size_t>(rev)], 0);
    const double f = row[static_cast<size_t>(flow)];
    EXPECT_TRUE(f == 0 || f == 1) << f;
    flow_rows += f == 1;
    forward_rows += row[static_cast<size_t>(fwd)] > row[static_cast<size_t>(rev)];
  }
  // The synthesiser's flow runs towards the probe and never stops.
  EXPECT_GT(flow_rows, 0.9 * robust.rows.size());
  EXPECT_GT(forward_rows, 0.9 * robust.rows.size());
  for (const char* key : {"\"forward_f_sys_hz\": ", "\"forward_pi\": ", "\"reverse_f_dia_hz\": ",
                          "\"reverse_ri\": ", "\n  \"evaluation\": \"robust\",\n  \"flags\": ["})
    EXPECT_NE(json_robust.find(key), std::string::npos) << key << "\n" << json_robust;
}

// Writes a recording of the synthesiser's blocks with change(samples, block) applied to each.
template <class Change>
void write_changed(const std::string& path, const SynthParams& p, Change change) {
  DopplerSynth synth(p);
  auto samples = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  std::ofstream f(path, std::ios::binary);
  for (int64_t k = 0; k < synth_block_count(p); ++k) {
    synth.next_block(*samples);
    change(*samples, k);
    encode_block_record(*samples, record);
    f.write(reinterpret_cast<const char*>(record.data()), record.size());
  }
}

TEST_F(AnalyzeEvaluationRuns, FlagsOfBothModesOnRecordingsThatEarnThem) {
  SynthParams p;
  p.duration_s = 8;
  p.seed = 12;
  p.amplitude_mv = 20;  // room for a wall echo 34 dB above the flow in the device's range
  const std::string clean = dir.file("clean.floraw"), echo = dir.file("echo.floraw");
  write_changed(clean, p, [](SpecArray&, int64_t) {});
  // A wall echo moving at the heart rate within +-50 Hz, 34 dB above the flow.
  double phase = 0;
  write_changed(echo, p, [&](SpecArray& s, int64_t block) {
    const double a = 20 * std::pow(10.0, 34 / 20.0);
    for (int32_t k = 0; k < DopplerSynth::block_samples; ++k) {
      const double t = (block * DopplerSynth::block_samples + k) / 25000.0;
      phase += 2 * std::numbers::pi * 50 * std::sin(2 * std::numbers::pi * 1.2 * t) / 25000.0;
      s[static_cast<size_t>(k)] += a * std::cos(phase);
      s[static_cast<size_t>(DopplerSynth::block_samples + k)] += a * std::sin(phase);
    }
  });
  const std::string noisy = synth("noisy", "--duration 8 --seed 13 --snr -16");
  // The synthesiser's wall echo: a line near 0 Hz moving with the heart cycle.
  const std::string wall = synth("wall", "--duration 8 --seed 15 --wall-db 20 --amplitude 60");
  const std::string at_limit = synth(
      "limit", "--duration 8 --seed 14 --samplerate 6250 --waveform constant --fmax-sys 2000");

  struct Case {
    const std::string* rec;
    const char* args;
    const char* flags;
  };
  const Case cases[] = {
      {&clean, "--intensity-limit 0", ""},
      {&echo, "--intensity-limit 0", "\"clutter\""},
      // The wall filter takes the echo: no flag for it.
      {&echo, "--intensity-limit 0 --wall-filter 100", ""},
      {&echo, "--intensity-limit 0 --evaluation robust", ""},
      {&wall, "--intensity-limit 0", "\"clutter\""},
      {&wall, "--intensity-limit 0 --evaluation robust", ""},
      {&noisy, "", "\"low_snr\""},
      {&at_limit, "--samplerate 6250", "\"aliasing\""},
      {&at_limit, "--samplerate 6250 --evaluation robust", "\"aliasing\""},
  };
  for (const Case& c : cases) {
    std::string json;
    analyse(*c.rec, c.args, json);
    const std::string flags = json_flags(json);
    // The beat analysis may add its own flags; the block statistics' ones are exactly these.
    for (const char* stat : {"\"low_snr\"", "\"clutter\"", "\"aliasing\""}) {
      const bool want = std::string(c.flags).find(stat) != std::string::npos;
      EXPECT_EQ(flags.find(stat) != std::string::npos, want)
          << *c.rec << " " << c.args << ": " << stat << " in [" << flags << "]";
    }
  }
}

// A number of the summary; NaN when absent or null.
double json_number(const std::string& json, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + key + "\": (-?[0-9.eE+-]+)")))
    return std::nan("");
  return std::strtod(m[1].str().c_str(), nullptr);
}

// A value of the truth's first row (the waveform's cycle values are the same in every row).
double truth_value(const std::string& path, const std::string& column) {
  const auto lines = split(slurp(path), '\n');
  const auto header = split(lines.at(0), ','), row = split(lines.at(1), ',');
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == column) return std::strtod(row.at(i).c_str(), nullptr);
  ADD_FAILURE() << "no column " << column;
  return 0;
}

TEST_F(AnalyzeEvaluationRuns, RobustIndicesOnRecordingsThatMissedThemMeetTheGoals) {
  struct Case {
    const char* name;
    int rate;
    const char* synth;
  };
  const Case cases[] = {
      // The synthesiser's wall echo moves up to 50 Hz off 0 Hz in the systolic upstroke. Its
      // remains beside the wall filter's cut-off, and a flow too quiet for the intensity limit
      // once the echo is filtered away, cost every upstroke (RI 0.2 too high) or every block.
      {"wall echo 40 dB", 12500, "--wall-db 40 --amplitude 10 --duration 12"},
      {"wall echo 40 dB", 25000, "--wall-db 40 --amplitude 10 --duration 12"},
      {"wall echo 55 dB", 12500, "--wall-db 55 --amplitude 2 --duration 12"},
      {"wall echo 55 dB", 25000, "--wall-db 55 --amplitude 2 --duration 12"},
      // A reverse dip of some 20 ms in flow away from the probe at a high SNR: the windows of
      // its points hold the flow on both sides (RI 0.27 too low).
      {"reverse dip, away, 20 dB", 12500,
       "--reverse 1430 --direction -1 --snr 20 --seed 1 --duration 12"},
      // 30 s at the device's lowest rate: what the band edge with the fine trace gives.
      {"30 s at 6250 Hz", 6250, "--duration 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.rate) + " Hz");
    const std::string truth = dir.file("case.truth.csv"), rate = std::to_string(c.rate);
    const std::string rec =
        synth("case", std::string("--heart-rate 1.2 --fmax-sys 2000 --fmax-dia 600 --snr 10 "
                                  "--seed 2 --samplerate ") +
                          rate + " " + c.synth + " --truth " + truth);
    std::string json;
    analyse(rec, "--samplerate " + rate + " --evaluation robust", json);
    const double f_sys = std::fabs(truth_value(truth, "f_sys_hz")), ri = truth_value(truth, "ri");
    EXPECT_NEAR(json_number(json, "f_sys_hz"), f_sys, 0.05 * f_sys) << json;
    EXPECT_NEAR(json_number(json, "ri"), ri, 0.03) << json;
    EXPECT_NEAR(json_number(json, "pulse_hz"), 1.2, 0.02) << json;
  }
}

// The complex conjugate of a recording (Q negated): flow towards the probe becomes flow away.
void write_conjugate(const std::string& from, const std::string& to) {
  BlockFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(from, error)) << error;
  auto samples = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  std::ofstream f(to, std::ios::binary);
  for (int64_t i = 0; i < reader.record_count(); ++i) {
    ASSERT_TRUE(reader.read(i, *samples, error)) << error;
    for (int32_t k = 0; k < DopplerSynth::block_samples; ++k)
      (*samples)[static_cast<size_t>(DopplerSynth::block_samples + k)] *= -1;
    encode_block_record(*samples, record);
    f.write(reinterpret_cast<const char*>(record.data()), record.size());
  }
}

TEST_F(AnalyzeEvaluationRuns, TheMirroredRecordingGivesTheSameMagnitudesAndIndices) {
  // The features of real recordings at the rates they come with: a moving wall echo and flow
  // that stops (pulsed-wave carotid at 5 kHz), two jets in opposite directions and several
  // peaks a cycle (48 kHz audio).
  for (const char* args : {"--duration 8 --seed 21",
                           "--duration 8 --seed 22 --samplerate 12500 "
                           "--reverse 600 --profile plug",
                           "--duration 8 --seed 23 --samplerate 5000 --fmax-sys 1700 "
                           "--fmax-dia 400 --wall-db 40 --amplitude 10 --stop-flow 0.3",
                           "--duration 6 --seed 24 --samplerate 48000 --jet-fmax 2000 "
                           "--jet-db -3 --peaks 3"}) {
    const std::string rec = synth("m", args), mirror = dir.file("mirror.floraw");
    write_conjugate(rec, mirror);
    std::smatch m;
    const std::string text = args;
    const std::string rate = (std::regex_search(text, m, std::regex("--samplerate ([0-9]+)"))
                                  ? "--samplerate " + m[1].str() + " "
                                  : std::string()) +
                             "--evaluation robust";
    std::string json, json_mirror;
    const Csv a = read_csv(analyse(rec, rate, json));
    const Csv b = read_csv(analyse(mirror, rate, json_mirror));
    ASSERT_EQ(a.rows.size(), b.rows.size());
    ASSERT_EQ(a.header, b.header);
    // Signed columns change their sign, the directions change places, the rest stays.
    const std::vector<std::string> signed_cols = {"fmax_hz",      "fmean_hz",   "med_fmax_hz",
                                                  "med_fmean_hz", "speed_cm_s", "flow_l_min"};
    for (size_t c = 0; c < a.header.size(); ++c) {
      const std::string& name = a.header[c];
      std::string partner = name;
      double sign = 1;
      if (name.starts_with("forward_")) partner = "reverse_" + name.substr(8);
      if (name.starts_with("reverse_")) partner = "forward_" + name.substr(8);
      if (name == "fmax_forward_hz") partner = "fmax_reverse_hz";
      if (name == "fmax_reverse_hz") partner = "fmax_forward_hz";
      for (const auto& s : signed_cols) sign = name == s ? -1 : sign;
      const int pc = b.col(partner);
      for (size_t r = 0; r < a.rows.size(); ++r) {
        const double x = a.rows[r][c], y = sign * b.rows[r][static_cast<size_t>(pc)];
        ASSERT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(x)))
            << args << ": " << name << " row " << r;
      }
    }
    EXPECT_EQ(json_flags(json), json_flags(json_mirror)) << args;
  }
}

}  // namespace
}  // namespace orv
#endif
