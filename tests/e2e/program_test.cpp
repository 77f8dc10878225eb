// The program as a lab uses it: start-up in simulation, a measurement with pause, continue and
// stop, the exports, expert mode, closing, and the settings kept from one start to the next.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "analysis/analysis_params.h"
#include "components/choice_controls.h"
#include "components/number_edit.h"
#include "orvanta_version.h"
#include "program_fixture.h"
#include "shell/inifile.h"
#include "support/file_size_limit.h"
#include "user_input.h"
#include "windows/common/jpeg_file.h"
#include "windows/common/logo.h"
#include "windows/review/lab_report.h"
#include "windows/review/time_course_export.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using ProgramStart = ProgramTest;

TEST_F(ProgramStart, WithoutDeviceWarnsAndSimulates) {
  start();
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::warning);
  EXPECT_EQ(notifier.boxes[0].text, "no connection to device,\rswitched to simulation!");
  EXPECT_TRUE(st().simulation);
  EXPECT_EQ(st().brand, 2);
  // The message window showed the start and its progress, and is closed again.
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown[0].caption, "message");
  EXPECT_EQ(messages.shown[0].text, "system starting");
  ASSERT_FALSE(messages.progress.empty());
  EXPECT_EQ(messages.progress.front().part, 10);
  EXPECT_EQ(messages.progress.back().part, 95);
  EXPECT_FALSE(messages.visible);
  // The state display: idle, simulation shown in red, exports disabled.
  EXPECT_EQ(main->windowTitle(), "Orvanta");
  EXPECT_EQ(main->widgets().start_button->text(), "start");
  // The language sets the file menu and its exit item; the exit button keeps "exit".
  EXPECT_EQ(main->widgets().file_menu->title(), "&File");
  EXPECT_EQ(main->widgets().exit_action->text(), "Exit");
  EXPECT_EQ(main->widgets().exit_button->text(), "exit");
  EXPECT_FALSE(main->widgets().pause_button->isVisible());
  EXPECT_EQ(main->widgets().data_transfer_field->value1_text(), "Simulation");
  EXPECT_FALSE(main->widgets().export_jpg_button->isEnabled());
  EXPECT_FALSE(main->widgets().export_ascii_button->isEnabled());
  EXPECT_FALSE(main->widgets().status_bar->isVisible());
  EXPECT_EQ(settings().simulation_path, "simul.floraw");
  EXPECT_EQ(settings().simulation_filter, "*.floraw|*.floraw|*.*raw|*.*raw|");
}

TEST_F(ProgramStart, MeasuresPausesContinuesAndStops) {
  start();
  // Values appear with the first blocks: the median windows fill from the first one.
  int passes = 0;
  ASSERT_TRUE(run_measurement([&] {
    ++passes;
    if (main->widgets().fmax_field->value_text().isEmpty()) {
      EXPECT_LT(passes, 12) << "no values after a second of blocks";
      return false;
    }
    EXPECT_EQ(main->widgets().start_button->text(), "stop");
    EXPECT_TRUE(main->widgets().pause_button->isVisible());
    EXPECT_EQ(main->widgets().status_panel[0]->text(), "Status: Running Simulation");
    EXPECT_FALSE(main->widgets().data_transfer_field->isEnabled());
    EXPECT_FALSE(main->widgets().exit_button->isEnabled());
    main->widgets().pause_button->click();  // pause
    return true;
  }));
  EXPECT_TRUE(st().running);
  EXPECT_TRUE(st().paused);
  EXPECT_TRUE(st().have_data);
  EXPECT_EQ(main->widgets().pause_button->text(), "continue");
  EXPECT_EQ(main->widgets().status_panel[0]->text(), "Status: Stopped");
  EXPECT_FALSE(main->widgets().fmean_field->value_text().isEmpty());
  EXPECT_GT(st().fmax_hz, st().fmean_hz);
  const int runs_at_pause = st().runs;
  EXPECT_EQ(st().runs_lost, 0);

  // Continue: the runs go on from where they paused; closing is refused meanwhile; stop.
  bool close_tried = false;
  ASSERT_TRUE(run_measurement(
      [&] {
        if (st().runs < runs_at_pause + 3) return false;
        main->close();
        close_tried = true;
        EXPECT_TRUE(main->isVisible()) << "the window closed while measuring";
        main->widgets().start_button->click();  // stop
        return true;
      },
      main->widgets().pause_button));
  EXPECT_TRUE(close_tried);
  EXPECT_FALSE(st().running);
  EXPECT_TRUE(st().have_data);
  EXPECT_GE(st().runs, runs_at_pause + 3);
  EXPECT_EQ(main->widgets().start_button->text(), "start");
  EXPECT_EQ(main->widgets().status_panel[0]->text(), "Status: offline");
  EXPECT_TRUE(main->widgets().export_jpg_button->isEnabled());
  EXPECT_TRUE(main->widgets().export_ascii_button->isEnabled());
  EXPECT_TRUE(main->isVisible());
  // Only the start-up warning: no error during the run.
  EXPECT_EQ(notifier.boxes.size(), 1u);
}

