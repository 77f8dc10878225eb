// The measurement windows in the running program: the window check boxes, the "fixed" layout on
// the 1280 x 800 screen, the bundled recording replayed with all windows open (RI in the main
// and the section window against the recording's truth, the pulse frequency), the section's
// time axis, the diagram defaults dialog from a diagram's data box, minimising, and the state
// kept for the next start.
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "components/controls.h"
#include "measurement_windows_fixture.h"
#include "run/format.h"
#include "shell/inifile.h"
#include "windows/dialogs/diagram_defaults_dialog.h"
#include "windows/measurement/pulse_window.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/spectrogram_window.h"

namespace orv::test {
namespace {

constexpr int32_t zoom_out_button = 5;

// A click on a check box or radio button's indicator, as a user ticks it.
// RI of the recording from its truth file: (highest f-max - lowest f-max) / highest.
double true_ri() {
  std::ifstream in(ORVANTA_SIMUL_TRUTH);
  std::string line;
  std::getline(in, line);  // block,t_start_s,t_centre_s,fmax_hz,fmean_hz,fmax_min_hz,fmax_max_hz
  double lo = 1e300, hi = 0;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string cell;
    double v[7] = {};
    for (double& x : v) {
      std::getline(ss, cell, ',');
      x = std::stod(cell);
    }
    lo = std::min(lo, v[5]);
    hi = std::max(hi, v[6]);
  }
  return hi > 0 ? (hi - lo) / hi : -1;
}

class MeasurementWindowsInProgram : public ProgramTest {
 protected:
  SectionWindow& section_window() { return *def->section_window(); }
  PulseWindow& pulse_window() { return *def->pulse_window(); }
  QString ri_text(double ri, int p, int d) {
    return QString::fromStdString(format_number(ri, p, d, main->decimal_separator()));
  }
};

TEST_F(MeasurementWindowsInProgram, CheckBoxesShowTheWindowsAndFixedModeDocksThem) {
  start();
  EXPECT_TRUE(main->widgets().windows_group->isVisible());
  EXPECT_TRUE(main->widgets().section_check->isVisible());
  EXPECT_TRUE(main->widgets().pulse_check->isVisible());
  EXPECT_TRUE(main->widgets().spectrogram_check->isVisible());
  EXPECT_FALSE(section_window().isVisible());
  EXPECT_FALSE(pulse_window().isVisible());
  EXPECT_TRUE(main->widgets().fixed_position_check->isChecked());
  main->resize(1000, 700);  // higher than two thirds of the 800 pixels

  tick(main->widgets().section_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  EXPECT_EQ(section_window().windowTitle(), "10 sec section");
  // The main window across the top, half the screen high; the one window below, full width.
  const QRect area = main->screen()->availableGeometry();
  ASSERT_EQ(area, QRect(0, 0, 1280, 800));
  // (A main window that cannot become that low ends lower; the windows start below it.)
  const int main_h =
      std::max(400, main->minimumHeight() + main->frameGeometry().height() - main->height());
  EXPECT_EQ(main->frameGeometry(), QRect(0, 0, 1280, main_h));
  const int below = 800 - main_h;
  // The window system places a window some time after it is shown: wait until the geometry
  // arrives (or the limit passes), then compare.
  const auto settle = [](const QWidget* w, const QRect& r) {
    wait_for([&] { return w->frameGeometry() == r; }, 5000);
  };

  settle(&section_window(), QRect(0, main_h, 1280, below));
  EXPECT_EQ(section_window().frameGeometry(), QRect(0, main_h, 1280, below));

  tick(main->widgets().pulse_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pulse_window()));
  settle(&section_window(), QRect(0, main_h, 640, below));
  EXPECT_EQ(section_window().frameGeometry(), QRect(0, main_h, 640, below));
  settle(&pulse_window(), QRect(640, main_h, 640, below));
  EXPECT_EQ(pulse_window().frameGeometry(), QRect(640, main_h, 640, below));

  // Unticking hides; closing a window unticks its box; the other one takes the room.
  tick(main->widgets().pulse_check);
  EXPECT_FALSE(pulse_window().isVisible());
  settle(&section_window(), QRect(0, main_h, 1280, below));
  EXPECT_EQ(section_window().frameGeometry(), QRect(0, main_h, 1280, below));
  tick(main->widgets().pulse_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pulse_window()));
  section_window().close();
  ASSERT_TRUE(wait_for([&] { return !main->widgets().section_check->isChecked(); }, 5000));
  settle(&pulse_window(), QRect(0, main_h, 1280, below));
  EXPECT_EQ(pulse_window().frameGeometry(), QRect(0, main_h, 1280, below));
  EXPECT_TRUE(main->widgets().pulse_check->isChecked());

