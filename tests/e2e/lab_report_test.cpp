// File -> "Export report (PDF)..." in the real program: the PDF renders (pdftoppm) and its text
// (pdftotext) holds the parameters and the values the main window showed at the export.
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>
#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <optional>
#include "components/controls.h"
#include "components/decimal_separator.h"
#include "program_fixture.h"
#include "run/review_ring.h"
#include "support/file_size_limit.h"
#include "user_input.h"
#include "windows/dialogs/report_details_dialog.h"
#include "windows/main/velocity_scale.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/series_window.h"
#include "windows/review/lab_report.h"
#include "windows/review/review_controller.h"

namespace orv::test {
namespace {

using LabReportExport = ProgramTest;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST_F(LabReportExport, HoldsTheValuesShownInTheMainWindow) {
  if (std::system("command -v pdftoppm >/dev/null && command -v pdftotext >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  start();
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 15) return false;
    main->widgets().start_button->click();
    return true;
  }));
  const std::string pdf = dir.file("report.pdf");
  chosen_file = QString::fromStdString(pdf);
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::mouseClick(
      main->widgets().menu_bar, Qt::LeftButton, {},
      main->widgets().menu_bar->actionGeometry(main->widgets().file_menu->menuAction()).center());
  ASSERT_TRUE(wait_for([&] { return main->widgets().file_menu->isVisible(); }));
  QAction* item = main->lab_report().export_report_action;
  ASSERT_TRUE(item->isEnabled());
  QTest::mouseClick(main->widgets().file_menu, Qt::LeftButton, {},
                    main->widgets().file_menu->actionGeometry(item).center());
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(pdf); }));
  EXPECT_EQ(requests.back(), FileChoice::report);

  run("pdftoppm -r 40 -png '" + pdf + "' '" + dir.file("page") + "'");
  EXPECT_TRUE(std::filesystem::exists(dir.file("page-1.png")) ||
              std::filesystem::exists(dir.file("page-01.png")));
  std::string text = run("pdftotext -layout '" + pdf + "' -");
  // The text layout joins "fl" and "fi" into ligatures.
  for (const auto& [lig, plain] :
       {std::pair<std::string, std::string>{"\ufb02", "fl"}, {"\ufb01", "fi"}})
    for (size_t at; (at = text.find(lig)) != std::string::npos;)
      text.replace(at, lig.size(), plain);
  EXPECT_NE(text.find("Orvanta \u2013 Doppler flow measurement"), std::string::npos) << text;
  EXPECT_NE(text.find("simul.floraw"), std::string::npos);
  EXPECT_NE(text.find("transmitter frequency [Hz]"), std::string::npos);
  for (const char* row : {"RI (10 s)", "PI (10 s)", "pulse [1/min]"})
    EXPECT_NE(text.find(row), std::string::npos) << row;
  for (ValueField* sv :
       {main->widgets().fmax_field, main->widgets().fmean_field, main->widgets().speed_field,
        main->widgets().flow_field, main->widgets().ri_field}) {
    SCOPED_TRACE(sv->caption_text().toStdString());
    ASSERT_FALSE(sv->value_text().isEmpty());
    EXPECT_NE(text.find(sv->value_text().toStdString()), std::string::npos) << text;
  }
  if (const char* keep = std::getenv("ORVANTA_REPORT_COPY"))
    std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(LabReportExport, HoldsTheSpectrogramAndSectionPicturesWhenTheirWindowsAreOpen) {
  if (std::system("command -v pdftoppm >/dev/null && command -v pdftotext >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  start();
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(main->widgets().section_check),
                             static_cast<QAbstractButton*>(main->widgets().spectrogram_check)})
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(def->section_window()));
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 60) return false;
    main->widgets().start_button->click();
    return true;
  }));
  const LabReport r = main->lab_report().collect();
  // The spectrum, the spectrogram and the section, each drawn from its data: the spectrogram
  // as the picture of its data, the others as lines, with the windows' axis ranges.
  ASSERT_EQ(r.plots.size(), 3u);
  EXPECT_EQ(r.plots[0].title, "spectrum");
  EXPECT_FALSE(r.plots[0].lines.empty());
  EXPECT_TRUE(r.plots[0].image.isNull());
  EXPECT_EQ(r.plots[1].title, "time course");
  EXPECT_FALSE(r.plots[1].image.isNull());
  EXPECT_EQ(r.plots[2].title, "10 sec section");
  EXPECT_TRUE(r.plots[2].image.isNull());
  ASSERT_FALSE(r.plots[2].lines.empty());
  EXPECT_GE(r.plots[2].lines[0].x.size(), 2u);

  const std::string pdf = dir.file("report.pdf");
  ASSERT_TRUE(main->lab_report().export_report(QString::fromStdString(pdf)));
  const std::string text = run("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("time course"), std::string::npos) << text;
  EXPECT_NE(text.find("10 sec section"), std::string::npos) << text;
  // The heart cycles of the last 10 s, one row each (f_sys and f_dia in Hz, RI, PI, length),
  // then their mean and standard deviation.
  const std::vector<CycleValues> cycles =
      time_course_cycle_list(main->run().block_rows().time_course());
  ASSERT_GE(cycles.size(), 2u);
  EXPECT_NE(text.find("Heart cycles"), std::string::npos) << text;
  for (const char* column : {"f_sys [Hz]", "f_dia [Hz]", "RI", "PI", "length [s]"})
    EXPECT_NE(text.find(column), std::string::npos) << column;
  std::vector<double> lengths;
  for (const CycleValues& c : cycles) {
    lengths.push_back(c.length_s);
    const std::string row_start = QString::number(c.f_sys_hz, 'f', 0).toStdString();
    EXPECT_NE(text.find(row_start), std::string::npos) << row_start << "\n" << text;
    EXPECT_NE(text.find(QString::number(c.length_s, 'f', 2).toStdString()), std::string::npos);
  }
  const MeanSd length = mean_sd(lengths.data(), static_cast<int32_t>(lengths.size()));
  const size_t mean_row = text.find("mean");
  ASSERT_NE(mean_row, std::string::npos);
  EXPECT_NE(text.find(QString::number(length.mean, 'f', 2).toStdString(), mean_row),
            std::string::npos)
      << text.substr(mean_row);
  // Still one or two pages.
  const std::string info = run("pdfinfo '" + pdf + "' | grep '^Pages:'");
  EXPECT_TRUE(info.find(" 1\n") != std::string::npos || info.find(" 2\n") != std::string::npos)
      << info;
  if (const char* dir_out = std::getenv("ORVANTA_SHOTS"))
    run("pdftoppm -r 50 -png '" + pdf + "' '" + std::string(dir_out) + "/report_page'");
  // Drawn, not grabbed: the spectrogram's data is the only image in the file.
  if (std::system("command -v pdfimages >/dev/null") == 0) {
    const std::string images = run("pdfimages -list '" + pdf + "' | tail -n +3");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 1) << images;
    EXPECT_EQ(images.find("jpeg"), std::string::npos) << images;
  }
}

