// Tcp: folding to the header and back, the header rules, auto-close and pinning.
#include <gtest/gtest.h>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/collapse_panel.h"

namespace orv {
namespace {

TEST(CollapseArithmetic, HeaderAndFoldedHeights) {
  EXPECT_EQ(collapse_header_height(8, true), 17);
  EXPECT_EQ(collapse_header_height(8, false), 0);
  EXPECT_EQ(collapsed_panel_height(17, true, 2, true), 22);
  EXPECT_EQ(collapsed_panel_height(17, false, 2, false), 17);
}

struct PanelCase {
  uint8_t speed;
  bool single;
  TBevel inner, outer;
};

TEST(Tcp, CollapseAndExpandRestoreTheExactHeightAndBorder) {
  const PanelCase cases[] = {{0, false, TBevel::bvNone, TBevel::bvRaised},
                             {4, true, TBevel::bvLowered, TBevel::bvRaised},
                             {7, false, TBevel::bvNone, TBevel::bvNone}};
  for (const PanelCase& c : cases) {
    Tcp cp(nullptr, "cp_test", "frequencies");
    cp.set_collapsspeed(c.speed);
    cp.set_border_single(c.single);
    cp.set_bevel_inner(c.inner);
    cp.set_bevel_outer(c.outer);
    cp.set_bevel_width(2);
    cp.set_borderwidth(5);
    cp.resize(180, 137);
    const int hh = cp.header_height();
    ASSERT_GT(hh, 0);
    cp.collapse();
    EXPECT_TRUE(cp.Collapsed());
    EXPECT_EQ(cp.borderwidth(), 0);
    const bool bevel = c.inner != TBevel::bvNone || c.outer != TBevel::bvNone;
    EXPECT_EQ(cp.height(), hh + (bevel ? 2 : 0) + (c.single ? 3 : 0)) << int(c.speed);
    EXPECT_EQ(cp.header_button()->text(), "+");
    cp.collapse();  // a second fold changes nothing
    EXPECT_EQ(cp.open_height(), 137);
    cp.expand();
    EXPECT_FALSE(cp.Collapsed());
    EXPECT_EQ(cp.height(), 137) << int(c.speed);
    EXPECT_EQ(cp.borderwidth(), 5);
    EXPECT_EQ(cp.header_button()->text(), "-");
    cp.set_Collapsed(true);
    EXPECT_TRUE(cp.Collapsed());
    cp.set_Collapsed(false);
    EXPECT_EQ(cp.height(), 137);
  }
}

TEST(Tcp, WithoutAnyCaptionThereIsNoHeaderToClick) {
  Tcp cp(nullptr, "cp_bare");
  cp.resize(100, 80);
  cp.show();
  EXPECT_EQ(cp.header_height(), 0);
  EXPECT_TRUE(cp.header()->isHidden());
  EXPECT_FALSE(cp.header_label()->isVisible());
  // Folding from code still works: down to one (empty) header line and the frame.
  cp.collapse();
  EXPECT_TRUE(cp.header()->isHidden());
  EXPECT_EQ(cp.height(), collapse_header_height(cp.headerfont().pointSize(), true) + 1)
      << "header line plus the raised outer bevel of width 1";
  cp.expand();
  EXPECT_EQ(cp.height(), 80);
  // The panel's caption or the header caption gives it a header.
  cp.set_caption("noise");
  EXPECT_EQ(cp.header_label()->text(), "noise");
  cp.set_headercaption("header");
  EXPECT_EQ(cp.header_label()->text(), "header");
  EXPECT_FALSE(cp.header()->isHidden());
  EXPECT_EQ(cp.header_button()->width(), 2 * cp.header_button()->height());
}

TEST(Tcp, HeaderClicksFoldOrOnlyReportWhenNotEnabled) {
  Tcp cp(nullptr, "cp_click", "indices");
  cp.set_collapsspeed(0);
  cp.resize(150, 90);
  cp.show();
  QSignalSpy fired(&cp, &Tcp::Oncollapse);
  QTest::mouseClick(cp.header_label(), Qt::LeftButton);
  EXPECT_TRUE(cp.Collapsed());
  cp.header_button()->click();
  EXPECT_FALSE(cp.Collapsed());
  EXPECT_EQ(fired.count(), 2);
  cp.set_Collapsedenabled(false);
  EXPECT_TRUE(cp.header_button()->isHidden());
  QTest::mouseClick(cp.header_label(), Qt::LeftButton);
  EXPECT_FALSE(cp.Collapsed());
  EXPECT_EQ(fired.count(), 3);
  EXPECT_EQ(fired.at(2).at(0).value<QObject*>(), cp.header_label());
}

TEST(Tcp, ExpandedWithAutoSizeTakesItsContentHeight) {
  Tcp cp(nullptr, "cp_auto", "sound velocities");
  cp.set_collapsspeed(0);
  auto* l = new QVBoxLayout(cp.content());
  auto* child = new QWidget;
  child->setFixedHeight(60);
  l->addWidget(child);
  cp.resize(150, 300);
  cp.header_click(&cp);
  EXPECT_TRUE(cp.Collapsed());
  EXPECT_FALSE(cp.autosize());
  cp.header_click(&cp);
  EXPECT_TRUE(cp.autosize());
  EXPECT_EQ(cp.height(), cp.sizeHint().height());
  EXPECT_LT(cp.height(), 300);
}

TEST(Tcp, AutoCloseFoldsAfterLeavingUnlessPinned) {
  Tcp cp(nullptr, "cp_autoclose", "USB adapter info");
  cp.set_collapsspeed(0);
  cp.set_AutoClose(true);
  cp.set_AutoCloseTime(500);
  cp.resize(150, 90);
  cp.collapse();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&cp, &enter);
  EXPECT_FALSE(cp.Collapsed()) << "the mouse entering opens it";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&cp, &leave);
  EXPECT_TRUE(cp.close_timer()->isActive());
  EXPECT_EQ(cp.close_timer()->interval(), 500);
  // Instead of waiting: the timer's timeout folds and stops it.
  QMetaObject::invokeMethod(cp.close_timer(), "timeout");
  EXPECT_TRUE(cp.Collapsed());
  EXPECT_FALSE(cp.close_timer()->isActive());
  // Pinned: the button stays down and leaving starts no timer.
  QApplication::sendEvent(&cp, &enter);
  cp.header_button()->click();
  EXPECT_TRUE(cp.pinned());
  EXPECT_FALSE(cp.Collapsed());
  QApplication::sendEvent(&cp, &leave);
  EXPECT_FALSE(cp.close_timer()->isActive());
}

}  // namespace
}  // namespace orv