  // All three: a third of the width each, the spectrogram at the left, the pulse window at the
  // right, the section window in between (with the pixels the division leaves).
  tick(main->widgets().section_check);
  tick(main->widgets().spectrogram_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(def->spectrogram_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  EXPECT_TRUE(main->widgets().spectrogram_check->isChecked());
  settle(def->spectrogram_window(), QRect(0, main_h, 426, below));
  settle(&section_window(), QRect(426, main_h, 428, below));
  settle(&pulse_window(), QRect(854, main_h, 426, below));
  EXPECT_EQ(def->spectrogram_window()->frameGeometry(), QRect(0, main_h, 426, below));
  settle(&section_window(), QRect(426, main_h, 428, below));
  EXPECT_EQ(section_window().frameGeometry(), QRect(426, main_h, 428, below));
  settle(&pulse_window(), QRect(854, main_h, 426, below));
  EXPECT_EQ(pulse_window().frameGeometry(), QRect(854, main_h, 426, below));
  tick(main->widgets().spectrogram_check);
  tick(main->widgets().section_check);
  EXPECT_FALSE(def->spectrogram_window()->isVisible());
  settle(&pulse_window(), QRect(0, main_h, 1280, below));
  EXPECT_EQ(pulse_window().frameGeometry(), QRect(0, main_h, 1280, below));

  // Free positions: nothing moves any more.
  tick(main->widgets().fixed_position_check);
  EXPECT_FALSE(main->widgets().fixed_position_check->isChecked());
  tick(main->widgets().section_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  settle(&pulse_window(), QRect(0, main_h, 1280, below));
  EXPECT_EQ(pulse_window().frameGeometry(), QRect(0, main_h, 1280, below));
}

TEST_F(MeasurementWindowsInProgram, RecordingReplayedWithAllWindowsOpen) {
  start();
  tick(main->widgets().spectrogram_check);
  tick(main->widgets().section_check);
  tick(main->widgets().pulse_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(def->spectrogram_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pulse_window()));
  EXPECT_EQ(section_window().frameGeometry().width(), 428);  // "fixed": a third of the screen each
  EXPECT_EQ(pulse_window().frameGeometry().width(), 426);
  // The recording's 20 s in fake time: the replay is paced on the test's clock.
  const int blocks_20s = static_cast<int>(20000 / st().blocktime_ms);
  const double truth = true_ri();
  ASSERT_NEAR(truth, 0.68, 0.01);  // f-max 2500 Hz systolic, 800 Hz diastolic
  bool checked = false;
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < blocks_20s) return false;
    const double ri = section_window().ri();
    // The main window's RI is the section window's.
    EXPECT_EQ(main->widgets().ri_field->value_text(), ri_text(ri, 8, 2));
    EXPECT_EQ(section_window().ri_field->value1_text(), ri_text(ri, 5, 1));
    EXPECT_NEAR(ri, truth, 0.1);
    EXPECT_EQ(section_window().time_course().count, section_window().time_course().capacity + 1);
    const TimeCourseHistory& tc = section_window().time_course();
    EXPECT_NEAR(tc.f_sys, 2500, 250);
    EXPECT_NEAR(tc.f_dia, 800, 100);
    const PulseResult& pr = pulse_window().analysis().result();
    EXPECT_NEAR(pr.pulse_hz, 1.2, 0.05);
    EXPECT_EQ(pulse_window().pulse_field->caption_text(), "pulse frequency = 1.2 [Hz]");
    checked = true;
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_TRUE(checked);
  EXPECT_GT(pulse_window().analyses(), blocks_20s - 5);
  // The picture export takes every open window, named after its caption.
  std::filesystem::create_directories(dir.file("export"));
  chosen_file = QString::fromStdString(dir.file("export/run1.jpg"));
  main->on_export_jpg_clicked();
  for (const char* name :
       {"run1_Orvanta.jpg", "run1_10 sec section.jpg", "run1_pulse.jpg", "run1_time course.jpg"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("export/") + name))) << name;
  // Only the start-up warning: no error during the run.
  EXPECT_EQ(notifier.boxes.size(), 1u);
}

TEST_F(MeasurementWindowsInProgram, SectionTimeAxisSetsTheHistoryWhileMeasuring) {
  start();
  tick(main->widgets().section_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  const int32_t capacity_10s = section_window().time_course().capacity;
  int zoomed_at = -1;
  ASSERT_TRUE(run_measurement([&] {
    const TimeCourseHistory& tc = section_window().time_course();
    if (zoomed_at < 0) {
      if (tc.count < capacity_10s + 1) return false;
      // Zoom the time axis out to 20 s with the x navigator's zoom-out button.
      QWidget* zoom_out = section_window().plot->navx().button(zoom_out_button);
      for (int i = 0; i < 5; ++i) QTest::mouseClick(zoom_out, Qt::LeftButton);
      EXPECT_EQ(section_window().plot->x_axis().maximum(), 20);
      EXPECT_EQ(tc.capacity, 2 * capacity_10s);
      zoomed_at = st().runs;
      return false;
    }
    // The history grows by a block per block up to the new capacity.
    EXPECT_EQ(tc.count, std::min(capacity_10s + 1 + st().runs - zoomed_at, tc.capacity + 1));
    if (tc.count < tc.capacity + 1) return false;
    main->widgets().start_button->click();
    return true;
  }));
  // A new measurement starts with an empty history on the 20 s axis.
  ASSERT_TRUE(run_measurement([&] {
    EXPECT_EQ(section_window().time_course().count, 1);
    EXPECT_EQ(section_window().time_course().capacity, 2 * capacity_10s);
    main->widgets().start_button->click();
    return true;
  }));
}

TEST_F(MeasurementWindowsInProgram, CtrlRightClickInADiagramOpensTheDefaultsDialog) {
  start();
  tick(main->widgets().section_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  NavigatingDiagram& plot = *section_window().plot;
  bool opened = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<DiagramDefinitionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    opened = true;
    EXPECT_FALSE(dlg->line_style_choice->isVisible());
    EXPECT_EQ(dlg->x_nav_align_choice->item_index(), 0);
    tick(dlg->x_nav_align_choice->button(1));  // top
    tick(dlg->y_nav_align_choice->button(0));  // left
    QTest::mouseClick(dlg->close_button, Qt::LeftButton);
  });
  const DRect& db = plot.placement().databox;
  QTest::mouseClick(plot.drawing_area(), Qt::RightButton, Qt::ControlModifier,
                    QPoint(db.left + 40, db.top + 40));
  ASSERT_TRUE(opened);
  EXPECT_EQ(plot.navx_align(), ControlAlign::top);
  EXPECT_EQ(plot.navy_align(), ControlAlign::left);
  {
    IniFile& f = open_settings();
    EXPECT_EQ(f.read_string("f_tck", "pia_navx-align", ""), "alTop");
    EXPECT_EQ(f.read_string("f_tck", "pia_navy-align", ""), "alLeft");
    close_settings();
  }
  finish();
  start();
  EXPECT_EQ(section_window().plot->navx_align(), ControlAlign::top);
  EXPECT_EQ(section_window().plot->navy_align(), ControlAlign::left);
}

// Opened while measuring, the defaults dialog holds the measurement and says so, also outside
// expert mode (where no status bar tells it); opened while stopped it says nothing of the kind.
TEST_F(MeasurementWindowsInProgram, DefaultsDialogSaysThatItHoldsTheMeasurement) {
  start();
  ASSERT_FALSE(st().expert_mode);
  tick(main->widgets().section_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  NavigatingDiagram& plot = *section_window().plot;
  for (const bool measuring : {true, false}) {
    SCOPED_TRACE(measuring);
    bool opened = false;
    const auto open_dialog = [&] {
      QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<DiagramDefinitionsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        opened = true;
        EXPECT_EQ(dlg->held_label->isVisible(), measuring);
        if (measuring) {
          EXPECT_EQ(dlg->held_label->text(), "The measurement is held while this dialog is open.");
          EXPECT_FALSE(dlg->held_label->visibleRegion().isEmpty());
        }
        QTest::mouseClick(dlg->close_button, Qt::LeftButton);
      });
      const DRect& db = plot.placement().databox;
      QTest::mouseClick(plot.drawing_area(), Qt::RightButton, Qt::ControlModifier,
                        QPoint(db.left + 40, db.top + 40));
    };
    if (measuring) {
      ASSERT_TRUE(run_measurement([&] {
        if (st().runs < 3) return false;
        open_dialog();
        main->widgets().start_button->click();  // stop
        return true;
      }));
    } else {
      open_dialog();
    }
    EXPECT_TRUE(opened);
  }
}

