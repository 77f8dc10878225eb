// The navigating diagram: worked navigations, refusals, logarithmic axes, the before and after
// events, autoscaling, the stored bar alignments and the defaults-dialog hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <stdexcept>

#include "components/diaxn.h"
#include "shell/clock.h"
#include "shell/inifile.h"
#include "shell/settings.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

struct NavCase {
  double lo, hi;
  int ticks;
  int action;
  double new_lo, new_hi;
  int new_ticks, new_decimals;  // -1: unchanged
};

TEST(Navigation, WorkedLinearAxisNavigations) {
  const double d = 500.0 / 6;
  const NavCase cases[] = {
      {0, 500, 5, 1, -500, 0, 5, -1},
      {0, 500, 5, 2, -d, 500 - d, 5, -1},
      {0, 500, 5, 3, d, 500 + d, 5, -1},
      {0, 500, 5, 4, 500, 1000, 5, -1},
      {0, 500, 5, 5, 0, 400, 3, 0},
      {0, 500, 5, 6, 0, 600, 5, 0},
      {-2500, 2500, 9, 5, -2500, 2500, 4, 0},
      {-2500, 2500, 9, 6, -2500, 3500, 6, 0},
      {0, 1, 4, 5, 0, 0.8, 7, 1},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " action " << c.action);
    TAchsex ax;
    ax.set_Minimum(c.lo);
    ax.set_Maximum(c.hi);
    ax.set_Tickanzahl(c.ticks);
    ax.set_Dezimalstellen(3);
    ax.set_autoscale(true);
    EXPECT_TRUE(navi_linachse_rule(c.action, ax, 0, 0));
    EXPECT_NEAR(ax.Minimum(), c.new_lo, 1e-9);
    EXPECT_NEAR(ax.Maximum(), c.new_hi, 1e-9);
    EXPECT_EQ(ax.Tickanzahl(), c.new_ticks);
    EXPECT_EQ(ax.Dezimalstellen(), c.new_decimals < 0 ? 3 : c.new_decimals);
    EXPECT_FALSE(ax.autoscale()) << "any navigation ends autoscaling";
  }
}

TEST(Navigation, ActionTableRefusalsAndAutoscale) {
  EXPECT_EQ(navi_action(true, 0), 1);
  EXPECT_EQ(navi_action(true, 3), 4);
  EXPECT_EQ(navi_action(false, 0), 4);
  EXPECT_EQ(navi_action(false, 1), 3);
  EXPECT_EQ(navi_action(false, 2), 2);
  EXPECT_EQ(navi_action(false, 3), 1);
  EXPECT_EQ(navi_action(false, 6), 7);
  EXPECT_EQ(navi_action(true, 9), 10);

  TAchsex ax;
  ax.set_Maximum(0.0005);
  ax.set_Tickanzahl(4);
  ax.set_autoscale(true);
  EXPECT_FALSE(navi_linachse_rule(5, ax, 0, 0));
  EXPECT_FALSE(navi_linachse_rule(6, ax, 0, 0));
  EXPECT_DOUBLE_EQ(ax.Maximum(), 0.0005);
  EXPECT_FALSE(ax.autoscale());
  EXPECT_FALSE(navi_linachse_rule(8, ax, 0, 0));

  EXPECT_TRUE(navi_linachse_rule(7, ax, 0.3, 7.6));
  EXPECT_DOUBLE_EQ(ax.Maximum(), 8);
  EXPECT_EQ(ax.Tickanzahl(), 7);
  EXPECT_TRUE(ax.autoscale());
  // Without data: not refused, nothing changes, autoscale stays off.
  EXPECT_TRUE(navi_linachse_rule(7, ax, INFINITY, -INFINITY));
  EXPECT_DOUBLE_EQ(ax.Maximum(), 8);
  EXPECT_FALSE(ax.autoscale());
}

