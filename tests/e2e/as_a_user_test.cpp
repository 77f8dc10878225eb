// The program as a lab user runs it: the main window shown by the start-up as for a user (the
// start-up waits until it closes), every command given with window-system input events. The
// parameter dialogs take input while the main window runs, also while measuring; a file
// dialog comes above them; closing while measuring says why; the expert switch rescales the
// spectrum at once; the main window's frame lies inside the available screen area.
// With ORVANTA_E2E_WM=1 (run under openbox by tests/e2e/with_openbox.sh) the stacking of the
// windows is that of a real window manager.
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "analysis/analysis_params.h"
#include "components/axis.h"
#include "components/collapse_panel.h"
#include "components/controls.h"
#include "components/navigator.h"
#include "components/series.h"
#include "program_fixture.h"
#include "recording/synth.h"
#include "support/synth_recording.h"
#include "user_input.h"
#include "windows/dialogs/about_box.h"
#include "windows/dialogs/doppler_params.h"
#include "windows/dialogs/measurement_params.h"
#include "windows/main/main_window_widgets.h"
#include "windows/main/velocity_scale.h"
#include "windows/measurement/pulse_window.h"
#include "windows/measurement/section_window.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/spectrogram_window.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

bool under_window_manager() {
  const char* v = std::getenv("ORVANTA_E2E_WM");
  return v && std::string(v) == "1";
}

class AsAUser : public ProgramTest {
 protected:
  void SetUp() override { create_program(); }

  // The start-up form with its dialogs on the settings file `ini`, as the program starts.
  void create_program() {
    def.reset();
    set_up_clock();
    StartupOptions o = options();
    o.with_dialogs = true;
    reset_settings();
    def = std::make_unique<Startup>(o);
    ASSERT_TRUE(def->created());
    ASSERT_TRUE(def->check_system());
    main = def->main_window();
    measurement_dialog = def->measurement_params_dialog();
    doppler_dialog = def->doppler_params_dialog();
    ASSERT_NE(measurement_dialog, nullptr);
    ASSERT_NE(doppler_dialog, nullptr);
  }

  // Shows the main window as the program does and runs the user's script inside; the script
  // ends with the main window still open, the helper then exits with the "exit" button.
  void run_as_user(const std::function<void()>& script) {
    bool exited = false;
    QTimer::singleShot(0, main, [&] {
      if (!QTest::qWaitForWindowExposed(main)) {
        ADD_FAILURE() << "the main window was not shown";
      } else {
        script();
      }
      EXPECT_FALSE(st().running) << "the script left a measurement running";
      user_click(main->widgets().exit_button);
      exited = !main->isVisible();
      if (!exited) main->done(QDialog::Rejected);  // never hang the suite
    });
    def->exec_main();  // returns once the main window has closed, after the shutdown
    EXPECT_TRUE(exited);
    main = nullptr;  // freed by the shutdown
  }

  // Starts a measurement with a click on "Start" and runs step(pass) after every pass until it
  // returns true; the step (or, after max_passes, this helper) stops it with a click on "stop".
  void measure(const std::function<bool(int)>& step, int max_passes = 300) {
    int pass = 0;
    bool stopping = false;
    main->on_events = [&] {
      if (stopping || !st().running) return;
      ++pass;
      if (step(pass) || pass >= max_passes) {
        EXPECT_LT(pass, max_passes) << "the script did not finish";
        stopping = true;
        user_click(main->widgets().start_button);  // "stop"
      }
    };
    user_click(main->widgets().start_button);  // the run loop runs in here until the stop
    main->on_events = nullptr;
    EXPECT_FALSE(st().running) << "the stop click did not stop the measurement";
  }

  // Makes the main window the active one, for its keyboard shortcuts.
  void activate_main() {
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
  }

  MeasurementParamsDialog* measurement_dialog = nullptr;
  DopplerParamsDialog* doppler_dialog = nullptr;
};