TEST_F(MeasurementWindowsInProgram, MinimisingTheMainWindowHidesTheWindows) {
  start();
  tick(main->widgets().section_check);
  tick(main->widgets().pulse_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pulse_window()));
  main->showMinimized();
  ASSERT_TRUE(
      wait_for([&] { return !section_window().isVisible() && !pulse_window().isVisible(); }, 5000));
  EXPECT_TRUE(main->widgets().section_check->isChecked());
  EXPECT_TRUE(main->widgets().pulse_check->isChecked());
  main->showNormal();
  ASSERT_TRUE(
      wait_for([&] { return section_window().isVisible() && pulse_window().isVisible(); }, 5000));
  EXPECT_TRUE(main->widgets().section_check->isChecked());
  EXPECT_TRUE(main->widgets().pulse_check->isChecked());
}

TEST_F(MeasurementWindowsInProgram, CheckBoxesAndGeometryComeBackAfterARestart) {
  start();
  tick(main->widgets().section_check);
  tick(main->widgets().pulse_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pulse_window()));
  const QRect main_fixed = main->frameGeometry();
  const QRect section_fixed = section_window().frameGeometry();
  const QRect pulse_fixed = pulse_window().frameGeometry();
  finish();
  {
    IniFile f(ini);
    EXPECT_TRUE(f.read_bool("fmain", "cb_tc_checked", false));
    EXPECT_TRUE(f.read_bool("fmain", "cb_pulse_checked", false));
  }

  // "Fixed": the same places again.
  start();
  EXPECT_TRUE(main->widgets().section_check->isChecked());
  EXPECT_TRUE(main->widgets().pulse_check->isChecked());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pulse_window()));
  EXPECT_EQ(main->frameGeometry(), main_fixed);
  EXPECT_EQ(section_window().frameGeometry(), section_fixed);
  EXPECT_EQ(pulse_window().frameGeometry(), pulse_fixed);

  // Free positions: the windows come back where the user left them.
  tick(main->widgets().fixed_position_check);
  section_window().move(120, 330);
  section_window().resize(500, 300);
  pulse_window().move(600, 350);
  ASSERT_TRUE(wait_for([&] { return section_window().pos() == QPoint(120, 330); }, 5000));
  const QRect section_free = section_window().geometry();
  const QRect pulse_free = pulse_window().geometry();
  finish();
  start();
  EXPECT_FALSE(main->widgets().fixed_position_check->isChecked());
  EXPECT_TRUE(main->widgets().section_check->isChecked());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pulse_window()));
  EXPECT_EQ(section_window().geometry(), section_free);
  EXPECT_EQ(pulse_window().geometry(), pulse_free);

  // A window closed before the exit stays closed.
  pulse_window().close();
  ASSERT_TRUE(wait_for([&] { return !main->widgets().pulse_check->isChecked(); }, 5000));
  finish();
  start();
  EXPECT_TRUE(section_window().isVisible());
  EXPECT_FALSE(pulse_window().isVisible());
  EXPECT_FALSE(main->widgets().pulse_check->isChecked());
}

}  // namespace
}  // namespace orv::test
