// The spectrogram window on the offscreen platform: the column of the evaluation band, the
// level/width controls with the zoom bar, the inversion and resolution clicks, the raw
// spectrum's zeroed band, long steps, a restart and the stored control values.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <memory>

#include "analysis/analysis_params.h"
#include "components/collapse_panel.h"
#include "components/diaxn.h"
#include "components/navi.h"
#include "components/valuewins.h"
#include "dialog_test_support.h"
#include "run/gwb_rules.h"
#include "run/measurement_state.h"
#include "windows/spectrogram_frame.h"
#include "windows/spectrogram_window.h"

namespace orv {
namespace {

using test::type_value;

struct SpectrogramWindow : ::testing::Test {
  void SetUp() override {
    st = std::make_unique<MeasurementState>();
    win = std::make_unique<Tf_gwbs>(*st, params);
    win->resize(900, 500);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
  }
  Tfr_gwb& fr() { return *win->fr_gwb; }
  // A spectrum with a flat level outside a zeroed band of +-ev_minifreq around 0 Hz.
  void raw_block(double level, double dt) {
    st->spec_raw.fill(0);
    st->spec_smooth.fill(level);
    for (int i = 0; i <= 2048; ++i)
      if (std::abs(i - 1024) > 2) st->spec_raw[static_cast<size_t>(i)] = level;
    st->fmean_hz = 500;
    st->fmax_hz = 1500;
    win->add_column(*st, static_cast<float>(dt));
  }
  test::ScopedSettingsFile ini;
  std::unique_ptr<MeasurementState> st;
  AnalysisParams params;
  std::unique_ptr<Tf_gwbs> win;
};

TEST_F(SpectrogramWindow, BandOfEightKilohertz) {
  // F = 8000 Hz at 25 kHz: bins 369 .. 1679, 1310 rows into the 500 pixel rows of the history.
  EXPECT_EQ(win->bins().i_neg, 369);
  EXPECT_EQ(win->bins().i_pos, 1679);
  EXPECT_EQ(win->bins().rows, 1310);
  TGwbImage& gi = fr().engine();
  EXPECT_EQ(gi.rows(), 1310);
  EXPECT_EQ(gi.history_height(), 500);
  EXPECT_FLOAT_EQ(gi.offset(), -8000);
  EXPECT_NEAR(gi.step() * 1310, 16000, 1e-2);
  EXPECT_TRUE(gi.log_scale());
  EXPECT_TRUE(gi.flip);
  EXPECT_EQ(gi.ms_per_px(), 20);             // the window's pixel time
  EXPECT_EQ(fr().rg_color->itemindex(), 1);  // rainbow
  EXPECT_EQ(fr().Dia->y_Achse().Minimum(), -8000);
  EXPECT_EQ(fr().Dia->y_Achse().Maximum(), 8000);
  EXPECT_EQ(fr().Dia->x_Achse().achslabel(), "         \xCE\x94t [sec]");
  // A narrower F is taken at the next set-up.
  params.f_upper = 3000;
  params.f_lower = -3000;
  win->gwbs_setup(true);
  EXPECT_EQ(win->bins().rows, 492);  // bins 778 .. 1270
  EXPECT_EQ(fr().Dia->y_Achse().Maximum(), 3000);
}

TEST_F(SpectrogramWindow, LevelAndWidthFollowTheEditsAndTheZoomBar) {
  // Level 40 and width 80 entered together become width 60; the zoom bar shows 40..100.
  type_value(fr().ev_gw->edit1(), "40");
  type_value(fr().ev_gw->edit2(), "80");
  EXPECT_EQ(fr().level(), 40);
  EXPECT_EQ(fr().width(), 60);
  EXPECT_EQ(fr().zo_gw->Start(), 40);
  EXPECT_EQ(fr().zo_gw->Finish(), 100);
  const TColorScales& cs = fr().engine().scales;
  EXPECT_EQ(cs.cs_color(99), palette_rgb(cs.palette(1).entry[0]));     // below 40 %
  EXPECT_EQ(cs.cs_color(250), palette_rgb(cs.palette(1).entry[250]));  // top
  // The zoom bar's double click resets it to 0..100: level 0, width 100.
  QTest::mouseDClick(fr().zo_gw, Qt::LeftButton, {}, QPoint(fr().zo_gw->width() / 2, 8));
  EXPECT_EQ(fr().level(), 0);
  EXPECT_EQ(fr().width(), 100);
  // Choosing the grey scale swaps the colour table only.
  raw_block(1000, 82);
  const std::vector<uint8_t> pixels = fr().engine().view().bits;
  QTest::mouseClick(fr().rg_color->button(0), Qt::LeftButton);
  EXPECT_EQ(fr().engine().scales.cur_index(), 0);
  EXPECT_EQ(fr().engine().view().bits, pixels);
  EXPECT_EQ(fr().view_image().image().color(250), 0xFFFFFFFFu);
}

TEST_F(SpectrogramWindow, CtrlRightClickTogglesTheResolutionPanelLeftClickInverts) {
  EXPECT_FALSE(fr().cp_resolution->isVisible());
  QTest::mouseClick(fr().cb_inverted, Qt::RightButton, Qt::ControlModifier);
  EXPECT_TRUE(fr().cp_resolution->isVisible());
  EXPECT_FALSE(fr().cb_inverted->isChecked());
  QTest::mouseClick(fr().cb_inverted, Qt::RightButton);  // without Ctrl: nothing
  EXPECT_TRUE(fr().cp_resolution->isVisible());
  QTest::mouseClick(fr().cb_inverted, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(fr().cp_resolution->isVisible());
  QTest::mouseClick(fr().cb_inverted, Qt::LeftButton);
  EXPECT_TRUE(fr().cb_inverted->isChecked());
  EXPECT_TRUE(fr().engine().scales.inverted());
  EXPECT_TRUE(fr().cp_resolution->isVisible());
  QTest::mouseClick(fr().cb_inverted, Qt::RightButton, Qt::ControlModifier);
  EXPECT_FALSE(fr().cp_resolution->isVisible());
  EXPECT_TRUE(fr().engine().scales.inverted());
  // The resolution edits: x pixel above 16384 is used as 16384.
  QTest::mouseClick(fr().cb_inverted, Qt::RightButton, Qt::ControlModifier);
  QTest::mouseClick(fr().rg_mode->button(0), Qt::LeftButton);
  type_value(fr().ev_gwx, "50000");
  EXPECT_EQ(fr().ev_gwx->value(), 50000);
  EXPECT_EQ(fr().engine().history_width(), 16384);
  EXPECT_EQ(fr().engine().width_mode, GwbWidthMode::fix);
  QTest::mouseClick(fr().rg_mode->button(1), Qt::LeftButton);
  EXPECT_FALSE(fr().ev_gwx->isEnabled());
}

TEST_F(SpectrogramWindow, RawSpectrumShowsTheZeroedBandAsADarkLine) {
  for (int k = 0; k < 5; ++k) raw_block(1000, 82);
  // The newest history column: 0 Hz lies in the middle row (250 of 500).
  const TGwbImage& gi = fr().engine();
  auto darkest_near_zero = [&] {
    int lowest = 255;
    for (int y = 247; y <= 253; ++y)
      lowest = std::min<int>(lowest, gi.history().at(gi.pos() - 1, y));
    return lowest;
  };
  const int elsewhere = gi.history().at(gi.pos() - 1, 310);
  EXPECT_EQ(elsewhere, 112);  // 250 log10(1001) / log10(2048 * 2500)
  EXPECT_EQ(darkest_near_zero(), 0);
  // Smoothed, the band is filled.
  win->cb_smoothed->setChecked(true);
  for (int k = 0; k < 5; ++k) raw_block(1000, 82);
  EXPECT_EQ(darkest_near_zero(), elsewhere);
}

TEST_F(SpectrogramWindow, LongStepsLeaveNoColumnAndARestartClears) {
  TGwbImage& gi = fr().engine();
  for (int k = 0; k < 10; ++k) raw_block(1000, 82);
  const int32_t pos = gi.pos();
  EXPECT_EQ(pos, 41);
  raw_block(1000, 2001);  // a stall of more than 2 s
  EXPECT_EQ(gi.pos(), pos);
  EXPECT_EQ(gi.collected(), 0);
  raw_block(1000, 2000);
  EXPECT_EQ(gi.pos(), pos + 100);
  // The measurement reset: an empty history and view.
  win->reset();
  EXPECT_EQ(gi.pos(), 0);
  EXPECT_FLOAT_EQ(gi.total_ms(), 0);
  raw_block(1000, 82);
  const Bitmap8& v = gi.view();
  ASSERT_EQ(gi.pos(), 4);
  ASSERT_GT(v.width, 100);
  EXPECT_GT(v.at(0, v.height * 3 / 4), 0);  // the new block
  for (int x = gi.view_x() + 1; x < v.width; ++x) ASSERT_EQ(v.at(x, v.height * 3 / 4), 0) << x;
}

TEST_F(SpectrogramWindow, YNavigatorStaysInsideTheBand) {
  TAchse& y = fr().Dia->y_Achse();
  QTest::mouseClick(fr().Dia->navy().button(nbInsert), Qt::LeftButton);  // zoom in
  EXPECT_LT(y.Maximum(), 8000);
  EXPECT_EQ(y.Minimum(), -y.Maximum());
  QTest::mouseClick(fr().Dia->navy().button(nbEdit), Qt::LeftButton);  // autoscale
  EXPECT_EQ(y.Minimum(), -8000);
  EXPECT_EQ(y.Maximum(), 8000);
  // The x navigator changes the time span; the view follows it.
  for (int k = 0; k < 20; ++k) raw_block(1000, 82);
  TAchse& x = fr().Dia->x_Achse();
  QTest::mouseClick(fr().Dia->navx().button(nbDelete), Qt::LeftButton);  // zoom out
  EXPECT_GT(x.Maximum() - x.Minimum(), 10);
  raw_block(1000, 82);
  EXPECT_NEAR(fr().engine().ms_per_view_px(),
              (x.Maximum() - x.Minimum()) * 1000 / fr().Dia->datenboxwidth(), 1e-3);
  QTest::mouseClick(fr().Dia->navx().button(nbEdit), Qt::LeftButton);  // autoscale: no series
  EXPECT_TRUE(std::isfinite(x.Minimum()) && std::isfinite(x.Maximum()));
  EXPECT_GT(x.Maximum(), x.Minimum());
  struct Case {
    double lo, hi;
    bool autoscale;
    double want_lo, want_hi;
  } cases[] = {{-100, 9000, false, -8000, 8000},
               {-8000, 6000, false, -6000, 6000},
               {-2000, 3000, true, -8000, 8000},
               {0, 0, false, 0, 0}};
  for (const Case& c : cases) {
    double lo = c.lo, hi = c.hi;
    gwb_nav_y(lo, hi, 8000, c.autoscale);
    EXPECT_EQ(lo, c.want_lo) << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.want_hi) << c.lo << ".." << c.hi;
  }
}

TEST_F(SpectrogramWindow, ControlValuesAreStored) {
  type_value(fr().ev_gw->edit1(), "25");
  QTest::mouseClick(fr().rg_color->button(0), Qt::LeftButton);
  win->cb_smoothed->setChecked(true);
  win.reset();  // stores
  win = std::make_unique<Tf_gwbs>(*st, params);
  EXPECT_EQ(fr().level(), 25);
  EXPECT_EQ(fr().rg_color->itemindex(), 0);
  EXPECT_FALSE(win->cb_smoothed->isChecked());  // always starts raw
  EXPECT_EQ(fr().engine().scales.cur_index(), 0);
}

}  // namespace
}  // namespace orv
