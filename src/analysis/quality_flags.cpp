#include "analysis/quality_flags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "analysis/analysis_params.h"
#include "analysis/analysis_workspace.h"
#include "analysis/block_analysis.h"
#include "analysis/robust_beats.h"

namespace orv {

const std::array<const char*, quality_flag_count> quality_flag_names = {
    "bidirectional", "pulse_uncertain", "low_snr",
    "clutter",       "aliasing",        "too_few_points_per_beat"};

const std::array<const char*, quality_flag_count> quality_flag_meanings = {
    "flow in both directions within the heart cycles",
    "the pulse could not be told from its harmonics",
    "the flow stands out of the noise by little",
    "a strong wall echo near 0 Hz and no wall filter",
    "f-max at the evaluation limit in the systoles",
    "too few time-course points per heart cycle for the indices"};

namespace {

double to_db(double ratio) {
  return ratio > 0 ? 10 * std::log10(ratio) : RecordingQuality::histogram_min_db;
}

// The flow band's power over the noise, in dB: the mean power of the bins from the band cut to
// f-max on the flow side against the mean power beyond F on both sides (where the evaluation
// takes no flow), or, when nothing lies beyond F, the noise statistics of the opposite side.
double band_snr_db(const BlockAnalysis& st, const AnalysisParams& params, int32_t side,
                   double fmax_hz) {
  const int32_t n = std::min(st.blocklen, spec_array_size - 1);
  const int32_t z = n / 2;
  const double fres = static_cast<double>(st.fres_hz);
  if (!(fres > 0) || n < 4) return RecordingQuality::histogram_min_db;
  const auto power = [&](int32_t offset) {
    const double a = st.spec_raw[static_cast<size_t>(z + offset)];
    return a * a;
  };
  const int32_t first =
      std::max(1, static_cast<int32_t>(std::floor(params.min_frequency_hz / fres)) + 1);
  const int32_t last = std::min(z - 1, static_cast<int32_t>(std::floor(fmax_hz / fres)));
  if (last < first) return RecordingQuality::histogram_min_db;
  double band = 0;
  for (int32_t k = first; k <= last; ++k) band += power(side * k);
  band /= last - first + 1;

  const int32_t limit = static_cast<int32_t>(std::ceil(params.noise_start_hz / fres)) + 1;
  double noise = 0;
  int32_t count = 0;
  for (int32_t k = limit; k < z; ++k) {
    noise += power(k) + power(-k);
    count += 2;
  }
  if (count > 0) {
    noise /= count;
  } else {
    noise = st.noise_mean * st.noise_mean + st.noise_sdev * st.noise_sdev;
  }
  if (!(noise > 0) || !std::isfinite(band)) return RecordingQuality::histogram_max_db;
  return to_db((band - noise) / noise);
}

// The power within the cut-off (0 Hz included) over the power from there to F, both sides. The
// band cut has cleared the spectrum's bins around 0 Hz, so what lies within the cut-off is the
// block's whole spectral power (from the windowed samples, by Parseval's theorem) less what lies
// beyond it: a wall echo, mostly within the band cut, leaks into the band through the window's
// side lobes in proportion to all of its power.
bool clutter_ratio_db(const BlockAnalysis& st, const AnalysisParams& params, double cutoff_hz,
                      double& out_db) {
  const int32_t n = std::min(st.blocklen, spec_array_size - 1);
  const int32_t z = n / 2;
  const double fres = static_cast<double>(st.fres_hz);
  const SpectrumWorkspace& ws = st.spectrum_work;
  // With "norm fft area to 1" the spectrum has another scale than the samples.
  if (params.norm_fft || !(fres > 0) || n < 4 || ws.window_n != n || !(ws.window_energy > 0))
    return false;
  const int32_t split = std::clamp(static_cast<int32_t>(std::floor(cutoff_hz / fres)) + 1, 1, z);
  const int32_t last =
      std::min(z - 1, static_cast<int32_t>(std::floor(params.noise_start_hz / fres)));
  if (last < split) return false;
  // spec_raw = |FFT| / (n - 1) * sqrt(n / window energy), and the sum of |FFT|^2 is n times
  // the windowed samples' energy.
  double windowed = 0;
  for (int32_t k = 0; k < n; ++k) {
    const double w = ws.window[static_cast<size_t>(k)];
    const double i = st.samples_mv[static_cast<size_t>(k)];
    const double q = st.samples_mv[static_cast<size_t>(n + k)];
    windowed += w * w * (i * i + q * q);
  }
  const double total = windowed * n * n / ((n - 1.0) * (n - 1.0) * ws.window_energy);
  double beyond_cutoff = 0, band = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t d = std::abs(k - z);
    if (d < split) continue;
    const double a = st.spec_raw[static_cast<size_t>(k)];
    beyond_cutoff += a * a;
    if (d <= last) band += a * a;
  }
  const double low = std::max(0.0, total - beyond_cutoff);
  if (!std::isfinite(low) || !std::isfinite(band) || !(total > 0)) return false;
  out_db = band > 0 ? to_db(low / band) : RecordingQuality::histogram_max_db;
  return true;
}

// The flow side's spectrum reaches the limit: its power just below F (the last 5 %) holds at
// least a quarter of the side's mean power within F and stands 6 dB above the opposite side's
// noise. An f-max estimator may stop short of a band cut off by the limit (the two-line method
// reads such a band well below F), the spectrum does not.
bool spectrum_at_limit(const BlockAnalysis& st, const AnalysisParams& params, int32_t side) {
  const int32_t n = std::min(st.blocklen, spec_array_size - 1);
  const int32_t z = n / 2;
  const double fres = static_cast<double>(st.fres_hz);
  if (!(fres > 0) || n < 4) return false;
  const int32_t first =
      std::max(1, static_cast<int32_t>(std::floor(params.min_frequency_hz / fres)) + 1);
  const int32_t last =
      std::min(z - 1, static_cast<int32_t>(std::floor(params.noise_start_hz / fres)));
  const int32_t edge =
      std::max(first, static_cast<int32_t>(std::ceil(aliasing_limit_share * last)));
  if (last <= first) return false;
  double side_power = 0, edge_power = 0;
  for (int32_t k = first; k <= last; ++k) {
    const double a = st.spec_raw[static_cast<size_t>(z + side * k)];
    side_power += a * a;
    if (k >= edge) edge_power += a * a;
  }
  const double side_mean = side_power / (last - first + 1);
  const double edge_mean = edge_power / (last - edge + 1);
  const double noise = st.noise_mean * st.noise_mean + st.noise_sdev * st.noise_sdev;
  return edge_mean >= 0.25 * side_mean && edge_mean >= 4 * noise;
}

}  // namespace