TEST_F(AsAUser, IncidentAngleTypedWhileMeasuringChangesTheSpeedAndCloseCloses) {
  QString speed_before, speed_after, angle_after;
  bool closed = false;
  run_as_user([&] {
    user_click(main->widgets().measurement_params_button);
    ASSERT_TRUE(measurement_dialog->isVisible());
    // The preselection "30°" and back to "15°" by clicking the radio buttons.
    const auto on_indicator = [](QWidget* b) { return QPoint(7, b->height() / 2); };
    user_click(measurement_dialog->incident_angle_choice->button(1),
               on_indicator(measurement_dialog->incident_angle_choice->button(1)));
    EXPECT_DOUBLE_EQ(measurement_dialog->incident_angle_edit->value(), 30);
    user_click(measurement_dialog->incident_angle_choice->button(0),
               on_indicator(measurement_dialog->incident_angle_choice->button(0)));
    EXPECT_DOUBLE_EQ(measurement_dialog->incident_angle_edit->value(), 15);
    int typed_at = 0;
    measure([&](int pass) {
      if (pass < 4) return false;
      if (typed_at == 0) {
        speed_before = main->widgets().speed_field->value_text();
        user_type(measurement_dialog->incident_angle_edit, QStringLiteral("30"));
        typed_at = pass;
        return false;
      }
      // The next block.
      speed_after = main->widgets().speed_field->value_text();
      angle_after = main->widgets().angle_field->value_text();
      user_click(measurement_dialog->close_button);
      closed = !measurement_dialog->isVisible();
      return true;
    });
  });
  EXPECT_NE(speed_before, speed_after) << speed_before.toStdString();
  EXPECT_FALSE(speed_after.isEmpty());
  EXPECT_EQ(angle_after, QStringLiteral("30.0"));
  EXPECT_TRUE(closed) << "\"Close\" closes the dialog";
  // Stored at the exit as typed.
  EXPECT_DOUBLE_EQ(def->params().incident_angle_deg, 30);
}

TEST_F(AsAUser, RobustChosenInTheParameterDialogRunsTheMeasurementRobustWithItsNotes) {
  // A weak flow away from the probe: the robust evaluation takes it per direction, and its
  // signal-to-noise ratio earns the note "low_snr" in all three windows.
  SynthParams weak;
  weak.direction = -1;
  weak.snr_db = -12;
  weak.duration_s = 40;
  weak.seed = 26;
  const std::string rec = dir.file("weak_away.floraw");
  test::write_synth_recording(rec, weak, static_cast<int>(synth_block_count(weak)));
  settings().simulation_path = rec;
  QString main_note, section_note, pulse_note;
  bool notes_visible = false, robust_in_section = false;
  int reverse_rows = 0;
  run_as_user([&] {
    user_click(main->widgets().section_check);
    user_click(main->widgets().pulse_check);
    user_click(main->widgets().measurement_params_button);
    ASSERT_TRUE(measurement_dialog->isVisible());
    ASSERT_TRUE(measurement_dialog->evaluation_choice->isVisible()) << "outside expert mode";
    EXPECT_FALSE(st().expert_mode);
    QRadioButton* robust = measurement_dialog->evaluation_choice->button(1);
    user_click(robust, QPoint(7, robust->height() / 2));
    EXPECT_EQ(def->params().evaluation, evaluation_robust);
    user_click(measurement_dialog->close_button);
    measure([&](int pass) {
      if (st().fmax_reverse_hz > st().fmax_forward_hz) ++reverse_rows;
      if (pass < 40) return false;
      SectionWindow* section = def->section_window();
      PulseWindow* pulse = def->pulse_window();
      robust_in_section = section->robust();
      main_note = main->widgets().quality_note->text();
      section_note = section->quality_note->text();
      pulse_note = pulse->quality_note->text();
      notes_visible = main->widgets().quality_note->isVisible() &&
                      section->quality_note->isVisible() && pulse->quality_note->isVisible();
      // The screen as the user sees it (with openbox: with the frames), kept for a look.
      const QString png = QStringLiteral(ORVANTA_E2E_ARTIFACTS) +
                          (under_window_manager() ? QStringLiteral("/evaluation_robust_wm.png")
                                                  : QStringLiteral("/evaluation_robust.png"));
      QApplication::processEvents();
      main->screen()->grabWindow(0).save(png, "PNG");
      return true;
    });
  });
  EXPECT_TRUE(def->params().robust_beats && def->params().fine_trace);
  EXPECT_EQ(def->params().fmax_method, 1);
  EXPECT_TRUE(robust_in_section);
  EXPECT_GT(reverse_rows, 20) << "the flow runs away from the probe";
  for (const QString& note : {main_note, section_note, pulse_note})
    EXPECT_TRUE(note.startsWith(QStringLiteral("flags: ")) && note.contains("low_snr"))
        << note.toStdString();
  EXPECT_TRUE(notes_visible);
}

