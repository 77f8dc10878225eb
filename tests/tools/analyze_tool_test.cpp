// orvanta-analyze run as a program: its CSV and JSON, its error exits, and its accuracy on
// synthetic recordings whose true f-max and f-mean are known.
#ifdef ORVANTA_ANALYZE_EXE
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "recording/block_reader.h"
#include "run/offline_analysis.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::slurp;

using test::run_tool;
using test::ToolResult;

ToolResult analyze(const test::TempDir& dir, const std::string& args) {
  return run_tool(dir, ORVANTA_ANALYZE_EXE, args);
}

std::string synth(const test::TempDir& dir, const std::string& name, const std::string& args) {
  const std::string rec = dir.file(name + ".floraw");
  const ToolResult r =
      run_tool(dir, ORVANTA_SYNTH_EXE,
               "--output " + rec + " --truth " + dir.file(name + ".truth.csv") + " " + args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return rec;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  return parts;
}

// Rows of numbers after the header line.
std::vector<std::vector<double>> csv_rows(const std::string& text, std::string* header = nullptr) {
  std::vector<std::vector<double>> rows;
  auto lines = split(text, '\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      if (header) *header = lines[0];
      continue;
    }
    std::vector<double> row;
    for (const auto& cell : split(lines[i], ',')) row.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

enum Col {
  block,
  intensity,
  fmax,
  fmean,
  noise_mean,
  noise_sdev,
  med_intensity,
  med_fmax,
  med_fmean,
  speed,
  flow,
  fsys,
  fdia,
  ri,
  pi
};

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * (v.size() - 1))];
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Relative errors of the f-max (or f-mean) medians against the median of the true values
// over the same 24 blocks, once the window is full.
std::vector<double> median_errors(const std::vector<std::vector<double>>& est,
                                  const std::vector<std::vector<double>>& truth, int est_col,
                                  int truth_col) {
  std::vector<double> errs;
  for (size_t i = 23; i < est.size(); ++i) {
    std::vector<double> win;
    for (size_t j = i - 23; j <= i; ++j) win.push_back(truth[j][truth_col]);
    const double t = median_of(win);
    errs.push_back(std::fabs(est[i][est_col] - t) / std::fabs(t));
  }
  return errs;
}

