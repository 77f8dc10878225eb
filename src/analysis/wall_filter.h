#pragma once
// The wall (clutter) filter: a high-pass on the complex I/Q stream in front of the spectrum. The
// echo of vessel walls and tissue sits near 0 Hz, 30-60 dB above the flow; through the window's
// side lobes it would spread over the whole spectrum and bury the band edge.
//
// Design: an 8th-order Butterworth high-pass, -3 dB at the cut-off, as four second-order
// sections in transposed direct form II in double precision, designed at configure time by the
// bilinear transform with the cut-off prewarped. Why this one:
// - Butterworth puts all eight zeros at 0 Hz, so the attenuation grows by 48 dB per octave
//   towards 0 Hz, where the strongest clutter (still tissue, the receiver's DC offset) lies: it
//   goes entirely, not just down to a stop-band floor as with Chebyshev II or elliptic designs.
//   The pass band is maximally flat without ripple. Eight poles give 48 dB at half the cut-off
//   (more after the bilinear transform, which squeezes the stop band), and the pass band is
//   within 0.001 dB from twice the cut-off on.
// - An IIR filter reaches that slope with a few multiplications per sample; an FIR of the same
//   steepness at a 25 Hz cut-off and 100 kHz needs thousands of taps. The IIR's non-linear phase
//   does not matter: only the power spectrum is evaluated. The stream is continuous, so the
//   state simply runs on across block boundaries (no start-up transient in each block).
// - Each section's numerator is (1, -2, 1) exactly (the gains are one factor on the input), so
//   the zeros are at 0 Hz exactly however the coefficients round. Double precision keeps the poles
//   close to z = 1 at 25 Hz and 100 kHz accurate.
// - I and Q pass through the same real filter, so the response is the same at +f and -f: flow
//   away from the probe is treated exactly as flow towards it (the conjugate input gives the
//   conjugate output).
// - Start of the stream (after configure or reset): the state is not left at zero (a step of
//   the full clutter level) nor set to the steady state of the first sample's level (clutter
//   that moves leaves a transient 10-30 dB above the flow). It is the projection
//   initialisation (Chornoboy, "Initialization for improved IIR filter performance"; for
//   colour-flow clutter filters against the step initialisation: Kadi and Loupas, IEEE UFFC
//   1995): least squares, the state whose output has the least energy over the first block's
//   samples. It leaves the first block 25-50 dB below the flow of a wall echo 60 dB above it
//   that is constant or moves slowly against the cut-off. Directions of the state that the
//   first block cannot tell apart (a low cut-off at a high rate) are left out, so the fitted
//   state stays bounded.
#include <array>
#include <cstdint>

namespace orv {

struct AnalysisParams;

// The cut-off the wall filter is designed for at a sample rate: 0 (off) below the range, else
// the requested one, held at the range's upper end and below 40 % of the sample rate.
double wall_filter_cutoff_hz(double requested_hz, int32_t samplerate);

// Up to this distance from 0 Hz the flow's band-edge, floor and gate ignore the spectrum: the
// band cut (min_frequency_hz) and, with the wall filter on, its cut-off. Below the cut-off lies
// what is left of a wall echo 40-60 dB above the flow, and near the cut-off the filter's skirt:
// in the systolic upstroke the walls move fastest, their echo lies close to the cut-off, and its
// remains would pose as the band (f-max 120 Hz in blocks whose true f-max is 1700 Hz).
double flow_band_cut_hz(const AnalysisParams& params, int32_t samplerate);

class WallFilter {
 public:
  static constexpr int32_t order = 8;
  static constexpr int32_t sections = order / 2;
  static constexpr int32_t states = 2 * sections;  // per part (I or Q)
  // The start state is fitted to at most this many samples of the first block.
  static constexpr int32_t start_fit_samples = 2048;

  // Designs the high-pass for the cut-off at the sample rate; 0 Hz (or below the range) = off.
  // Above the range the cut-off is held at its upper end (and below 40 % of the sample rate).
  // The same cut-off and rate as before keep the stream going; a new design forgets it.
  void configure(double cutoff_hz, int32_t samplerate);
  bool active() const { return active_; }
  double cutoff_hz() const { return active_ ? cutoff_hz_ : 0.0; }  // the designed cut-off
  void reset();  // forgets the stream: the next block starts it afresh (without a transient)
  // Filters n complex samples in place (i[] and q[] separately with the same real
  // coefficients, so flow away from the probe is treated exactly as flow towards it), going on
  // from the previous call's state. Allocates nothing.
  void process(double* i, double* q, int32_t n);

 private:
  // H(z) = (1 - 2 z^-1 + z^-2) / (1 + a1 z^-1 + a2 z^-2); the sections' gains are one factor
  // on the input.
  struct Section {
    double a1 = 0, a2 = 0;
  };
  using State = std::array<double, states>;  // s1, s2 of each section in turn

  void start(const double* i, const double* q, int32_t n);
  void filter(double* i, double* q, int32_t n);

  std::array<Section, sections> sections_{};
  double gain_ = 0;
  State state_i_{}, state_q_{};
  double requested_hz_ = 0;
  int32_t requested_rate_ = 0;
  double cutoff_hz_ = 0;
  bool active_ = false;
  bool started_ = false;
};

}  // namespace orv
