#include "run/run_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "analysis/analysis_params.h"
#include "recording/block_files.h"
#include "run/measurement_state.h"
#include "support/file_size_limit.h"
#include "support/run_rig.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A recording of n blocks: a 1 kHz I/Q tone, block k marked by its first sample 100 + k.
void write_recording(const std::string& path, int n) {
  std::ofstream f(path, std::ios::binary);
  auto samples = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < 2048; ++i) {
      const double phase = 2 * M_PI * 1000.0 * i / 25000.0;
      (*samples)[i] = 800 * std::cos(phase);
      (*samples)[2048 + i] = 800 * std::sin(phase);
    }
    (*samples)[0] = 100 + k;
    encode_block_record(*samples, record);
    f.write(reinterpret_cast<const char*>(record.data()), record.size());
  }
}

class RunControlTest : public ::testing::Test, protected test::RunRig<> {
 protected:
  RunControlTest() {
    env.ini = (dir.path() / "ini").string();  // the measurement files alone: one test lists them
  }

  // A measurement of n passes with rawsave on, on a recording of 14 blocks: the blocks it played.
  std::vector<double> measure_with_rawsave(int n) {
    write_recording(env.simulation_path, 14);
    st->rawsave_on = true;
    run_passes(n);
    return played();
  }
  // Another measurement on the same control: the played blocks and the event calls count anew.
  void measure_again(int n) {
    host.journal.first_sample.clear();
    host.event_calls = 0;
    run_passes(n);
  }
  std::string raw_file() const { return env.ini + "/lastmess.datraw"; }
  std::vector<double> played() const { return host.journal.first_sample; }
  int count_calls(const std::string& name) const {
    const auto& c = host.journal.calls;
    return static_cast<int>(std::count(c.begin(), c.end(), name));
  }
};

TEST_F(RunControlTest, SimulationRunsPassesInRealTimeAndStopsFromInsideTheEvents) {
  write_recording(env.simulation_path, 14);  // plays blocks 0..4 in a cycle
  run_passes(7);

  EXPECT_FALSE(st->running);
  EXPECT_FALSE(st->paused);
  EXPECT_TRUE(st->have_data);
  EXPECT_EQ(st->runs, 7);
  EXPECT_EQ(st->runs_lost, 0);
  EXPECT_EQ(played(), (std::vector<double>{100, 101, 102, 103, 104, 100, 101}));
  EXPECT_TRUE(host.boxes.boxes.empty());
  EXPECT_EQ(transport.checks, 0) << "already in simulation";
  EXPECT_EQ(transport.stops, 1) << "streaming is stopped at loop exit, also in simulation";
  EXPECT_EQ(transport.message_closes, 1);
  EXPECT_FALSE(simulation_recording.is_open());
  EXPECT_FALSE(measurement_files.is_open());
  EXPECT_TRUE(fs::exists(raw_file()));
  EXPECT_EQ(host.doppler_closes, 2);
  EXPECT_EQ(host.checkbox_applies, 1);

  // One block per block clock period (82 ms); the first pass also waits the 16 ms resync.
  const auto& at = host.journal.plotted_at_ns;
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR((at[i] - at[i - 1]) / 1e6, 82.0, 0.01);
  ASSERT_EQ(host.journal.pass_times.size(), 7u);
  EXPECT_FLOAT_EQ(host.journal.pass_times[0], 98);
  EXPECT_FLOAT_EQ(host.journal.pass_times[3], 82);

  // Per block: plots, then the pulse window (time course before the block), the section
  // window and the spectrogram.
  const auto& c = host.journal.calls;
  const auto first = std::find(c.begin(), c.end(), "plots.block");
  ASSERT_NE(first, c.end());
  EXPECT_EQ(std::vector<std::string>(first, first + 4),
            (std::vector<std::string>{"plots.block", "pulse.update", "section.add",
                                      "spectrogram.column"}));
  EXPECT_EQ(std::vector<std::string>(c.begin(), first),
            (std::vector<std::string>{"plots.reset", "section.reset", "spectrogram.reset"}));

  const MainView& v = control->view();
  EXPECT_EQ(v.status[0], "Status: offline");
  EXPECT_EQ(v.status[2], "Runs: 7 / 0") << "status panels keep their last texts after a stop";
  EXPECT_EQ(v.state.start_button_caption, "start");
}