BlockQuality block_quality(const BlockAnalysis& st, const AnalysisParams& params) {
  BlockQuality q;
  if (params.flow_gating) {
    q.flow = st.flow_forward || st.flow_reverse;
  } else {
    q.flow =
        st.intensity >= params.min_intensity && !st.eval_readout.fmax_failed && st.fmax_hz != 0;
  }
  int32_t side = st.fmax_hz < 0 ? -1 : 1;
  double fmax = std::fabs(st.fmax_hz);
  if (params.robust_beats) {
    side = st.fmax_reverse_hz > st.fmax_forward_hz ? -1 : 1;
    fmax = std::max(st.fmax_forward_hz, st.fmax_reverse_hz);
  }
  if (q.flow) {
    q.band_snr_db = band_snr_db(st, params, side, fmax);
    // A band lost in the noise reaches the limit only by chance: that is low SNR, not aliasing.
    q.at_limit = q.band_snr_db >= low_snr_limit_db &&
                 (fmax >= aliasing_limit_share * params.noise_start_hz ||
                  spectrum_at_limit(st, params, side));
  }
  if (params.wall_filter_hz <= 0)
    q.clutter_measured = clutter_ratio_db(st, params, clutter_band_hz, q.clutter_db);
  return q;
}

void RecordingQuality::Histogram::add(double db) {
  int32_t i = bins - 1;
  if (!(db < histogram_max_db)) {
    i = bins - 1;
  } else if (db <= histogram_min_db) {
    i = 0;
  } else {
    i = std::min(bins - 1, static_cast<int32_t>((db - histogram_min_db) / bin_db));
  }
  ++count[static_cast<size_t>(i)];
  ++total;
}

