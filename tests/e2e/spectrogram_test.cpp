// The spectrogram window ("time course") in the running program: opened with its check box,
// fed by a simulated measurement of the bundled pulsatile recording (1.2 Hz, f-max 800 .. 2500
// Hz), and probed on its picture: bright below the f-max track, dark above, the pulse repeating
// along x, the track on the image's upper edge, also after the history has wrapped.
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "components/collapse_panel.h"
#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "components/navigator.h"
#include "program_fixture.h"
#include "windows/dialog_test_support.h"
#include "windows/dialogs/doppler_params.h"
#include "windows/main/velocity_scale.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/spectrogram_window.h"

namespace orv::test {
namespace {

// The picture of the spectrogram's data box, mapped back to scale indices (0..250) through
// the working palette; -1 for the f-max track (white), -2 for the f-mean track (black) and -3
// for anything else.
struct Probe {
  QImage shot;
  QRect box;  // data box in window coordinates
  std::vector<int> index;
  int w = 0, h = 0;
  int at(int x, int y) const { return index[static_cast<size_t>(y * w + x)]; }
};

Probe probe(SpectrogramWindow& win, const QImage& shot) {
  Probe p;
  p.shot = shot;
  SpectrogramFrame& spectrogram_frame = *win.spectrogram_frame;
  const DRect& db = spectrogram_frame.plot->placement().databox;
  const QPoint origin =
      spectrogram_frame.plot->drawing_area()->mapTo(&win, QPoint(db.left, db.top));
  p.box = QRect(origin, QSize(db.width(), db.height()));
  p.w = p.box.width();
  p.h = p.box.height();
  p.index.assign(static_cast<size_t>(p.w * p.h), -3);
  const ColourScales& cs = spectrogram_frame.engine().scales;
  // The cursor read-out, should it lie over the picture, is no part of it.
  const QRect readout(spectrogram_frame.cursor_field->mapTo(&win, QPoint(0, 0)),
                      spectrogram_frame.cursor_field->size());
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      if (readout.contains(p.box.left() + x, p.box.top() + y)) continue;
      const QRgb c = shot.pixel(p.box.left() + x, p.box.top() + y);
      const uint32_t rgb = c & 0xFFFFFF;
      int& out = p.index[static_cast<size_t>(y * p.w + x)];
      if (rgb == cs.colour(cs.track_index(2))) {
        out = -1;
        continue;
      }
      if (rgb == cs.colour(cs.track_index(1))) {
        out = -2;
        continue;
      }
      int best = -3, dist = 40;
      for (int i = 0; i <= scale_top_index; ++i) {
        const uint32_t q = cs.colour(i);
        const int d = std::abs(qRed(c) - int((q >> 16) & 255)) +
                      std::abs(qGreen(c) - int((q >> 8) & 255)) + std::abs(qBlue(c) - int(q & 255));
        if (d < dist) {
          dist = d;
          best = i;
        }
      }
      out = best;
    }
  }
  return p;
}

// Topmost row of the f-max track in column x (-1: none).
int track_row(const Probe& p, int x) {
  for (int y = 0; y < p.h; ++y)
    if (p.at(x, y) == -1) return y;
  return -1;
}

double mean_index(const Probe& p, int x, int y0, int y1) {
  double s = 0;
  int n = 0;
  for (int y = std::max(0, y0); y <= std::min(p.h - 1, y1); ++y)
    if (p.at(x, y) >= 0) {
      s += p.at(x, y);
      ++n;
    }
  return n ? s / n : -1;
}

// First row from the top, at or below `from`, where the column turns bright: the mean of the
// next 4 scale rows reaches `level`.
int bright_edge(const Probe& p, int x, int from, double level) {
  for (int y = std::max(0, from); y + 4 < p.h; ++y)
    if (mean_index(p, x, y, y + 3) >= level) return y;
  return -1;
}

class SpectrogramInProgram : public ProgramTest {
 protected:
  SpectrogramWindow& open_window() {
    SpectrogramWindow* win = def->spectrogram_window();
    EXPECT_NE(win, nullptr);
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(main->widgets().spectrogram_check->isVisible());
    // The test gives the window its own place and size: free positions ("fixed" would dock it
    // below the main window).
    if (main->widgets().fixed_position_check->isChecked())
      QTest::mouseClick(main->widgets().fixed_position_check, Qt::LeftButton, {},
                        QPoint(8, main->widgets().fixed_position_check->height() / 2));
    EXPECT_FALSE(main->widgets().fixed_position_check->isChecked());
    QTest::mouseClick(main->widgets().spectrogram_check, Qt::LeftButton);
    EXPECT_TRUE(wait_for([&] { return win->isVisible(); }, 5000));
    win->move(270, 250);  // beside the main window's plots (under a window manager)
    win->resize(1000, 520);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(win));
    return *win;
  }

  // Runs the bundled recording until `blocks` blocks have been shown, then takes the picture of
  // the window inside that pass and stops.
  QImage measure(SpectrogramWindow& win, int blocks) {
    QImage shot;
    EXPECT_TRUE(run_measurement([&] {
      if (st().runs < blocks) return false;
      win.repaint();
      shot = win.grab().toImage().convertToFormat(QImage::Format_RGB32);
      main->widgets().start_button->click();
      return true;
    }));
    return shot;
  }

  void save(const QImage& shot, const char* name) {
    shot.save(QString::fromStdString(std::string(ORVANTA_E2E_ARTIFACTS) + "/" + name), "PNG");
    if (const char* dir = std::getenv("ORVANTA_SHOTS"))
      shot.save(QString::fromStdString(std::string(dir) + "/" + name), "PNG");
  }
};

