#include "shell/timer.h"

#include "shell/clock.h"
#include "shell/ui.h"

namespace orv {

namespace {
// Below this remaining time a wait gives up its time slice instead of sleeping: a sleep may end
// late by the timer's slack, which the steady clock keeps at 1 us (clock.cpp); this margin
// covers the wake-up latency of a loaded machine while the thread sleeps for the rest.
constexpr int64_t spin_threshold_ns = 100'000;
// While events are processed during a wait, sleep at most this long between two pumps.
constexpr int64_t pump_slice_ns = 1'000'000;

// Sleeps the bulk of `remaining_ns`, leaving the last fraction to the caller's spin.
void sleep_towards(int64_t remaining_ns, int64_t max_slice_ns) {
  ClockSource& c = clock_source();
  if (remaining_ns > spin_threshold_ns) {
    int64_t slice = remaining_ns - spin_threshold_ns;
    if (max_slice_ns > 0 && slice > max_slice_ns) slice = max_slice_ns;
    c.sleep_ns(slice);
  } else {
    c.sleep_ns(0);
  }
}
}  // namespace

void PollTimer::start(int32_t interval_ms) {
  interval = interval_ms;
  start_count = clock_source().now_ns();
}

double PollTimer::elapsed_s() {
  const int64_t now = clock_source().now_ns();
  if (start_count > now) start_count = now;  // the counter went backwards: restart from here
  return static_cast<double>(now - start_count) / static_cast<double>(timer_frequency);
}

int64_t PollTimer::elapsed_ms() {
  return static_cast<int64_t>(elapsed_s() * 1000.0);
}

double PollTimer::elapsed_us() {
  return elapsed_s() * 1000000.0;
}

bool PollTimer::expired() {
  return elapsed_s() * 1000.0 >= static_cast<double>(interval);
}

bool PollTimer::check() {
  if (!expired()) return false;
  start(static_cast<int32_t>(interval));
  return true;
}

void busy_delay_us(EventPump* process_messages, float delay_us) {
  ClockSource& c = clock_source();
  const int64_t begin = c.now_ns();
  const int64_t delay_ns = static_cast<int64_t>(static_cast<double>(delay_us) * 1000.0);
  for (;;) {
    if (process_messages) process_messages->process_pending_events();
    const int64_t remaining = delay_ns - (c.now_ns() - begin);
    if (remaining <= 0) return;
    sleep_towards(remaining, process_messages ? pump_slice_ns : 0);
  }
}

void wait_until_expired(PollTimer& timer) {
  for (;;) {
    const double remaining_ms = static_cast<double>(timer.interval) - timer.elapsed_s() * 1000.0;
    if (remaining_ms <= 0) return;
    sleep_towards(static_cast<int64_t>(remaining_ms * 1e6) + 1, 0);
  }
}

}  // namespace orv
