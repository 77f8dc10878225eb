#include "run/doppler_audio.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr double hold_s = 0.005;  // the tail kept back for a fade-out: 5 ms
}  // namespace

int16_t to_pcm16(float v) {
  const float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lrint(s));
}

DopplerAudio::DopplerAudio() = default;

DopplerAudio::~DopplerAudio() {
  if (state_) src_delete(state_);
}

bool DopplerAudio::configure(int32_t in_rate_hz, int32_t out_rate_hz, int32_t blocklen,
                             double block_time_s) {
  if (state_) {
    src_delete(state_);
    state_ = nullptr;
  }
  if (in_rate_hz <= 0 || out_rate_hz <= 0 || blocklen <= 0 || blocklen > max_block_samples)
    return false;
  const double span_s = block_time_s > 0 ? block_time_s : double(blocklen) / in_rate_hz;
  ratio_ = span_s * out_rate_hz / blocklen;
  if (ratio_ < 1.0 / 256 || ratio_ > 256) return false;
  int error = 0;
  state_ = src_new(SRC_SINC_FASTEST, 2, &error);
  if (!state_) return false;
  in_rate_ = in_rate_hz;
  out_rate_ = out_rate_hz;
  blocklen_ = blocklen;
  split_.configure(in_rate_hz);
  hold_frames_ = std::max(1, static_cast<int32_t>(std::lround(hold_s * out_rate_hz)));
  const int32_t resampled_max = static_cast<int32_t>(std::ceil(blocklen * ratio_)) + 64;
  max_out_frames_ = resampled_max + hold_frames_;
  towards_.assign(blocklen, 0.0f);
  away_.assign(blocklen, 0.0f);
  interleaved_.assign(2 * blocklen, 0.0f);
  resampled_.assign(2 * static_cast<size_t>(resampled_max), 0.0f);
  tail_.assign(2 * static_cast<size_t>(hold_frames_), 0.0f);
  ramp_.resize(hold_frames_);
  for (int32_t k = 0; k < hold_frames_; ++k)  // raised cosine 0 .. 1
    ramp_[k] = static_cast<float>(0.5 - 0.5 * std::cos(pi * (k + 0.5) / hold_frames_));
  reset();
  return true;
}

void DopplerAudio::reset() {
  split_.reset();
  if (state_) src_reset(state_);
  held_ = false;
  fade_in_ = true;
}

int32_t DopplerAudio::emit(const float* frames, int32_t n, int16_t* out, int32_t capacity) {
  const int32_t count = std::min(n, capacity);
  for (int32_t k = 0; k < 2 * count; ++k) out[k] = to_pcm16(frames[k]);
  return count;
}

int32_t DopplerAudio::add_block(const double* samples_mv, int16_t* out, int32_t capacity) {
  if (!state_) return 0;
  split_.process(samples_mv, samples_mv + blocklen_, blocklen_, towards_.data(), away_.data());
  const float gain = static_cast<float>(1.0 / full_scale_mv);
  for (int32_t k = 0; k < blocklen_; ++k) {
    interleaved_[2 * k] = towards_[k] * gain;
    interleaved_[2 * k + 1] = away_[k] * gain;
  }
  SRC_DATA d{};
  d.data_in = interleaved_.data();
  d.input_frames = blocklen_;
  d.data_out = resampled_.data();
  d.output_frames = static_cast<long>(resampled_.size() / 2);
  d.src_ratio = ratio_;
  d.end_of_input = 0;
  if (src_process(state_, &d) != 0) return 0;
  const int32_t n = static_cast<int32_t>(d.output_frames_gen);
  float* r = resampled_.data();
  if (fade_in_) {
    for (int32_t k = 0; k < std::min(n, hold_frames_); ++k) {
      r[2 * k] *= ramp_[k];
      r[2 * k + 1] *= ramp_[k];
    }
    fade_in_ = false;
  }
  // Out go the held tail of the last block and this block without its own tail.
  int32_t written = 0;
  if (held_) written = emit(tail_.data(), hold_frames_, out, capacity);
  const int32_t keep = std::min(n, hold_frames_);
  written += emit(r, n - keep, out + 2 * written, capacity - written);
  std::copy(r + 2 * (n - keep), r + 2 * n, tail_.begin());
  std::fill(tail_.begin() + 2 * keep, tail_.end(), 0.0f);
  held_ = keep > 0;
  return written;
}

int32_t DopplerAudio::fade_out(int16_t* out, int32_t capacity) {
  int32_t written = 0;
  if (held_) {
    for (int32_t k = 0; k < hold_frames_; ++k) {
      const float g = ramp_[hold_frames_ - 1 - k];
      tail_[2 * k] *= g;
      tail_[2 * k + 1] *= g;
    }
    written = emit(tail_.data(), hold_frames_, out, capacity);
  }
  reset();
  return written;
}

}  // namespace orv
