/*
 * Formats results as text: CSV rows go straight to a stream, while the summary is built as a
 * string for the caller to write.
 */
#include "analyze_output.h"

#include <cmath>

#include "run/time_course_csv.h"

namespace orv::analyze {

const char* const csv_header = block_row_csv_header;

// The row is formatted completely before one fwrite, so a short count is the only failure to
// report.
bool write_csv_row(std::FILE* out, const OfflineRow& r) {
  char line[block_row_csv_chars];
  const size_t n = format_block_row(line, r);
  return std::fwrite(line, 1, n, out) == n;
}

namespace {

// JSON has no notation for NaN or infinity, hence null. Only the final member passes last, which
// leaves out the comma.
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
  // The key is written even without a pulse, so the object has the same members for every
  // recording.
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
