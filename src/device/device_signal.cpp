#include "device/device_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/rounding.h"

namespace orv {

int16_t mv_to_counts(double mv) {
  const int64_t c = round_even(mv / 2500.0 * 32768.0);
  return static_cast<int16_t>(std::clamp<int64_t>(c, -32768, 32767));
}

bool RecordingSignal::open(const std::string& path, std::string& error) {
  block_index_ = -1;
  record_in_block_ = 1024;
  return reader_.open(path, error);
}

DeviceRecord RecordingSignal::next_record() {
  DeviceRecord r;
  if (!reader_.is_open() || reader_.record_count() == 0) return r;
  if (record_in_block_ >= 1024) {
    block_index_ = (block_index_ + 1) % reader_.record_count();
    std::string error;
    if (!reader_.read(block_index_, block_, error)) block_.fill(0);
    record_in_block_ = 0;
  }
  // The device samples Q half a sample before and after each even I sample; the run loop
  // averages channels 1 and 3 back onto the I instants. Interpolate linearly to match.
  const int32_t k = record_in_block_++;
  const double q0 = block_[2048 + 2 * k];
  const double q1 = block_[2048 + 2 * k + 1];
  r.ch[1] = mv_to_counts(block_[2 * k]);       // I at 2k
  r.ch[3] = mv_to_counts(block_[2 * k + 1]);   // I at 2k+1
  r.ch[0] = mv_to_counts((prev_q_ + q0) / 2);  // Q at 2k - 1/2
  r.ch[2] = mv_to_counts((q0 + q1) / 2);       // Q at 2k + 1/2
  prev_q_ = q1;
  return r;
}

ToneSignal::ToneSignal(double freq_hz, double amplitude_mv, int32_t sample_rate, uint32_t seed)
    : step_(2 * std::numbers::pi * freq_hz / sample_rate),
      amplitude_(amplitude_mv),
      rng_(seed ? seed : 1) {}

double ToneSignal::noise() {
  // xorshift32: small and the same on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return (static_cast<double>(rng_) / 4294967296.0 - 0.5) * 0.05 * amplitude_;
}

DeviceRecord ToneSignal::next_record() {
  // I at the instants 2k and 2k+1, Q half a sample before and after 2k (see RecordingSignal).
  DeviceRecord r;
  r.ch[1] = mv_to_counts(amplitude_ * std::cos(phase_) + noise());
  r.ch[3] = mv_to_counts(amplitude_ * std::cos(phase_ + step_) + noise());
  r.ch[0] = mv_to_counts(amplitude_ * std::sin(phase_ - step_ / 2) + noise());
  r.ch[2] = mv_to_counts(amplitude_ * std::sin(phase_ + step_ / 2) + noise());
  phase_ = std::fmod(phase_ + 2 * step_, 2 * std::numbers::pi);
  return r;
}

std::unique_ptr<DeviceSignal> make_device_signal(const std::string& recording_path,
                                                 int32_t sample_rate) {
  if (!recording_path.empty()) {
    auto rec = std::make_unique<RecordingSignal>();
    std::string error;
    if (rec->open(recording_path, error)) return rec;
  }
  return std::make_unique<ToneSignal>(1000.0, 400.0, sample_rate);
}

}  // namespace orv