// The plots and the cycle table speak the frequency axis' unit: Hz, or cm/s with the velocity
// scale; the cycles' f_sys in cm/s are those in Hz times the axis' factor.
TEST_F(LabReportExport, PlotsAndCycleTableUseTheAxisUnit) {
  if (std::system("command -v pdftotext >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  start();
  QTest::mouseClick(main->widgets().pulse_check, Qt::LeftButton, {},
                    QPoint(8, main->widgets().pulse_check->height() / 2));
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 60) return false;
    main->widgets().start_button->click();
    return true;
  }));
  struct Case {
    bool velocity;
    const char* unit;
    const char* other;
  };
  for (const Case c : {Case{false, "[Hz]", "[cm/s]"}, Case{true, "[cm/s]", "[Hz]"}}) {
    SCOPED_TRACE(c.unit);
    if (main->velocity_scale().velocity_scale_action->isChecked() != c.velocity)
      main->velocity_scale().velocity_scale_action->trigger();
    const LabReport r = main->lab_report().collect();
    ASSERT_FALSE(r.cycles.empty());
    const std::string pdf = dir.file(c.velocity ? "cm.pdf" : "hz.pdf");
    ASSERT_TRUE(main->lab_report().export_report(QString::fromStdString(pdf)));
    const std::string text = run("pdftotext -layout '" + pdf + "' -");
    if (const char* dir_out = std::getenv("ORVANTA_SHOTS"))
      run("pdftoppm -r 60 -png '" + pdf + "' '" + std::string(dir_out) + "/units_" +
          (c.velocity ? "cm_s" : "hz") + "'");
    for (const std::string column : {"f_sys ", "f_dia "}) {
      EXPECT_NE(text.find(column + c.unit), std::string::npos) << text;
      EXPECT_EQ(text.find(column + c.other), std::string::npos) << text;
    }
    // The spectrum's frequency axis and the section's course, in the same unit.
    const size_t spectrum = text.find("spectrum"), pulse = text.find("pulse spectrum");
    EXPECT_NE(spectrum, std::string::npos) << text;
    EXPECT_NE(pulse, std::string::npos) << text;
    // The f-max field's value in the axis unit.
    const double fmax_hz = main->widgets().fmax_field->value_text().toDouble();
    if (c.velocity) {
      EXPECT_NE(text.find("velocity [cm/s]"), std::string::npos) << text;
      EXPECT_NE(text.find("f-max [cm/s]"), std::string::npos) << text;
      EXPECT_NE(text.find(QString::number(fmax_hz * r.axis_per_hz, 'f', 1).toStdString()),
                std::string::npos)
          << text;
      const double sys_cm_s = r.cycles[0].f_sys_hz * r.axis_per_hz;
      EXPECT_GT(r.axis_per_hz, 0);
      EXPECT_NE(r.axis_per_hz, 1);
      EXPECT_NE(text.find(QString::number(sys_cm_s, 'f', 1).toStdString()), std::string::npos)
          << sys_cm_s << "\n"
          << text;
    } else {
      EXPECT_EQ(r.axis_per_hz, 1);
      EXPECT_NE(text.find("frequency [Hz]"), std::string::npos) << text;
      EXPECT_NE(text.find("f-max [Hz]"), std::string::npos) << text;
      EXPECT_NE(text.find(QString::number(r.cycles[0].f_sys_hz, 'f', 0).toStdString()),
                std::string::npos);
    }
  }
}

