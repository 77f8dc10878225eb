#pragma once
// The measurement state as the device links see it.
#include "device/stream_context.h"
#include "run/measurement_state.h"

namespace orv {

class MeasurementStream final : public StreamContext {
 public:
  explicit MeasurementStream(MeasurementState& state) : state_(state) {}
  double block_time_ms() const override { return state_.blocktime_ms; }
  void refresh_block_time() override {
    state_.blocktime_ms = orv::block_time_ms(state_.blocklen, state_.samplerate);
  }
  bool wants_blocks() const override { return state_.running && !state_.paused; }
  void set_running(bool running) override { state_.running = running; }

 private:
  MeasurementState& state_;
};

}  // namespace orv