class NavDiagram : public ::testing::Test {
 protected:
  void SetUp() override {
    dia.resize(400, 300);
    dia.x_Achse().set_Maximum(500);
    dia.x_Achse().set_Tickanzahl(5);
    dia.y_Achse().set_Maximum(100);
    dia.y_Achse().set_Tickanzahl(4);
    dia.OnNavXClick = [this](TNavi_n0* bar, int32_t b, bool& change) {
      after.push_back({bar, b, change});
    };
    dia.OnNavYClick = dia.OnNavXClick;
    dia.draw_now();
  }
  struct After {
    TNavi_n0* bar;
    int32_t button;
    bool change;
  };
  TDiaxn dia;
  std::vector<After> after;
};

TEST_F(NavDiagram, BarsPlacedByDefaultsAndButtonsMoveTheAxes) {
  EXPECT_EQ(dia.navx_align(), TAlign::alBottom);
  EXPECT_EQ(dia.navy_align(), TAlign::alRight);
  EXPECT_EQ(dia.navx().geometry(), QRect(0, 282, 400, 18));
  EXPECT_EQ(dia.navy().geometry(), QRect(382, 0, 18, 282));
  EXPECT_EQ(dia.drawing_area()->geometry(), QRect(0, 0, 382, 282));
  EXPECT_EQ(dia.navx_visibleButtons(),
            nav_bit(1) | nav_bit(2) | nav_bit(4) | nav_bit(5) | nav_bit(6));

  dia.navx().click(0);  // screen left
  EXPECT_DOUBLE_EQ(dia.x_Achse().Minimum(), -500);
  dia.navy().click(0);  // screen up
  EXPECT_DOUBLE_EQ(dia.y_Achse().Minimum(), 100);
  EXPECT_DOUBLE_EQ(dia.y_Achse().Maximum(), 200);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].bar, &dia.navx());
  EXPECT_TRUE(after[0].change);
  EXPECT_EQ(after[1].bar, &dia.navy());
}

TEST_F(NavDiagram, RefusedZoomDoesNotDraw) {
  dia.x_Achse().set_Maximum(0.0005);
  dia.x_Achse().set_Tickanzahl(4);
  dia.x_Achse().set_autoscale(true);
  const int64_t draws = dia.draw_count();
  dia.navx().click(4);
  EXPECT_EQ(dia.draw_count(), draws);
  EXPECT_FALSE(dia.x_Achse().autoscale());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_FALSE(after[0].change);
  dia.navx().click(1);
  EXPECT_EQ(dia.draw_count(), draws + 1) << "a move draws at once";
}

TEST_F(NavDiagram, LogarithmicAxisIgnoresItsBar) {
  dia.y_Achse().set_Art(Tachsenart::logarithmisch);
  dia.y_Achse().set_Maximum(1000);
  for (int b = 0; b <= 6; ++b) dia.navy().click(b);
  EXPECT_DOUBLE_EQ(dia.y_Achse().Minimum(), 1);
  EXPECT_DOUBLE_EQ(dia.y_Achse().Maximum(), 1000);
  ASSERT_EQ(after.size(), 7u);
  for (const After& a : after) EXPECT_FALSE(a.change);
}

TEST_F(NavDiagram, BeforeHandlerCancels) {
  int before = 0;
  dia.onNavXClickbefore = [&](TNavi_n0*, int32_t b, bool& change) {
    ++before;
    EXPECT_TRUE(change);
    change = b != 3;
  };
  dia.navx().click(3);
  EXPECT_EQ(before, 1);
  EXPECT_DOUBLE_EQ(dia.x_Achse().Minimum(), 0);
  EXPECT_TRUE(after.empty()) << "a cancelled navigation has no after-event";
  dia.navx().click(2);
  EXPECT_NEAR(dia.x_Achse().Minimum(), 500.0 / 6, 1e-9);
  EXPECT_EQ(after.size(), 1u);
}

