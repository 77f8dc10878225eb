#include "windows/main_plots.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis/analysis_params.h"
#include "components/diaxn.h"
#include "run/measurement_state.h"

namespace orv {
namespace {

// Both plots as the main window sets them up, on a state at 25000 Hz.
class MainPlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    org.resize(600, 400);
    fft.resize(600, 400);
    setup_raw_plot(org);
    setup_spectrum_plot(fft);
    st->blocktime_ms = block_time_ms(st->blocklen, st->samplerate);
    plots.reset(*st);
  }
  // A spectrum with a flat band from 0 Hz to 1500 Hz on the positive side.
  void fill_block() {
    for (int i = 0; i <= 2 * st->blocklen; ++i) st->samples_mv[i] = (i % 7) * 10.0 - 30.0;
    for (int i = 0; i <= st->blocklen; ++i) {
      const double f = (i - st->zero_bin) * st->fres_hz;
      st->spec_raw[i] = (f >= 0 && f <= 1500) ? 40.0 : 0.5;
      st->spec_smooth[i] = st->spec_raw[i] * 0.8;
      st->spec_cum[i] = i / 2048.0;
    }
    st->fmean_hz = 700;
    st->fmax_hz = 1500;
  }
  int column_hits(int x, QRgb colour) {
    const QImage& img = fft.canvas();
    int hits = 0;
    for (int y = 0; y < img.height(); ++y)
      hits += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return hits;
  }

  std::unique_ptr<MeasurementState> st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  TDiaxn org, fft;
  MainPlots plots{org, fft, *st, params};
};

TEST_F(MainPlotsTest, RawPlotResetUsesTheBlockTime) {
  const TDaten& d1 = org.Daten(1);
  EXPECT_EQ(d1.Punktanzahl(), 2047);
  const double c = static_cast<float>(81.96 / 2048);
  EXPECT_DOUBLE_EQ(d1.x_values[1], c);
  EXPECT_DOUBLE_EQ(d1.x_values[2048], 2048 * c);
  EXPECT_DOUBLE_EQ(org.Daten(2).x_values[1000], 1000 * c);
  EXPECT_EQ(org.x_Achse().Maximum(), 80);
  EXPECT_EQ(org.x_Achse().Tickanzahl(), 3);
  EXPECT_FALSE(org.y_Achse().autoscale());
  // The spectrum set-up: series of blocklen points, y up to 100, then autoscale again.
  EXPECT_EQ(fft.Daten(1).Punktanzahl(), 2048);
  EXPECT_EQ(fft.Daten(10).Punktanzahl(), 2048);
  EXPECT_TRUE(fft.y_Achse().autoscale());
  EXPECT_LE(fft.x_Achse().Maximum(), params.f_upper);
  EXPECT_GE(fft.x_Achse().Minimum(), params.f_lower);
}

TEST_F(MainPlotsTest, NavigationKeepsTheRangeSymmetricAndInsideF) {
  bool change = true;
  plots.pia_fftNavXClick(&fft.navx(), nav_autoscale_button, change);
  EXPECT_EQ(fft.x_Achse().Minimum(), -8000);
  EXPECT_EQ(fft.x_Achse().Maximum(), 8000);
  fft.navixklick(&fft.navx(), 4);  // zoom in: the maximum moves down, the minimum follows
  const double hi = fft.x_Achse().Maximum();
  EXPECT_LT(hi, 8000);
  EXPECT_EQ(fft.x_Achse().Minimum(), -hi);
  EXPECT_FALSE(fft.x_Achse().autoscale());
  fft.navixklick(&fft.navx(), 6);  // autoscale: back to -F ... +F
  EXPECT_EQ(fft.x_Achse().Minimum(), -8000);
  EXPECT_EQ(fft.x_Achse().Maximum(), 8000);
  // A range beyond F is pulled back by the after-draw handler.
  fft.x_Achse().set_Minimum(-12000);
  fft.x_Achse().set_Maximum(9000);
  plots.pia_fftAfterDraw();
  EXPECT_EQ(fft.x_Achse().Minimum(), -8000);
  EXPECT_EQ(fft.x_Achse().Maximum(), 8000);
}

TEST_F(MainPlotsTest, SpectrumHeightIsCutAt2500) {
  fft.y_Achse().set_Maximum(3100);
  fft.y_Achse().set_Tickanzahl(6);
  plots.pia_fftAfterDraw();
  EXPECT_EQ(fft.y_Achse().Maximum(), 2500);
  EXPECT_EQ(fft.y_Achse().Tickanzahl(), 4);
}

TEST_F(MainPlotsTest, BlockShowsSpectraAndFrequencyLines) {
  fill_block();
  bool change = true;
  plots.pia_fftNavXClick(&fft.navx(), nav_autoscale_button, change);
  plots.plot_block(*st);
  EXPECT_TRUE(fft.Daten(1).visible());
  EXPECT_TRUE(fft.Daten(2).visible());
  EXPECT_FALSE(fft.Daten(10).visible());
  EXPECT_FALSE(org.Daten(2).visible());
  EXPECT_DOUBLE_EQ(fft.Daten(1).x_values[0], -1024 * static_cast<double>(st->fres_hz));
  EXPECT_DOUBLE_EQ(fft.Daten(1).x_values[1024], 0);
  EXPECT_EQ(org.Daten(1).y_values[5], st->samples_mv[5]);
  EXPECT_EQ(org.Daten(2).y_values[5], st->samples_mv[2048 + 5]);
  // f-max in lime and f-mean in aqua over the whole data box height; 0 Hz in black.
  const int h = fft.canvas().height();
  ASSERT_GT(h, 50);
  EXPECT_GT(column_hits(fft.x_to_pixel(1500), qRgb(0, 255, 0)), h * 9 / 10);
  EXPECT_GT(column_hits(fft.x_to_pixel(700), qRgb(0, 255, 255)), h * 9 / 10);
  EXPECT_EQ(column_hits(fft.x_to_pixel(-3000), qRgb(0, 255, 0)), 0);
  EXPECT_EQ(fft.y_Achse().achslabel(), "Doppler amplitude spectrum [mV]");
}

TEST_F(MainPlotsTest, ExpertModeShowsTheCumulativeCurveAndSideMaxima) {
  fill_block();
  st->spec_raw[100] = 12.344;  // a larger value on the negative side than its 0.5 floor
  st->koenner = true;
  plots.plot_block(*st);
  EXPECT_FALSE(fft.Daten(1).visible());
  EXPECT_FALSE(fft.Daten(2).visible());
  EXPECT_TRUE(fft.Daten(10).visible());
  EXPECT_TRUE(org.Daten(2).visible());
  EXPECT_EQ(fft.y_Achse().achslabel(), "12.34 / 40.00");
  // Back to normal mode: the curves return, the label keeps its last text.
  st->koenner = false;
  plots.plot_block(*st);
  EXPECT_TRUE(fft.Daten(1).visible());
  EXPECT_FALSE(fft.Daten(10).visible());
  EXPECT_EQ(fft.y_Achse().achslabel(), "12.34 / 40.00");
}

}  // namespace
}  // namespace orv
