// The calipers of the spectrogram and the section window in the real program, placed with the
// mouse: crosses at the clicked time and frequency, the read-out with both cursors and the
// differences (Δf, Δt) in the axes' units, in cm/s with the velocity scale; a right click
// removes them.
#include <QLabel>
#include <QTest>
#include <cstdlib>

#include "analysis/analysis_params.h"
#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "measurement_windows_fixture.h"
#include "windows/main/velocity_scale.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/spectrogram_window.h"
#include "windows/measurement/time_calipers.h"

namespace orv::test {
namespace {

class TimeCalipersInProgram : public MeasurementWindowsTest {
 protected:
  // Clicks at an axis point (time, axis value) of the diagram; the exact axis values of the
  // clicked pixel are returned.
  void click(Diagram& diagram, double x, double y, Qt::MouseButton b, double& vx, double& vy) {
    const DRect& db = diagram.placement().databox;
    const int px = diagram.x_to_pixel(x), py = diagram.y_to_pixel(y);
    diagram.pixel_to_value(px, py, vx, vy);
    QTest::mouseClick(diagram.drawing_area(), b, {}, QPoint(db.left + px, db.top + py));
  }
  void save_screen(const char* name) {
    if (const char* dir = std::getenv("ORVANTA_SHOTS"))
      main->screen()->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/" + name),
                                         "PNG");
  }
};

TEST_F(TimeCalipersInProgram, TwoClicksInEachWindowGiveValuesAndDifferences) {
  start();
  ASSERT_NO_FATAL_FAILURE(measure_with_section_and_spectrogram(100));
  SpectrogramWindow& spectrogram_window = *def->spectrogram_window();
  SectionWindow& section_window = *def->section_window();
  const char sep = main->decimal_separator();
  struct Window {
    QWidget* win;
    Diagram* diagram;
    TimeCalipers* calipers;
    double y_a, y_b;  // axis values to click at
  } windows[] = {
      {&spectrogram_window, spectrogram_window.spectrogram_frame->plot, spectrogram_window.calipers,
       1000, 2000},
      {&section_window, section_window.plot, section_window.calipers, 800, 2200},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.win->windowTitle().toStdString());
    QLabel* readout = w.calipers->readout_label;
    EXPECT_FALSE(readout->isVisible());
    double ta = 0, fa = 0, tb = 0, fb = 0;
    click(*w.diagram, 2, w.y_a, Qt::LeftButton, ta, fa);
    click(*w.diagram, 6.5, w.y_b, Qt::LeftButton, tb, fb);
    const TimeCaliperState& c = w.calipers->state();
    ASSERT_TRUE(c.f.a_set && c.f.b_set);
    EXPECT_DOUBLE_EQ(c.a_s, ta);
    EXPECT_DOUBLE_EQ(c.b_s, tb);
    EXPECT_DOUBLE_EQ(c.f.a_hz, fa);
    EXPECT_DOUBLE_EQ(c.f.b_hz, fb);
    EXPECT_NEAR(c.b_s - c.a_s, 4.5, 0.1);
    ASSERT_TRUE(readout->isVisible());
    EXPECT_EQ(readout->text().toStdString(), time_caliper_text(c, 1, false, sep));
    EXPECT_TRUE(readout->text().contains(QString::fromUtf8("\u0394f: ")));
    EXPECT_TRUE(readout->text().contains(QString::fromUtf8("\u0394t: ")));
  }
  spectrogram_window.repaint();
  section_window.repaint();
  QTest::qWait(100);
  save_screen("time_calipers_hz.png");

  // The velocity scale: the same cursors read in cm/s, the crosses on the same frequencies.
  main->velocity_scale().velocity_scale_action->trigger();
  const double k = velocity_per_hz(st(), def->params());
  ASSERT_GT(k, 0);
  for (const Window& w : windows) {
    SCOPED_TRACE(w.win->windowTitle().toStdString());
    const TimeCaliperState& c = w.calipers->state();
    EXPECT_EQ(w.calipers->readout_label->text().toStdString(), time_caliper_text(c, k, true, sep));
    EXPECT_TRUE(w.calipers->readout_label->text().contains(QString::fromUtf8("\u0394v: ")));
  }
  spectrogram_window.spectrogram_frame->plot->draw_now();
  section_window.plot->draw_now();
  QTest::qWait(100);
  save_screen("time_calipers_velocity.png");
  // Cursor A's cross in the section's picture lies at its speed.
  {
    const QImage shot = section_window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const DRect& db = section_window.plot->placement().databox;
    const QPoint o =
        section_window.plot->drawing_area()->mapTo(&section_window, QPoint(db.left, db.top));
    const TimeCaliperState& c = section_window.calipers->state();
    const int py = section_window.plot->y_to_pixel(c.f.a_hz * k);
    int fuchsia = 0;
    for (int x = 0; x < db.width(); ++x)
      if ((shot.pixel(o.x() + x, o.y() + py) & 0xFFFFFF) == colour_fuchsia) ++fuchsia;
    EXPECT_GT(fuchsia, db.width() / 2);
  }
  main->velocity_scale().velocity_scale_action->trigger();

  // A right click removes them.
  for (const Window& w : windows) {
    double vx = 0, vy = 0;
    click(*w.diagram, 5, w.y_a, Qt::RightButton, vx, vy);
    EXPECT_FALSE(w.calipers->state().f.a_set);
    EXPECT_FALSE(w.calipers->readout_label->isVisible());
  }
}

}  // namespace
}  // namespace orv::test