TEST_F(SpectrogramInProgram, PulsatileRecordingShowsAsImageWithTracks) {
  start();
  main->resize(1270, 700);
  SpectrogramWindow& win = open_window();
  EXPECT_TRUE(main->widgets().spectrogram_check->isChecked());
  const QImage shot = measure(win, 183);  // 15 s at 82 ms per block
  ASSERT_FALSE(shot.isNull());
  save(shot, "spectrogram.png");
  SpectrogramFrame& spectrogram_frame = *win.spectrogram_frame;
  EXPECT_EQ(win.bins().rows, 1310);
  EXPECT_EQ(spectrogram_frame.engine().history_height(), 500);
  EXPECT_EQ(spectrogram_frame.plot->y_axis().minimum(), -8000);
  EXPECT_EQ(spectrogram_frame.plot->y_axis().maximum(), 8000);
  const Probe p = probe(win, shot);
  ASSERT_GT(p.w, 400);
  const int y0 = spectrogram_frame.plot->y_to_pixel(0);  // 0 Hz
  const double px_per_hz =
      (spectrogram_frame.plot->y_to_pixel(0) - spectrogram_frame.plot->y_to_pixel(1000)) / 1000.0;

  // The image fills the data box from the left up to the time shown (15 s of a 10 s axis: all
  // of it); in each column the f-max track lies above 0 Hz, between 500 and 3000 Hz.
  std::vector<int> track(static_cast<size_t>(p.w), -1);
  int columns = 0, bright_below = 0, dark_above = 0, on_edge = 0, off_edge = 0;
  for (int x = 2; x < p.w - 2; ++x) {
    const int yt = track_row(p, x);
    if (yt < 0) continue;
    track[static_cast<size_t>(x)] = yt;
    const double f = (y0 - yt) / px_per_hz;
    EXPECT_GT(f, 400) << x;
    EXPECT_LT(f, 3200) << x;
    ++columns;
    const double above = mean_index(p, x, yt - 60, yt - 8);
    const double below = mean_index(p, x, yt + 6, y0 - 6);
    // On the logarithmic scale the noise above the flow lies near index 7, the flow's spectrum
    // near 50 (of 250: full scale is a 2500 mV amplitude in every bin).
    if (below > 35) ++bright_below;
    if (above >= 0 && above < 20) ++dark_above;
    if (below - above > 25) {
      // The upper edge of the bright area lies at the track.
      const int edge = bright_edge(p, x, yt - 60, (above + below) / 2);
      if (edge >= 0 && std::abs(edge - yt) <= 10) ++on_edge;
      if (edge < 0 || std::abs(edge - yt) > 12) ++off_edge;  // also where the line rises
    }
  }
  ASSERT_GT(columns, p.w * 9 / 10);
  EXPECT_GT(bright_below, columns * 9 / 10);
  EXPECT_GT(dark_above, columns * 9 / 10);
  EXPECT_GT(on_edge, columns * 8 / 10);
  EXPECT_LT(off_edge, columns / 25) << columns;

  // The pulse repeats every 1 / 1.2 s: the track's autocorrelation peaks at that lag.
  const double ms_per_px = spectrogram_frame.engine().ms_per_view_px();
  double best = -1e300;
  int best_lag = 0;
  for (int lag = static_cast<int>(500 / ms_per_px); lag < static_cast<int>(1300 / ms_per_px);
       ++lag) {
    double s = 0;
    int n = 0;
    for (int x = 0; x + lag < p.w; ++x) {
      const int a = track[static_cast<size_t>(x)], b = track[static_cast<size_t>(x + lag)];
      if (a < 0 || b < 0) continue;
      s += -std::abs(a - b);
      ++n;
    }
    if (n > 100 && s / n > best) {
      best = s / n;
      best_lag = lag;
    }
  }
  EXPECT_NEAR(best_lag * ms_per_px, 833, 60) << "lag " << best_lag;

  // A left click draws the cross-hair through the clicked point.
  const QPoint click(p.w / 2, p.h / 3);
  QTest::mouseClick(spectrogram_frame.plot->drawing_area(), Qt::LeftButton, {},
                    click + QPoint(spectrogram_frame.plot->placement().databox.left,
                                   spectrogram_frame.plot->placement().databox.top));
  const QImage after = win.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int vertical = 0, horizontal = 0;
  for (int y = 0; y < p.h; ++y)
    vertical += after.pixel(p.box.left() + click.x(), p.box.top() + y) == qRgb(255, 0, 255);
  for (int x = 0; x < p.w; ++x)
    horizontal += after.pixel(p.box.left() + x, p.box.top() + click.y()) == qRgb(255, 0, 255);
  EXPECT_GT(vertical, p.h * 9 / 10);
  EXPECT_GT(horizontal, p.w * 9 / 10);

  // The check box hides the window again.
  QTest::mouseClick(main->widgets().spectrogram_check, Qt::LeftButton);
  EXPECT_FALSE(win.isVisible());
  EXPECT_FALSE(main->widgets().spectrogram_check->isChecked());
}