// A report made while reviewing a kept block says which block and time its values are of, and
// that the indices are the run's last 10 seconds; the live report says nothing of the kind.
TEST_F(LabReportExport, SaysWhichBlockAReviewedReportShows) {
  if (std::system("command -v pdftotext >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  start();
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 15) return false;
    user_click(main->widgets().start_button);  // stop
    return true;
  }));
  const std::string live_pdf = dir.file("live.pdf");
  ASSERT_TRUE(main->lab_report().export_report(QString::fromStdString(live_pdf)));
  const std::string live = run("pdftotext -layout '" + live_pdf + "' -");
  EXPECT_EQ(live.find("reviewed"), std::string::npos) << live;
  EXPECT_NE(live.find("RI (10 s)"), std::string::npos) << live;

  ReviewController& review = main->review();
  user_click(review.review_first_button);
  user_click(review.review_forward_button);
  ASSERT_TRUE(review.active());
  const QString t = QString::number(main->run().review_ring().entry(1).time_s, 'f', 2);
  const std::string pdf = dir.file("reviewed.pdf");
  ASSERT_TRUE(main->lab_report().export_report(QString::fromStdString(pdf)));
  const std::string text = run("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("Values of the reviewed block 2 of 15, at " + t.toStdString() + " s"),
            std::string::npos)
      << text;
  for (const char* row : {"RI (last 10 s of the run)", "PI (last 10 s of the run)"})
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
  EXPECT_NE(text.find(main->widgets().fmax_field->value_text().toStdString()), std::string::npos);
}