TEST_F(RunControlTest, WithoutMeasurementWindowsNothingIsFedAndTheLoopStillRuns) {
  write_recording(env.simulation_path, 10);
  host.with_windows = false;
  run_passes(3);
  EXPECT_EQ(st->runs, 3);
  EXPECT_TRUE(host.journal.calls.empty());
}

TEST_F(RunControlTest, ExpertModeShowsTheNoiseStatisticsInTheIntensityField) {
  write_recording(env.simulation_path, 10);
  params.fmean_method = 1;  // "mean from one side"
  st->expert_mode = true;
  run_passes(2);
  const std::string& text = control->view().values.integral_text;
  EXPECT_EQ(text.rfind("mean=", 0), 0u) << text;
  EXPECT_NE(text.find("sdev="), std::string::npos) << text;
  EXPECT_EQ(text.find(' '), std::string::npos) << text;

  // Outside expert mode the value refresh shows the intensity median again.
  st->expert_mode = false;
  control->refresh_values();
  EXPECT_EQ(control->view().values.integral_text.find("mean="), std::string::npos);
}

TEST_F(RunControlTest, OverdueBlocksAreCountedWhenProcessingIsSlowerThanRealTime) {
  write_recording(env.simulation_path, 14);
  host.on_events = [this] {
    clock.advance_ms(100);  // every pass's handling takes longer than a block
    if (host.event_calls == 6) control->on_start_clicked();
  };
  control->on_start_clicked();
  EXPECT_EQ(st->runs, 6);
  EXPECT_EQ(st->runs_lost, 5) << "every block after the first is already overdue";
  EXPECT_EQ(played(), (std::vector<double>{100, 101, 102, 103, 104, 100})) << "none skipped";
}

// A modal dialog open for 8 s inside the event processing of pass 3: the status says the
// measurement is held, and the blocks of those 8 s count as lost (about 97 at 82 ms), in
// simulation and on a device.
TEST_F(RunControlTest, BlocksMissedWhileAModalDialogHoldsTheLoopAreCountedAsLost) {
  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "device" : "simulation");
    write_recording(env.simulation_path, 14);
    st->simulation = !device;
    transport.device_answers = device;
    std::string status_while_held;
    host.event_calls = 0;
    host.on_events = [&] {
      if (host.event_calls == 3) {
        control->set_held(true, "Status: held (dialog open)");
        EXPECT_TRUE(control->held());
        status_while_held = control->view().status[0];
        clock.advance_ms(8000);
        control->set_held(false, "");
      }
      if (host.event_calls == 6) control->on_start_clicked();
    };
    control->on_start_clicked();
    EXPECT_EQ(status_while_held, "Status: held (dialog open)");
    EXPECT_FALSE(control->held());
    EXPECT_EQ(st->runs, 6);
    EXPECT_GE(st->runs_lost, 96);
    EXPECT_LE(st->runs_lost, 98);
  }
}

// Fake time in which reading one chosen simulated block takes read_ms: the clock notices the
// read by the simulation file's position moving on.
class SlowReadClock final : public ClockSource {
 public:
  explicit SlowReadClock(const SimulationReplay& file) : file_(file) {}
  int64_t now_ns() override {
    if (file_.position() != seen_position_) {
      seen_position_ = file_.position();
      if (++reads_ == slow_read) now_ += static_cast<int64_t>(read_ms * 1e6);
    }
    return now_;
  }
  void sleep_ns(int64_t ns) override { now_ += ns > 1000 ? ns : 1000; }
  int slow_read = 3;
  double read_ms = 0;

 private:
  const SimulationReplay& file_;
  int64_t now_ = 0;
  int64_t seen_position_ = 0;
  int reads_ = 0;
};

