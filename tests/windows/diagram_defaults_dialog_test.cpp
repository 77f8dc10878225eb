// The diagram defaults dialog as a user reaches it: Ctrl + right click in a navigator diagram's
// data box, clicks on its choices, "close"; the caller's bars, keys and line styles afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "components/collapse_panel.h"
#include "components/diaxn.h"
#include "components/valuewins.h"
#include "dialog_test_support.h"
#include "shell/inifile.h"
#include "windows/diagram_defaults_dialog.h"

namespace orv {
namespace {

class DiagramDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    form.setObjectName("f_tck");
    form.resize(500, 350);
    dia = new TDiaxn(&form);
    dia->setObjectName("pia");
    dia->setGeometry(0, 0, 500, 350);
    for (int s = 1; s <= 10; ++s) dia->Daten(s).set_lineStyle(Tlinienstyle::Linie);
    Tdiaxn_n0::set_defaults_dialog(diagram_defaults_dialog([this] { return koenner; }, nullptr));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    dia->draw_now();
  }
  void TearDown() override { Tdiaxn_n0::set_defaults_dialog(nullptr); }

  // Ctrl + right click in the data box; `in_dialog` runs on the open dialog.
  void open_dialog(const std::function<void(Tf_diadef&)>& in_dialog) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<Tf_diadef*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr) << "no dialog open";
      ran = true;
      in_dialog(*dlg);
      if (dlg->isVisible()) dlg->close();
    });
    const DRect& db = dia->placement().databox;
    QTest::mouseClick(dia->drawing_area(), Qt::RightButton, Qt::ControlModifier,
                      QPoint(db.left + 30, db.top + 30));
    EXPECT_TRUE(ran);
  }
  // A click on the item's round indicator (a radio button reacts on its indicator and text).
  static void pick(Trg* rg, int item) {
    QRadioButton* b = rg->button(item);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  }

  test::ScopedSettingsFile ini;
  bool koenner = false;
  QWidget form;
  TDiaxn* dia = nullptr;
};

TEST_F(DiagramDefaults, PreselectsTheTemplateNotTheCaller) {
  dia->set_navx_align(TAlign::alTop);
  open_dialog([](Tf_diadef& d) {
    EXPECT_EQ(d.windowTitle(), "diagram definitions");
    EXPECT_EQ(d.l_info->text(),
              "following properties are valid for all diagrams starting program next time:");
    EXPECT_FALSE(d.rg_linestyle->isVisible()) << "line styles are for experts";
    EXPECT_FALSE(d.dia_dummy->isVisible());
    EXPECT_EQ(d.rg_navxalign->itemindex(), 0);  // "bottom", the template's
    EXPECT_EQ(d.rg_navyalign->itemindex(), 1);  // "right"
    QTest::mouseClick(d.b_close, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(dia->navx_align(), TAlign::alBottom);
  EXPECT_EQ(dia->navy_align(), TAlign::alRight);
  // Outside expert mode no style is chosen: the series keep theirs.
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(dia->Daten(s).lineStyle(), Tlinienstyle::Linie);
}

TEST_F(DiagramDefaults, TopAndLeftMoveTheBarsAtOnceAndAreStored) {
  open_dialog([](Tf_diadef& d) {
    pick(d.rg_navxalign, 1);
    pick(d.rg_navyalign, 0);
    QTest::mouseClick(d.b_close, Qt::LeftButton);
  });
  EXPECT_EQ(dia->navx_align(), TAlign::alTop);
  EXPECT_EQ(dia->navy_align(), TAlign::alLeft);
  EXPECT_EQ(dia->navx().geometry().top(), 0);
  EXPECT_EQ(dia->navy().geometry().left(), 0);
  flush_settings();  // the store in memory goes to the file at exit
  TNwmeminifile file(ini.path());
  EXPECT_EQ(file.ReadString("f_tck", "pia_navx-align", ""), "alTop");
  EXPECT_EQ(file.ReadString("f_tck", "pia_navy-align", ""), "alLeft");
  // The dialog never writes the template's own keys.
  EXPECT_EQ(file.ReadString("f_diadef", "dia_dummy_navx-align", "none"), "none");
}

TEST_F(DiagramDefaults, TheTemplateStartsFromItsOwnKeys) {
  {
    TNwmeminifile file(ini.path());
    file.WriteString("f_diadef", "dia_dummy_navx-align", "alTop");
    file.WriteString("f_diadef", "dia_dummy_navy-align", "alLeft");
    file.UpdateFile();
  }
  reset_settings();
  use_settings_file(ini.path());
  open_dialog([](Tf_diadef& d) {
    EXPECT_EQ(d.rg_navxalign->itemindex(), 1);
    EXPECT_EQ(d.rg_navyalign->itemindex(), 0);
  });
  EXPECT_EQ(dia->navx_align(), TAlign::alTop);  // closed from the title bar: applied too
  EXPECT_EQ(dia->navy_align(), TAlign::alLeft);
}

TEST_F(DiagramDefaults, ExpertsChooseTheLineStyleOfAllSeries) {
  koenner = true;
  const Tlinienstyle styles[] = {Tlinienstyle::Linie, Tlinienstyle::Punkt, Tlinienstyle::LuP};
  for (int item : {1, 2, 0}) {
    open_dialog([item](Tf_diadef& d) {
      EXPECT_TRUE(d.rg_linestyle->isVisible());
      EXPECT_EQ(d.rg_linestyle->itemindex(), -1) << "no style selected when it opens";
      pick(d.rg_linestyle, item);
      QTest::mouseClick(d.b_close, Qt::LeftButton);
    });
    for (int s = 1; s <= 10; ++s) EXPECT_EQ(dia->Daten(s).lineStyle(), styles[item]) << item;
  }
  // Closed without a choice: the styles stay.
  open_dialog([](Tf_diadef& d) { QTest::mouseClick(d.b_close, Qt::LeftButton); });
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(dia->Daten(s).lineStyle(), Tlinienstyle::Linie);
}

}  // namespace
}  // namespace orv