TEST_F(NavDiagram, AFaultOfTheDrawHandlerReachesTheAutoscaleCaller) {
  dia.set_interval(0);
  dia.OnAfterDraw = [](Tdiax_n0*) { throw std::logic_error("after draw"); };
  EXPECT_THROW(dia.xautoscale(), std::logic_error);
  EXPECT_THROW(dia.yautoscale(), std::logic_error);
  dia.OnAfterDraw = nullptr;
}

TEST_F(NavDiagram, AutoscaleButtonsAndFits) {
  TDaten& d = dia.Daten(1);
  d.set_visible(true);
  d.set_Punktanzahl(5);
  for (int i = 0; i < 5; ++i) {
    d.x_values[static_cast<size_t>(i)] = 10.0 * i;  // 0 .. 40
    d.y_values[static_cast<size_t>(i)] = i == 2 ? 123.4 : 1.0 * i;
  }
  dia.navy().click(6);
  EXPECT_DOUBLE_EQ(dia.y_Achse().Maximum(), 140);
  EXPECT_TRUE(dia.y_Achse().autoscale());

  // xautoscale: from the swapped pair, so overlapping data give exactly the data range.
  dia.xautoscale();
  EXPECT_DOUBLE_EQ(dia.x_Achse().Minimum(), 0);
  EXPECT_DOUBLE_EQ(dia.x_Achse().Maximum(), 40);
  d.set_visible(false);
  dia.x_Achse().set_Minimum(5);
  dia.x_Achse().set_Maximum(9);
  {
    // Until the next layout normalises them, the bounds trade places without series.
    FakeClock clock;
    ScopedClock scoped(clock);
    dia.set_interval(60000);
    dia.draw_now();
    dia.xautoscale();
    EXPECT_DOUBLE_EQ(dia.x_Achse().Minimum(), 9);
    EXPECT_DOUBLE_EQ(dia.x_Achse().Maximum(), 5);
    dia.set_interval(0);
    dia.draw_if_due();
    EXPECT_DOUBLE_EQ(dia.x_Achse().Minimum(), 5);
    EXPECT_DOUBLE_EQ(dia.x_Achse().Maximum(), 9);
  }

  // autoscale_yinx: only the points inside the visible x range count.
  d.set_visible(true);
  dia.x_Achse().set_Minimum(25);
  dia.x_Achse().set_Maximum(40);
  dia.y_Achse().set_autoscale(true);
  dia.autoscale_yinx(4, d.x_values.data());
  EXPECT_DOUBLE_EQ(dia.y_Achse().Minimum(), 0) << "nice range of 3 .. 123.4 (points 2 .. 4)";
  EXPECT_DOUBLE_EQ(dia.y_Achse().Maximum(), 140);
  EXPECT_FALSE(dia.y_Achse().autoscale());
  dia.x_Achse().set_Minimum(30);
  dia.autoscale_yinx(4, d.x_values.data());
  EXPECT_DOUBLE_EQ(dia.y_Achse().Minimum(), 3);
  EXPECT_DOUBLE_EQ(dia.y_Achse().Maximum(), 4);
}

TEST_F(NavDiagram, BarAlignmentsInTheSettings) {
  test::TempDir dir;
  TNwmeminifile ini(dir.file("s.nwi"));
  dia.setObjectName("pia_fft");
  dia.reg_settings(ini, false, "Tfmain");
  EXPECT_EQ(dia.navx_align(), TAlign::alBottom) << "an empty store keeps the alignments";
  EXPECT_EQ(dia.navy_align(), TAlign::alRight);
  ini.WriteString("Tfmain", "pia_fft_navx-align", "altop");
  ini.WriteString("Tfmain", "pia_fft_navy-align", "alLeft");
  dia.reg_settings(ini, false, "Tfmain");
  EXPECT_EQ(dia.navx_align(), TAlign::alTop);
  EXPECT_EQ(dia.navy_align(), TAlign::alLeft);
  EXPECT_EQ(dia.navx().geometry().top(), 0);
  EXPECT_EQ(dia.navy().geometry().left(), 0);
  EXPECT_EQ(dia.drawing_area()->geometry(), QRect(18, 18, 382, 282));
  dia.set_navx_align(TAlign::alBottom);
  dia.set_interval(40);
  dia.reg_settings(ini, true, "Tfmain");
  EXPECT_EQ(ini.ReadString("Tfmain", "pia_fft_navx-align", ""), "alBottom");
  EXPECT_EQ(ini.ReadString("Tfmain", "pia_fft_navy-align", ""), "alLeft");
  EXPECT_EQ(ini.ReadInteger("Tfmain", "pia_fft_interval", 0), 40);
}

