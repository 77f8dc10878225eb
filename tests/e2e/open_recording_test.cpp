// Opening a recording from the file menu and by dropping it onto the main window: a good file
// is replayed and named in the data-transfer field; an empty, truncated or folder "recording"
// gets a message and changes nothing.
#include <sys/stat.h>

#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <fstream>

#include <QToolTip>

#include "program_fixture.h"
#include "recording/block_files.h"
#include "recording/recording_source.h"
#include "support/wav_bytes.h"
#include "user_input.h"
#include "windows/review/open_recording.h"
#include "windows/review/time_course_export.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

class OpenRecording : public ProgramTest {
 protected:
  // A copy of the first records of the program's simulation file, plus extra bytes.
  std::string recording(const std::string& name, int records, int extra_bytes = 0) {
    const std::string all = slurp(program_folder() + "/simul.floraw");
    const size_t n = static_cast<size_t>(records) * block_record_bytes + extra_bytes;
    EXPECT_GE(all.size(), n);
    const std::string file = dir.file(name);
    spit(file, all.substr(0, n));
    return file;
  }

  // File -> Open recording... with the mouse, as a user would.
  void click_open_recording() {
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::mouseClick(
        main->widgets().menu_bar, Qt::LeftButton, {},
        main->widgets().menu_bar->actionGeometry(main->widgets().file_menu->menuAction()).center());
    ASSERT_TRUE(wait_for([&] { return main->widgets().file_menu->isVisible(); }));
    QAction* open = main->recording_opener().open_recording_action;
    ASSERT_TRUE(open->isVisible());
    QTest::mouseClick(main->widgets().file_menu, Qt::LeftButton, {},
                      main->widgets().file_menu->actionGeometry(open).center());
  }

  // Drops one local file onto the main window.
  bool drop(const std::string& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint at = main->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main, &dropped);
    return dropped.isAccepted();
  }

  // The replay that an opening starts runs nested in the event loop: every pass records the
  // data-transfer field, and the third pass stops it.
  void stop_replay_after_three_passes() {
    passes = 0;
    main->on_events = [this] {
      if (!st().running) return;
      field_while_running = main->widgets().data_transfer_field->value1_text();
      if (++passes == 3) main->widgets().start_button->click();
    };
  }
  void expect_replay_stopped() {
    EXPECT_TRUE(wait_for([&] { return passes >= 3 && !st().running; }));
    main->on_events = nullptr;
  }

  int passes = 0;
  QString field_while_running;
};

TEST_F(OpenRecording, FromTheFileMenuOutsideExpertMode) {
  start();
  ASSERT_FALSE(st().expert_mode);
  const std::string file = recording("lesson one.floraw", 20);
  chosen_file = QString::fromStdString(file);
  stop_replay_after_three_passes();
  click_open_recording();
  expect_replay_stopped();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], FileChoice::recording);
  EXPECT_EQ(field_while_running, "lesson one.floraw");
  EXPECT_EQ(settings().simulation_path, file);
  EXPECT_GE(st().runs, 3);
  EXPECT_TRUE(st().simulation);
  EXPECT_EQ(main->widgets().data_transfer_field->value1_text(), "lesson one.floraw");
  // Ctrl+O offers the choice again; cancelled, nothing changes.
  chosen_file.clear();
  QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(settings().simulation_path, file);
  EXPECT_FALSE(st().running);
}

TEST_F(OpenRecording, DroppedOntoTheMainWindow) {
  start();
  const std::string file = recording("dropped.floraw", 12);
  stop_replay_after_three_passes();
  ASSERT_TRUE(drop(file));
  expect_replay_stopped();
  EXPECT_EQ(field_while_running, "dropped.floraw");
  EXPECT_EQ(settings().simulation_path, file);
  EXPECT_TRUE(notifier.boxes.size() == 1u) << "only the start-up warning";
}

