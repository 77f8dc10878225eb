// Every fault of the emulated devices, chosen as a teacher chooses it (the program options
// --usb-fault and --lpt-fault, or the "Hardware" keys), shown through the running program:
// a fault from the first block fails the start-up check with its text in the data-transfer
// dialog; a fault after some good blocks shows in the "data transfer error" message while a
// measurement runs. The USB rescan notice appears when the adapter is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "run/transfer_control.h"
#include "shell/program_options.h"
#include "windows/dialogs/ports_dialog.h"

namespace orv::test {
namespace {

struct FaultCase {
  const char* option;  // "--usb-fault" or "--lpt-fault"
  const char* spec;    // NAME[:AFTER[:FOR]]
  bool at_start;       // the start-up check fails (else: shows while measuring)
  const char* code;    // the start of the text the user reads
  const char* detail;  // a part of it that names the failure
};

// A failing case names itself: "--usb-fault wrong_echo:10".
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.option << ' ' << c.spec;
}

// USB start-up uses 4 block requests, the start of a measurement 4 more: 10 good blocks reach
// into the measurement. The parallel port counts blocks read from its FIFO, a few more.
// clang-format off
const FaultCase fault_cases[] = {
    {"--usb-fault", "wrong_echo",            true,  "USB-2500: ", "(MC wrong respond)"},
    {"--usb-fault", "short_reply",           true,  "USB-2501: ", "(MC wrong byte number)"},
    {"--usb-fault", "status_timeout",        true,  "USB-2503: ", "(MC timeout)"},
    {"--usb-fault", "all_zero_block",        true,  "LPT-5000: ", "[all data zero]"},
    {"--usb-fault", "suspicious_records",    true,  "LPT-5002: ", "[10x channel equal]"},
    {"--usb-fault", "stops_answering",       true,  "USB-2500: ", "(MC wrong respond)"},
    {"--usb-fault", "no_adapter",            true,  "USB-200: ",  "no adapter info found"},
    {"--usb-fault", "foreign_adapter",       true,  "USB-100: ",  "wrong adapter id"},
    {"--usb-fault", "opened_elsewhere",      true,  "USB-3: ",    "Device not opened"},
    {"--usb-fault", "stale_handle",          true,  "USB-1: ",    "Cannot identify USB adapter"},
    {"--usb-fault", "wrong_echo:10",         false, "USB-2500: ", "(MC wrong respond)"},
    {"--usb-fault", "short_reply:10",        false, "USB-2501: ", "(MC wrong byte number)"},
    {"--usb-fault", "status_timeout:10:5",   false, "USB-2503: ", "(MC timeout)"},
    {"--usb-fault", "all_zero_block:10",     false, "LPT-5000: ", "[all data zero]"},
    // The connection test decodes more records than a reply carries and passes.
    {"--usb-fault", "constant_block",        false, "LPT-5001: ", "[all data equal]"},
    {"--usb-fault", "suspicious_records:10", false, "LPT-5002: ", "[10x channel equal]"},
    {"--usb-fault", "stops_answering:10",    false, "USB-2500: ", "(MC wrong respond)"},
    {"--usb-fault", "stale_handle:10",       false, "USB-2500: ", "(MC wrong respond)"},
    {"--lpt-fault", "no_halffull",           true,  "LPT-1000: ", "[no halfff]"},
    {"--lpt-fault", "fifoz_always",          true,  "LPT-1001: ", "[synchro error, 10x fifoz=1]"},
    // Without a record boundary the start-up's synchronisation already fails.
    {"--lpt-fault", "never_boundary",        true,  "LPT-1000: ", "[no halfff]"},
    {"--lpt-fault", "all_zero",              true,  "LPT-5000: ", "[all data zero]"},
    {"--lpt-fault", "no_halffull:14",        false, "LPT-1000: ", "[no halfff]"},
    {"--lpt-fault", "fifoz_always:14",       false, "LPT-1001: ", "[synchro error, 10x fifoz=1]"},
    {"--lpt-fault", "never_boundary:14",     false, "LPT-1002: ", "[synchro error, 10x fifoz<>1]"},
    {"--lpt-fault", "all_zero:14",           false, "LPT-5000: ", "[all data zero]"},
};
// clang-format on

class DeviceFaults : public ProgramTest {
 protected:
  // The start-up options as the program builds them from its command line.
  StartupOptions options_from(const std::vector<std::string>& args) {
    const ProgramOptions po = parse_program_options(args);
    EXPECT_EQ(po.error, "");
    StartupOptions o = options();
    o.usb_backend = po.usb_backend;
    o.lpt_backend = po.lpt_backend;
    o.usb_fault = po.usb_fault;
    o.lpt_fault = po.lpt_fault;
    o.with_dialogs = true;
    return o;
  }
  void write_settings(const std::string& text) { std::ofstream(ini) << text; }
  PortsDialog* ports() { return def->ports_dialog(); }
  std::string dialog_text() { return ports()->message_label->text().toStdString(); }
  // The first "data transfer error" message, or "".
  std::string transfer_error() const {
    for (const auto& m : messages.shown)
      if (m.caption == "data transfer error") return m.text;
    return {};
  }
};

// One program run per fault case, each with a fixture (settings file, recorders) of its own.
class DeviceFaultCase : public DeviceFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DeviceFaultCase, ShowsWhatTheUserSees) {
  const FaultCase& c = GetParam();
  const bool lpt = std::string(c.option) == "--lpt-fault";
  // The parallel port is the stored choice of the data-transfer dialog.
  write_settings(lpt ? "[f_ports]\nrg_connection=0\n" : "");
  ASSERT_NO_FATAL_FAILURE(start(options_from({c.option, c.spec})));
  ASSERT_NE(ports(), nullptr);
  const std::string code_text = std::string(c.code);
  if (c.at_start) {
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_EQ(notifier.boxes[0].text, "no connection to device,\rswitched to simulation!");
    EXPECT_TRUE(st().simulation);
    EXPECT_EQ(main->widgets().data_transfer_field->value1_text(), QStringLiteral("Simulation"));
    const std::string text = dialog_text();
    EXPECT_EQ(text.rfind(code_text, 0), 0u) << text;
    EXPECT_NE(text.find(c.detail), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nswitched to simulation!!!"), std::string::npos) << text;
    EXPECT_EQ(ports()->message_label->palette().color(QPalette::WindowText), result_red());
  } else {
    EXPECT_TRUE(notifier.boxes.empty());
    EXPECT_FALSE(st().simulation);
    EXPECT_EQ(dialog_text(), "OK, data connection checked");
    ASSERT_TRUE(run_measurement([&] {
      if (transfer_error().empty() && st().runs < 40) return false;
      main->widgets().start_button->click();
      return true;
    }));
    const std::string text = transfer_error();
    EXPECT_EQ(text.rfind(code_text, 0), 0u) << "after " << st().runs << " blocks: " << text;
    EXPECT_NE(text.find(c.detail), std::string::npos) << text;
    EXPECT_GT(st().runs_lost, 0);
    if (std::string(c.spec).find(':') != std::string::npos) {
      EXPECT_LT(st().runs_lost, st().runs) << "the blocks before the fault were good";
    }
    EXPECT_FALSE(st().simulation) << "a fault while measuring does not switch to simulation";
  }
}

// A fault for the connection not in use does nothing: the start says so on standard error
// (where the option was typed), and says nothing when the fault fits the connection.
TEST_F(DeviceFaults, AFaultForTheConnectionNotInUseIsSaidOnStandardError) {
  const struct {
    const char* settings;
    std::vector<std::string> args;
    const char* says;  // "" for nothing
  } cases[] = {
      {"",
       {"--lpt-fault", "all_zero"},
       "orvanta: the parallel-port fault \"all_zero\" does nothing: the data connection is USB"},
      {"[f_ports]\nrg_connection=0\n",
       {"--usb-fault", "wrong_echo"},
       "orvanta: the USB fault \"wrong_echo\" does nothing: the data connection is the parallel "
       "port"},
      {"", {"--usb-fault", "wrong_echo:10"}, ""},
      {"[f_ports]\nrg_connection=0\n", {"--lpt-fault", "all_zero:14"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    write_settings(c.settings);
    testing::internal::CaptureStderr();
    start(options_from(c.args));
    const std::string err = testing::internal::GetCapturedStderr();
    if (*c.says) {
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.find("does nothing"), std::string::npos) << err;
    }
    finish();
  }
}

// Named after the device and the fault: usb_wrong_echo, usb_status_timeout_10_5, lpt_all_zero_14.
std::string fault_case_name(const ::testing::TestParamInfo<FaultCase>& info) {
  std::string name = std::string(info.param.option) == "--lpt-fault" ? "lpt_" : "usb_";
  for (const char* p = info.param.spec; *p; ++p) name += *p == ':' ? '_' : *p;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, DeviceFaultCase, ::testing::ValuesIn(fault_cases),
                         fault_case_name);

// A stale handle for 5 blocks after 10 good ones: one "data transfer error", then the
// measurement goes on with good blocks (it used to repeat the same box without end).
TEST_F(DeviceFaults, AStaleHandleForSomeBlocksEndsAndTheMeasurementGoesOn) {
  start(options_from({"--usb-fault", "stale_handle:10:5"}));
  EXPECT_FALSE(st().simulation);
  int32_t lost_when_seen = -1, runs_when_seen = -1;
  ASSERT_TRUE(run_measurement([&] {
    if (lost_when_seen < 0 && !transfer_error().empty()) {
      lost_when_seen = st().runs_lost;
      runs_when_seen = st().runs;
    }
    const bool enough =
        (runs_when_seen >= 0 && st().runs >= runs_when_seen + 30) || st().runs >= 200;
    if (!enough) return false;
    main->widgets().start_button->click();
    return true;
  }));
  ASSERT_GE(runs_when_seen, 0) << "the fault showed";
  EXPECT_LT(st().runs_lost, st().runs) << "good blocks came";
  EXPECT_LT(st().runs_lost - lost_when_seen, 10) << "the fault ended";
  int errors = 0;
  for (const auto& m : messages.shown) errors += m.caption == "data transfer error";
  EXPECT_LE(errors, 2);
}

TEST_F(DeviceFaults, TheHardwareKeysSelectAFaultOfTheEmulator) {
  write_settings("[Hardware]\nusb_backend=emulator\nusb_fault=short_reply\n");
  StartupOptions o = options();
  o.with_dialogs = true;
  start(o);
  EXPECT_TRUE(st().simulation);
  EXPECT_EQ(dialog_text().rfind("USB-2501: ", 0), 0u) << dialog_text();
  finish();
  // The keys are read, not rewritten.
  std::ifstream in(ini);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find("usb_fault=short_reply"), std::string::npos);

  // A stored fault means nothing to the real adapter layer, and a bad one is left out.
  write_settings("[Hardware]\nusb_backend=emulator\nusb_fault=short_reply:never\n");
  start(o);
  EXPECT_FALSE(st().simulation);
  EXPECT_EQ(dialog_text(), "OK, data connection checked");
}

// The notice while the adapters are rescanned: after start-up (whose rescans are silent) the
// data-transfer dialog's check finds no adapter and rescans with the notice on the screen.
TEST_F(DeviceFaults, MissingAdapterShowsTheRescanNoticeWhileTheDialogChecks) {
  use_real_time();  // the notice stays on the screen while the rescan takes its time
  start(options_from({"--usb-fault", "no_adapter"}));
  ASSERT_EQ(notifier.boxes.size(), 1u);  // start-up: switched to simulation, no notice
  struct Seen {
    bool visible = false;
    QString title, text;
    int paints = 0;
  } seen;
  int notices_at_start = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    notices_at_start += w->objectName() == QStringLiteral("transient_notice");
  EXPECT_EQ(notices_at_start, 0);

  // Watches the notice while the check runs; once it is painted, a picture of the screen.
  const std::string shot = std::string(ORVANTA_E2E_ARTIFACTS) + "/rescan_notice.png";
  QImage picture;
  bool notice_on_picture = false;
  struct Watch : QObject {
    std::function<void(QWidget*, QEvent*)> on;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
        if (w->objectName() == QStringLiteral("transient_notice")) on(w, e);
      return false;
    }
  } watch;
  watch.on = [&](QWidget* w, QEvent* e) {
    if (e->type() == QEvent::Show) {
      seen.visible = true;
      seen.title = w->windowTitle();
      if (auto* l = w->findChild<QLabel*>(QStringLiteral("l_notice"))) seen.text = l->text();
    }
    if (e->type() != QEvent::Paint || seen.paints++ > 0) return;
    // The rescan lets the window system in once: the picture is taken there.
    QPointer<QWidget> box(w);
    QTimer::singleShot(0, [&, box] {
      QTest::qWait(300);
      notice_on_picture = box && box->isVisible();
      picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    });
  };
  qApp->installEventFilter(&watch);

