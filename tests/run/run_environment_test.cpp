// The run control on the program's own settings and language table, playing the recording that
// the build bundles next to the programs.
#include "run/run_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "analysis/analysis_params.h"
#include "recording/block_files.h"
#include "run/measurement_state.h"
#include "run/run_control.h"
#include "run_fakes.h"
#include "shell/settings.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class RunEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    set_program_folder("");  // the folder of this test program, where the build puts the recording
    use_settings_file(dir.file("orvanta.nwi"));
  }
  void TearDown() override { reset_settings(); }
  test::TempDir dir;
};

TEST_F(RunEnvironmentTest, TheBundledRecordingPlaysFromTheProgramFolder) {
  const fs::path bundled = fs::path(settings().program_folder) / "simul.floraw";
  if (!fs::exists(bundled)) GTEST_SKIP() << "no bundled recording next to the test program";
  settings().simdat = "simul.floraw";  // as at start-up

  FakeClock clock;
  ScopedClock use_clock(clock);
  auto st = std::make_unique<MeasurementState>();
  st->simulation = true;
  AnalysisParams params;
  test::FakeRunHost host;
  test::FakeTransport transport(*st);
  SettingsRunEnvironment env;
  o_flodat flodat;
  o_flosimul flosimul;
  auto control = std::make_unique<RunControl>(*st, params, host, transport, flodat, flosimul, env);
  host.on_events = [&] {
    if (host.event_calls == 3) control->b_startClick();
  };
  control->b_startClick();

  EXPECT_EQ(st->runs, 3);
  EXPECT_TRUE(host.boxes.boxes.empty());
  EXPECT_TRUE(fs::equivalent(settings().simdat, bundled)) << settings().simdat;
  EXPECT_TRUE(fs::exists(dir.file("lastmess.datraw"))) << "measurement files by the settings";
  EXPECT_NE(st->win_fmax.median, 0) << "the recording carries a flow";
}

TEST_F(RunEnvironmentTest, TextsFollowTheLanguageSetting) {
  SettingsRunEnvironment env;
  settings().spr = 1;
  EXPECT_EQ(env.text(RunText::read_error), "Fehler beim Lesen der Daten");
  const StateCaptions de = language_captions();
  EXPECT_EQ(de.start, "Start");
  EXPECT_EQ(de.cont, "Weiter");
  settings().spr = 2;
  EXPECT_EQ(env.text(RunText::read_error), "Error reading data");
  EXPECT_EQ(language_captions().pause, "break");
}

}  // namespace
}  // namespace orv