// pdftotext's text with the ligatures undone.
std::string pdf_text(const std::string& pdf) {
  std::string text = run("pdftotext -layout '" + pdf + "' -");
  for (const auto& [lig, plain] :
       {std::pair<std::string, std::string>{"\ufb02", "fl"}, {"\ufb01", "fi"}})
    for (size_t at; (at = text.find(lig)) != std::string::npos;)
      text.replace(at, lig.size(), plain);
  return text;
}

TEST_F(LabReportExport, HoldsTheSeriesTableItsFitAndPageNumbers) {
  if (std::system("command -v pdftoppm >/dev/null && command -v pdftotext >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  start();
  user_click(main->widgets().series_check);
  SeriesWindow* w = def->series_window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  user_type(w->user_caption_edit, "pump setting");
  user_type(w->user_unit_edit, "ml/min");
  for (const char* setting : {"10", "20", "30"}) {
    ASSERT_TRUE(run_measurement([&] {
      if (st().runs < 15) return false;
      main->widgets().start_button->click();
      return true;
    }));
    user_type(w->user_value_edit, setting);
    user_click(w->take_point_button);
  }
  ASSERT_EQ(w->current().points.size(), 3u);

  const std::string pdf = dir.file("report.pdf");
  chosen_file = QString::fromStdString(pdf);
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::mouseClick(
      main->widgets().menu_bar, Qt::LeftButton, {},
      main->widgets().menu_bar->actionGeometry(main->widgets().file_menu->menuAction()).center());
  ASSERT_TRUE(wait_for([&] { return main->widgets().file_menu->isVisible(); }));
  QAction* item = main->lab_report().export_report_action;
  QTest::mouseClick(main->widgets().file_menu, Qt::LeftButton, {},
                    main->widgets().file_menu->actionGeometry(item).center());
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(pdf); }));
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Measurement series: series 1"), std::string::npos) << text;
  EXPECT_NE(text.find("pump setting"), std::string::npos) << text;
  EXPECT_NE(text.find("[ml/min]"), std::string::npos) << text;
  // Every point's user value and its flow with the spread, and the fit with its uncertainties.
  const char sep = ui_decimal_separator();
  for (const SeriesPoint& p : w->current().points) {
    const MeanSd& flow = p.value(SeriesQuantity::flow);
    EXPECT_NE(text.find(series_value_text(flow.mean, sep)), std::string::npos) << text;
    EXPECT_NE(text.find("\u00b1 " + series_value_text(flow.sd, sep)), std::string::npos) << text;
  }
  for (const char* unit : {"[cm/s]", "[l/min]", "[Hz]", "[1/min]"})
    EXPECT_NE(text.find(unit), std::string::npos) << unit;
  const LineFit f = w->fit();
  ASSERT_TRUE(f.valid);
  EXPECT_NE(text.find("slope " + series_value_text(f.slope, sep) + " \u00b1 " +
                      series_value_text(f.slope_se, sep)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("R\u00b2 = " + series_value_text(f.r2, sep) + ", n = 3"), std::string::npos)
      << text;
  const std::string info = run("pdfinfo '" + pdf + "' | grep '^Pages:'");
  const int pages = std::atoi(info.substr(info.find(':') + 1).c_str());
  ASSERT_GE(pages, 1);
  for (int i = 1; i <= pages; ++i)
    EXPECT_NE(text.find("page " + std::to_string(i) + " of " + std::to_string(pages)),
              std::string::npos)
        << i;
  run("pdftoppm -r 40 -png '" + pdf + "' '" + dir.file("page") + "'");
  if (const char* dir_out = std::getenv("ORVANTA_SHOTS"))
    run("pdftoppm -r 70 -png '" + pdf + "' '" + std::string(dir_out) + "/series_report'");
}