  // The user opens the data-transfer dialog with Ctrl+T; its check runs when it shows. Once
  // the check is over (the notice came and went), a click on "Close".
  bool dialog_was_open = false;
  auto notice_up = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("transient_notice") && w->isVisible()) return true;
    return false;
  };
  QElapsedTimer since;
  since.start();
  QTimer closer;
  closer.setInterval(50);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    const bool checked = seen.visible && !notice_up();
    if (!ports()->isVisible() || (!checked && since.elapsed() < 20000)) return;
    closer.stop();
    dialog_was_open = true;
    QTest::mouseClick(ports()->close_button, Qt::LeftButton);
  });
  closer.start();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_T, Qt::ControlModifier);  // modal: returns when closed
  qApp->removeEventFilter(&watch);

  EXPECT_TRUE(dialog_was_open);
  EXPECT_TRUE(seen.visible);
  EXPECT_GE(seen.paints, 1) << "the notice is painted before the rescan goes on";
  EXPECT_EQ(seen.text,
            QStringLiteral("no correct USB connection!!!\nrescan for USB devices, moment please"));
  EXPECT_EQ(seen.title, QStringLiteral("Orvanta"));
  // The rescan is over: the notice is gone, the dialog shows why the check failed.
  QCoreApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), QStringLiteral("transient_notice"));
  EXPECT_EQ(dialog_text().rfind("USB-200: ", 0), 0u) << dialog_text();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(notice_on_picture);
  EXPECT_TRUE(picture.save(QString::fromStdString(shot), "PNG"));
}

}  // namespace
}  // namespace orv::test
