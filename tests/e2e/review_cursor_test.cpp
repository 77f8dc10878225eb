// The review cursor in the running program: with the spectrogram and the section window open,
// stepping through the kept blocks with the keys puts a vertical line into both windows at the
// reviewed block's time (checked on the windows' pictures), and continuing removes it.
#include <QCheckBox>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "measurement_windows_fixture.h"
#include "run/review_ring.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/spectrogram_window.h"
#include "windows/review/review_controller.h"

namespace orv::test {
namespace {

constexpr QRgb cursor_colour = 0xFF00FF;

// Pixels of the cursor colour in data-box column px of a diagram (window picture).
int cursor_pixels(QWidget& win, Diagram& diagram, int px) {
  win.repaint();
  const QImage shot = win.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const DRect& db = diagram.placement().databox;
  const QPoint o = diagram.drawing_area()->mapTo(&win, QPoint(db.left, db.top));
  int n = 0;
  for (int y = 0; y < db.height(); ++y)
    if ((shot.pixel(o.x() + px, o.y() + y) & 0xFFFFFF) == cursor_colour) ++n;
  return n;
}

class ReviewCursor : public MeasurementWindowsTest {
 protected:
  void key(int k, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(main, static_cast<Qt::Key>(k));
  }
  void save(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("ORVANTA_SHOTS")) {
      w.grab().save(QString::fromStdString(std::string(dir) + "/" + name), "PNG");
      // The whole screen, as the window manager shows it.
      w.repaint();
      QTest::qWait(100);
      w.screen()->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/screen_" + name),
                                     "PNG");
    }
  }
};

TEST_F(ReviewCursor, KeysMoveTheCursorInSpectrogramAndSectionToTheBlockTime) {
  start();
  ASSERT_NO_FATAL_FAILURE(measure_with_section_and_spectrogram(200));
  SpectrogramWindow& spectrogram_window = *def->spectrogram_window();
  SectionWindow& section_window = *def->section_window();
  EXPECT_EQ(spectrogram_window.review_cursor_px(), -1);
  EXPECT_EQ(section_window.review_cursor_x(), -1);
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));

  const ReviewRing& ring = main->run().review_ring();
  const int n = ring.size();
  const double block_s = st().blocktime_ms / 1000;
  const SpectrogramImage& image_engine = spectrogram_window.spectrogram_frame->engine();
  const TimeCourseHistory& tc = section_window.time_course();
  const double newest_x = time_course_point_time_s(tc, tc.count - 1);
  for (int back : {0, 40, 120}) {
    key(Qt::Key_End);
    key(Qt::Key_Left, back);
    ASSERT_EQ(main->review().index(), n - 1 - back);
    const double back_s = ring.entry(n - 1).time_s - ring.entry(n - 1 - back).time_s;
    EXPECT_NEAR(back_s, back * block_s, 1e-9);

    // The spectrogram: the newest column is the last one of the view, back_s earlier lies
    // back_s / (time per view pixel) columns to its left.
    const int px = spectrogram_window.review_cursor_px();
    EXPECT_NEAR(px, image_engine.view_x() - 1 - back_s * 1000 / image_engine.ms_per_view_px(), 1.0)
        << back;
    ASSERT_GE(px, 0);
    EXPECT_GT(cursor_pixels(spectrogram_window, *spectrogram_window.spectrogram_frame->plot, px),
              spectrogram_window.spectrogram_frame->plot->databox_height() / 2)
        << back;

    // The section: the newest point at the right end of the history, the cursor back_s before.
    const double x = section_window.review_cursor_x();
    if (newest_x - back_s < 0) {
      EXPECT_EQ(x, -1) << "before the section's history";
      continue;
    }
    EXPECT_NEAR(x, newest_x - back * block_s, 1e-6) << back;
    // (The newest point lies on the axis' end, drawn on the last column.)
    const int sx =
        std::min(section_window.plot->x_to_pixel(x), section_window.plot->databox_width() - 1);
    EXPECT_GT(cursor_pixels(section_window, *section_window.plot, sx),
              section_window.plot->databox_height() / 2)
        << back;
  }
  save(spectrogram_window, "review_cursor_spectrogram.png");
  save(section_window, "review_cursor_section.png");

  // Home: the oldest kept block lies left of the spectrogram's picture: no cursor there.
  key(Qt::Key_Home);
  EXPECT_EQ(main->review().index(), 0);
  ASSERT_LT(image_engine.view_x() - 1 - (n - 1) * st().blocktime_ms / image_engine.ms_per_view_px(),
            0);
  EXPECT_EQ(spectrogram_window.review_cursor_px(), -1);

  // Starting again leaves review: no cursor.
  ASSERT_TRUE(run_measurement([&] {
    EXPECT_FALSE(main->review().active());
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_EQ(spectrogram_window.review_cursor_px(), -1);
  EXPECT_EQ(section_window.review_cursor_x(), -1);
}

}  // namespace
}  // namespace orv::test
