// Freeze and review in the real program: after a simulated measurement, the keys and the review
// bar step through the kept blocks; the plots and the value fields show exactly what they
// showed live for that block, the bar its time; continuing leaves review.
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <vector>

#include "program_fixture.h"
#include "run/review_ring.h"
#include "windows/review/review_controller.h"

namespace orv::test {
namespace {

// What the plots and the value fields held after one pass.
struct Shown {
  std::vector<double> raw_i, spectrum, smooth;
  double fmax = 0, fmean = 0;
  QString fmax_text, fmean_text, speed_text, flow_text, stdev_text;
  bool operator==(const Shown&) const = default;
};

class Review : public ProgramTest {
 protected:
  Shown shown() {
    Shown s;
    const int n = st().blocklen;
    const Series& raw_signal = main->widgets().raw_signal_plot->series_at(0);
    s.raw_i.assign(raw_signal.y_values.begin(), raw_signal.y_values.begin() + n);
    s.spectrum.assign(main->widgets().spectrum_plot->series_at(0).y_values.begin(),
                      main->widgets().spectrum_plot->series_at(0).y_values.begin() + n);
    s.smooth.assign(main->widgets().spectrum_plot->series_at(1).y_values.begin(),
                    main->widgets().spectrum_plot->series_at(1).y_values.begin() + n);
    s.fmax = st().fmax_hz;
    s.fmean = st().fmean_hz;
    s.fmax_text = main->widgets().fmax_field->value_text();
    s.fmean_text = main->widgets().fmean_field->value_text();
    s.speed_text = main->widgets().speed_field->value_text();
    s.flow_text = main->widgets().flow_field->value_text();
    s.stdev_text = main->widgets().stdev_field->value_text();
    return s;
  }

  // Runs `blocks` passes, keeping what every pass showed; the last pass pauses or stops.
  void measure(int blocks, QPushButton* end_with) {
    ASSERT_TRUE(run_measurement([&] {
      live.push_back(shown());
      if (st().runs < blocks) return false;
      end_with->click();
      return true;
    }));
  }

  void key(int k, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(main, static_cast<Qt::Key>(k));
  }

  double time_of(int i) { return main->run().review_ring().entry(i).time_s; }

  std::vector<Shown> live;
};

TEST_F(Review, AfterAStopStepsBackToExactlyWhatWasShown) {
  start();
  measure(130, main->widgets().start_button);
  ReviewController& r = main->review();
  const int n = main->run().review_ring().size();
  ASSERT_EQ(n, static_cast<int>(live.size()));
  ASSERT_TRUE(r.review_panel->isVisible());
  EXPECT_FALSE(r.active());
  EXPECT_TRUE(r.review_time_label->text().startsWith("review  "));
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));

  key(Qt::Key_Left, 100);
  ASSERT_TRUE(r.active());
  ASSERT_EQ(r.index(), n - 1 - 100);
  EXPECT_TRUE(shown() == live[static_cast<size_t>(n - 1 - 100)]) << "block " << n - 101;
  EXPECT_NEAR(time_of(n - 101), time_of(n - 1) - 100 * st().blocktime_ms / 1000, 1e-9);
  EXPECT_EQ(r.review_time_label->text(),
            QString("review  %1 s   (%2 / %3)")
                .arg(QString::number(time_of(n - 101), 'f', 2)
                         .replace('.', QChar(main->decimal_separator())))
                .arg(n - 100)
                .arg(n));

  // The other keys and the bar's buttons.
  key(Qt::Key_PageUp);
  EXPECT_EQ(r.index(), n - 111);
  key(Qt::Key_PageDown, 2);
  EXPECT_EQ(r.index(), n - 91);
  key(Qt::Key_Right);
  EXPECT_EQ(r.index(), n - 90);
  EXPECT_TRUE(shown() == live[static_cast<size_t>(n - 90)]);
  key(Qt::Key_Home);
  EXPECT_EQ(r.index(), 0);
  EXPECT_TRUE(shown() == live[0]);
  EXPECT_EQ(r.review_slider->value(), 0);
  QTest::mouseClick(r.review_forward_button, Qt::LeftButton);
  EXPECT_EQ(r.index(), 1);
  key(Qt::Key_End);
  EXPECT_EQ(r.index(), n - 1);
  EXPECT_TRUE(shown() == live.back());
  QTest::mouseClick(r.review_first_button, Qt::LeftButton);
  EXPECT_EQ(r.index(), 0);
  // The slider with the mouse: a click right of the handle pages forward.
  QTest::mouseClick(r.review_slider, Qt::LeftButton, {},
                    QPoint(r.review_slider->width() - 5, r.review_slider->height() / 2));
  EXPECT_GT(r.index(), 0);
  // The break timer's value refresh keeps the reviewed values.
  const Shown reviewed = shown();
  main->run().refresh_values();
  EXPECT_TRUE(shown() == reviewed);
}

TEST_F(Review, WhilePausedAndContinuingLeavesReview) {
  start();
  measure(30, main->widgets().pause_button);
  ASSERT_TRUE(st().paused);
  ReviewController& r = main->review();
  ASSERT_TRUE(r.review_panel->isVisible());
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  key(Qt::Key_Left, 5);
  ASSERT_TRUE(r.active());
  EXPECT_TRUE(shown() == live[live.size() - 6]);
  // Continue: the live block is back before the next pass, and review ends.
  bool checked = false;
  main->on_events = [&] {
    if (checked) return;
    checked = true;
    EXPECT_FALSE(r.active());
    EXPECT_FALSE(r.review_panel->isVisible());
    EXPECT_EQ(st().runs, 31) << "one pass after continuing";
    main->widgets().start_button->click();
  };
  QTimer::singleShot(0, main->widgets().pause_button, &QPushButton::click);
  ASSERT_TRUE(wait_for([&] { return checked && !st().running; }));
  main->on_events = nullptr;
}

}  // namespace
}  // namespace orv::test