TEST_F(ProgramStart, ExportsAsciiAndPictures) {
  start();
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 3) return false;
    main->widgets().start_button->click();
    return true;
  }));
  // ASCII: the header and one line per raw-plot point, each ending in a single CR.
  const std::string ascii = dir.file("export/block.txt");
  fs::create_directories(dir.file("export"));
  chosen_file = QString::fromStdString(ascii);
  main->on_export_ascii_clicked();
  const std::string text = slurp(ascii);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const auto lines = std::count(text.begin(), text.end(), '\r');
  EXPECT_EQ(lines, main->widgets().raw_signal_plot->series_at(0).point_count() + 1);
  EXPECT_EQ(text.back(), '\r');
  EXPECT_EQ(text.substr(0, 15), "time\treal\timag\r");
  EXPECT_EQ(settings().export_folder, dir.file("export") + "/");

  // Pictures: only the main window is visible, so exactly one file, of the window's size.
  chosen_file = QString::fromStdString(dir.file("export/run1.jpg"));
  main->on_export_jpg_clicked();
  const std::string jpg = dir.file("export/run1_Orvanta.jpg");
  int w = 0, h = 0;
  ASSERT_TRUE(decode_jpeg_size(jpg, w, h));
  EXPECT_EQ(w, main->width());
  EXPECT_EQ(h, main->height());
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.file("export")))
    files += e.path().extension() == ".jpg";
  EXPECT_EQ(files, 1);
  // Ctrl+S is the same export (the menu item lives in the expert menu, the key works always).
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  const std::string by_key = dir.file("export/by_key.txt");
  chosen_file = QString::fromStdString(by_key);
  QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(slurp(by_key), text);
  // A file that cannot be created: nothing is written, silently.
  chosen_file = QString::fromStdString(dir.file("no/such/folder/block.txt"));
  main->on_export_ascii_clicked();
  EXPECT_FALSE(fs::exists(dir.file("no/such/folder/block.txt")));
  // Cancelled choices write nothing.
  chosen_file.clear();
  main->on_export_jpg_clicked();
  main->on_export_ascii_clicked();
  EXPECT_EQ(notifier.boxes.size(), 1u);
  // The folder of a file that could not be created still becomes the export folder; a write
  // error shows its message and stops the export before that.
  EXPECT_EQ(settings().export_folder, dir.file("no/such/folder") + "/");
  if (!fs::exists("/dev/full")) return;  // the device that fails every write
  chosen_file = QStringLiteral("/dev/full");
  main->on_export_ascii_clicked();
  ASSERT_EQ(notifier.boxes.size(), 2u);
  EXPECT_EQ(notifier.boxes[1].icon, MsgIcon::error);
  EXPECT_EQ(settings().export_folder, dir.file("no/such/folder") + "/");
}