TEST(AnalyzeTool, CsvHoldsEveryBlockAsTheSharedEvaluationComputesIt) {
  test::TempDir dir;
  const std::string rec = synth(dir, "a", "--duration 3 --seed 5");
  const ToolResult r = analyze(dir, rec + " --summary " + dir.file("s.json"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress line off a terminal, no note

  std::string header;
  const auto rows = csv_rows(r.out, &header);
  EXPECT_EQ(header,
            "block,intensity_mv2_ms,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity_mv2_ms,"
            "med_fmax_hz,med_fmean_hz,speed_cm_s,flow_l_min,f_sys_hz,f_dia_hz,ri,pi");
  ASSERT_EQ(rows.size(), 37u);  // 3 s = 36.6 blocks of 2048 samples

  // The same recording through the analysis in this process: every number round-trips.
  BlockFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(rec, error)) << error;
  OfflineAnalysis a{OfflineSetup{}};
  a.reset();
  for (int64_t i = 0; i < reader.record_count(); ++i) {
    ASSERT_TRUE(reader.read(i, a.block_buffer(), error));
    const OfflineRow& e = a.analyse_block();
    const std::vector<double> want = {
        double(e.block), e.intensity,     e.fmax_hz,  e.fmean_hz,  e.noise_mean,
        e.noise_sdev,    e.med_intensity, e.med_fmax, e.med_fmean, e.speed_cm_s,
        e.flow_l_min,    e.f_sys,         e.f_dia,    e.ri,        e.pi};
    ASSERT_EQ(rows[i].size(), 15u);
    for (int c = 0; c < 15; ++c) ASSERT_EQ(rows[i][c], want[c]) << "block " << i << " col " << c;
  }
  // Numbers carry a point, never a comma, and full precision.
  EXPECT_NE(split(r.out, '\n')[1].find('.'), std::string::npos);
  EXPECT_EQ(split(r.out, '\n')[1].size() > 150, true);

  // Summary: the keys in order, values of the last block.
  const std::string json = slurp(dir.file("s.json"));
  const std::regex key("\"([a-z0-9_]+)\": ");
  std::vector<std::string> keys;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), key); it != std::sregex_iterator();
       ++it)
    keys.push_back((*it)[1]);
  // The keys of the evaluation come last, after those of earlier builds.
  EXPECT_EQ(keys, (std::vector<std::string>{"blocks", "f_sys_hz", "f_dia_hz", "ri", "pi",
                                            "fmax_cycle_mean_hz", "pulse_hz", "pulse_note",
                                            "med_fmax_hz", "med_fmean_hz", "med_intensity_mv2_ms",
                                            "speed_cm_s", "flow_l_min", "evaluation", "flags"}));
  EXPECT_NE(json.find("\"blocks\": 37,"), std::string::npos);
  const OfflineSummary s = a.summary();
  char buf[128];
  std::snprintf(buf, sizeof buf, "\"med_fmax_hz\": %.17g,", s.med_fmax);
  EXPECT_NE(json.find(buf), std::string::npos) << json;
  std::snprintf(buf, sizeof buf, "\"flow_l_min\": %.17g,\n  \"evaluation\": \"standard\",\n",
                s.flow_l_min);
  EXPECT_NE(json.find(buf), std::string::npos) << json;

  // --csv writes the same text to a file.
  const ToolResult to_file = analyze(dir, "--csv " + dir.file("a.csv") + " " + rec);
  ASSERT_EQ(to_file.exit_code, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(slurp(dir.file("a.csv")), r.out);
}

TEST(AnalyzeTool, OptionsReachTheAnalysis) {
  test::TempDir dir;
  const std::string rec = synth(dir, "a", "--duration 2 --seed 8 --direction -1");
  const ToolResult r =
      analyze(dir,
              "--samplerate=20000 --f0 4000000 --fnoise 6000.4 --minifreq 50 --smooth 3 --method 2 "
              "--delete-mirror --normfft --intensity-limit 0 --c-acryl 2600 --c-liquid 1500 "
              "--angle 30 --diameter 10 --window-seconds 3 " +
                  rec);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto rows = csv_rows(r.out);

  OfflineSetup setup;
  setup.samplerate = 20000;
  setup.f0_hz = 4000000;
  setup.window_seconds = 3;
  AnalysisParams& p = setup.params;
  p.noise_start_hz = 6000;  // the edit shows no decimals
  p.f_upper = 6000.0f;
  p.f_lower = -6000.0f;
  p.min_frequency_hz = 50;
  p.smoothing_points = 3;
  p.fmean_method = 2;
  p.delete_mirror = true;
  p.norm_fft = true;
  p.min_intensity = 0;
  p.c_acryl_m_s = 2600;
  p.c_liquid_m_s = 1500;
  p.incident_angle_deg = 30;
  p.diameter_mm = 10;
  OfflineAnalysis a(setup);
  a.reset();
  EXPECT_NEAR(a.state().blocktime_ms, 2049 / 20.0, 1e-12);
  EXPECT_EQ(a.state().fres_hz, 20000.0f / 2048);
  BlockFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(rec, error));
  ASSERT_EQ(rows.size(), static_cast<size_t>(reader.record_count()));
  for (int64_t i = 0; i < reader.record_count(); ++i) {
    ASSERT_TRUE(reader.read(i, a.block_buffer(), error));
    const OfflineRow& e = a.analyse_block();
    ASSERT_EQ(rows[i][fmax], e.fmax_hz) << i;
    ASSERT_EQ(rows[i][fmean], e.fmean_hz) << i;
    ASSERT_EQ(rows[i][speed], e.speed_cm_s) << i;
    ASSERT_EQ(rows[i][flow], e.flow_l_min) << i;
    ASSERT_EQ(rows[i][ri], e.ri) << i;
  }
  EXPECT_LT(rows.back()[med_fmean], 0);  // flow away from the probe
  EXPECT_LT(rows.back()[speed], 0);
}

