// The velocity scale on the spectrogram's and the section window's frequency axes in the real
// program: switched from the preference menu together with the spectrum's axis, by the same
// Doppler relation as the speed value, rescaled at once when the angle or a sound speed changes;
// the spectrogram's picture keeps its frequencies, and switching off gives the Hz axes back.
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/analysis_params.h"
#include "analysis/flow.h"
#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "measurement_windows_fixture.h"
#include "windows/dialog_test_support.h"
#include "windows/dialogs/measurement_params.h"
#include "windows/main/velocity_scale.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/spectrogram_window.h"

namespace orv::test {
namespace {

class VelocityAxesInProgram : public MeasurementWindowsTest {
 protected:
  void click_velocity_item() {
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QMenu* menu = main->widgets().preferences_menu;
    QTest::mouseClick(main->widgets().menu_bar, Qt::LeftButton, {},
                      main->widgets().menu_bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(wait_for([&] { return menu->isVisible(); }));
    QAction* item = main->velocity_scale().velocity_scale_action;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    ASSERT_TRUE(wait_for([&] { return !menu->isVisible(); }));
  }
  double speed(double f) {
    const AnalysisParams& p = def->params();
    return speed_water(f, p.doppler_angle_deg, p.c_liquid_m_s, st().transmitter_frequency_hz) / 10;
  }
  void save_screen(const char* name) {
    if (const char* dir = std::getenv("ORVANTA_SHOTS"))
      main->screen()->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/" + name),
                                         "PNG");
  }
};

TEST_F(VelocityAxesInProgram, SpectrogramAndSectionAxisValuesAreTheProgramsSpeed) {
  StartupOptions o = options();
  o.with_dialogs = true;
  start(o);
  auto* measurement_dialog = def->measurement_params_dialog();
  ASSERT_NE(measurement_dialog, nullptr);
  ASSERT_NO_FATAL_FAILURE(measure_with_section_and_spectrogram(100));
  SpectrogramWindow& spectrogram_window = *def->spectrogram_window();
  SectionWindow& section_window = *def->section_window();
  Axis& gy = spectrogram_window.spectrogram_frame->plot->y_axis();
  const Axis& ty = section_window.plot->y_axis();
  const std::string spectrogram_hz_label = gy.label();
  const double spectrogram_lo_hz = gy.minimum(), spectrogram_hi_hz = gy.maximum();
  ASSERT_LT(spectrogram_lo_hz, spectrogram_hi_hz);
  const int32_t row_top = spectrogram_window.spectrogram_frame->engine().row_top();
  const int32_t row_bottom = spectrogram_window.spectrogram_frame->engine().row_bottom();
  EXPECT_EQ(ty.label(), "frequency [Hz]");
  const TimeCourseHistory& tc = section_window.time_course();
  ASSERT_GT(tc.count, 50);

  click_velocity_item();
  ASSERT_TRUE(main->velocity_scale().velocity_scale_action->isChecked());
  main->widgets().measurement_params_button->click();
  ASSERT_TRUE(measurement_dialog->isVisible());
  struct Geometry {
    const char *angle, *acrylic, *liquid;
    int32_t f0_hz;
  } geometries[] = {
      {"15", "2700", "1480", 2000000},
      {"30", "2500", "1500", 4000000},
      {"45", "2700", "1480", 8000000},
  };
  for (const Geometry& g : geometries) {
    SCOPED_TRACE(g.angle);
    st().transmitter_frequency_hz = g.f0_hz;
    type_value(measurement_dialog->incident_angle_edit, g.angle);
    type_value(measurement_dialog->acrylic_speed_edit, g.acrylic);
    type_value(measurement_dialog->liquid_speed_edit, g.liquid);
    // The spectrogram: the ends of its axis are the speeds of the frequencies they had, and
    // the picture shows the same history rows.
    EXPECT_EQ(gy.label(), "speed [cm/s]");
    EXPECT_NEAR(gy.minimum(), speed(spectrogram_lo_hz), 1e-9 * std::fabs(speed(spectrogram_lo_hz)));
    EXPECT_NEAR(gy.maximum(), speed(spectrogram_hi_hz), 1e-9 * std::fabs(speed(spectrogram_hi_hz)));
    spectrogram_window.spectrogram_frame->redraw_view(true);
    EXPECT_EQ(spectrogram_window.spectrogram_frame->engine().row_top(), row_top);
    EXPECT_EQ(spectrogram_window.spectrogram_frame->engine().row_bottom(), row_bottom);
    // The section: every plotted point is the speed of its frequency.
    EXPECT_EQ(ty.label(), "speed [cm/s]");
    // Its range holds the curves without leaving them a sliver of the plot.
    const double top =
        speed(*std::max_element(tc.fmax_series.begin(), tc.fmax_series.begin() + tc.count));
    EXPECT_GE(ty.maximum(), top);
    EXPECT_LT(ty.maximum(), 4 * top);
    for (int i : {0, tc.count / 2, tc.count - 1}) {
      const double fmax = tc.fmax_series[static_cast<size_t>(i)];
      EXPECT_NEAR(section_window.plot->series_at(1).y_values[static_cast<size_t>(i)], speed(fmax),
                  1e-9 * std::fabs(speed(fmax)))
          << i;
      const double fmean = tc.fmean_series[static_cast<size_t>(i)];
      EXPECT_NEAR(section_window.plot->series_at(0).y_values[static_cast<size_t>(i)], speed(fmean),
                  1e-9 * std::fabs(speed(fmean)) + 1e-12)
          << i;
    }
  }
  main->widgets().measurement_params_button->click();
  spectrogram_window.repaint();
  section_window.repaint();
  QTest::qWait(200);
  save_screen("velocity_axes_screen.png");

  click_velocity_item();
  EXPECT_FALSE(main->velocity_scale().velocity_scale_action->isChecked());
  EXPECT_EQ(gy.label(), spectrogram_hz_label);
  EXPECT_NEAR(gy.minimum(), spectrogram_lo_hz, 1e-9 * std::fabs(spectrogram_lo_hz));
  EXPECT_NEAR(gy.maximum(), spectrogram_hi_hz, 1e-9 * std::fabs(spectrogram_hi_hz));
  EXPECT_EQ(ty.label(), "frequency [Hz]");
  for (int i : {0, tc.count - 1})
    EXPECT_EQ(section_window.plot->series_at(1).y_values[static_cast<size_t>(i)],
              tc.fmax_series[static_cast<size_t>(i)]);
}

}  // namespace
}  // namespace orv::test