TEST_F(ProgramStart, ExpertModeWithCtrlAltT) {
  start();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(st().expert_mode);
  EXPECT_TRUE(main->widgets().expert_menu->menuAction()->isVisible());
  EXPECT_TRUE(main->widgets().doppler_params_button->isVisible());
  EXPECT_TRUE(main->widgets().fmean_manual_edit->isVisible());
  // While running in expert mode the status bar and the rawsave button show; the spectrum
  // plot shows the cumulative curve and the side maxima in its y label.
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 2) return false;
    EXPECT_TRUE(main->widgets().status_bar->isVisible());
    EXPECT_TRUE(main->widgets().raw_save_button->isVisible());
    EXPECT_TRUE(main->widgets().spectrum_plot->series_at(9).visible());
    EXPECT_FALSE(main->widgets().spectrum_plot->series_at(0).visible());
    EXPECT_NE(main->widgets().spectrum_plot->y_axis().label().find(" / "), std::string::npos);
    EXPECT_NE(main->widgets().status_panel[2]->text().indexOf("Runs: "), -1);
    // Every status text is shown in full; the last panel reaches the right edge.
    for (QLabel* panel : main->widgets().status_panel)
      EXPECT_GE(panel->contentsRect().width(),
                panel->fontMetrics().horizontalAdvance(panel->text()))
          << panel->text().toStdString();
    EXPECT_EQ(main->widgets().status_panel[0]->text(), "Status: Running Simulation");
    EXPECT_GE(main->widgets().status_panel[6]->geometry().right(),
              main->widgets().status_bar->width() - 30);
    main->widgets().start_button->click();
    return true;
  }));
  // The captions of the number edits are not cut either.
  for (NumberEdit* ev : {main->widgets().fmean_manual_edit, main->widgets().smoothing_points_edit})
    EXPECT_GE(ev->label()->width(), ev->label()->fontMetrics().horizontalAdvance(ev->text()))
        << ev->text().toStdString();
  // The manual f-mean replaces the median shown.
  main->widgets().fmean_manual_edit->set_value(1234);
  EXPECT_EQ(st().win_fmean.median, 1234);
  EXPECT_EQ(main->widgets().fmean_field->value_text(), "1234");
  QTest::keyClick(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(st().expert_mode);
  EXPECT_FALSE(main->widgets().expert_menu->menuAction()->isVisible());
  EXPECT_FALSE(main->widgets().doppler_params_button->isVisible());
  EXPECT_FALSE(main->widgets().fmean_manual_edit->isVisible());
}

TEST_F(ProgramStart, LogoClockAndCalculatedValues) {
  start();
  // The raw plot takes half of the plot area, the spectrum the rest.
  EXPECT_EQ(main->widgets().raw_signal_plot->width(), main->widgets().plots_panel->width() / 2);
  EXPECT_EQ(main->widgets().spectrum_plot->x(), main->widgets().raw_signal_plot->width());
  EXPECT_EQ(main->widgets().spectrum_plot->width(),
            main->widgets().plots_panel->width() - main->widgets().raw_signal_plot->width());
  const int full = main->widgets().bottom_panel->height();
  QTest::mouseClick(main->widgets().measured_values_label, Qt::RightButton, Qt::ControlModifier);
  EXPECT_FALSE(main->widgets().calculated_values_panel->isVisible());
  EXPECT_LT(main->widgets().bottom_panel->height(), full);
  QTest::mouseClick(main->widgets().measured_values_label, Qt::RightButton, Qt::ControlModifier);
  EXPECT_TRUE(main->widgets().calculated_values_panel->isVisible());
  EXPECT_EQ(main->widgets().bottom_panel->height(), full);

  QTest::mouseClick(main->widgets().logo_picture, Qt::RightButton);
  EXPECT_FALSE(main->widgets().logo_picture->isVisible());
  EXPECT_TRUE(main->widgets().clock_label->isVisible());
  EXPECT_TRUE(main->clock_running());
  EXPECT_FALSE(main->widgets().clock_label->text().isEmpty());
  QTest::mouseClick(main->widgets().clock_label, Qt::LeftButton);
  EXPECT_TRUE(main->widgets().logo_picture->isVisible());
  EXPECT_FALSE(main->widgets().clock_label->isVisible());
  EXPECT_FALSE(main->clock_running());
}

TEST_F(ProgramStart, ValueCaptionsStayWholeOnANarrowScreen) {
  start();
  main->widgets().fixed_position_check->setChecked(
      false);  // free position: the window keeps the width it gets
  for (int width : {1280, 1024}) {
    main->resize(width, 600);
    ASSERT_TRUE(wait_for([&] { return main->width() == width; }, 5000));
    for (ValueField* sv :
         {main->widgets().angle_field, main->widgets().diameter_field, main->widgets().fmax_field,
          main->widgets().fmean_field, main->widgets().intensity_field, main->widgets().speed_field,
          main->widgets().flow_field, main->widgets().stdev_field, main->widgets().fmax_fmean_field,
          main->widgets().ri_field}) {
      QLabel* caption = sv->label(0);
      EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width())
          << width << " " << caption->text().toStdString();
      EXPECT_GE(caption->fontInfo().pixelSize(), 9);
    }
  }
}

