// orvanta-analyze --report: the lab report of a recording, read back with pdftotext. The
// report of a synthetic recording names it and its duration, the parameters and the evaluation,
// the values of the summary with their units, and one row per heart cycle at the heart rate
// the recording was made with.
#ifdef ORVANTA_ANALYZE_EXE
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/temp_dir.h"

namespace orv {
namespace {

std::string shell(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int s = pclose(p);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  }
  return out;
}

TEST(AnalyzeReport, NamesTheRecordingItsValuesUnitsAndHeartCycles) {
  if (std::system("command -v pdftotext >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  test::TempDir dir;
  const std::string rec = dir.file("pulse 72.floraw"), pdf = dir.file("report.pdf"),
                    json = dir.file("summary.json");
  int status = -1;
  shell("'" ORVANTA_SYNTH_EXE "' -o '" + rec + "' --duration 12 --heart-rate 1.2 2>&1", &status);
  ASSERT_EQ(status, 0);
  const std::string err =
      shell("env -u DISPLAY '" ORVANTA_ANALYZE_EXE "' '" + rec + "' --csv /dev/null --summary '" +
                json + "' --report '" + pdf + "' 2>&1",
            &status);
  ASSERT_EQ(status, 0) << err;
  std::string text = shell("pdftotext -layout '" + pdf + "' -");
  for (const auto& [lig, plain] :
       {std::pair<std::string, std::string>{"\ufb02", "fl"}, {"\ufb01", "fi"}})
    for (size_t at; (at = text.find(lig)) != std::string::npos;)
      text.replace(at, lig.size(), plain);
  for (const std::string& expected :
       {std::string("Recording: ") + rec, std::string("Duration: "), std::string("evaluation"),
        std::string("standard"), std::string("transmitter frequency [Hz]"),
        std::string("speed [cm/s]"), std::string("flow [l/min]"), std::string("RI (10 s)"),
        std::string("pulse [1/min]"), std::string("quality flags"), std::string("Heart cycles"),
        std::string("f_sys [Hz]"), std::string("length [s]"),
        std::string("Time course of f-max and f-mean"), std::string("time [s]"),
        std::string("frequency [Hz]"), std::string("f (systole)")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The recording's blocks (16388-byte records) of 2048 samples at 25 kHz.
  const auto blocks = static_cast<long long>(std::filesystem::file_size(rec) / 16388);
  char duration[64];
  std::snprintf(duration, sizeof duration, "Duration: %.1f s (%lld blocks)",
                blocks * 2048 / 25000.0, blocks);
  EXPECT_NE(text.find(duration), std::string::npos) << duration << "\n" << text;
  // The summary's RI, as the report rounds it.
  const std::string summary = test::slurp(json);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(summary, m, std::regex("\"ri\": ?(-?[0-9.e+-]+)")));
  char ri[32];
  std::snprintf(ri, sizeof ri, "%.2f", std::fabs(std::stod(m[1])));
  EXPECT_TRUE(std::regex_search(text, std::regex(std::string("RI \\(10 s\\) +") + ri))) << ri;
  // One row per whole cycle, each about 1 / 1.2 Hz long: ten seconds of course hold 8 to 12.
  const std::regex cycle_row(
      "\n +([0-9]+) +[0-9]+ +[0-9]+ +[0-9]\\.[0-9]{2} +[0-9]+\\.[0-9]{2} "
      "+([0-9]+\\.[0-9]{2})(?=\n)");
  int rows = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cycle_row);
       it != std::sregex_iterator(); ++it) {
    ++rows;
    EXPECT_NEAR(std::stod((*it)[2]), 1 / 1.2, 0.1) << (*it)[0];
  }
  EXPECT_GE(rows, 8);
  EXPECT_LE(rows, 12);
  EXPECT_NE(text.find("mean"), std::string::npos);
}

TEST(AnalyzeReport, RefusedInABatchAndOverARecording) {
  test::TempDir dir;
  const std::string rec = dir.file("a.floraw");
  int status = -1;
  shell("'" ORVANTA_SYNTH_EXE "' -o '" + rec + "' --duration 2 2>&1", &status);
  ASSERT_EQ(status, 0);
  std::string out = shell("'" ORVANTA_ANALYZE_EXE "' --out-dir '" + dir.file("o") + "' '" + rec +
                              "' --report '" + dir.file("r.pdf") + "' 2>&1",
                          &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("--report"), std::string::npos) << out;
  // The report may not replace the recording it describes.
  const std::string before = test::slurp(rec);
  out = shell("'" ORVANTA_ANALYZE_EXE "' '" + rec + "' --csv /dev/null --report '" + rec + "' 2>&1",
              &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_EQ(test::slurp(rec), before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("r.pdf")));
}

}  // namespace
}  // namespace orv
#endif
