#pragma once
// What a link needs from the measurement it serves, without the measurement itself: the block
// time it waits for, whether blocks are still wanted (the stop predicate of a read loop) and the
// running flag that a connection test raises while it reads. The run layer implements it over
// the measurement state; tests fake it.
#include <cstdint>

namespace orv {

class StreamContext {
 public:
  virtual ~StreamContext() = default;
  virtual double block_time_ms() const = 0;
  // Recomputes the block time from the configured block length and sample rate.
  virtual void refresh_block_time() = 0;
  // True while the measurement runs and is not paused.
  virtual bool wants_blocks() const = 0;
  virtual void set_running(bool running) = 0;
};

}  // namespace orv
