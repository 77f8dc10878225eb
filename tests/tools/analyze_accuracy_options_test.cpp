// orvanta-analyze with the options beyond the classic evaluation: off, its output stays byte for
// byte what the classic evaluation wrote before the options existed (hashes of that output kept
// here); on, blunt profiles and the heart-cycle indices come out right.
#if defined(ORVANTA_ANALYZE_EXE) && defined(ORVANTA_SYNTH_EXE)
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orv {
namespace {

using test::slurp;

int run(const std::string& exe, const std::string& args, const std::string& out) {
  const std::string cmd = "'" + exe + "' " + args + " >'" + out + "' 2>/dev/null </dev/null";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// FNV-1a, 64 bits: enough to tell two outputs apart.
uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

struct ReferenceCase {
  const char* synth_args;    // empty: the bundled recording
  uint64_t recording_hash;   // of the recording the case analyses
  const char* analyze_args;  // options besides the recording and --summary
  uint64_t csv_hash, json_hash;
};

// The summary as earlier builds wrote it: without the keys "evaluation" and "flags" that now
// end it (the key before them then ends the object, without its comma). The standard
// evaluation's summary must say so.
std::string without_evaluation_keys(const std::string& json) {
  const std::string tail_re = R"(,\n  "evaluation": "standard",\n  "flags": \[[a-z_", ]*\]\n\}\n$)";
  std::smatch m;
  if (!std::regex_search(json, m, std::regex(tail_re))) return "no evaluation keys at the end";
  return json.substr(0, static_cast<size_t>(m.position(0))) + "\n}\n";
}

// Written by the evaluation before the f-max method and the fine trace existed.
const ReferenceCase reference_cases[] = {
    {"", 0xd2f1ef4ed55b9858ull, "", 0xd4915b3617f71c3dull, 0x92b4358fbb57fcb6ull},
    {"--samplerate 12500 --duration 8 --profile plug --snr 5 --reverse 300 --direction -1 "
     "--seed 3 --fmax-sys 2000 --fmax-dia 500",
     0xcc0ee1f674efaf98ull, "--samplerate 12500", 0x165e0cd3d19fbfcaull, 0x26568a7f4601bb07ull},
    {"--duration 4 --waveform constant --profile plug --snr 0 --seed 5 --fmax-sys 1500",
     0xba216a4ea14545bcull, "--method 2 --delete-mirror", 0x1929e7f4221de58ull,
     0x6a5b9ba8baa62241ull},
    {"--duration 4 --waveform constant --profile plug --snr 0 --seed 5 --fmax-sys 1500",
     0xba216a4ea14545bcull, "--method 0 --normfft --smooth 3", 0xa97f1ccf65617d5cull, 0},
};

TEST(AnalyzeAccuracyOptions, OptionsOffGiveTheClassicOutputByteForByte) {
  test::TempDir dir;
  int n = 0;
  for (const ReferenceCase& c : reference_cases) {
    SCOPED_TRACE(std::string("case ") + std::to_string(n) + ": " + c.synth_args);
    std::string recording = ORVANTA_SIMUL_RECORDING;
    if (*c.synth_args) {
      recording = dir.file("r" + std::to_string(n) + ".floraw");
      ASSERT_EQ(run(ORVANTA_SYNTH_EXE, std::string(c.synth_args) + " --output " + recording,
                    dir.file("synth.txt")),
                0);
    }
    // A different recording would make every comparison below meaningless.
    ASSERT_EQ(fnv1a(slurp(recording)), c.recording_hash) << "the recording itself changed";
    const std::string json = dir.file("s" + std::to_string(n) + ".json");
    // The names and bytes of the builds these hashes come from.
    const std::string base =
        "'" + recording + "' --columns legacy " + c.analyze_args + " --summary " + json;
    const std::string csv = dir.file("c" + std::to_string(n) + ".csv");
    ASSERT_EQ(run(ORVANTA_ANALYZE_EXE, base, csv), 0);
    EXPECT_EQ(fnv1a(slurp(csv)), c.csv_hash);
    if (c.json_hash != 0) {
      EXPECT_EQ(fnv1a(without_evaluation_keys(slurp(json))), c.json_hash);
    }
    // Naming the defaults changes nothing either.
    const std::string csv2 = dir.file("d" + std::to_string(n) + ".csv");
    ASSERT_EQ(run(ORVANTA_ANALYZE_EXE, base + " --fmax-method two-line --trace block", csv2), 0);
    EXPECT_EQ(slurp(csv2), slurp(csv));
    ++n;
  }
}

std::vector<std::vector<double>> csv_numbers(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

double json_number(const std::string& json, const std::string& key) {
  std::smatch m;
  const std::regex re("\"" + key + "\": ([-0-9.eE+]+)");
  return std::regex_search(json, m, re) ? std::stod(m[1]) : NAN;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? NAN : v[v.size() / 2];
}

TEST(AnalyzeAccuracyOptions, EdgeMethodAndFineTraceFollowABluntPulsatileFlow) {
  test::TempDir dir;
  const std::string rec = dir.file("blunt.floraw"), truth = dir.file("blunt.csv");
  ASSERT_EQ(run(ORVANTA_SYNTH_EXE,
                "--profile power-law --exponent 7 --snr 10 --seed 11 --heart-rate 1.1 "
                "--duration 16 --output " +
                    rec + " --truth " + truth,
                dir.file("synth.txt")),
            0);
  const auto t = csv_numbers(slurp(truth));
  ASSERT_FALSE(t.empty());
  const double true_sys = t[0][7], true_ri = t[0][10], true_pi = t[0][11];
  auto fmax_error = [&](const std::string& csv) {
    const auto rows = csv_numbers(slurp(csv));
    std::vector<double> err;
    for (size_t i = 0; i < rows.size() && i < t.size(); ++i)
      if (std::fabs(t[i][3]) > 250) err.push_back(std::fabs(rows[i][2] - t[i][3]) / t[i][3]);
    return median(err);
  };
  const std::string classic = dir.file("classic.csv"), edge = dir.file("edge.csv");
  ASSERT_EQ(run(ORVANTA_ANALYZE_EXE, "'" + rec + "'", classic), 0);
  ASSERT_EQ(
      run(ORVANTA_ANALYZE_EXE,
          "'" + rec + "' --fmax-method edge --trace fine --summary " + dir.file("e.json"), edge),
      0);
  EXPECT_GT(fmax_error(classic), 0.15);  // the two-line method overshoots a blunt profile
  EXPECT_LT(fmax_error(edge), 0.07);
  const std::string json = slurp(dir.file("e.json"));
  EXPECT_NEAR(json_number(json, "f_sys_hz"), true_sys, 0.05 * true_sys);
  EXPECT_NEAR(json_number(json, "ri"), true_ri, 0.03);
  EXPECT_NEAR(json_number(json, "pi"), true_pi, 0.1 * true_pi);
  EXPECT_NEAR(json_number(json, "pulse_hz"), 1.1, 0.02);
}

TEST(AnalyzeAccuracyOptions, BadValuesAreRefused) {
  test::TempDir dir;
  for (const char* args : {"--fmax-method three-lines x", "--trace coarse x", "--trace"})
    EXPECT_EQ(run(ORVANTA_ANALYZE_EXE, args, dir.file("o.txt")), 2) << args;
}

}  // namespace
}  // namespace orv
#endif