TEST_F(ProgramStart, SettingsAreKeptForTheNextStart) {
  start();
  main->resize(1100, 640);
  main->widgets().smoothing_points_edit->set_value(17);
  EXPECT_EQ(def->params().smoothing_points, 17);
  ASSERT_TRUE(wait_for([&] { return main->height() == 640; }, 5000));
  def->setup().comments[4] = "tube B";
  finish();

  IniFile f(ini);
  EXPECT_EQ(f.read_integer("fmain", "height", 0), 640);
  EXPECT_EQ(f.read_float("fmain", "ev_fftglattpkte", 0), 17);
  EXPECT_EQ(f.read_integer("Hardware", "Senderefreq", 0), 2000000);
  EXPECT_EQ(f.read_string("Kommentare", "Kommentar5", ""), "tube B");
  EXPECT_EQ(f.read_string("Kommentare", "Kommentar12", ""), "comment 12");

  start();
  EXPECT_EQ(main->height(), 640);
  EXPECT_EQ(main->widgets().smoothing_points_edit->value(), 17);
  EXPECT_EQ(def->params().smoothing_points, 17);
  EXPECT_EQ(def->setup().comments[4], "tube B");
}

// The program's own message boxes, each closed with OK as soon as it is shown; their texts
// in the order they came.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        texts.push_back(box->text().toStdString());
        box->accept();
      }
    });
    timer_.start(20);
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

