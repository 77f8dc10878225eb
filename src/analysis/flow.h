#pragma once
// The physical results of the measurement: the Doppler angle in the liquid (refraction at the
// delay line), the flow speed, the volume flow through the tube, and the spread and ratio of
// the displayed frequencies. Pure functions; every input is an argument.
//
// Division by a zero transmitter frequency or sound speed gives an infinite or NaN result;
// callers that show the values test std::isfinite and keep the previous text then.
#include <cstdint>

namespace orv {

// Doppler angle in degrees: 90 - the refracted beam angle, from the incident angle (degrees,
// against the perpendicular to the flow) by Snell's law. When the refracted sine would exceed
// 1 the beam runs along the flow: 0 degrees.
double doppler_angle(double c_acryl, double c_liquid, double incident_deg);

// Flow speed in mm/s from the Doppler shift f (Hz), the Doppler angle (degrees), the sound
// speed in the liquid (m/s) and the transmitter frequency f0 (Hz). 0 at a Doppler angle of 90
// degrees (cosine at most 1e-10) instead of a division by zero.
double speed_water(double f_hz, double doppler_angle_deg, double c_liquid, int32_t f0_hz);

// The same speed from the delay-line side (incident angle and sound speed in acrylic): agrees
// with speed_water whenever the refraction is defined; a cross-check for the expert.
double speed_acryl(double f_hz, double incident_deg, double c_acryl, int32_t f0_hz);

// Volume flow in l/min through a tube of the given inner diameter.
double flow_lmin(double speed_mm_s, double diameter_mm);

// Inner cross-section of the tube in mm^2.
double cross_section_mm2(double diameter_mm);

// Relative standard deviation of f-mean and the ratio f-max / f-mean; both exist only when the
// f-mean median is not 0 (otherwise the fields keep their previous texts).
struct SpreadAndRatio {
  bool valid = false;
  double sdev_percent = 0;  // |sdev(f-mean) / median(f-mean) * 100|
  double ratio = 0;         // median(f-max) / median(f-mean)
};
SpreadAndRatio spread_and_ratio(double fmean_median, double fmean_sdev, double fmax_median);

// The expert's relative spread of f-max in percent: sdev / median * 100 for a median above 0,
// else 0.
double fmax_spread_percent(double fmax_median, double fmax_sdev);

}  // namespace orv
