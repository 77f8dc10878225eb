#pragma once
// The fine time trace: f-max and f-mean from short overlapping windows of the sample stream
// (about 20 ms long, a quarter of that apart, running on across block boundaries), so the time
// course follows the fast systolic rise instead of one value per block. A Doppler spectrum is
// speckle: one short window gives each bin a single exponentially scattered look, and the band
// edge of such a spectrum jumps about. Each window is therefore transformed under three
// orthogonal sine tapers (multitaper estimate: nearly independent looks within the same 20 ms),
// and each point averages the last two windows. f-max comes from the band-edge estimator
// (fmax_edge.h) with the band's median as its level; f-mean is the noise-corrected power
// centroid up to that edge. A running median over three points removes stray values. The object
// is large (about 220 KB, and the noise floor's storage): owners allocate it once.
//
// With noise_floor_per_bin or flow_gating (robust use) the windows' spectra also feed a noise
// floor per bin (analysis/noise_floor.h); both sides of every point are evaluated alike
// (analysis/flow_gate.h) for f-max per direction, the edge is found against that floor when
// noise_floor_per_bin is on, and a point whose band does not stand out of the floor's spread
// is 0 when flow_gating is on. The signed points keep their meaning (the side with more power
// in the band, sign = direction).
#include <array>
#include <cstdint>
#include <memory>

#include "analysis/analysis_params.h"
#include "analysis/block_analysis.h"
#include "analysis/fft.h"
#include "analysis/fmax_edge.h"
#include "analysis/noise_floor.h"

namespace orv {

constexpr int32_t trace_max_window = 1024;
constexpr int32_t trace_min_window = 64;
constexpr int32_t trace_spectra_averaged = 2;  // windows per point
// Orthogonal sine tapers per window: each gives a nearly independent look at the speckle of the
// Doppler spectrum within the same 20 ms.
constexpr int32_t trace_tapers = 3;
// Points of the running median that removes stray values of the trace.
constexpr int32_t trace_median_points = 3;
// The crossing band of the beat analysis on the trace (share of the curve's deviation).
constexpr double trace_crossing_band = 0.5;
constexpr int32_t trace_max_block = 8192;
// Points one block can complete: a block of up to 8192 samples at the smallest hop.
constexpr int32_t trace_max_points = trace_max_block / (trace_min_window / 4);

// Window length at a sample rate: the largest power of two up to 20.5 ms, 64..1024 samples
// (512 at 25 kHz, 256 at 12.5 kHz).
int32_t trace_window_length(int32_t samplerate);
// Samples between two trace points: a quarter of the window.
inline int32_t trace_hop(int32_t samplerate) {
  return trace_window_length(samplerate) / 4;
}
// Time between two trace points in ms.
double trace_step_ms(int32_t samplerate);

// The time step of the time course: the trace's when the fine trace is on, else the block time.
double time_course_step_ms(const BlockAnalysis& st, bool fine_trace);

// Frequency smoothing of the trace's floor (bins on each side; the bins are 50-100 Hz wide) and
// the points over which consecutive points are correlated (a point averages two windows a
// quarter window apart).
constexpr int32_t trace_floor_smooth_half = 1;
constexpr double trace_frames_per_look = 4;

class FineTrace {
 public:
  FineTrace();
  // Forgets the stream: the next block starts it afresh (its first points need a few windows).
  void reset(int32_t samplerate);
  // Runs the windows that the block in st.samples_mv completes (st.blocklen complex samples,
  // I then Q). With signal false (a block below the intensity limit, or one whose f-max failed)
  // its points are 0, as the block's own values are. Allocates nothing.
  void add_block(const BlockAnalysis& st, const AnalysisParams& params, bool signal);
  // The same for n complex samples given as their I and Q parts, at the sample rate samplerate.
  void add_samples(const double* i_mv, const double* q_mv, int32_t n, int32_t samplerate,
                   const AnalysisParams& params, bool signal);

  int32_t count() const { return count_; }  // points completed by the last block
  double fmax_hz(int32_t i) const { return fmax_[i]; }
  double fmean_hz(int32_t i) const { return fmean_[i]; }
  const double* fmax_points() const { return fmax_.data(); }  // the count() points
  const double* fmean_points() const { return fmean_.data(); }
  // Robust use only (else 0): f-max per direction as magnitudes (0 where there is no flow that
  // way), and each side's band power above the floor over the floor (0 before the floor is
  // ready), each through the same running median as the signed points.
  const double* fmax_forward_points() const { return fwd_.data(); }
  const double* fmax_reverse_points() const { return rev_.data(); }
  const double* snr_forward_points() const { return snr_fwd_.data(); }
  const double* snr_reverse_points() const { return snr_rev_.data(); }
  const NoiseFloor& noise_floor() const { return floor_; }
  int32_t window() const { return len_; }

 private:
  void run_window(const double* re_in, const double* im_in, const AnalysisParams& params,
                  bool signal);
  // Distances from 0 Hz of a window's spectrum: bin width, the cleared band, the limit F.
  struct Band {
    double fres = 0;
    int32_t cut = 0, limit = 0;
  };
  Band band(const AnalysisParams& params) const;
  EdgeSpectrum edge_view(const Band& b, int32_t dir) const;
  int32_t flow_side(const Band& b) const;  // +1 when the side above 0 Hz holds more power
  void average_spectra();                  // the ring's spectra into avg_
  // The averaged spectrum's f-max and f-mean: the standard way, or both sides (robust).
  void evaluate_point(const AnalysisParams& params, double& fmax, double& fmean);
  void evaluate_point_sides(const AnalysisParams& params, double& fmax, double& fmean,
                            double (&side_fmax)[2], double (&side_snr)[2]);
  // Pushes the raw values of a point through the running medians.
  void push_point(double fmax, double fmean, const double (&side_fmax)[2],
                  const double (&side_snr)[2]);

  int32_t samplerate_ = 0;
  int32_t len_ = 0, hop_ = 0;
  int32_t have_ = 0;      // valid samples in the history (from the end)
  int32_t spectra_ = 0;   // spectra in the ring since the reset
  int32_t ring_pos_ = 0;  // next ring slot
  int32_t count_ = 0;
  std::array<std::array<double, trace_max_window>, trace_tapers> tapers_{};
  std::array<double, trace_max_window> hist_i_{}, hist_q_{};  // the last len - hop samples
  std::array<double, trace_max_window + trace_max_block> buf_i_{}, buf_q_{};
  std::array<double, trace_max_window> re_{}, im_{};
  std::array<std::array<double, trace_max_window>, trace_spectra_averaged> ring_{};
  std::array<double, trace_max_window> avg_{};
  std::array<double, trace_max_points> fmax_{}, fmean_{};
  std::array<double, trace_max_points> fwd_{}, rev_{}, snr_fwd_{}, snr_rev_{};
  // Raw values, rings of trace_median_points: f-max, f-mean, forward, reverse, their SNRs.
  std::array<std::array<double, trace_median_points>, 6> last_{};
  int32_t raw_ = 0;  // raw values so far
  NoiseFloor floor_;
  EdgeScratch scratch_{};
  std::unique_ptr<FftWorkspace> fft_work_ = std::make_unique_for_overwrite<FftWorkspace>();
};

}  // namespace orv