// A full disk at the exit (Ctrl+X): the box says why the changes are lost, and the file of
// the last exit stays as it was. The box comes after the main window is gone.
TEST_F(ProgramStart, SettingsThatCannotBeSavedAtTheExitAreShownAndTheOldFileStays) {
  const struct {
    const char* name;
    int err;             // the system's reason
    bool by_size_limit;  // a real write past a file-size limit, else the injected fault
  } cases[] = {{"disk full", ENOSPC, false}, {"file-size limit", EFBIG, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoxAnswerer boxes;
    StartupOptions o = options();
    o.notifier = nullptr;  // the program's own boxes
    fs::remove(ini);
    start(o);
    finish();
    const std::string before = slurp(ini);
    ASSERT_GT(before.size(), 4096u);
    start(o);
    main->widgets().smoothing_points_edit->set_value(17);
    std::optional<FileSizeLimit> limit;
    if (c.by_size_limit) {
      limit.emplace(4096);
      ASSERT_TRUE(limit->ok());
    } else {
      set_ini_write_fault(
          [](const std::string&, std::size_t offset) { return offset >= 4096 ? ENOSPC : 0; });
    }
    boxes.texts.clear();
    main->widgets().exit_action->trigger();  // Ctrl+X
    ASSERT_TRUE(wait_for([&] { return !main->isVisible(); }, 5000));
    finish();
    limit.reset();
    set_ini_write_fault(nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(
        boxes.texts[0].rfind("The settings could not be saved:\nCannot write the settings file", 0),
        0u)
        << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find(std::strerror(c.err)), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find(ini), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(slurp(ini), before);
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST_F(ProgramStart, MissingSimulationFileIsChosenAtTheStart) {
  std::ofstream(ini) << "[Program]\nsimdat=gone.floraw\n";
  start();
  EXPECT_EQ(settings().simulation_path, "gone.floraw");
  chosen_file = QString::fromStdString(program_folder() + "/simul.floraw");
  ASSERT_TRUE(run_measurement([&] {
    main->widgets().start_button->click();
    return true;
  }));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], FileChoice::simulation_file);
  EXPECT_EQ(settings().simulation_path, program_folder() + "/simul.floraw");
  EXPECT_GE(st().runs, 1);
  // Ctrl+Alt+S offers the choice again.
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(ProgramStart, RawSaveRecordsBlocksAndExitRemovesEmptyFiles) {
  start();
  st().expert_mode = true;
  main->run().show_state();
  int saved_from = -1;
  ASSERT_TRUE(run_measurement([&] {
    if (saved_from < 0) {
      EXPECT_TRUE(main->widgets().raw_save_button->isVisible());
      main->widgets().raw_save_button->click();
      EXPECT_EQ(main->widgets().raw_save_button->text(), "rawsave is on");
      saved_from = st().runs;
      return false;
    }
    if (st().runs < saved_from + 4) return false;
    main->widgets().start_button->click();
    return true;
  }));
  const std::string base = dir.file("lastmess.dat");
  EXPECT_EQ(fs::file_size(base + "raw"), static_cast<uintmax_t>(st().runs - saved_from) * 16388);
  EXPECT_TRUE(fs::exists(base + "tc"));
  finish();
  EXPECT_TRUE(fs::exists(base + "raw"));
  for (const char* empty : {"tc", "gwd", "txt"}) EXPECT_FALSE(fs::exists(base + empty)) << empty;
}

TEST_F(ProgramStart, GermanTexts) {
  std::ofstream(ini) << "[Program]\nspr=1\n";
  start();
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].text, "Kein Ger\u00e4t detektiert,  Messung wird simuliert !");
  EXPECT_EQ(main->widgets().start_button->text(), "Start");
  EXPECT_EQ(main->widgets().file_menu->title(), "&Datei");
  EXPECT_EQ(main->widgets().exit_action->text(), "Ende");
  EXPECT_EQ(main->widgets().exit_button->text(), "exit");
  ASSERT_TRUE(run_measurement([&] {
    EXPECT_EQ(main->widgets().start_button->text(), "Stop");
    EXPECT_EQ(main->widgets().pause_button->text(), "Pause");
    main->widgets().pause_button->click();
    return true;
  }));
  EXPECT_EQ(main->widgets().pause_button->text(), "Weiter");
  main->widgets().start_button->click();
  EXPECT_EQ(main->widgets().start_button->text(), "Start");
  EXPECT_FALSE(st().running);
}

TEST_F(ProgramStart, UnreadableValuesStillStart) {
  std::ofstream(ini) << "[fmain]\nev_fftglattpkte=abc\nheight=tall\n[Hardware]\nSenderefreq=x\n"
                        "[Program]\nspr=two\n";
  start();
  EXPECT_EQ(main->widgets().smoothing_points_edit->value(), 10);
  EXPECT_EQ(st().transmitter_frequency_hz, 2000000);
  EXPECT_EQ(main->widgets().start_button->text(), "start");
}

// Sets environment variables for the life of the object and restores them after.
class ScopedEnv {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first, it->second->c_str(), 1);
      else
        ::unsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The settings of an installed program once kept its own folder as the export folder
// (exppath=/usr/bin/, where nobody may write, or where root would litter the system): every
// export dialog then starts in the user's documents folder, or without one in the folder of the
// measurement files, and the export made there works.
TEST_F(ProgramStart, ExportDialogsOfAnInstalledProgramStartInTheUsersFolders) {
  ScopedEnv env;
  env.set("HOME", dir.file("home"));
  env.set("XDG_CONFIG_HOME", dir.file("home/.config"));  // no user-dirs.dirs: ~/Documents
  const std::string documents = dir.file("home/Documents");
  fs::create_directories(documents);
  std::ofstream(ini) << "[Export]\nexppath=/usr/bin/\n";
  start();
  std::vector<QString> folders;
  main->choose_file = [&](const FileRequest& r) {
    folders.push_back(r.folder);
    return chosen_file;
  };
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 3) return false;
    user_click(main->widgets().start_button);  // stop
    return true;
  }));
  const auto open_file_menu_item = [&](QAction* item) {
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QMenuBar* bar = main->widgets().menu_bar;
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(main->widgets().file_menu->menuAction()).center());
    ASSERT_TRUE(wait_for([&] { return main->widgets().file_menu->isVisible(); }));
    QTest::mouseClick(main->widgets().file_menu, Qt::LeftButton, {},
                      main->widgets().file_menu->actionGeometry(item).center());
  };
  const struct {
    const char* what;
    std::function<void()> ask;
    const char* file;
  } exports[] = {
      {"ASCII", [&] { user_click(main->widgets().export_ascii_button); }, "block.txt"},
      {"JPG", [&] { user_click(main->widgets().export_jpg_button); }, "picture.jpg"},
      {"time course", [&] { open_file_menu_item(main->time_course_export().export_csv_action); },
       "course.csv"},
      {"report", [&] { open_file_menu_item(main->lab_report().export_report_action); },
       "report.pdf"},
  };
  for (const bool with_documents : {true, false}) {
    if (!with_documents) fs::remove_all(documents);
    const std::string expected = with_documents ? documents + "/" : settings().data_folder;
    for (const auto& e : exports) {
      SCOPED_TRACE(std::string(e.what) + (with_documents ? " with" : " without") + " documents");
      settings().export_folder = "/usr/bin/";
      settings().csv_folder.clear();
      chosen_file.clear();  // cancelled: only the start folder is looked at
      folders.clear();
      e.ask();
      ASSERT_TRUE(wait_for([&] { return !folders.empty(); }));
      EXPECT_EQ(folders.back().toStdString(), expected);
      EXPECT_EQ(settings().export_folder, "/usr/bin/") << "a cancelled export keeps the folder";
      // Saved where the dialog started: the export works there.
      const std::string file = expected + e.file;
      chosen_file = QString::fromStdString(file);
      e.ask();
      ASSERT_TRUE(wait_for(
          [&] { return fs::exists(file) || fs::exists(expected + "picture_Orvanta.jpg"); }));
    }
  }
}

