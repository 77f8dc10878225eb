#pragma once
// The real start-up form and main window in-process, on a fresh settings file, with message
// boxes and the message window recorded instead of shown.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "run/measurement_state.h"
#include "shell/clock.h"
#include "shell/settings.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "windows/main/main_window.h"
#include "windows/startup/startup.h"

namespace orv::test {

// Processes events until cond() holds; false after timeout_ms (a generous limit, never a
// measured time). A measurement started meanwhile runs nested inside: its passes return here
// only when it stops or pauses.
inline bool wait_for(const std::function<bool()>& cond, int timeout_ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

inline std::string program_folder() {
  return QCoreApplication::applicationDirPath().toStdString();
}

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    finish();
    set_ini_write_fault(nullptr);
    reset_settings();
  }

  StartupOptions options() {
    StartupOptions o;
    o.settings_file = ini;
    o.program_folder = program_folder();
    o.notifier = &notifier;
    o.message_window = &messages;
    return o;
  }

  // The program runs in fake time unless the test asks for the wall clock before start(): the
  // replay's and the emulated devices' block periods, the links' waits and timeouts (and the
  // emulated USB adapter's half second to settle) pass without being waited for; the same
  // blocks, values and texts come as in real time, as fast as they are computed. Each reading
  // of the clock moves it on by a microsecond, so the links' loops that poll a deadline without
  // sleeping end too (a reader then takes a microsecond a byte, faster than a device writes).
  // Tests of what happens in real time (a device's pace, the sound, a notice on the screen for
  // a while) keep the wall clock.
  void use_real_time() { real_time_ = true; }
  // Installs that clock (start() does it first; a test that builds the program itself calls it).
  void set_up_clock() {
    if (real_time_ || fake_time_) return;
    fake_clock.read_step_ns = 1000;
    fake_time_.emplace(fake_clock);
  }

  // Entry sequence up to the visible main window.
  void start(StartupOptions o) {
    set_up_clock();
    reset_settings();
    def = std::make_unique<Startup>(o);
    ASSERT_TRUE(def->created());
    ASSERT_TRUE(def->check_system());
    def->show_main();
    main = def->main_window();
    main->choose_file = [this](const FileRequest& r) {
      requests.push_back(r.kind);
      return chosen_file;
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  }
  void start() { start(options()); }

  // Closes the main window and runs the shutdown.
  void finish() {
    if (!def) return;
    if (main) {
      main->on_events = nullptr;
      if (def->state().running) {
        // Never leave a measurement behind: stop it from inside its loop.
        main->on_start_clicked();
      }
      main->close();
    }
    def->shutdown();
    def.reset();
    main = nullptr;
  }

  MeasurementState& st() { return def->state(); }

  // Starts a measurement and runs step() on every pass until it returns true; the step must
  // pause or stop the measurement then (its loop returns only after that).
  bool run_measurement(const std::function<bool()>& step, QPushButton* button = nullptr) {
    bool done = false;
    main->on_events = [&] {
      if (!done && step()) done = true;
    };
    QTimer::singleShot(0, button ? button : static_cast<QPushButton*>(main->widgets().start_button),
                       &QPushButton::click);
    const bool ok = wait_for([&] { return done && !(st().running && !st().paused); });
    main->on_events = nullptr;
    return ok;
  }

  FakeClock fake_clock;  // the program's clock from the first start() on (see use_real_time)

 private:
  bool real_time_ = false;
  std::optional<ScopedClock> fake_time_;

 protected:
  TempDir dir;
  std::string ini = dir.file("orvanta.nwi");
  FakeNotifier notifier;
  FakeMessageWindow messages;
  std::unique_ptr<Startup> def;
  MainWindow* main = nullptr;
  QString chosen_file;
  std::vector<FileChoice> requests;
};

}  // namespace orv::test
