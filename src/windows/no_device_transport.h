#pragma once
// The data path while no device link is built in: every connection check answers "no device",
// so the program measures in simulation.
#include "run/measurement_state.h"
#include "run/transport.h"

namespace orv {

class NoDeviceTransport final : public Transport {
 public:
  explicit NoDeviceTransport(MeasurementState& st) : st_(st) {}
  bool connection_check() override {
    st_.simulation = true;
    return false;
  }
  void start_streaming(int32_t) override {}
  int32_t read_block(int32_t, ChannelBlock& dest) override {
    dest.clear();
    return 1;
  }
  void stop_streaming() override {}
  void reset_transport() override {}
  void close_transfer_message() override {}

 private:
  MeasurementState& st_;
};

}  // namespace orv