TEST_F(RunControlTest, AReadOf64MsOrMoreTimesTheNextBlockFromItsEnd) {
  write_recording(env.simulation_path, 14);
  struct Case {
    double read_ms, next_tick_ms;
  };
  for (Case c : {Case{63, 82}, Case{70, 70 + 82}}) {
    SCOPED_TRACE(c.read_ms);
    SlowReadClock slow(simulation_recording);
    slow.read_ms = c.read_ms;
    ScopedClock use_slow(slow);
    std::vector<int64_t> ticks;
    host.event_calls = 0;
    host.on_events = [&] {
      ticks.push_back(control->last_block_tick_ns());
      if (host.event_calls == 5) control->on_start_clicked();
    };
    control->on_start_clicked();
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_NEAR((ticks[3] - ticks[2]) / 1e6, c.next_tick_ms, 0.01);
    EXPECT_NEAR((ticks[4] - ticks[3]) / 1e6, 82, 0.01);
    EXPECT_EQ(st->runs_lost, 0);
  }
  set_clock_source(&clock);  // the fixture's clock again
}

TEST_F(RunControlTest, PauseKeepsTheRunTimeCountingAndContinueGoesOn) {
  write_recording(env.simulation_path, 14);
  host.on_events = [this] {
    if (host.event_calls == 3) control->on_pause_clicked();  // pause
    if (host.event_calls == 5) control->on_start_clicked();  // stop
  };
  control->on_start_clicked();  // returns when the loop pauses
  EXPECT_TRUE(st->running);
  EXPECT_TRUE(st->paused);
  EXPECT_TRUE(st->have_data);
  EXPECT_TRUE(host.break_timer);
  EXPECT_EQ(st->runs, 3);
  EXPECT_EQ(control->view().status[0], "Status: Stopped");
  EXPECT_EQ(control->view().state.pause_button_caption, "continue");

  // Two seconds pass; the pause timer ticks every 100 ms and refreshes once per second.
  const int applies_before = host.applied[static_cast<int>(ViewPart::values)];
  for (int i = 0; i < 20; ++i) {
    clock.advance_ms(100);
    control->break_timer_tick();
  }
  EXPECT_EQ(host.applied[static_cast<int>(ViewPart::values)] - applies_before, 2);
  EXPECT_EQ(control->view().status[1], "Run Time: 00:00:02") << "0.26 s running + 2 s paused";

  control->on_pause_clicked();  // continue: the loop runs again until the stop at pass 5
  EXPECT_FALSE(host.break_timer);
  EXPECT_FALSE(st->running);
  EXPECT_EQ(st->runs, 5);
  EXPECT_EQ(st->runs_lost, 0);
  EXPECT_EQ(played(), (std::vector<double>{100, 101, 102, 103, 104})) << "resumes the file";
  EXPECT_NEAR(control->run_time_s(), 2.262 + 0.098 + 0.082, 0.001);
}

TEST_F(RunControlTest, RunTimeOfAnHourAndMore) {
  write_recording(env.simulation_path, 10);
  host.on_events = [this] { control->on_pause_clicked(); };
  control->on_start_clicked();
  ASSERT_TRUE(st->paused);
  clock.advance_ms(3725 * 1000.0 - 98);  // the first pass took 98 ms
  control->break_timer_tick();
  EXPECT_EQ(control->view().status[1], "Run Time: 01:02:05");
}

