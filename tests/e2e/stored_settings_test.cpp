// Settings files outlive builds: a file written by an earlier build, with every window open and
// many values changed from their defaults, is read into the same controls and written back by
// this build unchanged. Keys of controls the earlier build did not have are written too (with
// their defaults, at the end of their section); they are named here, and the rest of the file
// must come back line for line.
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "analysis/analysis_params.h"
#include "components/choice_controls.h"
#include "components/number_edit.h"
#include "program_fixture.h"
#include "windows/measurement/pulse_window.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/series_window.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

using StoredSettings = ProgramTest;

const std::string earlier_file = ORVANTA_E2E_DATA "/settings_earlier_build.nwi";

// The file without the places the program writes anew at every start (where it is installed,
// where its caches are): those depend on the machine, not on what was read.
std::string without_machine_places(const std::string& text) {
  static const std::set<std::string> places = {"fname",        "Install-Path", "hpath",
                                               "temp_inipath", "exppath",      "exceldat"};
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos && places.count(line.substr(0, eq))) continue;
    out += line + '\n';
  }
  return out;
}

// "[section] key" of every key line of the file.
std::set<std::string> keys_of(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> keys;
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.starts_with('[')) section = line;
    if (const auto eq = line.find('='); eq != std::string::npos)
      keys.insert(section + " " + line.substr(0, eq));
  }
  return keys;
}

// The file without the key lines in keys.
std::string without_keys(const std::string& text, const std::set<std::string>& keys) {
  std::istringstream in(text);
  std::string line, section, out;
  while (std::getline(in, line)) {
    if (line.starts_with('[')) section = line;
    const auto eq = line.find('=');
    if (eq != std::string::npos && keys.count(section + " " + line.substr(0, eq))) continue;
    out += line + '\n';
  }
  return out;
}

// The keys this build writes that the earlier file lacks: the controls added since.
const std::set<std::string> keys_added_since = {
    "[f_param3] cp_evaluation_collapsed",  // the panel "evaluation"
    "[f_param3] rg_evaluation",            // "evaluation: standard / robust"
    // The windows' places in the stacking, restored at the next start.
    "[fmain] stacking",
    "[f_tck] stacking",
    "[f_gwbs] stacking",
    "[f_puls] stacking",
    "[f_series] stacking",
};

TEST_F(StoredSettings, AFileOfAnEarlierBuildIsReadAndWrittenBackUnchanged) {
  fs::copy_file(earlier_file, ini);
  StartupOptions o = options();
  o.with_dialogs = true;
  start(o);
  // A few of the values that differ from the defaults, read where the program uses them.
  EXPECT_DOUBLE_EQ(def->params().incident_angle_deg, 30);
  EXPECT_EQ(def->params().fmean_method, 2);
  EXPECT_EQ(def->params().fmax_method, 1);
  EXPECT_TRUE(def->params().fine_trace);
  EXPECT_DOUBLE_EQ(def->params().min_frequency_hz, 50);
  EXPECT_FALSE(def->params().auto_fft_noise);
  EXPECT_DOUBLE_EQ(def->params().min_intensity, 20);
  EXPECT_DOUBLE_EQ(main->widgets().smoothing_points_edit->value(), 7);
  EXPECT_TRUE(main->widgets().spectrogram_check->isChecked());
  EXPECT_TRUE(def->section_window()->isVisible());
  EXPECT_TRUE(def->pulse_window()->isVisible());
  // The series window: shown, with its stored window length, plot choice and line.
  EXPECT_TRUE(def->series_window()->isVisible());
  EXPECT_DOUBLE_EQ(def->series_window()->seconds_edit->value(), 8);
  EXPECT_EQ(def->series_window()->current().plot.y, static_cast<int32_t>(SeriesQuantity::fmax));
  EXPECT_TRUE(def->series_window()->current().plot.through_origin);
  // A file without the evaluation's choice keeps the standard evaluation and its options.
  EXPECT_EQ(def->params().evaluation, evaluation_standard);
  EXPECT_FALSE(def->params().robust_beats);
  finish();
  const std::string written = slurp(ini), earlier = slurp(earlier_file);
  const std::set<std::string> earlier_keys = keys_of(earlier);
  std::set<std::string> added;
  for (const std::string& k : keys_of(written))
    if (!earlier_keys.count(k)) added.insert(k);
  EXPECT_EQ(added, keys_added_since);
  EXPECT_EQ(without_machine_places(without_keys(written, added)), without_machine_places(earlier));
}

}  // namespace
}  // namespace orv::test