void press(QWidget* w, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held,
           Qt::KeyboardModifiers keys) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), b, held,
                keys);
  QApplication::sendEvent(w, &e);
}

TEST_F(NavDiagram, CtrlRightClickOpensTheDefaultsHookOnly) {
  QWidget* area = dia.drawing_area();
  const QPoint inside(dia.placement().databox.left + 20, dia.placement().databox.top + 20);
  int downs = 0;
  dia.OnDatenMouseDown = [&](DiaxArea, Qt::MouseButton, Qt::MouseButtons, Qt::KeyboardModifiers,
                             int, int) { ++downs; };
  // No dialog installed: the click only reaches the owner.
  press(area, inside, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(downs, 1);

  int opened = 0;
  dia.OnDefaultsDialog = [&](Tdiaxn_n0& d, DiagramDefaultsChoice& choice) {
    EXPECT_EQ(&d, &dia);
    ++opened;
    choice.navx_align = TAlign::alTop;
    choice.navy_align = TAlign::alLeft;
    choice.line_style = Tlinienstyle::Punkt;
    return true;
  };
  press(area, inside, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(opened, 0) << "exactly Ctrl + right button";
  press(area, inside, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(opened, 0);
  dia.OnDefaultsDialog = [&](Tdiaxn_n0&, DiagramDefaultsChoice&) {
    ++opened;
    return false;
  };
  press(area, inside, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(dia.navx_align(), TAlign::alBottom) << "a dialog that applies nothing";
}

TEST_F(NavDiagram, DefaultsChoiceMovesBarsStoresThemAndSetsTheLineStyle) {
  test::TempDir dir;
  const std::string ini_path = dir.file("orvanta.nwi");
  use_settings_file(ini_path);
  QWidget form;
  form.setObjectName("Tfmain");
  dia.setParent(&form);
  dia.setObjectName("pia_org");
  dia.Daten(4).set_lineStyle(Tlinienstyle::Punkt);
  dia.apply_defaults(DiagramDefaultsChoice{TAlign::alTop, TAlign::alLeft, std::nullopt});
  EXPECT_EQ(dia.navx_align(), TAlign::alTop);
  EXPECT_EQ(dia.navy_align(), TAlign::alLeft);
  EXPECT_EQ(dia.Daten(4).lineStyle(), Tlinienstyle::Punkt) << "no choice keeps the styles";
  flush_settings();
  {
    TNwmeminifile ini(ini_path);
    EXPECT_EQ(ini.ReadString("Tfmain", "pia_org_navx-align", ""), "alTop");
    EXPECT_EQ(ini.ReadString("Tfmain", "pia_org_navy-align", ""), "alLeft");
  }
  dia.apply_defaults(DiagramDefaultsChoice{TAlign::alBottom, TAlign::alRight, Tlinienstyle::LuP});
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(dia.Daten(s).lineStyle(), Tlinienstyle::LuP);
  // The after-load step reads them back under the owner's section.
  open_settings().WriteString("Tfmain", "pia_org_navx-align", "alTop");
  close_settings();
  dia.loaded();
  EXPECT_EQ(dia.navx_align(), TAlign::alTop);
  dia.setParent(nullptr);
}

}  // namespace
}  // namespace orv
