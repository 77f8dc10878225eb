#include "analyze_output.h"

#include <cmath>

namespace orv::analyze {

const char* const csv_header =
    "block,intensity,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity,med_fmax,med_fmean,"
    "speed_cm_s,flow_l_min,f_sys,f_dia,ri,pi\n";

bool write_csv_row(std::FILE* out, const OfflineRow& r) {
  const int n = std::fprintf(
      out,
      "%lld,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n",
      static_cast<long long>(r.block), r.intensity, r.fmax_hz, r.fmean_hz, r.noise_mean,
      r.noise_sdev, r.med_intensity, r.med_fmax, r.med_fmean, r.speed_cm_s, r.flow_l_min, r.f_sys,
      r.f_dia, r.ri, r.pi);
  return n > 0;
}

namespace {

void add_number(std::string& out, const char* key, double v, bool last = false) {
  char buf[64];
  if (std::isfinite(v))
    std::snprintf(buf, sizeof buf, "%.17g", v);
  else
    std::snprintf(buf, sizeof buf, "null");
  out += "  \"";
  out += key;
  out += "\": ";
  out += buf;
  out += last ? "\n" : ",\n";
}

}  // namespace

std::string summary_json(const OfflineSummary& s) {
  std::string out = "{\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "  \"blocks\": %lld,\n", static_cast<long long>(s.blocks));
  out += buf;
  add_number(out, "f_sys", s.f_sys);
  add_number(out, "f_dia", s.f_dia);
  add_number(out, "ri", s.ri);
  add_number(out, "pi", s.pi);
  add_number(out, "fmax_cycle_mean", s.fmax_cycle_mean);
  if (s.has_pulse)
    add_number(out, "pulse_hz", s.pulse_hz);
  else
    out += "  \"pulse_hz\": null,\n";
  add_number(out, "med_fmax", s.med_fmax);
  add_number(out, "med_fmean", s.med_fmean);
  add_number(out, "med_intensity", s.med_intensity);
  add_number(out, "speed_cm_s", s.speed_cm_s);
  add_number(out, "flow_l_min", s.flow_l_min, true);
  out += "}\n";
  return out;
}

}  // namespace orv::analyze
