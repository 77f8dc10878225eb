#include "analysis/block_flow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/flow_gate.h"
#include "analysis/fmax_edge.h"
#include "analysis/rounding.h"
#include "analysis/wall_filter.h"

namespace orv {

namespace {

// Frequency smoothing of the block floor: about this many Hz on each side (2..8 bins). Wide
// enough for some looks per bin, narrow against the slope of coloured noise near 0 Hz.
constexpr double block_floor_smooth_hz = 40;

int32_t block_floor_smooth_half(double fres_hz) {
  return std::clamp(round_even_i32(block_floor_smooth_hz / fres_hz), 2, 8);
}

}  // namespace

void configure_block_floor(BlockAnalysis& st) {
  const double fres = bin_scale(st.samplerate, st.blocklen).fres_hz;
  // Blocks share no samples: one independent look per bin and block.
  st.noise_floor.configure(std::min(st.blocklen, fmax_edge_max_bins),
                           block_time_ms(st.blocklen, st.samplerate) / 1000,
                           block_floor_smooth_half(fres), 1);
}

BlockFlow evaluate_block_flow(BlockAnalysis& st, const AnalysisParams& params,
                              const SpectrumBins& bins, double two_line_fmax) {
  BlockFlow out;
  st.fmax_forward_hz = st.fmax_reverse_hz = 0;
  st.flow_forward = st.flow_reverse = false;
  st.snr_forward = st.snr_reverse = 0;
  const double frame_s = block_time_ms(st.blocklen, st.samplerate) / 1000;
  if (st.noise_floor.bins() != std::min(st.blocklen, fmax_edge_max_bins) ||
      st.noise_floor.frame_s() != frame_s)
    configure_block_floor(st);

  EdgeSpectrum s;
  out.ok = block_edge_spectrum(st, bins, s);
  const int32_t z = st.zero_bin;
  // Below the wall filter's cut-off lie only the remains of the wall echo.
  if (wall_filter_cutoff_hz(params.wall_filter_hz, st.samplerate) > 0)
    s.cut = std::max(s.cut, round_even_i32(flow_band_cut_hz(params, st.samplerate) / s.fres_hz));
  // The same limit on both sides: the nearer of +F and -F.
  s.limit = std::clamp(std::min(bins.i_pos - z, z - bins.i_neg), 0, s.bins);
  st.noise_floor.add(s.power, s.cut);
  if (!out.ok || st.intensity < params.min_intensity) {
    out.flow = false;
    return out;
  }

  SideFlow side[2];
  for (int32_t k = 0; k < 2; ++k) {
    s.dir = k == 0 ? 1 : -1;
    side[k] = evaluate_side(s, st.noise_floor, params.noise_floor_per_bin, params.flow_gating,
                            st.spectrum_work.edge);
  }
  st.fmax_forward_hz = side[0].fmax_hz;
  st.fmax_reverse_hz = side[1].fmax_hz;
  st.flow_forward = side[0].flow;
  st.flow_reverse = side[1].flow;
  st.snr_forward = side[0].snr;
  st.snr_reverse = side[1].snr;

  if (params.fmax_method == 1) {
    const int32_t dir = dominant_side(bins.dir, side[0].flow, side[1].flow);
    out.edge_fmax = dir * side[dir > 0 ? 0 : 1].fmax_hz;
    if (params.flow_gating && st.noise_floor.ready()) out.flow = side[dir > 0 ? 0 : 1].flow;
  } else if (params.flow_gating && st.noise_floor.ready()) {
    // The two-line f-max's band, up to the limit.
    const double bins_out = std::fabs(two_line_fmax) / s.fres_hz;
    const int32_t last =
        std::isfinite(bins_out) && bins_out < s.limit ? static_cast<int32_t>(bins_out) : s.limit;
    out.flow = gate_band(s.power, z, bins.dir, s.cut, last, st.noise_floor).flow;
  }
  return out;
}

}  // namespace orv