TEST(AnalyzeTool, BadInputGivesOneLineAndANonZeroExit) {
  test::TempDir dir;
  const std::string rec = synth(dir, "a", "--duration 1");
  { std::ofstream(dir.file("short.floraw"), std::ios::binary) << std::string(16387, '\0'); }
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  test::spit(dir.file("old.csv"), "kept\n");
  fs::create_symlink("old.csv", dir.file("old_link"));
  fs::create_symlink("new.csv", dir.file("new_link"));  // dangling
  const std::string same = "would be written to the same file";
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {dir.file("missing.floraw"), 1, "missing.floraw"},
      {dir.file("short.floraw"), 1, "no complete block"},
      {"--pngs " + rec, 2, "--pngs needs --out-dir"},
      {"--frobnicate " + rec, 2, "unknown option --frobnicate"},
      {"", 2, "no recording"},
      {"--out-dir " + dir.file("o") + " " + rec + " " + rec, 2, "would both write"},
      {"--fnoise 2000 " + rec, 2, "--fnoise must lie in 3000..25000"},
      {"--fnoise=26000 " + rec, 2, "--fnoise"},
      {"--minifreq -1 " + rec, 2, "--minifreq"},
      {"--smooth 0 " + rec, 2, "--smooth"},
      {"--method 3 " + rec, 2, "--method"},
      {"--method 1.5 " + rec, 2, "whole number"},
      {"--samplerate 0 " + rec, 2, "--samplerate"},
      {"--samplerate abc " + rec, 2, "needs a whole number"},
      // Whole-number bounds are written out, not as 2.14748e+09.
      {"--f0 0 " + rec, 2, "--f0 must lie in 1..2147483647, not 0"},
      {"--angle 90 " + rec, 2, "--angle"},
      {"--diameter nan " + rec, 2, "--diameter"},
      {"--intensity-limit 1e7 " + rec, 2, "--intensity-limit"},
      {"--window-seconds 0 " + rec, 2, "--window-seconds"},
      {rec + " --csv", 2, "--csv needs a value"},
      {"--normfft=1 " + rec, 2, "takes no value"},
      {"--csv " + rec + " " + rec, 2, "will not overwrite"},
      {"--csv " + dir.file("nodir/x.csv") + " " + rec, 1, "cannot write"},
      // Not a regular file: refused without waiting for a writer.
      {dir.file("fifo"), 1, "not a recording"},
      {"/dev/zero", 1, "not a recording"},
      // Outputs that reach one file, by name, through a link (also a dangling one) or as
      // standard output (redirected to a file here).
      {"--csv " + dir.file("x") + " --summary " + dir.file("x") + " " + rec, 2, same},
      {"--csv " + dir.file("x") + " --summary " + dir.path().string() + "/./x " + rec, 2, same},
      {"--csv " + dir.file("old.csv") + " --summary " + dir.file("old_link") + " " + rec, 2, same},
      {"--csv " + dir.file("new_link") + " --summary " + dir.file("new.csv") + " " + rec, 2, same},
      {"--summary /dev/stdout " + rec, 2, same},
      // Below 3000 Hz the evaluation limit would be 0 Hz.
      {"--samplerate 2999 " + rec, 2, "--samplerate must be at least 3000 Hz"},
      {"--samplerate 1000 " + rec, 2, "at least 3000 Hz"},
      // Outputs are checked before the work: nothing reaches the CSV.
      {"--csv " + dir.file("fifo") + " " + rec, 1, "no process reads from it"},
      {"--summary " + dir.file("nodir/s.json") + " " + rec, 1, "cannot write"},
  };
  for (const Case& c : cases) {
    const ToolResult r = analyze(dir, c.args);
    EXPECT_EQ(r.exit_code, c.code) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(fs::file_size(rec), 13u * 16388u);      // the recording was not touched
  EXPECT_EQ(slurp(dir.file("old.csv")), "kept\n");  // a refused output is not truncated
  EXPECT_FALSE(fs::exists(dir.file("x")));
  EXPECT_FALSE(fs::exists(dir.file("new.csv")));

  // A device that refuses every write fails before the analysis, and leaves no CSV behind.
  if (fs::exists("/dev/full")) {
    const ToolResult full =
        analyze(dir, "--csv " + dir.file("f.csv") + " --summary /dev/full " + rec);
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_NE(full.err.find("cannot write \"/dev/full\""), std::string::npos) << full.err;
    EXPECT_FALSE(fs::exists(dir.file("f.csv")));
    const ToolResult out_full = analyze(dir, "--csv /dev/full " + rec);
    EXPECT_EQ(out_full.exit_code, 1);
    EXPECT_EQ(std::count(out_full.err.begin(), out_full.err.end(), '\n'), 1) << out_full.err;
  }
  // A character device may take both outputs.
  EXPECT_EQ(analyze(dir, "--csv /dev/null --summary /dev/null " + rec).exit_code, 0);

  const ToolResult help = analyze(dir, "--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: orvanta-analyze"), std::string::npos);
  const ToolResult version = analyze(dir, "--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("orvanta-analyze ", 0), 0u);
}