TEST_F(ProgramStart, ReadOnlyProgramFolderStillStarts) {
  // A program folder the settings cannot be written into, whose settings file asks for a
  // session copy in a temporary folder (lab computers that start afresh every session).
  const std::string prog = dir.file("prog");
  fs::create_directories(prog);
  fs::copy_file(program_folder() + "/simul.floraw", prog + "/simul.floraw");
  const std::string run_dir = dir.file("run");
  fs::create_directories(run_dir);
  ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", run_dir);
  env.set("XDG_CONFIG_HOME", dir.file("config"));
  env.set("XDG_DATA_HOME", dir.file("data"));
  const std::string name =
      settings_file_name(ORVANTA_ORIGINAL_FILENAME, "", ORVANTA_PRODUCT_VERSION);
  std::ofstream(prog + "/" + name) << "[Program]\ntemp_inipath=" << run_dir << "/orvanta\n";
  set_ini_write_fault([prog](const std::string& p, std::size_t) {
    return p.rfind(prog + "/", 0) == 0 ? EROFS : 0;
  });
  StartupOptions o = options();
  o.settings_file.clear();
  o.program_folder = prog;
  start(o);
  EXPECT_TRUE(settings().temp_in_use);
  EXPECT_EQ(settings().ini_folder.rfind(run_dir, 0), 0u);
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 2) return false;
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_GE(st().runs, 2);
  finish();
  EXPECT_FALSE(fs::exists(dir.file("config")));
}

TEST_F(ProgramStart, InstalledProgramKeepsSettingsAndRecordingsOfTheUser) {
  // An installed program: its folder is read-only and holds no settings file. The settings
  // live in the user's config folder and the recordings in the user's data folder, both kept
  // from one session to the next.
  const std::string prog = dir.file("prog");
  fs::create_directories(prog);
  fs::copy_file(program_folder() + "/simul.floraw", prog + "/simul.floraw");
  ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", dir.file("run"));
  env.set("XDG_CONFIG_HOME", dir.file("config"));
  env.set("XDG_DATA_HOME", dir.file("data"));
  set_ini_write_fault([prog](const std::string& p, std::size_t) {
    return p.rfind(prog + "/", 0) == 0 ? EROFS : 0;
  });
  const std::string name =
      settings_file_name(ORVANTA_ORIGINAL_FILENAME, "", ORVANTA_PRODUCT_VERSION);
  const std::string config_file = dir.file("config") + "/orvanta/" + name;
  const std::string raw = dir.file("data") + "/orvanta/lastmess.datraw";
  StartupOptions o = options();
  o.settings_file.clear();
  o.program_folder = prog;
  start(o);
  EXPECT_TRUE(settings().config_in_use);
  EXPECT_EQ(settings().ini_path, config_file);
  main->on_raw_save_clicked();  // expert command; saves every block
  ASSERT_TRUE(st().rawsave_on);
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 2) return false;
    main->widgets().start_button->click();
    return true;
  }));
  main->widgets().smoothing_points_edit->set_value(17);
  finish();
  reset_settings();
  ASSERT_TRUE(fs::exists(raw));
  EXPECT_GE(fs::file_size(raw), 2u * 16388u);
  EXPECT_EQ(IniFile(config_file).read_string("fmain", "ev_fftglattpkte", ""), "17");
  EXPECT_FALSE(fs::exists(dir.file("run") + "/orvanta/" + name));

  start(o);  // the next session
  EXPECT_EQ(settings().ini_path, config_file);
  EXPECT_EQ(main->widgets().smoothing_points_edit->value(), 17);
  finish();
  EXPECT_TRUE(fs::exists(raw));
}