TEST_F(RunControlTest, RunSecondsAreWholeMillisecondsDividedAndRoundedHalfToEven) {
  write_recording(env.simulation_path, 10);
  host.on_events = [this] { control->on_pause_clicked(); };
  control->on_start_clicked();  // started at fake time 0
  ASSERT_TRUE(st->paused);
  struct Case {
    int64_t since_start_ns;
    const char* shown;
  };
  const Case cases[] = {
      {2'500'400'000, "Run Time: 00:00:02"},      // 2500 ms -> 2.5 s -> 2
      {3'725'499'900'000, "Run Time: 01:02:05"},  // 3725499 ms
      {3'726'500'900'000, "Run Time: 01:02:06"},  // 3726500 ms -> 3726.5 s -> 3726
      {3'729'500'000'000, "Run Time: 01:02:10"},  // 3729.5 s -> 3730
  };
  for (const Case& c : cases) {
    clock.set_ns(c.since_start_ns);
    control->break_timer_tick();
    EXPECT_EQ(control->view().status[1], c.shown) << c.since_start_ns;
  }
}

TEST_F(RunControlTest, StopWhilePausedClosesTheFilesAndRunsNoLoop) {
  write_recording(env.simulation_path, 10);
  host.on_events = [this] {
    if (host.event_calls == 2) control->on_pause_clicked();
  };
  control->on_start_clicked();
  ASSERT_TRUE(st->paused);
  ASSERT_TRUE(measurement_files.is_open());
  ASSERT_TRUE(simulation_recording.is_open());

  control->on_start_clicked();  // stop
  EXPECT_FALSE(st->running);
  EXPECT_FALSE(st->paused);
  EXPECT_TRUE(st->have_data);
  EXPECT_FALSE(measurement_files.is_open());
  EXPECT_FALSE(simulation_recording.is_open());
  EXPECT_FALSE(host.break_timer);
  EXPECT_EQ(host.event_calls, 2) << "no loop ran";
  EXPECT_EQ(st->runs, 2);
  EXPECT_EQ(control->view().status[0], "Status: offline");
}

TEST_F(RunControlTest, ASimulationFileWithoutFolderIsTakenFromTheProgramFolder) {
  write_recording(dir.file("rec.floraw"), 10);
  env.simulation_path = "rec.floraw";
  run_passes(1);
  EXPECT_EQ(env.simulation_path, (dir.path() / "rec.floraw").string());
  EXPECT_EQ(host.file_choices, 0);
  EXPECT_EQ(st->runs, 1);
  EXPECT_TRUE(host.boxes.boxes.empty());
}

TEST_F(RunControlTest, AMissingSimulationFileOffersTheFileChoice) {
  write_recording(dir.file("chosen.floraw"), 10);
  env.simulation_path = dir.file("missing.floraw");
  host.on_select_file = [this] {
    env.simulation_path = dir.file("chosen.floraw");
    return true;
  };
  run_passes(2);
  EXPECT_EQ(host.file_choices, 1);
  EXPECT_EQ(st->runs, 2);
  EXPECT_EQ(simulation_recording.file_name(), dir.file("chosen.floraw"));
}

TEST_F(RunControlTest, AnEmptySimulationFileNameOffersTheFileChoice) {
  env.simulation_path = "";  // would name the program folder itself
  control->on_start_clicked();
  EXPECT_EQ(host.file_choices, 1);
  EXPECT_FALSE(st->running);
}

TEST_F(RunControlTest, ACancelledFileChoiceFailsTheStartWithReadError) {
  env.simulation_path = dir.file("missing.floraw");
  control->on_start_clicked();
  EXPECT_EQ(host.file_choices, 1);
  ASSERT_EQ(host.boxes.boxes.size(), 1u);
  EXPECT_EQ(host.boxes.boxes[0].icon, MsgIcon::warning);
  EXPECT_EQ(host.boxes.boxes[0].text, "Error reading data\r" + dir.file("missing.floraw"));
  EXPECT_FALSE(st->running);
  EXPECT_TRUE(st->have_data);
  EXPECT_EQ(host.event_calls, 0);
  EXPECT_FALSE(fs::exists(raw_file())) << "no files for a failed start";
  EXPECT_EQ(control->view().status[0], "Status: offline");
}

TEST_F(RunControlTest, AnEmptySimulationFileFailsTheFirstReadWithTheErrorShown) {
  std::ofstream(env.simulation_path).close();
  control->on_start_clicked();
  ASSERT_EQ(host.boxes.boxes.size(), 1u);
  EXPECT_EQ(host.boxes.boxes[0].icon, MsgIcon::error);
  EXPECT_NE(host.boxes.boxes[0].text.find("rec.floraw"), std::string::npos);
  EXPECT_EQ(st->runs, 0);
  EXPECT_EQ(host.event_calls, 0);
  EXPECT_TRUE(st->running) << "the measurement stays running until the user stops it";
  EXPECT_FALSE(st->paused);
  EXPECT_EQ(transport.stops, 1);

  control->on_start_clicked();
  EXPECT_FALSE(st->running);
  EXPECT_FALSE(simulation_recording.is_open());
}

TEST_F(RunControlTest, RawSaveAppendsEveryPassAndTheRawFilePlaysBack) {
  const std::vector<double> first_run = measure_with_rawsave(13);
  const std::string raw = raw_file();
  EXPECT_EQ(fs::file_size(raw), 13u * block_record_bytes);

  // The raw file is a simulation file: 13 blocks play blocks 0..3 in a cycle.
  fs::copy_file(raw, dir.file("replay.floraw"));
  env.simulation_path = dir.file("replay.floraw");
  st->rawsave_on = false;
  measure_again(6);
  EXPECT_EQ(played(), (std::vector<double>{first_run[0], first_run[1], first_run[2], first_run[3],
                                           first_run[0], first_run[1]}));
  EXPECT_EQ(fs::file_size(raw), 0u) << "a new measurement starts a new raw file";
}

TEST_F(RunControlTest, AFullDiskEndsTheRawFileOnAWholeRecordAndTheMeasurementGoesOn) {
  write_recording(env.simulation_path, 14);
  st->rawsave_on = true;
  stop_after(12);
  {
    // Room for five and a half records: the sixth is cut short by the disk.
    test::FileSizeLimit limit(5 * block_record_bytes + block_record_bytes / 2);
    ASSERT_TRUE(limit.ok());
    control->on_start_clicked();
  }
  const std::string raw = raw_file();
  EXPECT_EQ(fs::file_size(raw), 5u * block_record_bytes) << "ends on a whole record";
  // Told once, with the reason; saving is off, the button says so.
  ASSERT_EQ(host.boxes.boxes.size(), 1u);
  EXPECT_EQ(host.boxes.boxes[0].icon, MsgIcon::warning);
  const std::string& text = host.boxes.boxes[0].text;
  EXPECT_EQ(text.rfind("Error writing raw file \"" + raw + "\": ", 0), 0u) << text;
  EXPECT_NE(text.find("\rrawsave is off: the measurement goes on without saving"),
            std::string::npos)
      << text;
  EXPECT_FALSE(st->rawsave_on);
  EXPECT_EQ(host.rawsave_offs, 1);
  // The measurement went on to its stop: every pass was analysed.
  EXPECT_EQ(st->runs, 12);
  EXPECT_EQ(count_calls("plots.block"), 12);
  EXPECT_FALSE(st->running);

  // What was saved are the first five blocks, whole.
  const std::vector<double> first_run = played();
  std::ifstream in(raw, std::ios::binary);
  auto samples = std::make_unique<SpecArray>();
  BlockRecordBytes record;
  for (int k = 0; k < 5; ++k) {
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(record.data()), record.size()));
    decode_block_record(record, *samples);
    EXPECT_EQ((*samples)[0], first_run[k]) << k;
  }
}