TEST(AnalyzeTool, LowestSampleRateGivesFiniteValues) {
  test::TempDir dir;
  const std::string rec =
      synth(dir, "a", "--duration 3 --samplerate 3000 --waveform constant --fmax-sys 600");
  const ToolResult r = analyze(dir, "--samplerate 3000 " + rec);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("lowered from 8000 Hz to 1000 Hz"), std::string::npos) << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_GT(rows.size(), 3u);
  for (const auto& row : rows)
    for (double v : row) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(rows.back()[med_fmax], 0);
}

// A read error half way (the recording shrinks under the tool) must not leave output that
// passes for a complete result: files are removed, a stream gets a last line that says so.
TEST(AnalyzeTool, ReadErrorHalfWayDiscardsTheOutput) {
  test::TempDir dir;
  const std::string rec = dir.file("big.floraw");
  const std::string csv = dir.file("big.csv"), json = dir.file("big.json");
  for (const bool to_stdout : {false, true}) {
    test::spit(rec, "");
    fs::resize_file(fs::path(rec), 60000ull * 16388);  // sparse: silent blocks, ~1 GB
    const std::string outputs = to_stdout ? " >" + csv : " --csv " + csv + " --summary " + json;
    const std::string rc_file = dir.file("rc");
    fs::remove(rc_file);
    const std::string cmd = "( '" + std::string(ORVANTA_ANALYZE_EXE) + "' " + rec + outputs +
                            " 2>" + dir.file("err") + " </dev/null; echo $? >" + rc_file + ") &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Once the output has text the analysis runs; the recording then loses all but ten
    // blocks. A file output is written to a temporary file beside it until it is complete.
    auto output_started = [&] {
      if (to_stdout) return fs::exists(csv) && fs::file_size(csv) > 0;
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(dir.path(), ec))
        if (e.path().filename().string().rfind(".big.csv.", 0) == 0 && e.file_size(ec) > 0)
          return true;
      return false;
    };
    for (int i = 0; i < 10000 && !output_started(); ++i) usleep(1000);
    fs::resize_file(fs::path(rec), 10ull * 16388);
    for (int i = 0; i < 60000 && slurp(rc_file).empty(); ++i) usleep(1000);
    ASSERT_EQ(slurp(rc_file), "1\n") << slurp(dir.file("err"));
    EXPECT_NE(slurp(dir.file("err")).find("unexpected end of file"), std::string::npos);
    if (to_stdout) {
      const std::string text = slurp(csv);
      const auto last = text.rfind('\n', text.size() - 2);
      EXPECT_EQ(text.substr(last + 1).rfind("# analysis incomplete: Error reading block", 0), 0u)
          << text.substr(last + 1);
    } else {
      EXPECT_FALSE(fs::exists(csv));
      EXPECT_FALSE(fs::exists(json));
      EXPECT_FALSE(output_started());  // nor its temporary file
    }
    fs::remove(csv);
  }
}