// Opens File -> "Report details..." with the mouse.
ReportDetailsDialog* open_details(MainWindow* main) {
  main->activateWindow();
  if (!QTest::qWaitForWindowActive(main)) return nullptr;
  QTest::mouseClick(
      main->widgets().menu_bar, Qt::LeftButton, {},
      main->widgets().menu_bar->actionGeometry(main->widgets().file_menu->menuAction()).center());
  if (!wait_for([&] { return main->widgets().file_menu->isVisible(); })) return nullptr;
  QAction* item = main->lab_report().details_action;
  QTest::mouseClick(main->widgets().file_menu, Qt::LeftButton, {},
                    main->widgets().file_menu->actionGeometry(item).center());
  ReportDetailsDialog* d = main->lab_report().details_dialog;
  if (!d || !wait_for([&] { return d->isVisible(); })) return nullptr;
  return QTest::qWaitForWindowExposed(d) ? d : nullptr;
}

TEST_F(LabReportExport, TheHeaderCarriesTheDetailsTheDialogRemembers) {
  if (std::system("command -v pdftotext >/dev/null") != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  start();
  ReportDetailsDialog* d = open_details(main);
  ASSERT_NE(d, nullptr);
  user_type(d->names_edit, "Anna Berg, Ben Ortiz");
  user_type(d->group_edit, "Tuesday 3");
  user_type(d->experiment_edit, "flow against pump setting");
  user_click(d->ok_button);
  ASSERT_TRUE(wait_for([&] { return !d->isVisible(); }));
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 10) return false;
    main->widgets().start_button->click();
    return true;
  }));
  const std::string pdf = dir.file("report.pdf");
  ASSERT_TRUE(main->lab_report().export_report(QString::fromStdString(pdf)));
  const std::string text = pdf_text(pdf);
  for (const char* line :
       {"Names: Anna Berg, Ben Ortiz", "Group: Tuesday 3", "Experiment: flow against pump setting"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // The next start offers them again; Cancel keeps them.
  finish();
  start();
  d = open_details(main);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->names_edit->text(), QStringLiteral("Anna Berg, Ben Ortiz"));
  EXPECT_EQ(d->group_edit->text(), QStringLiteral("Tuesday 3"));
  user_click(d->group_edit);  // typed without Enter (Enter is OK), then Cancel
  user_key(d->group_edit, Qt::Key_A, Qt::ControlModifier);
  user_keys(d->group_edit, "changed");
  user_click(d->cancel_button);
  ASSERT_TRUE(wait_for([&] { return !d->isVisible(); }));
  EXPECT_EQ(stored_report_details().group, QStringLiteral("Tuesday 3"));
}

// Whatever stands at the chosen path is kept when the report cannot be written there, and the
// message says why.
TEST_F(LabReportExport, AnUnwritablePathKeepsWhatStoodThereAndSaysWhy) {
  start();
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 10) return false;
    main->widgets().start_button->click();
    return true;
  }));
  const std::string old_text = "last week's report\n";
  struct Case {
    const char* what;
    std::function<std::string()> make;  // returns the path
    const char* reason;
    bool full_disk = false;
  } cases[] = {
      {"read-only file",
       [&] {
         const std::string p = dir.file("ro.pdf");
         spit(p, old_text);
         ::chmod(p.c_str(), 0444);
         return p;
       },
       "read-only"},
      {"folder",
       [&] {
         const std::string p = dir.file("folder.pdf");
         std::filesystem::create_directory(p);
         return p;
       },
       "folder"},
      {"device that refuses writes", [] { return std::string("/dev/full"); }, "device"},
      {"full disk",
       [&] {
         const std::string p = dir.file("full.pdf");
         spit(p, old_text);
         return p;
       },
       "cannot write", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    const size_t boxes = notifier.boxes.size();
    bool written;
    {
      std::optional<FileSizeLimit> limit;
      if (c.full_disk) limit.emplace(2000);
      written = main->lab_report().export_report(QString::fromStdString(path));
    }
    EXPECT_FALSE(written);
    ASSERT_EQ(notifier.boxes.size(), boxes + 1);
    EXPECT_NE(notifier.boxes.back().text.find(c.reason), std::string::npos)
        << notifier.boxes.back().text;
    if (std::filesystem::is_regular_file(path)) {
      EXPECT_EQ(slurp(path), old_text);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.pdf")));
}

}  // namespace
}  // namespace orv::test