// Replaying the raw file of the last measurement with rawsave on: the same rule as with rawsave
// off, the recording is never overwritten. Nothing is saved, and the user is told so once per
// measurement (also when rawsave is switched on during it).
TEST_F(RunControlTest, TheRawFileOfTheLastMeasurementPlaysBackAndIsKeptWithRawsaveOn) {
  const std::vector<double> first_run = measure_with_rawsave(12);
  const std::string raw = raw_file();
  ASSERT_EQ(fs::file_size(raw), 12u * block_record_bytes);
  const std::string recording = test::slurp(raw);

  env.simulation_path = raw;
  for (const bool switched_on_later : {false, true}) {
    SCOPED_TRACE(switched_on_later ? "rawsave switched on during the replay" : "rawsave on");
    host.boxes.boxes.clear();
    st->rawsave_on = !switched_on_later;
    host.journal.first_sample.clear();
    host.event_calls = 0;
    run_passes(6, [this] { st->rawsave_on = true; });
    EXPECT_EQ(played(), (std::vector<double>{first_run[0], first_run[1], first_run[2], first_run[0],
                                             first_run[1], first_run[2]}));
    EXPECT_TRUE(test::slurp(raw) == recording) << "the recording changed";
    ASSERT_EQ(host.boxes.boxes.size(), 1u);
    EXPECT_EQ(host.boxes.boxes[0].icon, MsgIcon::information);
    EXPECT_EQ(host.boxes.boxes[0].text, "replayed, not saved\r" + raw);
  }
  measurement_files.delete_empty_files();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(env.ini)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"lastmess.datraw"}) << "no other file is left";

  // Another recording plays again into the raw file.
  write_recording(env.simulation_path = dir.file("other.floraw"), 14);
  host.boxes.boxes.clear();
  measure_again(3);
  EXPECT_TRUE(host.boxes.boxes.empty());
  EXPECT_EQ(fs::file_size(raw), 3u * block_record_bytes);
}

