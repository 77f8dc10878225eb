#pragma once
// The settings the analysis reads from the parameter dialogs (and the smoothing edit of the
// spectrum plot). One plain record owned by the core: the dialogs write into it, the
// evaluation and the value refresh read it with every block. Field names follow the controls.
#include <cstdint>

namespace orv {

constexpr int32_t evaluation_standard = 0;
constexpr int32_t evaluation_robust = 1;
// The wall filter's cut-off that "evaluation: robust" chooses, and the range an expert may set.
// 150 Hz: the skirt of the 8th-order filter (48 dB down at half the cut-off) must also take the
// echo of walls that move (their Doppler shift reaches some 50 Hz in the systolic upstroke at
// 5-8 MHz), 40-55 dB above the flow; at 100 Hz such an echo's remains posed as the flow in every
// upstroke (f-max 130 Hz, RI 0.2 too high). Diastolic flow of a carotid (400-600 Hz at 5 kHz)
// and of the synthetic set (500-900 Hz) stays well above it; so do the kHz of cardiac CW at
// 100 kHz, where the tissue of a beating heart can shift further: raise it there.
constexpr double robust_wall_filter_hz = 150;
constexpr double wall_filter_min_hz = 25;
constexpr double wall_filter_max_hz = 1000;

struct AnalysisParams {
  // Doppler parameter dialog: frequencies.
  double noise_start_hz = 8000;  // "start noise [Hz]": the evaluation limit F, 3000..25000
  double min_frequency_hz = 20;  // "minimal frequency [Hz]": half-width of the band cut around 0 Hz
  bool norm_fft = false;         // "norm fft area to 1"
  float f_upper = 8000.0f;       // +F and -F in single precision, set by the dialog on every change
  float f_lower = -8000.0f;      //

  // Doppler parameter dialog: noise.
  double noise_factor = 10;    // "noise factor", 1..1000
  double fft_noise = 0;        // "fft noise"; written by the evaluation while automatic
  bool auto_fft_noise = true;  // "auto fft noise"
  bool delete_mirror = false;  // "delete links": removal of the mirror image
  int32_t fmean_method = 1;    // 0 mean from all, 1 mean from one side, 2 maximum from smoothed

  // Doppler parameter dialog, expert options beyond the two-line method (off by default).
  // fmax_method: 0 two lines on the integrated spectrum, 1 band edge at half height.
  int32_t fmax_method = 0;
  // fine_trace: the time course from short windows instead of one value per block.
  bool fine_trace = false;

  // The evaluation for real recordings (wall echo, coloured noise, flow that stops, flow both
  // ways). All off by default: the standard evaluation, unchanged. "evaluation: robust" switches
  // them on together (apply_evaluation in derived_params.h); experts may set them one by one.
  int32_t evaluation = evaluation_standard;  // evaluation_standard or evaluation_robust
  double wall_filter_hz = 0;                 // cut-off of the wall filter; 0 off, else 25..1000
  bool noise_floor_per_bin = false;  // band edge and fine trace against a floor per frequency bin
  bool flow_gating = false;   // points without flow above that floor count as 0 (flow stopped)
  bool robust_beats = false;  // pulse that ignores harmonics, indices per direction, quality flags

  // Smoothing points of the spectrum plot's edit.
  double smoothing_points = 10;

  // Measurement parameter dialog.
  double c_acryl_m_s = 2700;         // "delay line: acrylic [m/s]"
  double c_liquid_m_s = 1480;        // "liquid medium [m/s]"
  double incident_angle_deg = 15;    // "incident angle" in degrees
  double doppler_angle_deg = 81.84;  // "Doppler angle" in degrees, computed from the three above
  double diameter_mm = 6.35;         // "diameter [mm]"
  double area_mm2 = 31.67;           // "cross section [mm²]", computed
  double min_intensity = 50;         // "signal intensity lower limit [1000 * V²/s]"
};

}  // namespace orv
