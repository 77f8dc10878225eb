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
#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "shell/inifile.h"
#include "windows/dialog_test_support.h"
#include "windows/dialogs/diagram_defaults_dialog.h"

namespace orv {
namespace {

class DiagramDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    form.setObjectName("f_tck");
    form.resize(500, 350);
    diagram = new NavigatingDiagram(&form);
    diagram->setObjectName("pia");
    diagram->setGeometry(0, 0, 500, 350);
    for (int s = 0; s < 10; ++s) diagram->series_at(s).set_line_style(LineStyle::line);
    NavigatingDiagram::set_defaults_dialog(
        diagram_defaults_dialog([this] { return expert_mode; }, nullptr));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    diagram->draw_now();
  }
  void TearDown() override { NavigatingDiagram::set_defaults_dialog(nullptr); }

  // Ctrl + right click in the data box; `in_dialog` runs on the open dialog.
  void open_dialog(const std::function<void(DiagramDefinitionsDialog&)>& in_dialog) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<DiagramDefinitionsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr) << "no dialog open";
      ran = true;
      in_dialog(*dlg);
      if (dlg->isVisible()) dlg->close();
    });
    const DRect& db = diagram->placement().databox;
    QTest::mouseClick(diagram->drawing_area(), Qt::RightButton, Qt::ControlModifier,
                      QPoint(db.left + 30, db.top + 30));
    EXPECT_TRUE(ran);
  }
  // A click on the item's round indicator (a radio button reacts on its indicator and text).
  static void pick(RadioGroup* rg, int item) {
    QRadioButton* b = rg->button(item);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  }

  test::ScopedSettingsFile ini;
  bool expert_mode = false;
  QWidget form;
  NavigatingDiagram* diagram = nullptr;
};

TEST_F(DiagramDefaults, PreselectsTheTemplateNotTheCaller) {
  diagram->set_navx_align(ControlAlign::top);
  open_dialog([](DiagramDefinitionsDialog& d) {
    EXPECT_EQ(d.windowTitle(), "diagram definitions");
    EXPECT_EQ(d.info_label->text(),
              "following properties are valid for all diagrams starting program next time:");
    EXPECT_FALSE(d.line_style_choice->isVisible()) << "line styles are for experts";
    EXPECT_FALSE(d.template_plot->isVisible());
    EXPECT_EQ(d.x_nav_align_choice->item_index(), 0);  // "bottom", the template's
    EXPECT_EQ(d.y_nav_align_choice->item_index(), 1);  // "right"
    QTest::mouseClick(d.close_button, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  // Closed without a change: the caller keeps its own bars and nothing is written for it.
  EXPECT_EQ(diagram->navx_align(), ControlAlign::top);
  EXPECT_EQ(diagram->navy_align(), ControlAlign::right);
  // Outside expert mode no style is chosen: the series keep theirs.
  for (int s = 0; s < 10; ++s) EXPECT_EQ(diagram->series_at(s).line_style(), LineStyle::line);
  flush_settings();
  IniFile file(ini.path());
  EXPECT_EQ(file.read_string("f_tck", "pia_navx-align", "none"), "none");
}

TEST_F(DiagramDefaults, TopAndLeftMoveTheBarsAtOnceAndAreStored) {
  open_dialog([](DiagramDefinitionsDialog& d) {
    pick(d.x_nav_align_choice, 1);
    pick(d.y_nav_align_choice, 0);
    QTest::mouseClick(d.close_button, Qt::LeftButton);
  });
  EXPECT_EQ(diagram->navx_align(), ControlAlign::top);
  EXPECT_EQ(diagram->navy_align(), ControlAlign::left);
  EXPECT_EQ(diagram->navx().geometry().top(), 0);
  EXPECT_EQ(diagram->navy().geometry().left(), 0);
  flush_settings();  // the store in memory goes to the file at exit
  IniFile file(ini.path());
  EXPECT_EQ(file.read_string("f_tck", "pia_navx-align", ""), "alTop");
  EXPECT_EQ(file.read_string("f_tck", "pia_navy-align", ""), "alLeft");
  // The dialog never writes the template's own keys.
  EXPECT_EQ(file.read_string("f_diadef", "dia_dummy_navx-align", "none"), "none");
}

TEST_F(DiagramDefaults, TheTemplateStartsFromItsOwnKeys) {
  {
    IniFile file(ini.path());
    file.write_string("f_diadef", "dia_dummy_navx-align", "alTop");
    file.write_string("f_diadef", "dia_dummy_navy-align", "alLeft");
    file.update_file();
  }
  reset_settings();
  use_settings_file(ini.path());
  open_dialog([](DiagramDefinitionsDialog& d) {
    EXPECT_EQ(d.x_nav_align_choice->item_index(), 1);
    EXPECT_EQ(d.y_nav_align_choice->item_index(), 0);
  });
  // Closed from the title bar without a click: the caller keeps its bars.
  EXPECT_EQ(diagram->navx_align(), ControlAlign::bottom);
  EXPECT_EQ(diagram->navy_align(), ControlAlign::right);
  // Picked again after trying the others, the template's alignments move the caller's bars.
  open_dialog([](DiagramDefinitionsDialog& d) {
    pick(d.x_nav_align_choice, 0);
    pick(d.x_nav_align_choice, 1);
    pick(d.y_nav_align_choice, 1);
    pick(d.y_nav_align_choice, 0);
  });
  EXPECT_EQ(diagram->navx_align(), ControlAlign::top);
  EXPECT_EQ(diagram->navy_align(), ControlAlign::left);
}

TEST_F(DiagramDefaults, ExpertsChooseTheLineStyleOfAllSeries) {
  expert_mode = true;
  const LineStyle styles[] = {LineStyle::line, LineStyle::points, LineStyle::line_and_points};
  for (int item : {1, 2, 0}) {
    open_dialog([item](DiagramDefinitionsDialog& d) {
      EXPECT_TRUE(d.line_style_choice->isVisible());
      EXPECT_EQ(d.line_style_choice->item_index(), -1) << "no style selected when it opens";
      pick(d.line_style_choice, item);
      QTest::mouseClick(d.close_button, Qt::LeftButton);
    });
    for (int s = 0; s < 10; ++s)
      EXPECT_EQ(diagram->series_at(s).line_style(), styles[item]) << item;
  }
  // Closed without a choice: the styles stay.
  open_dialog(
      [](DiagramDefinitionsDialog& d) { QTest::mouseClick(d.close_button, Qt::LeftButton); });
  for (int s = 0; s < 10; ++s) EXPECT_EQ(diagram->series_at(s).line_style(), LineStyle::line);
}

}  // namespace
}  // namespace orv