TEST_F(RunControlTest, ReplayingTheLastMeasurementWithoutRawsaveKeepsIt) {
  const std::vector<double> first_run = measure_with_rawsave(12);
  const std::string raw = raw_file();
  ASSERT_EQ(fs::file_size(raw), 12u * block_record_bytes);
  const std::string recording = test::slurp(raw);

  // Twice, and then the clean-up at exit: the recording stays as it was.
  env.simulation_path = raw;
  st->rawsave_on = false;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    measure_again(4);
    EXPECT_EQ(played(),
              (std::vector<double>{first_run[0], first_run[1], first_run[2], first_run[0]}));
    EXPECT_EQ(test::slurp(raw), recording);
  }
  measurement_files.close_files();
  measurement_files.delete_empty_files();
  EXPECT_EQ(test::slurp(raw), recording);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(env.ini)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"lastmess.datraw"}) << "no other file is left";
}

TEST_F(RunControlTest, NoDeviceAtStartSwitchesToSimulationWithAWarning) {
  write_recording(env.simulation_path, 10);
  st->simulation = false;
  transport.device_answers = false;
  run_passes(1);
  EXPECT_EQ(transport.checks, 1);
  ASSERT_GE(host.boxes.boxes.size(), 1u);
  EXPECT_EQ(host.boxes.boxes[0].icon, MsgIcon::warning);
  EXPECT_EQ(host.boxes.boxes[0].text, "no connection to device,\rswitched to simulation!");
  EXPECT_EQ(st->runs, 1);
  EXPECT_EQ(transport.reads, 0);
}

TEST_F(RunControlTest, FailuresOfTheStartAreReportedAndLeaveTheStateStopped) {
  write_recording(env.simulation_path, 10);
  env.ini = dir.file("rec.floraw") + "/sub";  // a folder below a file cannot be made
  control->on_start_clicked();
  EXPECT_FALSE(st->running);
  ASSERT_FALSE(host.boxes.boxes.empty());
  EXPECT_EQ(host.boxes.boxes.back().text, "fehler beim anlegen der Messdateien in mess_start");
  EXPECT_FALSE(simulation_recording.is_open()) << "nothing plays after a failed start";

  host.boxes.boxes.clear();
  st->simulation = false;
  transport.check_throws = true;
  control->on_start_clicked();
  EXPECT_FALSE(st->running);
  EXPECT_TRUE(st->have_data);
  ASSERT_EQ(host.boxes.boxes.size(), 1u);
  EXPECT_EQ(host.boxes.boxes[0].text, "starting measuremtent failed\rport driver fault");
}

TEST_F(RunControlTest, ADeviceFailingWith2001OnEveryPassIsResetAndNeverAnalysed) {
  st->simulation = false;
  transport.on_read = [](int32_t, ChannelBlock&) { return 2001; };
  run_passes(5);
  EXPECT_EQ(st->runs, 5);
  EXPECT_EQ(st->runs_lost, 5);
  EXPECT_EQ(transport.reads, 6) << "the entry read and one per pass";
  EXPECT_EQ(transport.resets, 6);
  EXPECT_EQ(transport.starts, 1);
  EXPECT_EQ(transport.last_count, 1024);
  EXPECT_EQ(transport.stops, 1);
  EXPECT_EQ(count_calls("plots.block"), 0);
  EXPECT_EQ(count_calls("section.add"), 0);
  EXPECT_EQ(count_calls("spectrogram.column"), 0);
  EXPECT_EQ(control->view().status[2], "Runs: 5 / 5");
}