// The title-bar actions the window manager allows a shown window (xprop), once it has framed it.
QString allowed_actions(QWidget* w) {
  wait_for([&] { return w->windowHandle() && w->windowHandle()->frameMargins().top() > 0; }, 3000);
  QString out;
  wait_for(
      [&] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(w->windowHandle()->winId()),
                     QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
        xprop.waitForFinished(3000);
        out = QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
        return out.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
      },
      3000);
  return out.section(QLatin1Char('='), 1).trimmed();
}

TEST_F(AsAUser, DialogsAndTheAboutBoxOpenAlikeEveryTime) {
  // Each opened twice with a click and closed with its own button: the second opening shows the
  // title-bar buttons of the first (only close), and the about box opens at the same place.
  if (!under_window_manager()) GTEST_SKIP() << "title-bar buttons need a window manager";
  std::vector<QString> measurement_actions, doppler_actions, about_actions;
  std::vector<QPoint> about_places;
  run_as_user([&] {
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);  // the Doppler button
    for (int opening = 0; opening < 2; ++opening) {
      user_click(main->widgets().measurement_params_button);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(measurement_dialog));
      measurement_actions.push_back(allowed_actions(measurement_dialog));
      user_click(measurement_dialog->close_button);
      ASSERT_FALSE(measurement_dialog->isVisible());

      user_click(main->widgets().doppler_params_button);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(doppler_dialog));
      doppler_actions.push_back(allowed_actions(doppler_dialog));
      user_click(doppler_dialog->close_button);
      ASSERT_FALSE(doppler_dialog->isVisible());

      bool seen = false;
      QTimer::singleShot(0, main, [&] {
        AboutBox& box = about_box(st());
        if (QTest::qWaitForWindowExposed(&box)) {
          about_actions.push_back(allowed_actions(&box));
          QTest::qWait(100);
          about_places.push_back(box.frameGeometry().topLeft());
          seen = true;
        }
        user_click(box.ok_button);
      });
      QMenuBar* bar = main->widgets().menu_bar;
      user_click(bar, bar->actionGeometry(main->widgets().about_action).center());
      ASSERT_TRUE(seen) << "the about box did not open";
      activate_main();
    }
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  });
  destroy_about_box();
  for (const auto* actions : {&measurement_actions, &doppler_actions, &about_actions}) {
    ASSERT_EQ(actions->size(), 2u);
    EXPECT_EQ((*actions)[0].toStdString(), (*actions)[1].toStdString());
    EXPECT_FALSE((*actions)[1].contains(QStringLiteral("MAXIMIZE"))) << (*actions)[1].toStdString();
  }
  ASSERT_EQ(about_places.size(), 2u);
  EXPECT_EQ(about_places[0], about_places[1]);
}

// The program's windows as the window manager stacks them, lowest first.
std::vector<WId> window_stacking() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  xprop.waitForFinished(3000);
  const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
  std::vector<WId> ids;
  for (const QString& part : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','))) {
    bool ok = false;
    const WId id = part.trimmed().toULongLong(&ok, 16);
    if (ok) ids.push_back(id);
  }
  return ids;
}

// Whether the window manager stacks `upper` above `lower`.
bool stacked_above(QWidget* upper, QWidget* lower) {
  const std::vector<WId> ids = window_stacking();
  const auto at = [&](QWidget* w) {
    return std::find(ids.begin(), ids.end(), w->windowHandle()->winId()) - ids.begin();
  };
  const auto u = at(upper), l = at(lower);
  return u < static_cast<std::ptrdiff_t>(ids.size()) && l < u;
}

TEST_F(AsAUser, AMeasurementWindowClickedAboveTheMainWindowComesBackAboveIt) {
  if (!under_window_manager()) GTEST_SKIP() << "stacking needs a window manager";
  const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  bool main_above_at_first = false, clicked_above = false, above_after_restart = false;
  run_as_user([&] {
    user_click(main->widgets().section_check);
    QWidget* w = def->section_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    wait_for([&] { return w->windowHandle()->frameMargins().top() > 0; }, 3000);
    activate_main();
    main_above_at_first = wait_for([&] { return stacked_above(main, w); }, 3000);
    // A click on its title bar through the X server, as the user's mouse gives it.
    const QRect frame = w->frameGeometry();
    const QPoint title(frame.center().x(),
                       frame.top() + w->windowHandle()->frameMargins().top() / 2);
    QProcess::execute(xdotool,
                      {QStringLiteral("mousemove"), QString::number(title.x()),
                       QString::number(title.y()), QStringLiteral("click"), QStringLiteral("1")});
    clicked_above = wait_for([&] { return stacked_above(w, main); }, 3000);
    QTest::qWait(100);  // the activation reaches the program
  });
  create_program();
  run_as_user([&] {
    QWidget* w = def->section_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    above_after_restart = wait_for([&] { return stacked_above(w, main); }, 3000);
  });
  EXPECT_TRUE(main_above_at_first);
  EXPECT_TRUE(clicked_above);
  EXPECT_TRUE(above_after_restart) << "the stacking the user left came back";
}

