#pragma once
// Fakes of everything around the run control: host, measurement windows, transport, paths.
#include <functional>
#include <string>
#include <vector>

#include "run/measurement_state.h"
#include "run/run_host.h"
#include "run/transport.h"
#include "shell/clock.h"
#include "support/fakes.h"

namespace orv::test {

// Records the calls of all four feeds in one journal, so their order can be checked.
struct FeedJournal {
  std::vector<std::string> calls;
  std::vector<double> first_sample;  // samples_mv[0] of every plotted block
  std::vector<int64_t> plotted_at_ns;
  std::vector<float> pass_times;
  double ri = 0;
};

class FakePlots : public PlotsFeed {
 public:
  explicit FakePlots(FeedJournal& j) : j_(j) {}
  void reset(const MeasurementState&) override { j_.calls.push_back("plots.reset"); }
  void plot_block(const MeasurementState& st) override {
    j_.calls.push_back("plots.block");
    j_.first_sample.push_back(st.samples_mv[0]);
    j_.plotted_at_ns.push_back(clock_source().now_ns());
  }

 private:
  FeedJournal& j_;
};

class FakeSpectrogram : public SpectrogramFeed {
 public:
  explicit FakeSpectrogram(FeedJournal& j) : j_(j) {}
  void reset() override { j_.calls.push_back("spectrogram.reset"); }
  void add_column(const MeasurementState&, float pass_time_ms) override {
    j_.calls.push_back("spectrogram.column");
    j_.pass_times.push_back(pass_time_ms);
  }

 private:
  FeedJournal& j_;
};

class FakeSection : public SectionFeed {
 public:
  explicit FakeSection(FeedJournal& j) : j_(j) {}
  void reset() override { j_.calls.push_back("section.reset"); }
  void add(double, double) override { j_.calls.push_back("section.add"); }
  double ri() const override { return j_.ri; }

 private:
  FeedJournal& j_;
};

class FakePulse : public PulseFeed {
 public:
  explicit FakePulse(FeedJournal& j) : j_(j) {}
  void update() override { j_.calls.push_back("pulse.update"); }

 private:
  FeedJournal& j_;
};

class FakeRunHost : public RunHost {
 public:
  void process_pending_events() override {
    ++event_calls;
    if (on_events) on_events();
  }
  void set_break_timer(bool enabled) override { break_timer = enabled; }
  void close_doppler_dialog() override { ++doppler_closes; }
  void apply_window_checkboxes() override { ++checkbox_applies; }
  bool select_simulation_file() override {
    ++file_choices;
    return on_select_file ? on_select_file() : false;
  }
  Notifier& notifier() override { return boxes; }
  StateInputs state_inputs() override { return inputs; }
  bool ready() override { return true; }
  char decimal_separator() override { return '.'; }
  std::string time_of_day(int32_t s) override { return time_of_day_hms(s); }
  void apply_view(const MainView&, ViewPart part) override { ++applied[static_cast<int>(part)]; }
  void rawsave_switched_off() override { ++rawsave_offs; }
  PlotsFeed* plots() override { return with_windows ? &plots_ : nullptr; }
  SpectrogramFeed* spectrogram() override { return with_windows ? &spectrogram_ : nullptr; }
  SectionFeed* section() override { return with_windows ? &section_ : nullptr; }
  PulseFeed* pulse() override { return with_windows ? &pulse_ : nullptr; }

  FeedJournal journal;
  FakeNotifier boxes;
  int rawsave_offs = 0;
  StateInputs inputs;
  std::function<void()> on_events;
  std::function<bool()> on_select_file;
  bool with_windows = true;
  bool break_timer = false;
  int event_calls = 0, doppler_closes = 0, checkbox_applies = 0, file_choices = 0;
  int applied[3] = {0, 0, 0};

 private:
  FakePlots plots_{journal};
  FakeSpectrogram spectrogram_{journal};
  FakeSection section_{journal};
  FakePulse pulse_{journal};
};

// A device link: answers the connection check or not, and reads blocks through a callback.
class FakeTransport : public Transport {
 public:
  explicit FakeTransport(MeasurementState& st) : st_(st) {}
  bool connection_check() override {
    ++checks;
    if (check_throws) throw std::runtime_error("port driver fault");
    st_.simulation = !device_answers;
    return device_answers;
  }
  void start_streaming(int32_t count) override {
    ++starts;
    last_count = count;
  }
  int32_t read_block(int32_t count, ChannelBlock& dest) override {
    ++reads;
    last_count = count;
    const int32_t status = on_read ? on_read(count, dest) : 0;
    if (status != 0) dest.clear();
    return status;
  }
  void stop_streaming() override { ++stops; }
  void reset_transport() override { ++resets; }
  void close_transfer_message() override { ++message_closes; }

  bool device_answers = true;
  bool check_throws = false;
  std::function<int32_t(int32_t, ChannelBlock&)> on_read;
  int checks = 0, starts = 0, reads = 0, stops = 0, resets = 0, message_closes = 0;
  int32_t last_count = 0;

 private:
  MeasurementState& st_;
};

class FakeEnvironment : public RunEnvironment {
 public:
  std::string simulation_file() override { return simulation_path; }
  void set_simulation_file(const std::string& name) override { simulation_path = name; }
  std::string program_folder() override { return program; }
  std::string settings_folder() override { return ini; }
  std::string text(RunText row) override {
    switch (row) {
      case RunText::no_device:
        return "no connection to device,\rswitched to simulation!";
      case RunText::replay_not_saved:
        return "replayed, not saved";
      case RunText::read_error:
        break;
    }
    return "Error reading data";
  }
  std::string simulation_path, program, ini;
};

}  // namespace orv::test