TEST_F(OpenRecording, NoRecordingGetsAMessageAndChangesNothing) {
  start();
  const std::string before = settings().simulation_path;
  fs::create_directory(dir.file("a folder.floraw"));
  ASSERT_EQ(::mkfifo(dir.file("a pipe.floraw").c_str(), 0600), 0);
  const char* not_regular =
      "This is no regular file (a device, a FIFO or a socket), not a recording.";
  struct Case {
    std::string file;
    const char* message;
  } cases[] = {
      {recording("empty.floraw", 0), "The file is empty: it holds no recording."},
      {recording("cut.floraw", 3, 100),
       "The file is not a recording: its length is not a whole number of blocks (16388 bytes)."},
      {dir.file("a folder.floraw"), "This is a folder, not a recording."},
      {dir.file("a pipe.floraw"), not_regular},
      {"/dev/null", not_regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    notifier.boxes.clear();
    chosen_file = QString::fromStdString(c.file);
    if (&c == &cases[0]) {
      click_open_recording();
    } else {
      ASSERT_TRUE(drop(c.file));
    }
    ASSERT_TRUE(wait_for([&] { return !notifier.boxes.empty(); }));
    EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::warning);
    EXPECT_EQ(notifier.boxes[0].text, std::string(c.message) + "\r" + c.file);
    QTest::qWait(50);
    EXPECT_FALSE(st().running);
    EXPECT_EQ(settings().simulation_path, before);
    EXPECT_EQ(main->widgets().data_transfer_field->value1_text(), "Simulation");
  }
}

// The first blocks of the program's simulation file as a stereo float I/Q WAV at `rate`.
std::string iq_wav_of_simulation(const std::string& folder, int blocks, uint32_t rate) {
  const std::string all = slurp(folder + "/simul.floraw");
  std::vector<double> left, right;
  auto s = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  for (int b = 0; b < blocks; ++b) {
    std::copy_n(all.data() + static_cast<size_t>(b) * block_record_bytes, record.size(),
                reinterpret_cast<char*>(record.data()));
    decode_block_record(record, *s);
    for (int k = 0; k < 2048; ++k) {
      left.push_back((*s)[k] / full_scale_mv);
      right.push_back((*s)[2048 + k] / full_scale_mv);
    }
  }
  return wav_bytes({3, 2, 32, rate}, left, right);
}

TEST_F(OpenRecording, AWavPlaysAtItsOwnRateAndTheMeasurementGetsItsRateBack) {
  start();
  const int32_t rate_before = st().samplerate;
  const double blocktime_before = st().blocktime_ms;
  ASSERT_NE(rate_before, 12500);
  const std::string file = dir.file("pocket doppler.wav");
  spit(file, iq_wav_of_simulation(program_folder(), 12, 12500));
  chosen_file = QString::fromStdString(file);
  int32_t rate_while_running = 0;
  double blocktime_while_running = 0;
  passes = 0;
  main->on_events = [&] {
    if (!st().running) return;
    field_while_running = main->widgets().data_transfer_field->value1_text();
    rate_while_running = st().samplerate;
    blocktime_while_running = st().blocktime_ms;
    if (++passes == 3) main->widgets().start_button->click();
  };
  click_open_recording();
  expect_replay_stopped();
  EXPECT_EQ(field_while_running, "pocket doppler.wav, 12500 Hz");
  EXPECT_EQ(rate_while_running, 12500);
  EXPECT_DOUBLE_EQ(blocktime_while_running, block_time_ms(st().blocklen, 12500));
  EXPECT_EQ(settings().simulation_path, file);
  EXPECT_GE(st().runs, 3);
  EXPECT_GT(st().intensity, 0);
  // Stopped, the measurement has its own rate again.
  EXPECT_EQ(st().samplerate, rate_before);
  EXPECT_DOUBLE_EQ(st().blocktime_ms, blocktime_before);
  EXPECT_TRUE(notifier.boxes.size() == 1u) << "only the start-up warning";
}