TEST_F(AsAUser, DopplerDialogInExpertModeTakesInputAndCloses) {
  float f_upper_after = 0;
  double x_max_after = 0;
  bool closed = false;
  run_as_user([&] {
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(st().expert_mode);
    ASSERT_TRUE(main->widgets().doppler_params_button->isVisible());
    int typed_at = 0;
    measure([&](int pass) {
      if (pass == 2) {
        user_click(
            main->widgets().doppler_params_button);  // opened while measuring: "Start" closes it
        EXPECT_TRUE(doppler_dialog->isVisible());
        EXPECT_TRUE(doppler_dialog->expert_panel->isVisible());
        return false;
      }
      if (pass < 4) return false;
      if (typed_at == 0) {
        user_type(doppler_dialog->noise_start_edit, QStringLiteral("5000"));
        typed_at = pass;
        return false;
      }
      f_upper_after = def->params().f_upper;
      x_max_after = main->widgets().spectrum_plot->x_axis().maximum();
      user_click(doppler_dialog->close_button);
      closed = !doppler_dialog->isVisible();
      return true;
    });
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(st().expert_mode);
  });
  EXPECT_FLOAT_EQ(f_upper_after, 5000);
  EXPECT_LE(x_max_after, 5000) << "the spectrum keeps inside the new limit at the next block";
  EXPECT_TRUE(closed);
}

// Both parameter dialogs open, "Export JPG" during a measurement: the save dialog comes above
// them with its file-name field usable, the status says the measurement is held, the blocks
// missed meanwhile are counted, and the pictures are written once a name is typed.
TEST_F(AsAUser, FileDialogComesAboveTheOpenToolWindows) {
  const fs::path out = dir.path() / "pics";
  fs::create_directories(out);
  main->choose_file = nullptr;  // the real file dialog
  QString status_while_open;
  bool name_field_on_top = false, dialog_on_top = false;
  int lost_before = -1, lost_after = -1;
  run_as_user([&] {
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);  // status bar shown
    measure([&](int pass) {
      if (pass == 2) {
        user_click(main->widgets().measurement_params_button);
        user_click(main->widgets().doppler_params_button);
        return false;
      }
      if (pass < 5) return false;
      if (lost_before >= 0) {
        // The pass after the dialog: the blocks missed meanwhile are counted now.
        lost_after = st().runs_lost;
        return true;
      }
      lost_before = st().runs_lost;
      QTimer::singleShot(0, main, [&] {
        QFileDialog* fd = nullptr;
        EXPECT_TRUE(wait_for([&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) fd = d;
          return fd && QTest::qWaitForWindowExposed(fd, 100);
        }));
        if (!fd) return;
        // The user looks for a while: a second on the program's clock, while the window
        // system settles.
        fake_clock.advance_ms(1000);
        QTest::qWait(under_window_manager() ? 1500 : 1000);
        status_while_open = main->widgets().status_panel[0]->text();
        auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
          fd->reject();
          return;
        }
        const QPoint mid = name->mapToGlobal(name->rect().center());
        name_field_on_top = QApplication::widgetAt(mid) == name;
        dialog_on_top =
            QGuiApplication::topLevelAt(fd->mapToGlobal(fd->rect().center())) == fd->windowHandle();
        user_type(name, QString::fromStdString((out / "lab.jpg").string()));
        if (fd->isVisible()) fd->reject();  // never leave it open
      });
      user_click(main->widgets().export_jpg_button);  // modal: returns when the dialog has closed
      return false;
    });
    user_click(measurement_dialog->close_button);
    user_click(doppler_dialog->close_button);
    EXPECT_FALSE(measurement_dialog->isVisible());
    EXPECT_FALSE(doppler_dialog->isVisible());
  });
  EXPECT_TRUE(dialog_on_top) << "the file dialog is the top window at its centre";
  EXPECT_TRUE(name_field_on_top) << "nothing covers its file-name field";
  EXPECT_EQ(status_while_open, QStringLiteral("Status: held (dialog open)"));
  EXPECT_GE(lost_after - lost_before, 8) << "about a second of blocks (82 ms each) missed";
  EXPECT_TRUE(fs::exists(out / "lab_Orvanta.jpg"));
  EXPECT_TRUE(fs::exists(out / "lab_parameter.jpg"));
  EXPECT_TRUE(fs::exists(out / "lab_doppler parameter.jpg"));
}

