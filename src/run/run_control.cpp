#include "run/run_control.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "analysis/analysis_params.h"
#include "analysis/derived_params.h"
#include "analysis/rounding.h"
#include "device/usb/usb_link.h"
#include "recording/block_files.h"
#include "run/block_evaluation.h"
#include "run/block_row.h"
#include "run/measurement_state.h"
#include "run/review_ring.h"
#include "run/section_trace_feed.h"
#include "run/transfer_control.h"
#include "run/transport.h"
#include "shell/bundled_data.h"
#include "shell/clock.h"

namespace orv {

namespace {
// After each simulated read the loop waits on this clock; a read that outlasts sim_resync_ms
// re-times the block clock.
constexpr int32_t resync_clock_ms = 16;
// Time axis of the time course behind the heart-cycle columns of the kept rows (that of the
// 10-second section).
constexpr double review_time_course_seconds = 10;
}  // namespace

RunControl::RunControl(MeasurementState& st, AnalysisParams& params, RunHost& host,
                       Transport& transport, MeasurementFiles& measurement_files,
                       SimulationReplay& simulation_recording, RunEnvironment& env)
    : st_(st),
      params_(params),
      host_(host),
      transport_(transport),
      measurement_files_(measurement_files),
      simulation_recording_(simulation_recording),
      env_(env),
      section_feed_(std::make_unique<SectionTraceFeed>()),
      rows_(std::make_unique<BlockRowBuilder>()),
      review_(std::make_unique<ReviewRing>()),
      review_seconds_(review_default_seconds) {}

RunControl::~RunControl() = default;

// ---------------------------------------------------------------------------------------------
// Commands

void RunControl::on_start_clicked() {
  host_.close_doppler_dialog();
  const bool was_running = st_.running;
  st_.running = !st_.running;
  if (was_running) {
    stop_measurement();
    st_.paused = false;
    st_.have_data = true;
  } else if (start_measurement()) {
    st_.paused = false;
    st_.have_data = false;
    show_state();
    host_.apply_window_checkboxes();
    run_loop();
  } else {
    st_.running = false;
    st_.have_data = true;
    show_state();
  }
  show_state();
}

void RunControl::on_pause_clicked() {
  if (!st_.running) return;  // only a running measurement can pause (the button is hidden)
  st_.paused = !st_.paused;
  show_state();
  if (st_.paused) {
    pause_measurement();
  } else {
    continue_measurement();
    run_loop();
  }
}

void RunControl::break_timer_tick() {
  if (st_.refresh_timer.check()) refresh_values();
}

// ---------------------------------------------------------------------------------------------
// Measurement life

void RunControl::reset_measurement() {
  // Window length, the three windows and the block time; the plots then use the fresh time.
  reset_measurement_state(st_);
  if (PlotsFeed* plots = host_.plots()) plots->reset(st_);
  host_.set_break_timer(false);
  section_feed_->reset(st_, params_);
  if (SectionFeed* section = host_.section()) section->reset();
  if (SpectrogramFeed* spectrogram = host_.spectrogram()) spectrogram->reset();
  if (AudioFeed* audio = host_.audio()) audio->reset(st_);
  rows_->reset(st_, params_, review_time_course_seconds);
  review_->clear(st_.blocktime_ms);
}

bool RunControl::start_measurement() {
  bool ok = true;
  Notifier& notifier = host_.notifier();
  try {
    const bool was_simulation = st_.simulation;
    if (!st_.simulation) transport_.connection_check();
    if (st_.simulation) {
      if (!was_simulation) notifier.message_box(MsgIcon::warning, env_.text(RunText::no_device));
      std::string simulation_path = env_.simulation_file();
      if (!std::filesystem::path(simulation_path).has_parent_path()) {
        simulation_path = bundled_file(env_.program_folder(), simulation_path);
        env_.set_simulation_file(simulation_path);
      }
      std::error_code ec;
      if (!std::filesystem::is_regular_file(simulation_path,
                                            ec)) {  // a folder is no recording either
        host_.select_simulation_file();
        simulation_path = env_.simulation_file();
      }
      if (!simulation_recording_.open_file(simulation_path, st_.samplerate)) {
        ok = false;
        notifier.message_box(MsgIcon::warning,
                             env_.text(RunText::read_error) + "\r" + simulation_path);
      } else if (const int32_t rate = simulation_recording_.sample_rate()) {
        take_replay_rate(rate);
      }
    }
    const std::string base =
        (std::filesystem::path(env_.settings_folder()) / "lastmess.dat").string();
    const std::string replayed = st_.simulation && simulation_recording_.is_open()
                                     ? simulation_recording_.file_name()
                                     : std::string();
    if (ok && !measurement_files_.create_files(base, notifier, replayed)) {
      ok = false;
      notifier.message_box(MsgIcon::information,
                           "fehler beim anlegen der Messdateien in mess_start");
    }
    if (ok) {
      review_->allocate(ReviewRing::capacity_for(review_seconds_, st_.blocktime_ms), st_.blocklen);
      reset_measurement();
      st_.runs_lost = 0;
      st_.runs = 0;
      replay_not_saved_told_ = false;
      st_.refresh_timer.start(st_.refresh_ms);
      run_clock_.start(0);
    }
  } catch (const std::exception& e) {
    // Whatever stops the start (a file that cannot be read or created) is told to the user with
    // its reason, and the run does not start.
    ok = false;
    notifier.message_box(MsgIcon::information,
                         std::string("starting measuremtent failed\r") + e.what());
  }
  if (!ok) {
    simulation_recording_.close_file();  // nothing plays after a failed start
    restore_rate_after_replay();
  }
  st_.running = ok;
  return ok;
}

void RunControl::stop_measurement() {
  run_time_at_stop_ms_ = run_clock_.elapsed_ms();
  host_.set_break_timer(false);
  if (!measurement_files_.close_files())
    host_.notifier().message_box(MsgIcon::warning, measurement_files_.close_error());
  if (st_.simulation) simulation_recording_.close_file();
  restore_rate_after_replay();
}

void RunControl::take_replay_rate(int32_t rate_hz) {
  if (!rate_before_replay_.taken)
    rate_before_replay_ = {true, st_.samplerate, st_.blocktime_ms, params_.noise_start_hz};
  st_.samplerate = rate_hz;
  st_.blocktime_ms = block_time_ms(st_.blocklen, st_.samplerate);
  // As the data-transfer dialog does for a measured rate: F stays below half the rate.
  params_.noise_start_hz = std::min(rate_before_replay_.noise_start_hz, fnoise_limit(rate_hz));
  derive_frequency_limits(params_);
}

void RunControl::restore_rate_after_replay() {
  if (!rate_before_replay_.taken) return;
  st_.samplerate = rate_before_replay_.samplerate;
  st_.blocktime_ms = rate_before_replay_.blocktime_ms;
  params_.noise_start_hz = rate_before_replay_.noise_start_hz;
  derive_frequency_limits(params_);
  rate_before_replay_.taken = false;
}

void RunControl::pause_measurement() {
  host_.set_break_timer(true);
}

void RunControl::continue_measurement() {
  host_.set_break_timer(false);
}

// ---------------------------------------------------------------------------------------------
// The loop

void RunControl::read_simulated_block_paced(PollTimer& block_clock, int32_t block_ms) {
  const int64_t late_ms = block_clock.elapsed_ms() - block_ms;
  if (block_clock.check()) {
    // Processing fell behind real time: the block is overdue. It is still played, not skipped.
    // Every further block period that passed meanwhile (a modal dialog held the loop) is a
    // block lost too.
    st_.runs_lost += 1 + (block_ms > 0 && late_ms > 0 ? late_ms / block_ms : 0);
    block_tick_ns_ = clock_source().now_ns();
    simulation_recording_.read_block(st_.samples_mv);
    return;
  }
  while (!block_clock.check()) wait_until_expired(block_clock);
  block_tick_ns_ = clock_source().now_ns();
  PollTimer resync;
  resync.start(resync_clock_ms);
  simulation_recording_.read_block(st_.samples_mv);
  int64_t before_final_check;
  for (;;) {
    before_final_check = resync.elapsed_ms();
    if (resync.check()) break;
    wait_until_expired(resync);
  }
  // A slow read: the next block is timed from the end of this one.
  if (before_final_check >= st_.sim_resync_ms) block_clock.start(block_ms);
}

void RunControl::run_loop() {
  bool pass_failed = false;
  const int32_t block_ms = round_even_i32(st_.blocktime_ms);
  PollTimer block_clock;
  ch_.clear();
  try {
    if (st_.simulation) {
      block_clock.start(block_ms);
    } else {
      transport_.start_streaming(device_block_records);
      read_device_block();      // replaced by the first pass before anything is analysed
      st_.wall_filter.reset();  // a new stream (after a pause too): not joined to the last one
    }
    PollTimer loop_clock;
    loop_clock.start(1);
    float t = static_cast<float>(loop_clock.elapsed_ms());
    do {
      if (!st_.simulation) {
        pass_failed = read_device_block();
      } else {
        read_simulated_block_paced(block_clock, block_ms);
      }
      // The parallel port lets the window system in while it waits for a block: a Stop there
      // has closed the files already, and the block read belongs to no measurement.
      if (!st_.running) break;
      if (pass_failed) {
        ++st_.runs_lost;
        st_.wall_filter.reset();  // the next block does not follow the last one filtered
      }
      ++st_.runs;
      const float now = static_cast<float>(loop_clock.elapsed_ms());
      const float pass_time = now - t;
      t = now;
      if (st_.rawsave_on) save_raw_block(pass_failed);
      if (!pass_failed) process_block(pass_time);
      write_status();
      refresh_values();
      if (!pass_failed) keep_for_review();
      if (st_.refresh_timer.check()) refresh_values();
      held_ns_ = 0;
      host_.process_pending_events();
      // A device goes on sending while the loop is held: those blocks are gone.
      if (!st_.simulation && held_ns_ > 0 && st_.blocktime_ms > 0) {
        const auto lost =
            static_cast<int32_t>(static_cast<double>(held_ns_) / 1e6 / st_.blocktime_ms);
        st_.runs_lost += lost;
        if (lost > 0) st_.wall_filter.reset();
      }
    } while (st_.running && !st_.paused);
  } catch (const std::exception& e) {
    // A block that cannot be read or saved ends the loop; the measurement stays running until
    // the user stops it.
    host_.notifier().message_box(MsgIcon::error, e.what());
  }
  if (AudioFeed* audio = host_.audio()) audio->halt();
  transport_.close_transfer_message();
  transport_.stop_streaming();
  refresh_values();
}

void RunControl::keep_for_review() {
  review_->push(st_, rows_->add(st_, params_), view_.values);
}

void RunControl::save_raw_block(bool repeat) {
  if (measurement_files_.raw_is_replayed()) {
    // Recording the replay into the file it plays would overwrite the recording with a part of
    // itself: this measurement saves nothing, and says so once.
    if (!replay_not_saved_told_) {
      replay_not_saved_told_ = true;
      host_.notifier().message_box(MsgIcon::information, env_.text(RunText::replay_not_saved) +
                                                             "\r" + measurement_files_.raw_path());
    }
    return;
  }
  try {
    // A failed block is saved as the copy of the last good one that samples_mv still holds,
    // so the file keeps one record per block; the copy is listed beside it.
    measurement_files_.append_raw(st_.samples_mv, repeat);
  } catch (const RawFileFull& e) {
    // No room for the recording: say so once and measure on without saving. Other write
    // errors end the loop as before.
    st_.rawsave_on = false;
    host_.rawsave_switched_off();
    host_.notifier().message_box(
        MsgIcon::warning,
        std::string(e.what()) + "\rrawsave is off: the measurement goes on without saving");
  }
}

bool RunControl::read_device_block() {
  const int32_t status = transport_.read_block(device_block_records, ch_);
  if (status != 0) {
    if (status == link_invalid_handle) transport_.reset_transport();
    return true;
  }
  const int32_t* c1 = ch_.ch(1);
  const int32_t* c2 = ch_.ch(2);
  const int32_t* c3 = ch_.ch(3);
  const int32_t* c4 = ch_.ch(4);
  int32_t* s = samples_;
  for (int32_t i = 0; i < device_block_records; ++i) {
    s[2 * i] = c2[i];
    s[2 * i + 1] = c4[i];
    // c1[1024] is never written by a transport: the last Q value averages c3[1023] with 0.
    s[2048 + 2 * i] = round_even_i32((static_cast<int64_t>(c1[i]) + c3[i]) / 2.0);
    s[2048 + 2 * i + 1] = round_even_i32((static_cast<int64_t>(c3[i]) + c1[i + 1]) / 2.0);
  }
  const int32_t n = 2 * st_.blocklen;
  for (int32_t k = 0; k < n; ++k) st_.samples_mv[k] = counts_to_mv(s[k]);
  st_.samples_mv[n] = st_.samples_mv[n - 1];
  return false;
}

void RunControl::process_block(float pass_time_ms) {
  evaluate_block(st_, params_);
  // With "mean from one side" the evaluation shows the noise statistics in the intensity
  // field; outside expert mode the value refresh writes the intensity over them again.
  if (st_.eval_readout.integral_noise)
    write_integral_noise_text(st_.eval_readout, host_.decimal_separator(),
                              view_.values.integral_text);
  if (PlotsFeed* plots = host_.plots()) plots->plot_block(st_);
  if (PulseFeed* pulse = host_.pulse()) pulse->update();
  if (SectionFeed* section = host_.section()) {
    section_feed_->feed(*section, st_, params_);
    section->block_done();
  }
  if (SpectrogramFeed* spectrogram = host_.spectrogram())
    spectrogram->add_column(st_, pass_time_ms);
  if (AudioFeed* audio = host_.audio()) audio->add_block(st_);
}

void RunControl::set_held(bool held, const std::string& status_text) {
  if (held == held_) return;
  const int64_t now = clock_source().now_ns();
  if (held) {
    if (!st_.running || st_.paused) return;  // nothing to hold
    held_ = true;
    hold_start_ns_ = now;
    view_.status[0] = status_text;
    host_.apply_view(view_, ViewPart::status);
  } else {
    held_ = false;
    held_ns_ += now - hold_start_ns_;
    if (st_.running) show_state();
  }
}

// ---------------------------------------------------------------------------------------------
// Display

double RunControl::run_time_s() {
  // Whole milliseconds first: the display rounds ms / 1000 to the second, halves to even.
  return static_cast<double>(st_.running ? run_clock_.elapsed_ms() : run_time_at_stop_ms_) / 1000.0;
}

void RunControl::show_state() {
  orv::show_state(st_, host_.state_inputs(), view_);
  host_.apply_view(view_, ViewPart::state);
  refresh_values();
}

void RunControl::write_status() {
  orv::write_status(st_, view_, host_.decimal_separator());
  host_.apply_view(view_, ViewPart::status);
}

void RunControl::refresh_values() {
  RefreshInputs in;
  in.params = &params_;
  const SectionFeed* section = host_.section();
  in.ri = section ? section->ri() : 0.0;
  in.quality_flags = section ? section->quality_flags() : 0;
  in.decimal_sep = host_.decimal_separator();
  in.time_format = [this](int32_t s) { return host_.time_of_day(s); };
  in.ready = host_.ready();
  in.run_time_s = run_time_s();
  if (!in.ready) return;
  orv::refresh_values(st_, in, view_);
  host_.apply_view(view_, ViewPart::values);
}

}  // namespace orv