TEST_F(OpenRecording, FilesTheReadersRefuseGetTheirReasonAndChangeNothing) {
  start();
  const std::string before = settings().simulation_path;
  std::string five_channels = iq_wav_of_simulation(program_folder(), 2, 25000);
  put_le16(five_channels, chunk_offset(five_channels, "fmt ") + 10, 5);
  spit(dir.file("five.wav"), five_channels);
  spit(dir.file("fast.wav"), iq_wav_of_simulation(program_folder(), 2, 192000));
  std::string noise(20 * static_cast<size_t>(block_record_bytes), '\0');
  uint32_t x = 7;
  for (char& ch : noise) ch = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  spit(dir.file("noise.floraw"), noise);
  const std::string prefix = "The file cannot be played: ";
  struct Case {
    std::string file;
    std::string says;
  } cases[] = {
      {dir.file("five.wav"), "it has 5 channels; only mono and stereo files are read"},
      {dir.file("fast.wav"), "192000 samples/s; the analysis supports 3000..100000"},
      {dir.file("noise.floraw"), "is no block record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    notifier.boxes.clear();
    chosen_file = QString::fromStdString(c.file);
    if (&c == &cases[0]) {
      click_open_recording();
    } else {
      ASSERT_TRUE(drop(c.file));
    }
    ASSERT_TRUE(wait_for([&] { return !notifier.boxes.empty(); }));
    const std::string& text = notifier.boxes[0].text;
    EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::warning);
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - c.file.size() - 1), "\r" + c.file) << text;
    QTest::qWait(50);
    EXPECT_FALSE(st().running);
    EXPECT_EQ(settings().simulation_path, before);
    EXPECT_EQ(main->widgets().data_transfer_field->value1_text(), "Simulation");
  }
}

TEST_F(OpenRecording, GermanMenuAndMessage) {
  std::ofstream(ini) << "[Program]\nspr=1\n";
  start();
  EXPECT_EQ(main->recording_opener().open_recording_action->text(), "Aufnahme \u00f6ffnen\u2026");
  EXPECT_EQ(main->time_course_export().export_csv_action->text(),
            "Zeitverlauf exportieren (CSV)\u2026");
  chosen_file = QString::fromStdString(recording("leer.floraw", 0));
  click_open_recording();
  ASSERT_TRUE(wait_for([&] { return notifier.boxes.size() >= 2; }));
  EXPECT_EQ(notifier.boxes.back().text,
            "Die Datei ist leer, sie enth\u00e4lt keine Aufnahme.\r" + chosen_file.toStdString());
}

// While measuring, the menus stay on the bar greyed (not a bar emptied of them), a click on
// "File" opens nothing, and Ctrl+O says why no file dialog comes; after the stop all is back.
TEST_F(OpenRecording, WhileMeasuringTheMenusAreGreyedAndCtrlOSaysWhy) {
  start();
  QMenuBar* bar = main->widgets().menu_bar;
  QAction* file = main->widgets().file_menu->menuAction();
  QAction* preferences = main->widgets().preferences_menu->menuAction();
  bool checked = false;
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 3) return false;
    for (QAction* menu : {file, preferences, main->widgets().about_action}) {
      EXPECT_TRUE(menu->isVisible()) << menu->text().toStdString();
      EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
      EXPECT_FALSE(bar->actionGeometry(menu).isEmpty()) << menu->text().toStdString();
    }
    EXPECT_EQ(bar->toolTip(),
              "The menus are locked while measuring: please stop the measurement first");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    EXPECT_FALSE(main->widgets().file_menu->isVisible());
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(requests.empty()) << "no file dialog while measuring";
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(),
              "The menus are locked while measuring: please stop the measurement first");
    checked = true;
    user_click(main->widgets().start_button);  // stop
    return true;
  }));
  EXPECT_TRUE(checked);
  for (QAction* menu : {file, preferences, main->widgets().about_action})
    EXPECT_TRUE(menu->isEnabled()) << menu->text().toStdString();
  EXPECT_TRUE(bar->toolTip().isEmpty());
}

}  // namespace
}  // namespace orv::test