TEST_F(AsAUser, ClosingWhileMeasuringSaysWhyAndTheExpertSwitchRescalesAtOnce) {
  QString refused_by_title_bar, refused_by_key;
  bool still_open = false;
  double y_max_expert = 0, y_max_normal = 0;
  std::string label_normal;
  bool q_visible_expert = false, q_visible_normal = true;
  run_as_user([&] {
    activate_main();
    measure([&](int pass) {
      if (pass < 4) return false;
      main->close();  // the title bar's close button
      refused_by_title_bar = main->refused_close_text();
      activate_main();
      user_key(main, Qt::Key_X, Qt::ControlModifier);
      refused_by_key = main->refused_close_text();
      still_open = main->isVisible();
      EXPECT_TRUE(QToolTip::isVisible());
      // Expert mode on and off between two blocks.
      user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
      y_max_expert = main->widgets().spectrum_plot->y_axis().maximum();
      q_visible_expert = main->widgets().raw_signal_plot->series_at(1).visible();
      user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
      y_max_normal = main->widgets().spectrum_plot->y_axis().maximum();
      label_normal = main->widgets().spectrum_plot->y_axis().label();
      q_visible_normal = main->widgets().raw_signal_plot->series_at(1).visible();
      return true;
    });
  });
  EXPECT_EQ(refused_by_title_bar, QStringLiteral("Please stop the measurement first"));
  EXPECT_EQ(refused_by_key, QStringLiteral("Please stop the measurement first"));
  EXPECT_TRUE(still_open);
  EXPECT_LE(y_max_expert, 1.5) << "the cumulative curve (0 ... 1) on its own y axis";
  EXPECT_TRUE(q_visible_expert);
  EXPECT_GT(y_max_normal, 1.5) << "the spectrum in mV again";
  EXPECT_EQ(label_normal, "Doppler amplitude spectrum [mV]");
  EXPECT_FALSE(q_visible_normal);
}

TEST_F(AsAUser, MainWindowFrameLiesInsideTheAvailableAreaWithAMinimumSize) {
  QRect frame, available;
  QSize shrunk;
  run_as_user([&] {
    // Placed when shown; under a window manager the frame arrives a little later.
    wait_for([&] { return main->windowHandle()->frameMargins().top() > 0; },
             under_window_manager() ? 3000 : 200);
    QTest::qWait(200);
    frame = main->frameGeometry();
    available = main->screen()->availableGeometry();
    main->resize(300, 200);
    shrunk = main->size();
    // In expert mode while measuring the button bar holds the most buttons: at the least size
    // none of them overlaps another.
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    measure([&](int pass) {
      if (pass < 2) return false;
      main->resize(300, 200);
      QTest::qWait(50);
      std::vector<QWidget*> shown;
      for (QObject* o : main->widgets().button_panel->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) shown.push_back(w);
      for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
              << shown[i]->objectName().toStdString() << " / "
              << shown[j]->objectName().toStdString();
      return true;
    });
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  });
  EXPECT_TRUE(available.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_GE(shrunk.width(), 800);
  EXPECT_GE(shrunk.height(), 440);
}

// The controls of a bar or panel that the user sees: each inside it and none over another.
void expect_controls_tidy(QWidget* bar, const char* when) {
  std::vector<QWidget*> shown;
  for (QObject* o : bar->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) shown.push_back(w);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(bar->rect().contains(shown[i]->geometry()))
        << when << ": " << shown[i]->objectName().toStdString() << " is cut";
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
          << when << ": " << shown[i]->objectName().toStdString() << " / "
          << shown[j]->objectName().toStdString();
  }
}