TEST(AnalyzeTool, TrailingPartialRecordIsLeftOutAndReported) {
  test::TempDir dir;
  const std::string rec = synth(dir, "a", "--duration 0.2");  // 3 blocks
  { std::ofstream(rec, std::ios::binary | std::ios::app) << std::string(1000, '\x01'); }
  // Analysed in its whole blocks; the exit status says the file was not whole (3) unless
  // --allow-partial accepts it.
  const ToolResult r = analyze(dir, rec);
  ASSERT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(analyze(dir, "--allow-partial " + rec).exit_code, 0);
  EXPECT_EQ(csv_rows(r.out).size(), 3u);
  EXPECT_NE(r.err.find("partial block of 1000 bytes"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("3 whole blocks"), std::string::npos) << r.err;
}

TEST(AnalyzeTool, SteadyFlowMediansMatchTheTruthOnBothSidesAndRates) {
  test::TempDir dir;
  struct Case {
    std::string synth_args, analyze_args;
    double fmax, fmean;
  };
  const Case cases[] = {
      {"--waveform constant --fmax-sys 2500 --snr 20 --seed 2", "", 2500, 1250},
      {"--waveform constant --fmax-sys 2500 --snr 5 --seed 3 --direction -1", "", -2500, -1250},
      {"--waveform constant --fmax-sys 1500 --snr 20 --seed 4 --samplerate 12500",
       "--samplerate 12500 --fnoise 5000", 1500, 750},
      // The default limit of 8000 Hz is lowered to 5000 Hz at this rate, as in the program.
      {"--waveform constant --fmax-sys 1500 --snr 20 --seed 5 --samplerate 12500",
       "--samplerate 12500", 1500, 750},
  };
  for (const Case& c : cases) {
    const std::string rec = synth(dir, "c", "--duration 6 " + c.synth_args);
    const ToolResult r = analyze(dir, c.analyze_args + " " + rec);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("lowered") != std::string::npos, c.analyze_args == "--samplerate 12500")
        << r.err;
    const auto rows = csv_rows(r.out);
    ASSERT_GT(rows.size(), 30u);
    for (size_t i = 24; i < rows.size(); ++i) {
      // The two-line method overshoots a sharp spectral edge by about a percent; f-mean of the
      // one-sided centroid sits a little above the true mean.
      ASSERT_NEAR(rows[i][med_fmax], c.fmax, 0.04 * std::fabs(c.fmax)) << c.synth_args << " " << i;
      ASSERT_NEAR(rows[i][med_fmean], c.fmean, 0.05 * std::fabs(c.fmean))
          << c.synth_args << " " << i;
    }
    // Speed and flow follow the f-mean median: f * c / (2 f0 cos theta_D) and pi/4 d^2 v,
    // theta_D = 90 deg - the refracted angle of the 15 deg beam.
    const auto& last = rows.back();
    const double theta_w = std::asin(1480.0 / 2700 * std::sin(15 * M_PI / 180));
    const double v = last[med_fmean] * 1480 / (2 * 2e6 * std::cos(M_PI / 2 - theta_w)) * 1000;
    EXPECT_NEAR(last[speed], v / 10, 1e-3 * std::fabs(v / 10));
    EXPECT_NEAR(last[flow], M_PI / 4 * 6.35 * 6.35 * v * 60 / 1e6, 1e-3 * std::fabs(last[flow]));
  }
}

