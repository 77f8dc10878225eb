// The program's own costs with the main window at 1280 x 800: the whole per-block pass
// (evaluation, both plots, status, values and the window system's events), alone and with all
// measurement windows open in "fixed" mode, the start-up to the visible main window, and a
// real-time simulated run at 50000 Hz counting lost blocks. The passes also count their heap
// allocations. Runs offscreen unless a platform is chosen (QT_QPA_PLATFORM=xcb under xvfb-run).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "components/controls.h"
#include "recording/block_files.h"
#include "run/measurement_state.h"
#include "run/media/spectrogram_image.h"
#include "shell/settings.h"
#include "support/counting_new.h"
#include "windows/main/main_window.h"
#include "windows/measurement/spectrogram_frame.h"
#include "windows/measurement/spectrogram_window.h"
#include "windows/startup/app_startup.h"
#include "windows/startup/startup.h"

namespace {

namespace fs = std::filesystem;

// Records nothing and shows nothing: the benchmark never stops for a box.
// With a clock set, it notes when the simulation notice would have appeared.
class QuietNotifier final : public orv::Notifier {
 public:
  void message_box(orv::MsgIcon, const std::string& text) override {
    if (clock && first_box_ns < 0 && text.find("simul") != std::string::npos)
      first_box_ns = clock->nsecsElapsed();
  }
  const QElapsedTimer* clock = nullptr;
  qint64 first_box_ns = -1;
  orv::Answer ask_yes_no_retry(const std::string&) override { return orv::Answer::no; }
};
class QuietMessages final : public orv::MessageWindow {
 public:
  void show_message(const std::string&, const std::string&) override {}
  void show_progress(double, double) override {}
  void close_message() override {}
};

std::string bench_folder() {
  static const std::string folder = [] {
    std::string f =
        (fs::temp_directory_path() / ("orvanta-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

struct Program {
  QuietNotifier notifier;
  QuietMessages messages;
  std::unique_ptr<orv::Startup> def;

  explicit Program(const std::string& usb_backend = "libftdi", bool all_windows = false,
                   const QElapsedTimer* clock = nullptr) {
    notifier.clock = clock;
    orv::reset_settings();
    orv::StartupOptions o;
    o.settings_file = bench_folder() + "/bench.nwi";
    // The previous run's shutdown stored its open windows there: every run starts from the
    // defaults instead, so "main window" never inherits the windows of "all windows".
    std::error_code ec;
    fs::remove(o.settings_file, ec);
    o.program_folder = QCoreApplication::applicationDirPath().toStdString();
    o.notifier = &notifier;
    o.message_window = &messages;
    o.usb_backend = usb_backend;
    o.with_dialogs = true;  // as the program starts: with its dialogs
    def = std::make_unique<orv::Startup>(o);
    if (!def->created() || !def->check_system()) std::abort();
    def->show_main();
    orv::MainWindow* m = def->main_window();
    m->resize(1280, 800);
    QElapsedTimer t;
    t.start();
    while (!(m->windowHandle() && m->windowHandle()->isExposed()) && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!all_windows) return;
    // As the user opens them: the check boxes, then the fixed layout.
    for (orv::CheckBox* cb :
         {m->widgets().spectrogram_check, m->widgets().section_check, m->widgets().pulse_check})
      if (cb->isVisibleTo(m)) cb->setChecked(true);
    m->on_window_check_clicked();
    t.restart();
    while (t.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ~Program() {
    def->shutdown();
    def.reset();
    orv::reset_settings();
  }
};

// One pass of the run loop on the next simulated block, untimed: for the warm-up.
void untimed_pass(orv::MainWindow& m, orv::MeasurementState& st, orv::SimulationReplay& sim) {
  sim.read_block(st.samples_mv);
  m.run().process_block(82.0f);
  m.run().write_status();
  m.run().refresh_values();
  m.process_pending_events();
}

// Passes until the spectrogram's history is full (it wraps from then on), so the timed passes
// see the steady state of a long measurement, not the cheaper growing one. Without the
// spectrogram window nothing is collected and this returns at once.
int fill_spectrogram_history(orv::Startup& def, orv::SimulationReplay& sim) {
  orv::MainWindow& m = *def.main_window();
  orv::SpectrogramWindow* w = def.spectrogram_window();
  if (!w || !w->isVisible()) return 0;
  const orv::SpectrogramImage& engine = w->spectrogram_frame->engine();
  int passes = 0;
  while (!engine.wrapped() && passes < 4 * orv::spectrogram_max_columns) {
    untimed_pass(m, def.state(), sim);
    ++passes;
  }
  return passes;
}

// One pass of the run loop without the block source: evaluation, plots, status panels, value
// fields, the measurement windows, then the window system's events (where everything is
// painted). Also counts the heap allocations per pass.
void block_pass(benchmark::State& state, bool all_windows) {
  Program p("libftdi", all_windows);
  orv::MainWindow& m = *p.def->main_window();
  orv::MeasurementState& st = p.def->state();
  orv::SimulationReplay sim;
  if (!sim.open_file(QCoreApplication::applicationDirPath().toStdString() + "/simul.floraw"))
    std::abort();
  m.run().reset_measurement();
  st.simulation = true;
  st.running = true;  // the value refresh and the plots behave as during a measurement
  int windows = 0;
  for (int k = 0; k < orv::measurement_window_count; ++k) {
    QWidget* w = m.measurement_window(static_cast<orv::MeasurementWindow>(k));
    windows += w && w->isVisible();
  }
  // A measurement's first seconds size the texts and the history; counting starts after them.
  for (int i = 0; i < 150; ++i) untimed_pass(m, st, sim);
  const int fill_passes = fill_spectrogram_history(*p.def, sim);
  long allocations = 0, passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sim.read_block(st.samples_mv);
    state.ResumeTiming();
    orv::test::start_counting_allocations();
    m.run().process_block(82.0f);
    m.run().write_status();
    m.run().refresh_values();
    m.process_pending_events();
    allocations += orv::test::stop_counting_allocations();
    ++passes;
  }
  st.running = false;
  state.counters["fmax_hz"] = st.fmax_hz;
  state.counters["windows_open"] = windows;
  state.counters["fill_passes"] = fill_passes;
  state.counters["allocs_per_pass"] = passes ? static_cast<double>(allocations) / passes : 0;
  state.SetLabel(all_windows ? "main window and measurement windows, 1280x800"
                             : "main window 1280x800");
}

void BM_BlockPass(benchmark::State& state) {
  block_pass(state, false);
}
BENCHMARK(BM_BlockPass)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BlockPassAllWindows(benchmark::State& state) {
  block_pass(state, true);
}
BENCHMARK(BM_BlockPassAllWindows)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// What the run loop hands the measurement windows per block (pulse analysis, append, beat
// analysis, indices, both plots drawn), with both windows visible; allocations per block.
void BM_MeasurementWindowFeeds(benchmark::State& state) {
  Program p("libftdi", true);
  orv::MainWindow& m = *p.def->main_window();
  orv::MeasurementState& st = p.def->state();
  orv::SectionFeed* section = m.section();
  orv::PulseFeed* pulse = m.pulse();
  if (!section || !pulse) std::abort();
  section->reset();
  int64_t i = 0;
  auto block = [&] {
    const double t = static_cast<double>(i++) * st.blocktime_ms / 1000.0;
    const double fmax = 1650 + 850 * std::sin(2 * 3.141592653589793 * 1.2 * t);
    pulse->update();
    section->add(fmax / 2, fmax);
    section->block_done();
  };
  for (int k = 0; k < 300; ++k) block();
  long allocations = 0, blocks = 0;
  for (auto _ : state) {
    orv::test::start_counting_allocations();
    block();
    allocations += orv::test::stop_counting_allocations();
    ++blocks;
  }
  state.counters["allocs_per_block"] = blocks ? static_cast<double>(allocations) / blocks : 0;
}
BENCHMARK(BM_MeasurementWindowFeeds)->Unit(benchmark::kMicrosecond);

// The same pass with the spectrogram window open beside it (at 1280 x 800 as well): one column
// into the image, its view extended and shown on the window's diagram.
void BM_BlockPassWithSpectrogram(benchmark::State& state) {
  Program p;
  orv::MainWindow& m = *p.def->main_window();
  orv::MeasurementState& st = p.def->state();
  orv::SpectrogramWindow& spectrogram_window = *p.def->spectrogram_window();
  m.widgets().spectrogram_check->setChecked(true);
  m.on_window_check_clicked();
  spectrogram_window.resize(1280, 800);
  QElapsedTimer t;
  t.start();
  while (!(spectrogram_window.windowHandle() && spectrogram_window.windowHandle()->isExposed()) &&
         t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  orv::SimulationReplay sim;
  if (!sim.open_file(QCoreApplication::applicationDirPath().toStdString() + "/simul.floraw"))
    std::abort();
  m.run().reset_measurement();
  st.simulation = true;
  st.running = true;
  const int fill_passes = fill_spectrogram_history(*p.def, sim);
  for (auto _ : state) {
    state.PauseTiming();
    sim.read_block(st.samples_mv);
    state.ResumeTiming();
    m.run().process_block(82.0f);
    m.run().write_status();
    m.run().refresh_values();
    m.process_pending_events();
  }
  st.running = false;
  state.counters["view_x"] = spectrogram_window.spectrogram_frame->engine().view_x();
  state.counters["history_columns"] = spectrogram_window.spectrogram_frame->engine().pos();
  state.counters["history_wrapped"] = spectrogram_window.spectrogram_frame->engine().wrapped();
  state.counters["fill_passes"] = fill_passes;
  state.SetLabel("main window and spectrogram 1280x800");
}
BENCHMARK(BM_BlockPassWithSpectrogram)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// From the start-up form's creation to the exposed main window (settings, dialogs, windows,
// both connection checks), on the given USB backend.
void BM_StartupToMainWindow(benchmark::State& state, const char* usb_backend) {
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto p = std::make_unique<Program>(usb_backend);
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_StartupToMainWindow, libftdi_no_adapter, "libftdi")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StartupToMainWindow, usb_emulator, "emulator")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// From the start-up form's creation to the notice box without an adapter (libftdi, none
// plugged in): the "switched to simulation" notice as the user sees it.
void BM_StartupToNoAdapterNotice(benchmark::State& state) {
  bool noticed = true;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    auto p = std::make_unique<Program>("libftdi", false, &t);
    const qint64 at = p->notifier.first_box_ns;
    noticed = noticed && at >= 0;
    state.SetIterationTime((at >= 0 ? at : t.nsecsElapsed()) / 1e9);
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
  if (!noticed) state.SkipWithError("no \"switched to simulation\" notice");
}
BENCHMARK(BM_StartupToNoAdapterNotice)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The real run loop in simulation at 50000 Hz for the given number of seconds of blocks:
// every block must be processed in time (runs_lost stays 0).
void BM_SimulatedRun50k(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    Program p;
    orv::MainWindow& m = *p.def->main_window();
    orv::MeasurementState& st = p.def->state();
    st.samplerate = 50000;
    const int blocks = static_cast<int>(seconds * 1000.0 / orv::block_time_ms(2048, 50000));
    // The longest time between the ends of two passes (a paced pass lasts one block time).
    QElapsedTimer since, t;
    double longest_ms = 0;
    m.on_events = [&] {
      if (since.isValid()) {
        const double ms = since.nsecsElapsed() / 1e6;
        longest_ms = std::max(longest_ms, ms);
      }
      since.start();
      if (st.runs >= blocks && st.running) m.run().on_start_clicked();
    };
    t.start();
    m.on_start_clicked();
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    m.on_events = nullptr;
    state.counters["runs"] = st.runs;
    state.counters["runs_lost"] = st.runs_lost;
    state.counters["block_ms"] = st.blocktime_ms;
    state.counters["longest_pass_ms"] = longest_ms;
  }
}
BENCHMARK(BM_SimulatedRun50k)
    ->Arg(10)
    ->Arg(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  orv::init_application();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(bench_folder(), ec);
  return 0;
}