TEST_F(AsAUser, MainWindowFitsTheScreenInExpertModeWhileMeasuringAndAfter) {
  // The screen of a small lab laptop (the virtual display is 1280 x 800): the expert controls
  // and the measuring buttons wrap in the button bar instead of widening the window.
  QRect available, expert_frame, after_frame;
  run_as_user([&] {
    available = main->screen()->availableGeometry();
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    measure([&](int pass) {
      if (pass < 3) return false;
      QTest::qWait(50);
      expert_frame = main->frameGeometry();
      expect_controls_tidy(main->widgets().button_panel, "expert, measuring");
      return true;
    });
    QTest::qWait(50);
    expect_controls_tidy(main->widgets().button_panel, "expert, stopped");
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    QTest::qWait(50);
    after_frame = main->frameGeometry();
    expect_controls_tidy(main->widgets().button_panel, "normal, stopped");
  });
  EXPECT_LE(expert_frame.width(), available.width());
  EXPECT_LE(after_frame.width(), available.width());
  EXPECT_TRUE(available.contains(after_frame))
      << after_frame.x() << "," << after_frame.y() << " " << after_frame.width() << "x"
      << after_frame.height();
}

TEST_F(AsAUser, MainWindowKeepsItsHeightOverRestartsWithFixedPositions) {
  // "fixed" is on (its default); the stored height is the one the window comes back with, at
  // every start (under a window manager the frame is known only after the window is shown).
  std::ofstream(ini) << "[fmain]\nheight=600\nwidth=1000\ntop=20\nleft=1\ncb_wposition_checked=1\n";
  std::vector<int> heights;
  for (int start = 0; start < 2; ++start) {
    create_program();
    run_as_user([&] {
      wait_for([&] { return main->windowHandle()->frameMargins().top() > 0; },
               under_window_manager() ? 3000 : 200);
      QTest::qWait(100);
      heights.push_back(main->height());
    });
  }
  EXPECT_EQ(heights, (std::vector<int>{600, 600}));
}

