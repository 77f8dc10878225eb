// The measurement series in the real program, driven as students use it: the series window
// opened from the button bar, a point taken after each measurement with the value they typed,
// a value corrected in the table, a point deleted, the series saved and opened again; the
// window comes back at the next start.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include "components/decimal_separator.h"
#include "program_fixture.h"
#include "run/measurement_series.h"
#include "run/review_ring.h"
#include "user_input.h"
#include "windows/measurement/series_window.h"

namespace orv::test {
namespace {

using SeriesInProgram = ProgramTest;

// Double-clicks a cell of the table and types its new text.
void edit_cell(QTableWidget* table, int row, int column, const QString& text) {
  table->scrollToItem(table->item(row, column));  // as the user scrolls to it
  const QPoint at = table->visualItemRect(table->item(row, column)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The cell's editor opens in the table.
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(wait_for([&] {
    for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    return editor != nullptr;
  }));
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QPointer<QLineEdit> open_editor = editor;
  QTest::keyClick(editor, Qt::Key_Return);
  // The table closes the editor; the window takes the edit after that.
  ASSERT_TRUE(wait_for([&] { return !open_editor || !open_editor->isVisible(); }));
  QCoreApplication::processEvents();
}

TEST_F(SeriesInProgram, PointsTakenEditedSavedAndOpenedAgain) {
  start();
  CheckBox* box = main->widgets().series_check;
  ASSERT_TRUE(box->isVisible());
  user_click(box);
  SeriesWindow* w = def->series_window();
  ASSERT_TRUE(wait_for([&] { return w->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

  // Before any measurement there is nothing to take.
  user_click(w->take_point_button);
  ASSERT_FALSE(notifier.boxes.empty());
  EXPECT_NE(notifier.boxes.back().text.find("No measured blocks yet"), std::string::npos);
  EXPECT_TRUE(w->current().points.empty());

  user_type(w->user_caption_edit, "pump setting");
  user_type(w->user_unit_edit, "ml/min");
  user_type(w->seconds_edit, "1");
  const char* settings[] = {"2", "4", "6"};
  std::vector<SeriesPoint> expected;
  for (const char* setting : settings) {
    ASSERT_TRUE(run_measurement([&] {
      if (st().runs < 20) return false;
      main->widgets().start_button->click();
      return true;
    }));
    expected.push_back(point_over_last(rows_over_last(main->run().review_ring(), 1.0), 1.0, 0));
    w->activateWindow();
    user_type(w->user_value_edit, setting);
    user_type(w->note_edit, QStringLiteral("tube A"));
    user_click(w->take_point_button);
  }
  const MeasurementSeries& s = w->current();
  ASSERT_EQ(s.points.size(), 3u);
  ASSERT_EQ(w->table->rowCount(), 3);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s.points[k].user_value, std::stod(settings[k]));
    EXPECT_EQ(s.points[k].note, "tube A");
    EXPECT_EQ(s.points[k].blocks, expected[k].blocks);
    EXPECT_DOUBLE_EQ(s.points[k].value(SeriesQuantity::flow).mean,
                     expected[k].value(SeriesQuantity::flow).mean);
    // The table shows the mean with its spread.
    const QString flow_cell = w->table->item(static_cast<int>(k), 3)->text();
    EXPECT_EQ(flow_cell.toStdString(),
              mean_spread_text(expected[k].value(SeriesQuantity::flow), ui_decimal_separator()));
  }
  EXPECT_EQ(w->table->horizontalHeaderItem(1)->text(), QStringLiteral("pump setting [ml/min]"));
  EXPECT_TRUE(w->fit().valid);
  EXPECT_NE(w->fit_label->text().indexOf(QStringLiteral("volume flow [l/min] = ")), -1)
      << w->fit_label->text().toStdString();

  // A typo corrected in the table, a note changed, then the second point deleted.
  edit_cell(w->table, 2, 1, QStringLiteral("8"));
  EXPECT_EQ(w->current().points[2].user_value, 8);
  edit_cell(w->table, 0, w->table->columnCount() - 1, QStringLiteral("tube B"));
  EXPECT_EQ(w->current().points[0].note, "tube B");
  user_click(w->table->viewport(), w->table->visualItemRect(w->table->item(1, 0)).center());
  user_click(w->delete_button);
  ASSERT_EQ(w->current().points.size(), 2u);
  EXPECT_EQ(w->current().points[1].user_value, 8);
  EXPECT_EQ(w->table->rowCount(), 2);

  // The line through the origin, and the y axis set to f-max.
  user_click(w->origin_check);
  EXPECT_TRUE(w->current().plot.through_origin);
  EXPECT_EQ(w->fit().intercept, 0);

  // Saved, then opened again as a second series.
  const std::string path = dir.file("pump.csv");
  chosen_file = QString::fromStdString(path);
  user_click(w->save_button);
  ASSERT_EQ(requests.back(), FileChoice::series_save);
  MeasurementSeries saved;
  std::string error;
  ASSERT_TRUE(open_series(path, saved, error)) << error;
  ASSERT_EQ(saved.points.size(), 2u);
  EXPECT_EQ(saved.user_caption, "pump setting");
  EXPECT_TRUE(saved.plot.through_origin);
  user_click(w->open_button);
  ASSERT_EQ(requests.back(), FileChoice::series_open);
  ASSERT_EQ(w->all_series().size(), 2u);
  EXPECT_EQ(w->current_index(), 1);
  EXPECT_EQ(w->table->rowCount(), 2);
  EXPECT_EQ(w->series_choice->count(), 2);
  // Back to the first one with the series choice.
  w->series_choice->activated(0);
  EXPECT_EQ(w->current_index(), 0);

  // A file that is not a series: a message, nothing opened.
  spit(dir.file("other.csv"), "a,b\n1,2\n");
  chosen_file = QString::fromStdString(dir.file("other.csv"));
  user_click(w->open_button);
  EXPECT_NE(notifier.boxes.back().text.find("not a measurement series"), std::string::npos);
  EXPECT_EQ(w->all_series().size(), 2u);

  // The export: the table and the fit, for a spreadsheet.
  chosen_file = QString::fromStdString(dir.file("table.csv"));
  user_click(w->export_button);
  ASSERT_EQ(requests.back(), FileChoice::series_export);
  EXPECT_EQ(slurp(dir.file("table.csv")).rfind("point,user_value,", 0), 0u);

  // The window is stored like the other measurement windows: open at the next start.
  finish();
  start();
  EXPECT_TRUE(main->widgets().series_check->isChecked());
  EXPECT_TRUE(def->series_window()->isVisible());
  EXPECT_DOUBLE_EQ(def->series_window()->seconds_edit->value(), 1);
}

}  // namespace
}  // namespace orv::test
