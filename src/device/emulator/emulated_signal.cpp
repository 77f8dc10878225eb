#include "device/emulator/emulated_signal.h"

#include <unistd.h>
#include <climits>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/rounding.h"
#include "device/decode.h"
#include "shell/bundled_data.h"

namespace orv {

std::string emulator_recording(const std::string& configured, bool synthetic) {
  if (synthetic) return std::string();
  if (!configured.empty()) return configured;
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "simul.floraw";
  const std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return bundled_file(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1),
                      "simul.floraw");
}

EmulatedSignal::EmulatedSignal(const std::string& recording_path,
                               const SyntheticSignalConfig& synth, int32_t sample_rate_hz)
    : synth_(synth), sample_rate_(sample_rate_hz > 0 ? sample_rate_hz : 25000), rng_(synth.seed) {
  if (!recording_path.empty()) reader_.open(recording_path, load_error_);
}

int16_t EmulatedSignal::mv_to_counts(double mv) {
  const double c = std::clamp(mv / 2500.0 * 32768.0, -32768.0, 32767.0);
  return static_cast<int16_t>(round_even(c));
}

void EmulatedSignal::synthesize() {
  // A pulsatile flow: f-max follows a sharp systolic rise and a slow fall to the diastolic
  // level; the flow components are spread evenly from 0 to f-max (a parabolic profile gives
  // a flat Doppler spectrum). f-max changes slowly, so it is updated every few samples and
  // the components turn as phasors in between.
  constexpr int32_t chunk = 32;
  const double dt = 1.0 / sample_rate_;
  const double two_pi = 2 * std::numbers::pi;
  const double a = synth_.amplitude_mv / std::sqrt(static_cast<double>(tones));
  for (int32_t k0 = 0; k0 < block_samples; k0 += chunk) {
    const double cycle = std::fmod(t_s_ * synth_.pulse_hz, 1.0);
    const double shape = cycle < 0.15 ? std::sin(cycle / 0.15 * std::numbers::pi / 2)
                                      : std::exp(-(cycle - 0.15) * 4.0);
    const double fmax = synth_.fmax_hz * (synth_.diastole + (1 - synth_.diastole) * shape);
    double re[tones], im[tones], step_re[tones], step_im[tones];
    for (int j = 0; j < tones; ++j) {
      const double w = two_pi * fmax * (j + 0.5) / tones * dt;
      re[j] = std::cos(phase_[j]);
      im[j] = std::sin(phase_[j]);
      step_re[j] = std::cos(w);
      step_im[j] = std::sin(w);
      phase_[j] = std::fmod(phase_[j] + w * chunk, two_pi);
    }
    for (int32_t k = k0; k < k0 + chunk && k < block_samples; ++k) {
      double sum_re = 0, sum_im = 0;
      for (int j = 0; j < tones; ++j) {
        const double r = re[j] * step_re[j] - im[j] * step_im[j];
        im[j] = re[j] * step_im[j] + im[j] * step_re[j];
        re[j] = r;
        sum_re += r;
        sum_im += im[j];
      }
      mv_[k] = a * sum_re + synth_.noise_mv * noise_(rng_);
      mv_[block_samples + k] = a * sum_im + synth_.noise_mv * noise_(rng_);
    }
    t_s_ += chunk * dt;
  }
}

void EmulatedSignal::next_block(uint8_t* out) {
  bool have = false;
  if (reader_.is_open() && reader_.record_count() > 0) {
    std::string error;
    have = reader_.read(blocks_ % reader_.record_count(), mv_, error);
  }
  if (!have) synthesize();
  ++blocks_;

  const double* I = mv_.data();
  const double* Q = mv_.data() + block_samples;
  // The run loop averages neighbouring quadrature values, (a[k] + a[k+1]) / 2 with
  // a = ch1[0], ch3[0], ch1[1], ch3[1], ... An exact inverse of that average does not exist
  // (it removes the Nyquist frequency), so Q is sent half a sample early (cubic
  // interpolation) and lifted by a short pre-emphasis that cancels the average's low-pass to
  // second order: at 3 kHz of 25 kHz the Q amplitude comes back within 1.5 %. I passes
  // unchanged.
  auto q = [&](int32_t k) { return Q[std::clamp(k, 0, block_samples - 1)]; };
  for (int32_t k = 0; k < block_samples; ++k)
    half_early_[k] = (-q(k - 2) + 9 * q(k - 1) + 9 * q(k) - q(k + 1)) / 16;
  auto h = [&](int32_t k) { return half_early_[std::clamp(k, 0, block_samples - 1)]; };
  auto a = [&](int32_t k) { return h(k) + (2 * h(k) - h(k - 1) - h(k + 1)) / 8; };
  for (int32_t i = 0; i < block_records; ++i) {
    encode_record(out + i * record_bytes, mv_to_counts(a(2 * i)), mv_to_counts(I[2 * i]),
                  mv_to_counts(a(2 * i + 1)), mv_to_counts(I[2 * i + 1]));
  }
}

}  // namespace orv
