/*
 * Turns analysis results into text: a CSV header, one CSV line per row, and a JSON object for the
 * whole recording. The header and the row writer decide separately about the directions and the
 * repeat column, so a caller must give both matching choices. The JSON is put together by hand in
 * one string, so the order of the statements is the order of the keys.
 */
#include "analyze_output.h"

#include <cmath>
#include <limits>
#include <utility>

#include "analysis/quality_flags.h"

#include "run/time_course_csv.h"

namespace orv::analyze {

std::string csv_header_for(const AnalysisParams& params, ColumnNames names, bool repeat_column) {
  std::string header = block_csv_header(names, params.robust_beats);
  // The header ends in its line end, so inserting at size() - 1 lands just before it: "a,b\n"
  // becomes "a,b,repeat\n".
  if (repeat_column) header.insert(header.size() - 1, ",repeat");
  return header;
}

bool write_csv_row(std::FILE* out, const OfflineRow& r, bool directions, int repeat_mark) {
  char line[block_row_direction_csv_chars + 8];
  size_t n = directions ? format_block_row_with_directions(line, r) : format_block_row(line, r);
  if (repeat_mark >= 0) {  // before the line end
    // The comma overwrites the line end at n - 1, then the mark and a new line end follow, two
    // bytes more in all, which the 8 spare ones in the buffer cover. With n = 10 they go to
    // indexes 9, 10 and 11, and 12 bytes are written.
    line[n - 1] = ',';
    line[n++] = repeat_mark ? '1' : '0';
    line[n++] = '\n';
  }
  return std::fwrite(line, 1, n, out) == n;
}

namespace {

void add_number(std::string& out, const char* key, double v, bool last = false) {
  char buf[64];
  // JSON has no NaN or infinity, and printf would write them as bare words that a parser rejects.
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

std::string summary_json(const OfflineSummary& s, ColumnNames naming,
                         const std::vector<int64_t>* repeated) {
  const auto key = [naming](const char* legacy) { return column_name(legacy, naming); };
  std::string out = "{\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "  \"blocks\": %lld,\n", static_cast<long long>(s.blocks));
  out += buf;
  add_number(out, key("f_sys"), s.f_sys);
  add_number(out, key("f_dia"), s.f_dia);
  add_number(out, key("ri"), s.ri);
  add_number(out, key("pi"), s.pi);
  add_number(out, key("fmax_cycle_mean"), s.fmax_cycle_mean);
  if (s.has_pulse)
    add_number(out, "pulse_hz", s.pulse_hz);
  else
    out += "  \"pulse_hz\": null,\n";
  if (naming == ColumnNames::with_units)
    out += s.has_pulse ? std::string("  \"pulse_note\": null,\n")
                       : std::string("  \"pulse_note\": \"") + pulse_missing_note + "\",\n";
  add_number(out, key("med_fmax"), s.med_fmax);
  add_number(out, key("med_fmean"), s.med_fmean);
  add_number(out, key("med_intensity"), s.med_intensity);
  add_number(out, "speed_cm_s", s.speed_cm_s);
  add_number(out, "flow_l_min", s.flow_l_min);
  if (s.directions) {
    constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [prefix, d] :
         {std::pair{"forward_", &s.forward}, std::pair{"reverse_", &s.reverse}}) {
      const std::string p = prefix;
      // The joined key is a temporary that lives until the end of the statement, long enough for
      // add_number to copy it. A direction that is not valid keeps its keys, with NaN turned into
      // null.
      add_number(out, key((p + "f_sys").c_str()), d->valid ? d->f_sys : unknown);
      add_number(out, key((p + "f_dia").c_str()), d->valid ? d->f_dia : unknown);
      add_number(out, key((p + "ri").c_str()), d->valid ? d->ri : unknown);
      add_number(out, key((p + "pi").c_str()), d->valid ? d->pi : unknown);
    }
  }
  // The keys of the evaluation come last, so a summary of the standard evaluation is that of
  // earlier builds up to them.
  out += s.evaluation == evaluation_robust ? "  \"evaluation\": \"robust\",\n"
                                           : "  \"evaluation\": \"standard\",\n";
  std::string names;
  // The separator closes one JSON string and opens the next; the outermost quotes are added below.
  // Two flags a and b give ["a", "b"].
  write_flag_names(s.flags, "\", \"", names);
  // No comma here, since this may be the last key; the repeated blocks bring their own.
  out += names.empty() ? std::string("  \"flags\": []") : "  \"flags\": [\"" + names + "\"]";
  if (repeated) {
    out += ",\n  \"repeated_blocks\": [";
    for (size_t i = 0; i < repeated->size(); ++i)
      out += (i ? ", " : "") + std::to_string((*repeated)[i]);
    out += "]";
  }
  out += "\n}\n";
  return out;
}

}  // namespace orv::analyze
