#pragma once
// The sample source of the emulated measuring device: the blocks of a recording, or a
// synthetic Doppler-like signal, turned back into device counts and laid out in the device's
// sample records the way the run loop unpacks them (I from channels 2 and 4, Q from the
// averages of channels 1 and 3).
#include <cstdint>
#include <random>
#include <string>

#include "analysis/spec_array.h"
#include "recording/block_reader.h"

namespace orv {

struct SyntheticSignalConfig {
  double fmax_hz = 2500;      // highest Doppler shift at the systolic peak
  double diastole = 0.35;     // diastolic f-max as a fraction of the peak
  double pulse_hz = 1.2;      // heart rate (72 per minute)
  double amplitude_mv = 900;  // amplitude of the flow signal
  double noise_mv = 25;       // standard deviation of the white noise on I and Q
  uint32_t seed = 1;
};

// The recording an emulated device sends: the configured one, else the bundled recording next
// to the running program (or in the installed data folder); empty (a synthetic signal) when
// synthetic is asked for.
std::string emulator_recording(const std::string& configured, bool synthetic);

class EmulatedSignal {
 public:
  // Records per block; 2 samples per record and signal.
  static constexpr int32_t block_records = 1024;
  static constexpr int32_t block_samples = 2 * block_records;

  // path empty: synthetic. A recording that cannot be opened also falls back to the
  // synthetic signal (load_error() says why).
  EmulatedSignal(const std::string& recording_path, const SyntheticSignalConfig& synth,
                 int32_t sample_rate_hz);

  // Writes the next block as block_records records (8 bytes each) to out.
  void next_block(uint8_t* out);

  bool from_recording() const { return reader_.is_open(); }
  const std::string& load_error() const { return load_error_; }
  int64_t blocks_made() const { return blocks_; }

  // mV to signed 16-bit device counts (full scale +-2500 mV), halves to even, clamped.
  static int16_t mv_to_counts(double mv);

 private:
  void synthesize();  // fills mv_ with the next synthetic block (I then Q, 2048 each)

  BlockFileReader reader_;
  std::string load_error_;
  SyntheticSignalConfig synth_;
  double sample_rate_;
  SpecArray mv_{};
  double half_early_[block_samples] = {};  // Q half a sample early
  int64_t blocks_ = 0;
  // Synthetic state: phases of the flow components, running time.
  static constexpr int tones = 12;
  double phase_[tones] = {};
  double t_s_ = 0;
  std::mt19937 rng_;
  std::normal_distribution<double> noise_{0.0, 1.0};
};

}  // namespace orv