TEST_F(SpectrogramInProgram, ResolutionPanelAndWrappedHistoryKeepTracksOnTheImage) {
  start();
  main->resize(1270, 700);
  SpectrogramWindow& win = open_window();
  SpectrogramFrame& spectrogram_frame = *win.spectrogram_frame;
  // Ctrl + right click on "inverted" opens the resolution panel without inverting.
  ASSERT_FALSE(spectrogram_frame.resolution_panel->isVisible());
  QTest::mouseClick(spectrogram_frame.inverted_check, Qt::RightButton, Qt::ControlModifier);
  EXPECT_TRUE(spectrogram_frame.resolution_panel->isVisible());
  EXPECT_FALSE(spectrogram_frame.inverted_check->isChecked());
  // A left click inverts (and leaves the panel as it is); a second one inverts back.
  QTest::mouseClick(spectrogram_frame.inverted_check, Qt::LeftButton);
  EXPECT_TRUE(spectrogram_frame.inverted_check->isChecked());
  EXPECT_TRUE(spectrogram_frame.engine().scales.inverted());
  EXPECT_TRUE(spectrogram_frame.resolution_panel->isVisible());
  QTest::mouseClick(spectrogram_frame.inverted_check, Qt::LeftButton);
  EXPECT_FALSE(spectrogram_frame.engine().scales.inverted());
  // Width "fix" with 300 columns of 20 ms: a history of 6 s that wraps during the run.
  QTest::mouseClick(spectrogram_frame.width_mode_choice->button(0), Qt::LeftButton);
  EXPECT_EQ(spectrogram_frame.engine().width_mode, SpectrogramWidthMode::fix);
  spectrogram_frame.x_pixels_edit->edit()->selectAll();
  QTest::keyClicks(spectrogram_frame.x_pixels_edit->edit(), "300");
  QTest::keyClick(spectrogram_frame.x_pixels_edit->edit(), Qt::Key_Return);
  EXPECT_EQ(spectrogram_frame.engine().history_width(), 300);

  const QImage shot = measure(win, 150);  // 12 s: the 6 s history wraps once
  ASSERT_FALSE(shot.isNull());
  save(shot, "spectrogram_wrapped.png");
  EXPECT_TRUE(spectrogram_frame.engine().wrapped());
  EXPECT_EQ(spectrogram_frame.engine().history_width(), 300);
  const Probe p = probe(win, shot);
  int columns = 0, on_edge = 0, off_edge = 0;
  for (int x = 2; x < p.w - 2; ++x) {
    const int yt = track_row(p, x);
    if (yt < 0) continue;
    ++columns;
    const double above = mean_index(p, x, yt - 60, yt - 8);
    const double below = mean_index(p, x, yt + 6, spectrogram_frame.plot->y_to_pixel(0) - 6);
    const int edge = bright_edge(p, x, yt - 60, (above + below) / 2);
    if (below - above > 25 && edge >= 0 && std::abs(edge - yt) <= 10) ++on_edge;
    // Where the pulse rises the edge jumps by tens of pixels within a few columns: a track
    // only a block off (8 pixels) misses it there. Allowed: the one steep column of the line
    // at each beat (its top pixel belongs to the next column).
    if (below - above > 25 && (edge < 0 || std::abs(edge - yt) > 12)) ++off_edge;
  }
  // The view holds at most the history's 6 s of the 10 s axis.
  EXPECT_GT(columns, p.w * 5 / 10);
  EXPECT_LT(columns, p.w * 7 / 10);
  EXPECT_GT(on_edge, columns * 8 / 10);
  EXPECT_LT(off_edge, columns / 25) << columns;

  // A new measurement starts with an empty picture.
  bool cleared = false;
  ASSERT_TRUE(run_measurement([&] {
    cleared = spectrogram_frame.engine().pos() <= 20 && !spectrogram_frame.engine().wrapped();
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_TRUE(cleared);
}

// "start noise" of the Doppler dialog sets a visible spectrogram up for the new F at once; a
// hidden one keeps its band until the next measurement start.
TEST_F(SpectrogramInProgram, StartNoiseSetsTheVisibleWindowUpAgain) {
  StartupOptions o = options();
  o.with_dialogs = true;
  start(o);
  auto* doppler = def->doppler_params_dialog();
  ASSERT_NE(doppler, nullptr);
  SpectrogramWindow& win = open_window();
  doppler->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doppler));
  type_value(doppler->noise_start_edit, "5000");
  EXPECT_EQ(win.bins().rows, 820);  // bins 614 .. 1434
  EXPECT_EQ(win.spectrogram_frame->plot->y_axis().maximum(), 5000);
  // The frequency axis follows the zoom of the spectrum plot.
  const Axis& fx = main->widgets().spectrum_plot->x_axis();
  for (int i = 0; i < 3 && fx.maximum() >= 5000; ++i)
    QTest::mouseClick(main->widgets().spectrum_plot->navx().button(nav_zoom_in), Qt::LeftButton);
  ASSERT_LT(fx.maximum(), 5000);
  EXPECT_EQ(win.spectrogram_frame->plot->y_axis().maximum(), fx.maximum());
  EXPECT_EQ(win.spectrogram_frame->plot->y_axis().minimum(), fx.minimum());
  QTest::mouseClick(main->widgets().spectrum_plot->navx().button(nav_autoscale), Qt::LeftButton);
  EXPECT_EQ(win.spectrogram_frame->plot->y_axis().maximum(), 5000);
  // Closing the window unticks its check box.
  win.close();
  EXPECT_FALSE(main->widgets().spectrogram_check->isChecked());
  QTest::mouseClick(main->widgets().spectrogram_check, Qt::LeftButton);
  ASSERT_TRUE(win.isVisible());
  QTest::mouseClick(main->widgets().spectrogram_check, Qt::LeftButton);  // hidden
  ASSERT_FALSE(win.isVisible());
  type_value(doppler->noise_start_edit, "4000");
  EXPECT_EQ(win.bins().rows, 820);
  // The next start sets it up.
  ASSERT_TRUE(run_measurement([&] {
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_EQ(win.bins().rows, 656);
}

// The axis names its unit in Hz as in cm/s, and the cursor read-out that follows the mouse
// sits in the label's strip clear of the label, of the tick numbers and of the picture.
TEST_F(SpectrogramInProgram, CursorReadoutCoversNeitherLabelNorTicksNorPicture) {
  start();
  SpectrogramWindow& win = open_window();
  measure(win, 20);
  SpectrogramFrame& frame = *win.spectrogram_frame;
  NavigatingDiagram& plot = *frame.plot;
  const struct {
    bool velocity;
    const char* label;
  } units[] = {{false, "frequency [Hz]"}, {true, "speed [cm/s]"}};
  for (const auto& u : units) {
    SCOPED_TRACE(u.label);
    if (main->velocity_scale().velocity_scale_action->isChecked() != u.velocity)
      main->velocity_scale().velocity_scale_action->trigger();
    EXPECT_EQ(plot.y_axis().label(), u.label);
    win.repaint();
    const DiagramPlacement& pl = plot.placement();
    QTest::mouseMove(plot.drawing_area(), QPoint(pl.databox.left + 30, pl.databox.top + 30));
    ASSERT_TRUE(wait_for([&] { return !frame.cursor_field->value1_text().isEmpty(); }, 5000));
    ASSERT_TRUE(frame.cursor_field->isVisible());
    // In the drawing area's coordinates (the read-out is its sibling in the diagram).
    const QPoint o = frame.cursor_field->mapTo(&plot, QPoint(0, 0)) -
                     plot.drawing_area()->mapTo(&plot, QPoint(0, 0));
    const DRect readout{o.x(), o.y(), o.x() + frame.cursor_field->width(),
                        o.y() + frame.cursor_field->height()};
    const auto overlaps = [](const DRect& a, const DRect& b) {
      return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    EXPECT_FALSE(overlaps(readout, pl.databox)) << "over the picture";
    EXPECT_FALSE(overlaps(readout, pl.ystrip)) << "over the tick numbers";
    // The label is drawn from the left of its strip; twice its width in the widget's font is
    // a generous bound for its text.
    const int label_end =
        pl.ylabel.left + 5 + 2 * QFontMetrics(plot.font()).horizontalAdvance(u.label);
    EXPECT_GE(readout.left, label_end) << "over the label";
    EXPECT_GE(readout.top, pl.ylabel.top);
  }
}

}  // namespace
}  // namespace orv::test