TEST_F(ProgramStart, ReplayingTheLastMeasurementKeepsIt) {
  // The raw file of the last measurement chosen as the simulation file, rawsave off.
  const std::string raw = dir.file("lastmess.datraw");
  fs::copy_file(program_folder() + "/simul.floraw", raw);
  const std::string recording = slurp(raw);
  std::ofstream(ini) << "[Program]\nsimdat=" << raw << "\n";
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    start();
    ASSERT_FALSE(st().rawsave_on);
    ASSERT_TRUE(run_measurement([&] {
      if (st().runs < 3) return false;
      main->widgets().start_button->click();
      return true;
    }));
    EXPECT_EQ(settings().simulation_path, raw);
    finish();  // closes and cleans the measurement files
    ASSERT_TRUE(fs::exists(raw));
    EXPECT_TRUE(slurp(raw) == recording) << "the recording changed";
  }
}

// The same with rawsave switched on by the user: the recording being replayed is never
// overwritten, and a box says that this measurement is not saved and why.
TEST_F(ProgramStart, ReplayingTheLastMeasurementWithRawsaveOnKeepsItAndSaysSo) {
  const std::string raw = dir.file("lastmess.datraw");
  fs::copy_file(program_folder() + "/simul.floraw", raw);
  const std::string recording = slurp(raw);
  std::ofstream(ini) << "[Program]\nsimdat=" << raw << "\n";
  start();
  st().expert_mode = true;
  main->run().show_state();
  notifier.boxes.clear();
  ASSERT_TRUE(run_measurement([&] {
    if (!st().rawsave_on) {
      EXPECT_TRUE(main->widgets().raw_save_button->isVisible());
      QTest::mouseClick(main->widgets().raw_save_button, Qt::LeftButton);
      EXPECT_TRUE(st().rawsave_on);
      return false;
    }
    if (st().runs < 5) return false;
    QTest::mouseClick(main->widgets().start_button, Qt::LeftButton);
    return true;
  }));
  EXPECT_TRUE(st().rawsave_on) << "the user's choice stays for the next measurement";
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::information);
  EXPECT_NE(notifier.boxes[0].text.find("replays the raw file that rawsave writes to, so it is "
                                        "not saved"),
            std::string::npos)
      << notifier.boxes[0].text;
  EXPECT_NE(notifier.boxes[0].text.find(raw), std::string::npos);
  EXPECT_TRUE(slurp(raw) == recording) << "the recording changed";
  finish();
  ASSERT_TRUE(fs::exists(raw));
  EXPECT_TRUE(slurp(raw) == recording) << "the recording changed at the exit";
  EXPECT_FALSE(fs::exists(raw + ".new"));
}

TEST_F(ProgramStart, SettingsThatCannotBeSavedAreAnnouncedAtStart) {
  fs::create_directories(ini);  // the settings path is a folder
  start();
  ASSERT_GE(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::warning);
  EXPECT_EQ(notifier.boxes[0].text,
            "The settings will not be saved:\rCannot write the settings file " + ini +
                ": it is a folder");
  const std::size_t at_start = notifier.boxes.size();
  int unsaved = 0;
  for (const auto& b : notifier.boxes) unsaved += b.text.find("not be saved") != std::string::npos;
  EXPECT_EQ(unsaved, 1);
  finish();
  EXPECT_EQ(notifier.boxes.size(), at_start);  // nothing more at exit
  EXPECT_TRUE(fs::is_directory(ini));
}

TEST_F(ProgramStart, UnreadableSettingsFileEndsWithAnErrorBox) {
  // A settings file that exists but whose reading fails (input/output error at the first
  // byte; works for root too): the settings record cannot be read at all.
  reset_settings();
  StartupOptions o = options();
  o.settings_file = "/proc/self/mem";
  Startup failed(o);
  EXPECT_FALSE(failed.created());
  EXPECT_FALSE(failed.check_system());
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::error);
  EXPECT_EQ(
      notifier.boxes[0].text.rfind("Program not correct installed !\rerror reading registry", 0),
      0u);
  EXPECT_FALSE(messages.visible);
}