TEST(AnalyzeTool, PulsatileFmaxMediansFollowTheTruth) {
  test::TempDir dir;
  for (const char* snr : {"20", "5"}) {
    const std::string rec = synth(dir, "p", std::string("--duration 30 --seed 9 --snr ") + snr);
    const ToolResult r = analyze(dir, rec);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto est = csv_rows(r.out);
    const auto truth = csv_rows(slurp(dir.file("p.truth.csv")));
    ASSERT_EQ(est.size(), truth.size());
    const auto e_fmax = median_errors(est, truth, med_fmax, 3);
    const auto e_fmean = median_errors(est, truth, med_fmean, 4);
    std::printf(
        "SNR %s dB: f-max medians relative error median %.4f, 90th percentile %.4f; "
        "f-mean medians %.4f, %.4f\n",
        snr, quantile(e_fmax, 0.5), quantile(e_fmax, 0.9), quantile(e_fmean, 0.5),
        quantile(e_fmean, 0.9));
    EXPECT_LT(quantile(e_fmax, 0.5), 0.05) << snr;
    EXPECT_LT(quantile(e_fmax, 0.9), 0.12) << snr;
    EXPECT_LT(quantile(e_fmean, 0.5), 0.08) << snr;
    EXPECT_LT(quantile(e_fmean, 0.9), 0.15) << snr;
  }
}

double json_number(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return NAN;
  const std::string rest = json.substr(at + key.size() + 4);
  if (rest.rfind("null", 0) == 0) return INFINITY;  // null is told apart from a missing key
  return std::strtod(rest.c_str(), nullptr);
}

TEST(AnalyzeTool, BeatAnalysisOfAPulsatileRecording) {
  test::TempDir dir;
  // Heart rate 1.2 Hz, f-max between 800 Hz (diastole) and 2500 Hz (systole): RI 0.68.
  const std::string rec = synth(dir, "p", "--duration 20 --seed 12 --snr 20");
  const ToolResult r = analyze(dir, rec + " --summary " + dir.file("s.json"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string json = slurp(dir.file("s.json"));
  EXPECT_NEAR(json_number(json, "pulse_hz"), 1.2, 0.1) << json;
  EXPECT_NEAR(json_number(json, "f_sys_hz"), 2500, 250) << json;
  EXPECT_NEAR(json_number(json, "f_dia_hz"), 800, 100) << json;
  EXPECT_NEAR(json_number(json, "ri"), 0.68, 0.05) << json;
  EXPECT_GT(json_number(json, "pi"), 0.9) << json;
  EXPECT_GT(json_number(json, "fmax_cycle_mean_hz"), 800) << json;
  // The CSV's last row holds the same time-course values as the summary.
  const auto rows = csv_rows(r.out);
  EXPECT_EQ(rows.back()[fsys], json_number(json, "f_sys_hz"));
  EXPECT_EQ(rows.back()[ri], json_number(json, "ri"));
  EXPECT_EQ(rows.back()[pi], json_number(json, "pi"));

  // A steady flow: RI near 0.
  const std::string steady = synth(dir, "c", "--duration 10 --seed 3 --waveform constant");
  ASSERT_EQ(analyze(dir, steady + " --summary " + dir.file("c.json")).exit_code, 0);
  EXPECT_LT(json_number(slurp(dir.file("c.json")), "ri"), 0.15);
}

TEST(AnalyzeTool, SilentRecordingGivesZerosAndNoPulse) {
  test::TempDir dir;
  const std::string rec = dir.file("silent.floraw");
  { std::ofstream(rec, std::ios::binary) << std::string(130 * 16388, '\0'); }
  const ToolResult r = analyze(dir, rec + " --summary " + dir.file("s.json"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_EQ(rows.size(), 130u);
  for (const auto& row : rows)
    for (int c = intensity; c <= pi; ++c) ASSERT_EQ(row[c], 0) << c;
  const std::string json = slurp(dir.file("s.json"));
  EXPECT_NE(json.find("\"pulse_hz\": null,"), std::string::npos) << json;
  EXPECT_EQ(json_number(json, "med_fmax_hz"), 0);
  EXPECT_EQ(json_number(json, "flow_l_min"), 0);
}

}  // namespace
}  // namespace orv
#endif
