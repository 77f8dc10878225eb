// The program under locales whose decimal separator is no single ASCII character: numbers are
// shown with a point, as the widgets do, never with a NUL byte, and the settings file written
// afterwards still reads as one.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>

#include <fstream>
#include <iterator>

#include "components/controls.h"
#include "components/diagram.h"
#include "measurement_windows_fixture.h"
#include "shell/inifile.h"
#include "windows/dialogs/doppler_params.h"
#include "windows/dialogs/measurement_params.h"
#include "windows/measurement/pulse_window.h"
#include "windows/measurement/series_window.h"

namespace orv::test {
namespace {

class ForeignSeparator : public ProgramTest,
                         public ::testing::WithParamInterface<QLocale::Language> {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(GetParam())); }
  void TearDown() override {
    ProgramTest::TearDown();
    QLocale::setDefault(saved_);
  }

 private:
  QLocale saved_;
};

TEST_P(ForeignSeparator, ValueFieldsShowAPoint) {
  ASSERT_GT(QLocale().decimalPoint().at(0).unicode(), 127) << "a separator outside ASCII";
  start();
  EXPECT_EQ(main->decimal_separator(), '.');
  ASSERT_TRUE(run_measurement([&] {
    if (main->widgets().fmax_field->value_text().isEmpty() || st().runs < 3) return false;
    main->widgets().start_button->click();
    return true;
  }));
  int with_point = 0;
  for (ValueField* sv :
       {main->widgets().angle_field, main->widgets().diameter_field, main->widgets().fmax_field,
        main->widgets().fmean_field, main->widgets().speed_field, main->widgets().flow_field,
        main->widgets().stdev_field, main->widgets().fmax_fmean_field}) {
    const QString text = sv->value_text();
    EXPECT_FALSE(text.contains(QChar(0))) << sv->objectName().toStdString();
    EXPECT_FALSE(text.contains(QLocale().decimalPoint())) << sv->objectName().toStdString();
    with_point += text.contains('.');
  }
  EXPECT_GT(with_point, 0);
}

// Every text of every widget, with the name of the window it stands in.
std::vector<std::pair<std::string, QString>> shown_texts() {
  std::vector<std::pair<std::string, QString>> out;
  for (QWidget* w : QApplication::allWidgets()) {
    const std::string where =
        w->window()->windowTitle().toStdString() + " / " + w->objectName().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) out.emplace_back(where, label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) out.emplace_back(where, edit->text());
    if (auto* table = qobject_cast<QTableWidget*>(w))
      for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
          if (const QTableWidgetItem* item = table->item(r, c))
            out.emplace_back(where, item->text());
    if (w->isWindow()) out.emplace_back(where, w->windowTitle());
  }
  return out;
}

// The bundled recording replayed for 20 s with the section, pulse and spectrogram windows and
// both parameter dialogs open: the indices (PI, RI), the pulse frequency, the spectrogram's
// figures and the dialogs' values are all shown, then stored at the exit.
TEST_P(ForeignSeparator, EveryWindowShowsNoNulAndTheSettingsFileReadsBack) {
  StartupOptions o = options();
  o.with_dialogs = true;
  start(o);
  tick(main->widgets().spectrogram_check);
  tick(main->widgets().section_check);
  tick(main->widgets().pulse_check);
  tick(main->widgets().series_check);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(def->series_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(def->spectrogram_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(def->section_window()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(def->pulse_window()));
  main->widgets().measurement_params_button->click();
  main->widgets().doppler_params_button->click();
  EXPECT_TRUE(def->measurement_params_dialog()->isVisible());
  EXPECT_TRUE(def->doppler_params_dialog()->isVisible());
  const int blocks_20s = static_cast<int>(20000 / st().blocktime_ms);
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < blocks_20s) return false;
    main->widgets().start_button->click();
    return true;
  }));
  // A point of the series: its table, fit text and plot show numbers too.
  QTest::mouseClick(def->series_window()->take_point_button, Qt::LeftButton);
  // The indices were computed, so their texts hold a separator.
  EXPECT_TRUE(def->section_window()->pi_field->value1_text().contains('.'));
  bool series_shows_a_point = false;
  for (const auto& [where, text] : shown_texts())
    series_shows_a_point |= where.rfind("measurement series", 0) == 0 && text.contains('.');
  EXPECT_TRUE(series_shows_a_point);
  EXPECT_TRUE(def->pulse_window()->pulse_field->caption_text().contains('.'));
  int texts = 0;
  for (const auto& [where, text] : shown_texts()) {
    EXPECT_FALSE(text.contains(QChar(0))) << where << ": " << text.toStdString();
    ++texts;
  }
  EXPECT_GT(texts, 100);
  // The diagrams draw their numbers with the same separator.
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* d = qobject_cast<Diagram*>(w)) {
      EXPECT_EQ(d->decimal_separator(), '.') << d->objectName().toStdString();
    }
  }
  finish();

  std::ifstream in(ini, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  IniFile stored(ini);
  EXPECT_EQ(stored.write_problem(), "");
  EXPECT_TRUE(stored.read_string("f_tck", "sv_pi_txt1", "").find('.') != std::string::npos)
      << stored.read_string("f_tck", "sv_pi_txt1", "");
  // The next start reads the file and can save it again.
  notifier.boxes.clear();
  start(o);
  finish();
  for (const auto& box : notifier.boxes)
    EXPECT_EQ(box.text.find("settings"), std::string::npos) << box.text;
}

// Arabic: U+066B; Persian: U+066B as well in some data, U+060C or "/" in others.
INSTANTIATE_TEST_SUITE_P(Locales, ForeignSeparator,
                         ::testing::Values(QLocale::Arabic, QLocale::Persian));

}  // namespace
}  // namespace orv::test
