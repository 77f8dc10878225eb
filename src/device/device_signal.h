#pragma once
// Where an emulated measuring device takes its samples from: a recording (played in a loop)
// or a synthetic Doppler tone. Records come out in the device's layout: I from channels 2 and
// 4, Q from channels 1 and 3, in device counts (signed 16-bit, +-2500 mV full scale).
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/spec_array.h"
#include "run/block_reader.h"

namespace orv {

struct DeviceRecord {
  int16_t ch[4] = {0, 0, 0, 0};  // channels 1..4
};

class DeviceSignal {
 public:
  virtual ~DeviceSignal() = default;
  virtual DeviceRecord next_record() = 0;
};

// Millivolts to device counts, rounded (halves to even) and clipped to 16 bits.
int16_t mv_to_counts(double mv);

// Plays a block recording record by record, from its first record again after its last.
class RecordingSignal final : public DeviceSignal {
 public:
  // False with a reason when the recording cannot be used.
  bool open(const std::string& path, std::string& error);
  DeviceRecord next_record() override;

 private:
  BlockFileReader reader_;
  TSpecArray block_{};
  int64_t block_index_ = -1;
  int32_t record_in_block_ = 1024;  // 1024 records of two samples per block
  double prev_q_ = 0;
};

// A complex tone at freq_hz (positive: flow towards the probe) with a little white noise.
class ToneSignal final : public DeviceSignal {
 public:
  ToneSignal(double freq_hz, double amplitude_mv, int32_t sample_rate, uint32_t seed = 1);
  DeviceRecord next_record() override;

 private:
  double noise();
  double phase_ = 0;
  double step_;
  double amplitude_;
  uint32_t rng_;
};

// The recording when it opens, otherwise the tone (so a demonstration never starts silent).
std::unique_ptr<DeviceSignal> make_device_signal(const std::string& recording_path,
                                                 int32_t sample_rate);

}  // namespace orv
