#pragma once
// The measurement state shared by every part of the running system: configuration values,
// mode flags, the block buffer, per-block results, the three median windows and the run
// counters. The program holds exactly one instance (see app); tests make their own. It is large
// (about 1.5 MB): allocate it on the heap (std::make_unique), never as a stack local.
#include <cstdint>

#include "analysis/analysis_workspace.h"
#include "analysis/eval_readout.h"
#include "analysis/spec_array.h"
#include "analysis/stats.h"
#include "device/channel_block.h"
#include "shell/timer.h"

namespace orv {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct MeasurementState {
  // Configuration.
  int32_t blocklen = 2048;
  int32_t senderefreq = 2000000;  // Hz; "Hardware"/"Senderefreq" in the settings file
  int32_t samplerates[4] = {6250, 12500, 25000, 50000};
  int32_t samplerate = 25000;
  uint8_t sim_resync_ms = 64;
  uint8_t brand = 0;  // 2 from the first step of start-up
  int32_t refresh_ms = 1000;
  Rgb col_values{0, 255, 255};
  Rgb col_fmax{0, 255, 0};
  Rgb col_ri{128, 128, 0};

  // Derived values.
  double blocktime_ms = (2048 + 1) / 25000.0 * 1000.0;
  int32_t zero_bin = 1024;
  float fres_hz = 25000.0f / 2048.0f;

  // Mode flags.
  bool simulation = false;
  bool running = false;
  bool paused = false;
  bool have_data = false;
  bool rawsave_on = false;
  bool koenner = false;  // expert mode
  bool logo_visible = true;

  // Sample buffers. samples_mv: I in 0..blocklen-1, Q in blocklen..2*blocklen-1.
  TSpecArray samples_mv{};
  // The device layer's four raw channels of the last block.
  ChannelBlock rawchannels;

  // Per-block results of the block evaluation.
  double fmean_hz = 0;
  double fmax_hz = 0;
  double intensity = 0;
  double noise_level = 0;

  // Spectra of the current block and the evaluation's intermediates.
  TSpecArray spec_raw{};
  TSpecArray spec_smooth{};
  TSpecArray spec_cum{};
  int32_t fend_bin = 0;
  int32_t sigline_bin = 0;
  double noise_slope = 0, noise_icpt = 0;
  double sig_slope = 0, sig_icpt = 0;
  double noise_mean = 0, noise_sdev = 0;
  EvalReadout eval_readout;  // values the evaluation leaves for the noise displays

  // Sliding windows over the per-block results.
  TMedianWindow win_intensity;
  TMedianWindow win_fmean;
  TMedianWindow win_fmax;

  // Run bookkeeping.
  int32_t runs = 0;
  int32_t runs_lost = 0;
  o_timer mess_timer;

  // Scratch of the block evaluation (FFT buffer, window table, windowed block): each state
  // evaluates in its own, so two states can be evaluated on two threads at once.
  SpectrumWorkspace spectrum_work;
};

// (blocklen + 1) / samplerate * 1000: 81.96 ms at 25000 Hz.
inline double block_time_ms(int32_t blocklen, int32_t samplerate) {
  return (blocklen + 1) / static_cast<double>(samplerate) * 1000.0;
}

// Device counts (signed 16-bit full scale of +-2500 mV) to millivolts.
inline double counts_to_mv(double counts) {
  return counts / 32768.0 * 2500.0;
}

}  // namespace orv