double RecordingQuality::Histogram::median() const {
  if (total == 0) return std::numeric_limits<double>::quiet_NaN();
  const int64_t half = (total + 1) / 2;
  int64_t seen = 0;
  for (int32_t i = 0; i < bins; ++i) {
    seen += count[static_cast<size_t>(i)];
    if (seen >= half) return histogram_min_db + (i + 0.5) * bin_db;
  }
  return histogram_max_db;
}

void RecordingQuality::reset() {
  *this = RecordingQuality{};
}

void RecordingQuality::add(const BlockQuality& q, double block_ms) {
  ++blocks_;
  seconds_ += block_ms / 1000;
  if (q.flow) snr_.add(q.band_snr_db);
  if (q.clutter_measured) clutter_.add(q.clutter_db);
  const bool at_limit = q.flow && q.at_limit;
  limit_blocks_ += at_limit;
  if (at_limit && !in_episode_) ++episodes_;
  in_episode_ = at_limit;
}

uint32_t quality_flags(const BeatReport& beats, const RecordingQuality& q, double pulse_hz) {
  uint32_t flags = 0;
  if (beats.bidirectional) flags |= flag_bidirectional;
  if (beats.pulse_uncertain) flags |= flag_pulse_uncertain;
  if (beats.too_few_points_per_beat) flags |= flag_too_few_points_per_beat;
  // No block with flow at all is the lowest SNR there is.
  if (q.blocks() > 0 && (q.flow_blocks() == 0 || q.median_snr_db() < low_snr_limit_db))
    flags |= flag_low_snr;
  if (q.median_clutter_db() >= clutter_limit_db) flags |= flag_clutter;
  const int32_t episodes = q.limit_episodes();
  const bool in_many_cycles = episodes >= aliasing_min_episodes &&
                              (!(pulse_hz > 0) || episodes >= 0.5 * pulse_hz * q.seconds());
  const bool most_of_the_time =
      q.limit_blocks() > 0 && q.limit_blocks() >= aliasing_min_block_share * q.flow_blocks();
  if (in_many_cycles || most_of_the_time) flags |= flag_aliasing;
  return flags;
}

namespace {

// Room for every name, so that a note written every pass allocates at most once.
constexpr size_t note_capacity = 160;

void append_names(uint32_t flags, const char* prefix, const char* separator, std::string& out) {
  out.clear();
  out.reserve(note_capacity);
  for (int32_t i = 0; i < quality_flag_count; ++i) {
    if (!(flags & (1u << i))) continue;
    out += out.empty() ? prefix : separator;
    out += quality_flag_names[static_cast<size_t>(i)];
  }
}

}  // namespace

void write_flag_names(uint32_t flags, const char* separator, std::string& out) {
  append_names(flags, "", separator, out);
}

void write_quality_note(uint32_t flags, std::string& out) {
  append_names(flags, "flags: ", ", ", out);
}

std::string quality_flag_explanation(uint32_t flags) {
  std::string out;
  for (int32_t i = 0; i < quality_flag_count; ++i) {
    if (!(flags & (1u << i))) continue;
    if (!out.empty()) out += '\n';
    out += quality_flag_names[static_cast<size_t>(i)];
    out += ": ";
    out += quality_flag_meanings[static_cast<size_t>(i)];
  }
  return out;
}

}  // namespace orv
