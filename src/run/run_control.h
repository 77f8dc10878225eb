#pragma once
// The life of a measurement: start, stop, pause, continue, the measurement reset and the run
// loop. The loop runs on the caller's (user-interface) thread until the measurement is stopped
// or paused; once per pass it lets the host process its pending events, and the commands that
// run there only change flags the loop tests before its next pass.
#include <cstdint>
#include <memory>
#include <string>

#include "device/channel_block.h"
#include "run/run_host.h"
#include "run/status_view.h"
#include "shell/timer.h"

namespace orv {

struct AnalysisParams;
struct MeasurementState;
class Transport;
class MeasurementFiles;
class SimulationReplay;
class SectionTraceFeed;
class BlockRowBuilder;
class ReviewRing;

// Block count the device is asked for per pass (records of four channels).
constexpr int32_t device_block_records = 1024;

class RunControl {
 public:
  RunControl(MeasurementState& st, AnalysisParams& params, RunHost& host, Transport& transport,
             MeasurementFiles& measurement_files, SimulationReplay& simulation_recording,
             RunEnvironment& env);
  ~RunControl();
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // Button commands of the main window.
  void on_start_clicked();  // start when idle, stop otherwise
  void on_pause_clicked();  // pause a running measurement or continue a paused one
  // Tick of the pause timer: refreshes the values once per completed measurement-clock period.
  void break_timer_tick();

  void reset_measurement();
  bool start_measurement();
  void stop_measurement();
  void pause_measurement();
  void continue_measurement();
  // Until stopped or paused. A block that cannot be read or saved ends it with an error box
  // (the measurement stays running until the user stops it); no exception leaves it. A raw
  // file without room only switches "rawsave" off, with a warning.
  void run_loop();
  // Fetches and converts one device block; true when the read failed.
  bool read_device_block();
  void process_block(float pass_time_ms);

  // A modal dialog holds the loop inside the event processing (a file dialog, a message box):
  // the status says so while it lasts. In simulation the blocks missed meanwhile are counted
  // as overdue by the block clock; on a device the time held counts in whole blocks as lost.
  void set_held(bool held, const std::string& status_text);
  bool held() const { return held_; }

  // State display, status panels and value refresh into the view, then applied by the host.
  void show_state();
  void write_status();
  void refresh_values();
  const MainView& view() const { return view_; }
  // Seconds since the measurement started (pauses included), counted in whole milliseconds;
  // after a stop, its length.
  double run_time_s();
  // The blocks kept for review and export (the last review_seconds of the measurement; the
  // ring is sized at the start of a measurement).
  const ReviewRing& review_ring() const { return *review_; }
  // The rows of the kept blocks and their 10-second time course (RI, PI, pulse).
  const BlockRowBuilder& block_rows() const { return *rows_; }
  void set_review_seconds(int32_t seconds) { review_seconds_ = seconds; }
  // Clock time (ns) at which the block clock released the last simulated block.
  int64_t last_block_tick_ns() const { return block_tick_ns_; }

 private:
  void read_simulated_block_paced(PollTimer& block_clock, int32_t block_ms);
  // A WAV or raw recording plays at its own rate: the measurement takes it (and the evaluation
  // limit it allows) for the replay, and gets its own back when the replay ends.
  void take_replay_rate(int32_t rate_hz);
  void restore_rate_after_replay();
  // Appends the block to the raw file; repeat: the pass failed and the block is the last good one.
  void save_raw_block(bool repeat);
  void keep_for_review();

  MeasurementState& st_;
  AnalysisParams& params_;
  RunHost& host_;
  Transport& transport_;
  MeasurementFiles& measurement_files_;
  SimulationReplay& simulation_recording_;
  RunEnvironment& env_;
  MainView view_;
  // Run time: from the start, pauses included, frozen at the stop.
  PollTimer run_clock_;
  int64_t run_time_at_stop_ms_ = 0;
  int64_t block_tick_ns_ = 0;
  bool held_ = false;
  bool replay_not_saved_told_ = false;  // this measurement said it does not save its replay
  int64_t hold_start_ns_ = 0;
  int64_t held_ns_ = 0;  // time held since the last pass
  ChannelBlock ch_;      // the loop's four channels; cleared at every loop entry
  struct RateBeforeReplay {
    bool taken = false;
    int32_t samplerate = 0;
    double blocktime_ms = 0, noise_start_hz = 0;
  } rate_before_replay_;
  int32_t samples_[4096] = {};                      // converted integer block before scaling to mV
  std::unique_ptr<SectionTraceFeed> section_feed_;  // block values or fine-trace points
  std::unique_ptr<BlockRowBuilder> rows_;           // each block's row, for the review ring
  std::unique_ptr<ReviewRing> review_;
  int32_t review_seconds_;
};

}  // namespace orv
