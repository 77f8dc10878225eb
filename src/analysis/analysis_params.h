#pragma once
// The settings the analysis reads from the parameter dialogs (and the smoothing edit of the
// spectrum plot). One plain record owned by the core: the dialogs write into it, the
// evaluation and the value refresh read it with every block. Field names follow the controls.
#include <cstdint>

namespace orv {

struct AnalysisParams {
  // Doppler parameter dialog: frequencies.
  double ev_fnoise = 8000;   // "start noise [Hz]": the evaluation limit F, 3000..25000
  double ev_minifreq = 20;   // "minimal frequency [Hz]": half-width of the band cut around 0 Hz
  bool cb_normfft = false;   // "norm fft area to 1"
  float f_upper = 8000.0f;   // +F and -F in single precision, set by the dialog on every change
  float f_lower = -8000.0f;  //

  // Doppler parameter dialog: noise.
  double ev_rauschfak = 10;       // "noise factor", 1..1000
  double ev_fftrausch = 0;        // "fft noise"; written by the evaluation while automatic
  bool cb_fftautorausch = true;   // "auto fft noise"
  bool cb_delete = false;         // "delete links": removal of the mirror image
  int32_t rg_fdopp = 1;           // 0 mean from all, 1 mean from one side, 2 maximum from smoothed

  // Doppler parameter dialog, expert options beyond the two-line method (off by default).
  // rg_fmaxmethod: 0 two lines on the integrated spectrum, 1 band edge at half height.
  int32_t rg_fmaxmethod = 0;
  // cb_finetrace: the time course from short windows instead of one value per block.
  bool cb_finetrace = false;

  // Smoothing points of the spectrum plot's edit.
  double ev_fftglattpkte = 10;

  // Measurement parameter dialog.
  double ev_cacryl = 2700;      // "delay line: acrylic [m/s]"
  double ev_cwasser = 1480;     // "liquid medium [m/s]"
  double ev_ewinkel = 15;       // "incident angle" in degrees
  double ev_dwinkel = 81.84;    // "Doppler angle" in degrees, computed from the three above
  double ev_diameter = 6.35;    // "diameter [mm]"
  double ev_area = 31.67;       // "cross section [mm²]", computed
  double ev_intensity = 50;     // "signal intensity lower limit [1000 * V²/s]"
};

}  // namespace orv
