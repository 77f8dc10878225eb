// A picture of the main window during a simulated measurement, saved as PNG and probed: the
// spectrum curve is in the plot area, the f-max and f-mean lines stand at their frequencies.
#include <QImage>
#include <QScreen>

#include "components/series.h"
#include "program_fixture.h"

namespace orv::test {
namespace {

using MainWindowPicture = ProgramTest;

bool near_colour(QRgb p, QRgb want, int tolerance = 40) {
  return std::abs(qRed(p) - qRed(want)) <= tolerance &&
         std::abs(qGreen(p) - qGreen(want)) <= tolerance &&
         std::abs(qBlue(p) - qBlue(want)) <= tolerance;
}

// Pixels of the colour in column x (and its neighbours) of the rectangle.
int column_hits(const QImage& img, int x, const QRect& box, QRgb colour) {
  int hits = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    bool hit = false;
    for (int dx = -1; dx <= 1; ++dx)
      if (box.contains(x + dx, y) && near_colour(img.pixel(x + dx, y), colour)) hit = true;
    hits += hit;
  }
  return hits;
}

TEST_F(MainWindowPicture, SpectrumCurveAndFrequencyLines) {
  start();
  main->resize(1270, 740);
  ASSERT_TRUE(wait_for([&] { return main->width() >= 1200; }, 5000));
  QImage shot;
  double fmax = 0, fmean = 0;
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 15) return false;
    fmax = st().fmax_hz;
    fmean = st().fmean_hz;
    // Everything of this pass is drawn; repaint and take the picture inside the pass.
    main->repaint();
    shot = main->grab().toImage().convertToFormat(QImage::Format_RGB32);
    main->widgets().start_button->click();
    return true;
  }));
  ASSERT_FALSE(shot.isNull());
  const std::string png = std::string(ORVANTA_E2E_ARTIFACTS) + "/main_window.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(png), "PNG"));

  // The data box of the spectrum plot in window coordinates.
  NavigatingDiagram& fft = *main->widgets().spectrum_plot;
  const DRect& db = fft.placement().databox;
  const QPoint origin = fft.drawing_area()->mapTo(main, QPoint(db.left, db.top));
  const QRect box(origin, QSize(db.width(), db.height()));
  ASSERT_TRUE(shot.rect().contains(box));

  // The f-max line (lime) and the f-mean line (aqua) cover most of the box height at the
  // pixel of their frequency; well away from it they do not.
  const int x_fmax = origin.x() + fft.x_to_pixel(fmax);
  const int x_fmean = origin.x() + fft.x_to_pixel(fmean);
  ASSERT_GT(x_fmax - x_fmean, 4) << "f-max " << fmax << " f-mean " << fmean;
  EXPECT_GT(column_hits(shot, x_fmax, box, qRgb(0, 255, 0)), box.height() * 8 / 10);
  EXPECT_GT(column_hits(shot, x_fmean, box, qRgb(0, 255, 255)), box.height() * 8 / 10);
  EXPECT_LT(column_hits(shot, x_fmax + 12, box, qRgb(0, 255, 0)), box.height() / 10);
  // The zero line (black) at 0 Hz.
  EXPECT_GT(column_hits(shot, origin.x() + fft.x_to_pixel(0), box, qRgb(0, 0, 0)),
            box.height() * 8 / 10);

  // The spectrum curve: red pixels of the raw spectrum in the box, most of them on the flow
  // side between 0 Hz and f-max (the recording flows towards the probe).
  int red_flow_side = 0, red_total = 0;
  const int x0 = origin.x() + fft.x_to_pixel(0);
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (near_colour(shot.pixel(x, y), qRgb(255, 0, 0), 60)) {
        ++red_total;
        if (x > x0 && x <= x_fmax + 4) ++red_flow_side;
      }
  EXPECT_GT(red_total, 200);
  EXPECT_GT(red_flow_side * 2, red_total);
}

}  // namespace
}  // namespace orv::test