TEST_F(AsAUser, ShortcutsWorkFromAMeasurementWindowAndTheDopplerDialogTakesTheFocus) {
  // The user ticks "time course": the window that comes up is the active one. The program's
  // keys still work from there; the Doppler dialog opened by its key takes the focus, so Esc
  // closes it; Ctrl+X from the measurement window ends the program.
  bool expert_on = false, doppler_shown = false, doppler_active = false, doppler_closed = false;
  bool exited_by_key = false;
  run_as_user([&] {
    activate_main();
    user_click(main->widgets().spectrogram_check,
               QPoint(7, main->widgets().spectrogram_check->height() / 2));
    QWidget* window = def->spectrogram_window();
    ASSERT_TRUE(wait_for([&] { return window->isVisible(); }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    user_key(window, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    expert_on = st().expert_mode;
    user_key(window, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    doppler_shown = doppler_dialog->isVisible();
    doppler_active = QTest::qWaitForWindowActive(doppler_dialog, 3000);
    user_key(doppler_dialog, Qt::Key_Escape);
    doppler_closed = wait_for([&] { return !doppler_dialog->isVisible(); }, 3000);
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);  // expert mode off
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    user_key(window, Qt::Key_X, Qt::ControlModifier);
    exited_by_key = wait_for([&] { return !main->isVisible(); }, 3000);
  });
  EXPECT_TRUE(expert_on) << "Ctrl+Alt+T from the measurement window";
  EXPECT_TRUE(doppler_shown) << "Ctrl+Alt+P from the measurement window";
  EXPECT_TRUE(doppler_active) << "the Doppler dialog has the focus";
  EXPECT_TRUE(doppler_closed) << "Esc closes the Doppler dialog";
  EXPECT_TRUE(exited_by_key) << "Ctrl+X from the measurement window";
}

TEST_F(AsAUser, ZoomAndVelocityAxisStayWhenTheUserComesBackFromTheParameterDialog) {
  // Zoomed in, with the velocity scale on and the measurement paused: "parameter", Esc, back
  // into the main window. The axis keeps its range and the curve its values on it.
  struct Seen {
    double lo = 0, hi = 0, curve_end = 0;
  } zoomed, back, paused, paused_back;
  run_as_user([&] {
    activate_main();
    NavigatingDiagram* spectrum = main->widgets().spectrum_plot;
    const auto seen = [&] {
      const Series& s = spectrum->series_at(0);
      return Seen{spectrum->x_axis().minimum(), spectrum->x_axis().maximum(),
                  s.x_values[static_cast<size_t>(std::max(0, s.point_count() - 1))]};
    };
    const auto to_dialog_and_back = [&] {
      user_click(main->widgets().measurement_params_button);
      ASSERT_TRUE(measurement_dialog->isVisible());
      // A click into the dialog makes it the active window (the window manager's part).
      user_click(measurement_dialog->incident_angle_edit);
      measurement_dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(measurement_dialog, 3000));
      user_key(measurement_dialog, Qt::Key_Escape);
      ASSERT_TRUE(wait_for([&] { return !measurement_dialog->isVisible(); }, 3000));
      user_click(main->widgets().raw_signal_plot);
      activate_main();
    };
    user_click(spectrum->navx().button(nav_zoom_in));
    zoomed = seen();
    to_dialog_and_back();
    back = seen();
    // The velocity scale from its menu item; a measurement, paused.
    QMenu* menu = main->widgets().preferences_menu;
    user_click(main->widgets().menu_bar,
               main->widgets().menu_bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(wait_for([&] { return menu->isVisible(); }, 3000));
    user_click(menu, menu->actionGeometry(main->velocity_scale().velocity_scale_action).center());
    ASSERT_TRUE(wait_for([&] { return !menu->isVisible(); }, 3000));
    bool paused_now = false;
    main->on_events = [&] {
      if (paused_now || !st().running) return;
      paused_now = true;
      user_click(main->widgets().pause_button);
    };
    user_click(main->widgets().start_button);
    main->on_events = nullptr;
    ASSERT_TRUE(st().paused);
    paused = seen();
    to_dialog_and_back();
    paused_back = seen();
    user_click(main->widgets().start_button);  // stop
    ASSERT_TRUE(wait_for([&] { return !st().running; }));
  });
  EXPECT_LT(zoomed.hi, 8000) << "the zoom button zoomed in";
  EXPECT_DOUBLE_EQ(back.lo, zoomed.lo);
  EXPECT_DOUBLE_EQ(back.hi, zoomed.hi);
  EXPECT_DOUBLE_EQ(paused_back.lo, paused.lo);
  EXPECT_DOUBLE_EQ(paused_back.hi, paused.hi);
  EXPECT_DOUBLE_EQ(paused_back.curve_end, paused.curve_end);
}

TEST_F(AsAUser, FixedPositionsLeaveTheMeasurementWindowsAUsableHeight) {
  // All three measurement windows with "fixed" on a 1280 x 800 screen: the main window gives
  // up height down to its least one so the windows below it keep room for their pictures.
  std::ofstream(ini) << "[fmain]\ncb_gwb_checked=1\ncb_tc_checked=1\ncb_pulse_checked=1\n"
                        "cb_wposition_checked=1\n";
  create_program();
  QRect available, main_frame;
  std::vector<QRect> windows;
  run_as_user([&] {
    available = main->screen()->availableGeometry();
    QWidget* shown[] = {def->spectrogram_window(), def->section_window(), def->pulse_window()};
    ASSERT_TRUE(wait_for([&] {
      return std::all_of(std::begin(shown), std::end(shown),
                         [](QWidget* w) { return w->isVisible(); });
    }));
    wait_for([&] { return main->windowHandle()->frameMargins().top() > 0; },
             under_window_manager() ? 3000 : 200);
    QTest::qWait(200);
    main_frame = main->frameGeometry();
    for (QWidget* w : shown) windows.push_back(w->frameGeometry());
    for (QWidget* w : shown) EXPECT_GE(w->height(), 280) << w->windowTitle().toStdString();
    // A third of the screen wide, the spectrogram's colour controls wrap instead of overlapping.
    SpectrogramFrame* frame = def->spectrogram_window()->spectrogram_frame;
    expect_controls_tidy(frame->colour_controls_panel, "colour controls");
    EXPECT_TRUE(
        frame->colour_panel->rect().contains(frame->colour_controls_panel->geometry().translated(
            frame->colour_controls_panel->parentWidget()->mapTo(frame->colour_panel, QPoint()))))
        << "the colour panel holds all its rows";
  });
  EXPECT_TRUE(available.contains(main_frame));
  for (const QRect& w : windows) {
    EXPECT_TRUE(available.contains(w))
        << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
    EXPECT_FALSE(w.intersects(main_frame));
  }
}

TEST_F(AsAUser, ANavigatorClickLeavesTheFocusInTheEditBeingTypedIn) {
  // "smooth" half typed, then a click on the spectrum's zoom button and Space: the edit keeps
  // the focus and its text, nothing is committed, and Space does not zoom once more.
  QWidget *focus_after_click = nullptr, *edit_widget = nullptr;
  double zoomed = 0, after_space = 0;
  double smoothing_after_click = 0;
  QString text_after_space;
  run_as_user([&] {
    activate_main();
    NumberEdit* smooth = main->widgets().smoothing_points_edit;
    NavigatingDiagram* spectrum = main->widgets().spectrum_plot;
    edit_widget = smooth->edit();
    user_click(smooth->edit());
    user_key(smooth->edit(), Qt::Key_A, Qt::ControlModifier);
    user_keys(smooth->edit(), QStringLiteral("25"));
    user_click(spectrum->navx().button(nav_zoom_in));
    zoomed = spectrum->x_axis().maximum();
    focus_after_click = QApplication::focusWidget();
    smoothing_after_click = def->params().smoothing_points;
    user_key(main, Qt::Key_Space);
    after_space = spectrum->x_axis().maximum();
    text_after_space = smooth->edit()->text();
    user_key(smooth->edit(), Qt::Key_Escape);
  });
  EXPECT_LT(zoomed, 8000) << "the click zoomed in";
  EXPECT_EQ(focus_after_click, edit_widget) << "the edit keeps the keyboard focus";
  EXPECT_EQ(smoothing_after_click, 10) << "the half-typed 25 was not committed";
  EXPECT_DOUBLE_EQ(after_space, zoomed) << "Space went to the edit, not to the bar";
  EXPECT_TRUE(text_after_space.startsWith(QStringLiteral("25"))) << text_after_space.toStdString();
}

TEST_F(AsAUser, ExpertSpectrumShowsTheCumulativeCurveOnReadableZeroToOneTicks) {
  // Expert mode switched on, then a measurement started, and expert mode switched on while
  // measuring: each time the y axis is 0 ... 1 and its tick numbers differ from each other.
  struct Seen {
    double lo = -1, hi = -1;
    std::vector<std::string> ticks;
  };
  const auto seen = [this] {
    const NavigatingDiagram& d = *main->widgets().spectrum_plot;
    const Axis& y = d.y_axis();
    Seen s{y.minimum(), y.maximum(), {}};
    const int32_t steps = y.tick_count() + 1;
    for (int32_t i = 0; i <= steps; ++i)
      s.ticks.push_back(d.format_y_number(y.minimum() + i * (y.maximum() - y.minimum()) / steps));
    return s;
  };
  Seen at_start, switched_while_measuring;
  run_as_user([&] {
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    measure([&](int pass) {
      if (pass == 3) {
        at_start = seen();
        user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        return false;
      }
      if (pass < 5) return false;
      switched_while_measuring = seen();
      return true;
    });
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  });
  for (const Seen* s : {&at_start, &switched_while_measuring}) {
    EXPECT_DOUBLE_EQ(s->lo, 0);
    EXPECT_DOUBLE_EQ(s->hi, 1);
    ASSERT_GE(s->ticks.size(), 3u);
    for (size_t i = 1; i < s->ticks.size(); ++i)
      EXPECT_NE(s->ticks[i], s->ticks[i - 1]) << "tick numbers " << i - 1 << " and " << i;
  }
}

TEST_F(AsAUser, PulseWindowKeepsThePulseRangeWithTheFineTrace) {
  // The fine trace chosen in the Doppler dialog, the pulse window ticked, a measurement: the
  // pulse spectrum's x axis stays at the range one value per block gives (0 ... 6 Hz at 82 ms
  // blocks), not the fine trace's 0 ... 100 Hz with the peak in its leftmost pixels.
  double x_max = 0, per_block = 0;
  run_as_user([&] {
    activate_main();
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    user_click(main->widgets().doppler_params_button);
    ASSERT_TRUE(doppler_dialog->isVisible());
    user_click(doppler_dialog->fine_trace_check,
               QPoint(8, doppler_dialog->fine_trace_check->height() / 2));
    ASSERT_TRUE(def->params().fine_trace);
    user_click(doppler_dialog->close_button);
    user_click(main->widgets().pulse_check, QPoint(7, main->widgets().pulse_check->height() / 2));
    PulseWindow* pulse = def->pulse_window();
    ASSERT_TRUE(wait_for([&] { return pulse->isVisible(); }));
    const double initial = pulse->plot->x_axis().maximum();
    measure([&](int) { return pulse->plot->x_axis().maximum() != initial; }, 400);
    x_max = pulse->plot->x_axis().maximum();
    per_block = std::trunc(1000.0 / (2.0 * st().blocktime_ms));
    user_key(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  });
  EXPECT_GT(per_block, 0);
  EXPECT_GT(x_max, 0);
  EXPECT_LE(x_max, per_block);
}

}  // namespace
}  // namespace orv::test
