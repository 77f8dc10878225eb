// File -> "Export time course (CSV)..." in the real program: after a simulated measurement the
// file holds one row per block, the rows the offline analysis of the replayed recording gives
// with the program's settings, and the dialog starts in the folder of the last export.
#include <QMenu>
#include <QMenuBar>

#include <sstream>

#include "analysis/analysis_params.h"
#include "analysis/derived_params.h"
#include "program_fixture.h"
#include "recording/block_reader.h"
#include "run/offline_analysis.h"
#include "run/review_ring.h"
#include "run/time_course_csv.h"
#include "shell/clock.h"
#include "user_input.h"
#include "windows/review/time_course_export.h"

namespace orv::test {
namespace {

class TimeCourseExport : public ProgramTest {
 protected:
  // File -> "Export time course (CSV)..." by mouse, into the file csv.
  void export_from_the_file_menu(const std::string& csv) {
    chosen_file = QString::fromStdString(csv);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QMenuBar* bar = main->widgets().menu_bar;
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(main->widgets().file_menu->menuAction()).center());
    ASSERT_TRUE(wait_for([&] { return main->widgets().file_menu->isVisible(); }));
    QAction* item = main->time_course_export().export_csv_action;
    ASSERT_TRUE(item->isEnabled());
    QTest::mouseClick(main->widgets().file_menu, Qt::LeftButton, {},
                      main->widgets().file_menu->actionGeometry(item).center());
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(csv); }));
    ASSERT_EQ(requests.back(), FileChoice::time_course);
  }

  // The file holds the header and, row by row, what the offline analysis of the replayed
  // recording gives with the program's settings for its first `blocks` blocks.
  void expect_rows_of_the_recording(const std::string& text, int blocks) {
    std::istringstream in(text);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line + "\n", std::string("time_s,") + block_row_csv_header);
    OfflineSetup setup;
    setup.samplerate = st().samplerate;
    setup.f0_hz = st().transmitter_frequency_hz;
    setup.params = def->params();
    OfflineAnalysis offline(setup);
    offline.reset();
    BlockFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(program_folder() + "/simul.floraw", error)) << error;
    int rows = 0;
    for (; std::getline(in, line); ++rows) {
      ASSERT_TRUE(reader.read(rows, offline.block_buffer(), error)) << error;
      char expected[block_row_csv_chars];
      format_block_row(expected, offline.analyse_block());
      EXPECT_EQ(line.substr(line.find(',') + 1) + "\n", expected) << "block " << rows;
      EXPECT_EQ(line.find(';'), std::string::npos);
    }
    EXPECT_EQ(rows, blocks);
  }
};

TEST_F(TimeCourseExport, FromTheFileMenuAfterAMeasurement) {
  start();
  EXPECT_FALSE(main->time_course_export().export_csv_action->isEnabled()) << "nothing measured yet";
  // Until a parameter changes, the program uses the Doppler angle its dialog stored with two
  // decimals; the offline analysis derives it exactly, as the dialog does on every change.
  derive_doppler_angle(def->params());
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 25) return false;
    main->widgets().start_button->click();
    return true;
  }));
  const int blocks = st().runs;
  ASSERT_EQ(main->run().review_ring().size(), blocks);

  const std::string csv = dir.file("course.csv");
  ASSERT_NO_FATAL_FAILURE(export_from_the_file_menu(csv));
  EXPECT_EQ(settings().csv_folder, dir.path().string() + "/");

  expect_rows_of_the_recording(slurp(csv), blocks);
}

// A second run starts its rows afresh: after a run long enough for RI and PI, the next run's
// file is again the offline analysis of its own recording (the indices of the run before do
// not stand in its first rows).
TEST_F(TimeCourseExport, EachRunOfSeveralInARowEqualsItsRecordingAnalysedOffline) {
  start();
  derive_doppler_angle(def->params());
  FakeClock clock;
  ScopedClock use_clock(clock);
  const int blocks_8s = static_cast<int>(8000 / st().blocktime_ms);
  for (const int blocks : {blocks_8s, 25}) {
    SCOPED_TRACE(blocks);
    ASSERT_TRUE(run_measurement([&] {
      if (st().runs < blocks) return false;
      user_click(main->widgets().start_button);  // stop
      return true;
    }));
    ASSERT_EQ(main->run().review_ring().size(), blocks);
    const std::string csv = dir.file("course " + std::to_string(blocks) + ".csv");
    ASSERT_NO_FATAL_FAILURE(export_from_the_file_menu(csv));
    if (blocks == blocks_8s) {
      // The first run found the indices, so a leak into the second run would show.
      const OfflineRow& last = main->run().review_ring().entry(blocks - 1).row;
      ASSERT_GT(last.ri, 0.3);
      ASSERT_GT(last.pi, 0.3);
    }
    expect_rows_of_the_recording(slurp(csv), blocks);
  }
}

}  // namespace
}  // namespace orv::test