// A FIFO as the settings file: the start ends at once with a box that says what the file is
// (it used to wait in open() for a writer, before any window).
TEST_F(ProgramStart, FifoAsSettingsFileEndsTheStartWithABoxThatSaysSo) {
  reset_settings();
  const std::string fifo = dir.file("fifo.nwi");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> started{false};
  auto guard = std::async(std::launch::async, [&] {
    for (int i = 0; i < 1000 && !started; ++i) std::this_thread::sleep_for(10ms);
    if (started) return false;
    const int fd = ::open(fifo.c_str(), O_WRONLY);  // lets a blocked read see the end
    if (fd >= 0) ::close(fd);
    return true;
  });
  StartupOptions o = options();
  o.settings_file = fifo;
  Startup failed(o);
  started = true;
  EXPECT_FALSE(guard.get()) << "the start waited for a writer";
  EXPECT_FALSE(failed.created());
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::error);
  EXPECT_NE(notifier.boxes[0].text.find(fifo + " is a FIFO (named pipe), not a regular file"),
            std::string::npos)
      << notifier.boxes[0].text;
  EXPECT_EQ(notifier.boxes[0].text.find("not correct installed"), std::string::npos)
      << "nothing wrong with the installation";
  EXPECT_FALSE(messages.visible);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

// A settings file larger than one can be: the box says so, and not that the program is
// installed wrongly; the file stays.
TEST_F(ProgramStart, OversizedSettingsFileSaysSo) {
  reset_settings();
  spit(ini, "[Program]\nspr=2\n");
  fs::resize_file(ini, max_settings_file_bytes + 1);  // sparse: no disk is used
  Startup failed(options());
  EXPECT_FALSE(failed.created());
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::error);
  const std::string& text = notifier.boxes[0].text;
  EXPECT_EQ(text.rfind("The settings file " + ini + " is too large (", 0), 0u) << text;
  EXPECT_NE(text.find("The program cannot start with this file: remove or replace it."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("not correct installed"), std::string::npos) << text;
  EXPECT_EQ(fs::file_size(ini), max_settings_file_bytes + 1);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

using DeviceStart = ProgramTest;

// The emulated USB adapter with the measuring device behind it: no warning, device mode.
TEST_F(DeviceStart, EmulatedUsbDeviceMeasuresWithoutWarning) {
  use_real_time();  // the program keeps pace with a device that sends in real time
  StartupOptions o = options();
  o.usb_backend = "emulator";
  start(o);
  EXPECT_TRUE(notifier.boxes.empty());
  EXPECT_FALSE(st().simulation);
  EXPECT_EQ(def->usb_backend(), "emulator");
  EXPECT_EQ(main->widgets().data_transfer_field->value1_text(), "USB");
  ASSERT_TRUE(run_measurement([&] {
    if (main->widgets().fmax_field->value_text().isEmpty() || st().runs < 3) return false;
    EXPECT_EQ(main->widgets().status_panel[0]->text(), "Status: Running");
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_FALSE(st().simulation);
  EXPECT_GT(st().fmax_hz, 0);
  EXPECT_LT(st().runs_lost, st().runs);
  EXPECT_TRUE(notifier.boxes.empty());
  finish();
  // The command-line choice is for this run only; the stored one stays.
  EXPECT_EQ(IniFile(ini).read_string("Hardware", "usb_backend", ""), "libftdi");
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// The parallel port chosen in the data-transfer dialog, on the emulated EPP interface.
TEST_F(DeviceStart, EmulatedParallelPortMeasuresWithoutWarning) {
  use_real_time();  // the program keeps pace with a device that sends in real time
  std::ofstream(ini) << "[f_ports]\nrg_connection=0\n";
  StartupOptions o = options();
  o.lpt_backend = "emulator";
  o.with_dialogs = true;
  start(o);
  EXPECT_TRUE(notifier.boxes.empty());
  EXPECT_FALSE(st().simulation);
  EXPECT_EQ(main->widgets().data_transfer_field->value1_text(), "LPT");
  ASSERT_TRUE(run_measurement([&] {
    if (main->widgets().fmax_field->value_text().isEmpty() || st().runs < 3) return false;
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_FALSE(st().simulation);
  EXPECT_LT(st().runs_lost, st().runs);
  EXPECT_TRUE(notifier.boxes.empty());
}

}  // namespace
}  // namespace orv::test
