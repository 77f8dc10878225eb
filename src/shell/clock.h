#pragma once
// The monotonic clock under every timer of the program. Tests swap in a FakeClock so that
// pacing, timeouts and stopwatches run in fake time.
#include <cstdint>

namespace orv {

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Monotonic time in nanoseconds (any fixed origin).
  virtual int64_t now_ns() = 0;
  // Waits about ns nanoseconds (0: give up the rest of the time slice). A fake clock advances.
  virtual void sleep_ns(int64_t ns) = 0;
};

class SteadyClock final : public ClockSource {
 public:
  int64_t now_ns() override;
  void sleep_ns(int64_t ns) override;
};

// Fake time for tests: starts at 0, moves only when told, when someone sleeps on it or (with a
// read step) when someone reads it.
class FakeClock final : public ClockSource {
 public:
  int64_t now_ns() override { return now_ += read_step_ns; }
  // A sleep advances fake time by the requested amount, at least by min_step_ns so that
  // spinning callers always make progress.
  void sleep_ns(int64_t ns) override { now_ += ns > min_step_ns ? ns : min_step_ns; }
  void advance_ms(double ms) { now_ += static_cast<int64_t>(ms * 1e6); }
  void advance_ns(int64_t ns) { now_ += ns; }
  void set_ns(int64_t ns) { now_ = ns; }
  int64_t min_step_ns = 1000;
  // Each reading moves the time on by this much (0: only sleeps and the test do), so that a
  // loop that polls a deadline without sleeping (a device link's timeout) ends in fake time too.
  int64_t read_step_ns = 0;

 private:
  int64_t now_ = 0;
};

// The clock in use; the steady clock unless a test installed another one.
ClockSource& clock_source();
// Installs a clock (nullptr: back to the steady clock). Not owned.
void set_clock_source(ClockSource* source);

// Installs a clock for the lifetime of the guard.
class ScopedClock {
 public:
  explicit ScopedClock(ClockSource& source) { set_clock_source(&source); }
  ~ScopedClock() { set_clock_source(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// Wall-clock time as a date-time double: days since 1899-12-30, fraction = time of day (UTC).
double wall_clock_days();

}  // namespace orv
