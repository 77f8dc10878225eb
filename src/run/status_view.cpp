#include "run/status_view.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "analysis/analysis_params.h"
#include "analysis/flow.h"
#include "analysis/rounding.h"
#include "run/format.h"

namespace orv {

namespace {
constexpr Rgb red{255, 0, 0};
constexpr Rgb dark_green{0, 128, 0};
}  // namespace

std::string time_of_day_hms(int32_t seconds_of_day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds_of_day / 3600, seconds_of_day / 60 % 60,
                seconds_of_day % 60);
  return buf;
}

void show_state(MeasurementState& st, const StateInputs& in, MainView& view) {
  StateView& v = view.state;
  if (st.running) {
    v.b_start_caption = in.captions.stop;
    if (st.paused) {
      st.have_data = true;
      v.b_break_caption = in.captions.cont;
      view.status[0] = "Status: Stopped";
    } else {
      st.have_data = false;
      v.b_break_caption = in.captions.pause;
      view.status[0] = st.simulation ? "Status: Running Simulation" : "Status: Running";
    }
  } else {
    v.b_start_caption = in.captions.start;
    view.status[0] = st.have_data ? "Status: offline" : "Status: leer";
  }

  DataTransferView& dt = v.sv_datatransfer;
  dt = DataTransferView{};
  if (st.simulation) {
    dt.value = "Simulation";
    dt.font = red;
  } else {
    dt.value = in.rg_connection == 0 ? "LPT" : "USB";
    dt.font = dark_green;
  }
  dt.enabled = !st.running;

  v.expert_controls_visible = st.koenner;
  v.menus_enabled = !st.running;
  v.b_jpg_enabled = v.b_ascii_enabled = st.have_data || st.running;
  v.b_rawsave_visible = st.koenner && st.running;
  v.b_exit_enabled = !st.running;
  v.b_break_visible = st.running;
  v.status_bar_visible = st.running && st.koenner;
  v.p_cvalues_visible = in.cb_calced;
  v.l_logo_visible = in.logo_hidden;
}

void write_status(const MeasurementState& st, MainView& view, char sep) {
  view.status[2] = "Runs: " + std::to_string(st.runs) + " / " + std::to_string(st.runs_lost);
  view.status[3] = "mean f [Hz]: " + format_number(st.fmean_hz, 8, 0, sep);
  view.status[4] = "max f [Hz]: " + format_number(st.fmax_hz, 8, 0, sep);
  view.status[5] = "intnf=" + format_number(st.intensity, 8, 2, sep);
  view.status[6] = "my3sig=" + format_number(st.noise_level, 8, 4, sep);
}

void refresh_values(MeasurementState& st, const RefreshInputs& in, MainView& view) {
  if (!in.ready || in.params == nullptr) return;
  const AnalysisParams& p = *in.params;
  const char sep = in.decimal_sep;
  ValuesView& v = view.values;
  // A floating-point fault: a formula turns finite inputs into a non-finite result (division
  // by zero, overflow, invalid operation). A non-finite input carries through without a fault
  // and shows as such (the spread of a window with fewer than two values is infinite).
  const auto fault = [](double result, std::initializer_list<double> inputs) {
    if (std::isfinite(result)) return false;
    for (double x : inputs)
      if (!std::isfinite(x)) return false;
    return true;
  };

  v.sv_diameter = format_number(p.ev_diameter, 8, 2, sep);
  v.sv_angle = format_number(p.ev_ewinkel, 8, 1, sep);

  const double fmax = st.win_fmax.median;
  std::string fmax_text = format_number(fmax, 8, 0, sep);
  if (st.koenner) {
    double r = 0;
    if (fmax > 0) {
      const double sdev = mw_sdev(st.win_fmax);
      r = sdev / fmax * 100.0;
      if (fault(r, {sdev, fmax})) return;
    }
    fmax_text += " ~" + format_number(r, 6, 0, sep) + "%";
  }
  v.sv_fmax = fmax_text;

  const double fmean = st.win_fmean.median;
  v.sv_fmean = format_number(fmean, 8, 0, sep);

  v.sv_integral_colour =
      st.intensity >= p.ev_intensity ? IntensityColour::button_face : IntensityColour::red;
  if (!st.koenner) v.sv_integral = format_number(st.win_intensity.median, 6, 0, sep);

  const double speed = speed_water(fmean, p.ev_dwinkel, p.ev_cwasser, st.senderefreq);
  if (fault(speed, {fmean, p.ev_dwinkel, p.ev_cwasser})) return;
  std::string speed_text = format_number(speed / 10.0, 8, 1, sep);
  if (st.koenner) {
    const double u = speed_acryl(fmean, p.ev_ewinkel, p.ev_cacryl, st.senderefreq);
    if (fault(u, {fmean, p.ev_ewinkel, p.ev_cacryl})) return;
    speed_text += " | " + format_number(u / 10.0, 8, 1, sep);
  }
  v.sv_speed = speed_text;

  const double flow = flow_lmin(speed, p.ev_diameter);
  if (fault(flow, {speed, p.ev_diameter})) return;
  v.sv_flow = format_number(flow, 8, 1, sep);

  if (fmean != 0) {
    const double sdev = mw_sdev(st.win_fmean);
    const double stdev = std::fabs(sdev / fmean * 100.0);
    if (fault(stdev, {sdev, fmean})) return;
    v.sv_stdev = format_number(stdev, 4, 1, sep);
    const double ratio = fmax / fmean;
    if (fault(ratio, {fmax, fmean})) return;
    v.sv_maxmean = format_number(ratio, 8, 2, sep);
  }

  v.sv_ri = format_number(std::fabs(in.ri), 8, 2, sep);

  const int32_t secs = round_even_i32(in.run_time_s);
  view.status[1] = "Run Time: " + in.time_format(secs % 86400);
}

}  // namespace orv
