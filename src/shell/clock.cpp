#include "shell/clock.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <chrono>
#include <thread>

namespace orv {

int64_t SteadyClock::now_ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleep_ns(int64_t ns) {
#ifdef __linux__
  // A sleeping thread may wake up to 50 us late by default (timer slack); the block pacing
  // sleeps to within its spin margin, so the waiting thread asks for the finest slack once.
  thread_local const bool fine_slack = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  (void)fine_slack;
#endif
  if (ns <= 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

namespace {
SteadyClock steady;
ClockSource* current = &steady;
}  // namespace

ClockSource& clock_source() {
  return *current;
}

void set_clock_source(ClockSource* source) {
  current = source ? source : &steady;
}

double wall_clock_days() {
  using namespace std::chrono;
  // 1899-12-30 lies 25569 days before the Unix epoch.
  const double unix_s = duration<double>(system_clock::now().time_since_epoch()).count();
  return 25569.0 + unix_s / 86400.0;
}

}  // namespace orv