TEST_F(RunControlTest, OtherDeviceFailuresCountAsLostWithoutAReset) {
  st->simulation = false;
  int pass = 0;
  transport.on_read = [&pass](int32_t, ChannelBlock&) { return ++pass % 2 == 0 ? 2503 : 0; };
  run_passes(6);
  EXPECT_EQ(st->runs, 6);
  EXPECT_EQ(st->runs_lost, 3);
  EXPECT_EQ(transport.resets, 0);
  EXPECT_EQ(count_calls("plots.block"), 3);
}

// Failed passes are saved as repeats and listed beside the raw file; a list that cannot be put
// in place at the stop (here a folder came in its way meanwhile) is told, and the raw file is
// complete.
TEST_F(RunControlTest, AListOfRepeatsThatCannotBeWrittenIsToldAtTheStop) {
  st->simulation = false;
  st->rawsave_on = true;
  int pass = 0;
  transport.on_read = [&pass](int32_t, ChannelBlock&) { return ++pass % 2 == 0 ? 2503 : 0; };
  const std::string list = raw_file() + ".repeats";
  run_passes(6, [&] {
    if (host.event_calls == 1) fs::create_directory(list);
  });
  EXPECT_EQ(st->runs_lost, 3);
  EXPECT_EQ(fs::file_size(raw_file()), 6u * block_record_bytes);
  ASSERT_EQ(host.boxes.boxes.size(), 1u);
  EXPECT_EQ(host.boxes.boxes[0].icon, MsgIcon::warning);
  EXPECT_NE(host.boxes.boxes[0].text.find("the list of the 3 repeated blocks could not be "
                                          "written to \"" +
                                          list + "\": a folder stands there"),
            std::string::npos)
      << host.boxes.boxes[0].text;
  EXPECT_TRUE(fs::is_directory(list));
  EXPECT_TRUE(fs::is_empty(list));
}

TEST_F(RunControlTest, ADeviceBlockPairsTheChannelsIntoInPhaseAndQuadrature) {
  transport.on_read = [](int32_t count, ChannelBlock& b) {
    for (int i = 0; i < count; ++i) {
      b.ch(1)[i] = 2 * i + 1;  // odd sums: the halves go to the even neighbour
      b.ch(2)[i] = 1000 + i;
      b.ch(3)[i] = 2 * i;
      b.ch(4)[i] = -1000 - i;
    }
    return 0;
  };
  ASSERT_FALSE(control->read_device_block());
  const SpecArray& s = st->samples_mv;
  const auto mv = [](double counts) { return counts / 32768.0 * 2500.0; };
  EXPECT_DOUBLE_EQ(s[0], mv(1000));
  EXPECT_DOUBLE_EQ(s[1], mv(-1000));
  EXPECT_DOUBLE_EQ(s[2046], mv(1000 + 1023));
  EXPECT_DOUBLE_EQ(s[2047], mv(-1000 - 1023));
  EXPECT_DOUBLE_EQ(s[2048], mv(0)) << "(1 + 0) / 2 = 0.5 -> 0";
  EXPECT_DOUBLE_EQ(s[2049], mv(2)) << "(0 + 3) / 2 = 1.5 -> 2";
  EXPECT_DOUBLE_EQ(s[2050], mv(2)) << "(3 + 2) / 2 = 2.5 -> 2";
  EXPECT_DOUBLE_EQ(s[4095], mv(1023)) << "(2046 + ch1[1024] = 0) / 2";
  EXPECT_DOUBLE_EQ(s[4096], s[4095]);

  // A failed read keeps the previous block.
  transport.on_read = [](int32_t, ChannelBlock&) { return 2502; };
  EXPECT_TRUE(control->read_device_block());
  EXPECT_DOUBLE_EQ(s[0], mv(1000));
}

}  // namespace
}  // namespace orv
