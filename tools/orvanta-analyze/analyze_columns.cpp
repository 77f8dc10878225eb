#include "analyze_columns.h"

#include <cstring>
#include <iterator>

#include "run/time_course_csv.h"

namespace orv::analyze {

namespace {

// Every column of the block rows, the table and every key of the summary. The intensity is
// the mean square of the block's samples per millisecond of block time (mV²/ms, which is the
// program's "1000 * V²/s" of its intensity limit); the noise level is that of the spectrum in
// its own scale, which has no physical unit (and is normed to an area of 1 with --normfft).
constexpr ColumnInfo columns[] = {
    {"block", "block", "block number from 0 (count)"},
    {"intensity_mv2_ms", "intensity", "signal intensity of the block (mV²/ms)"},
    {"fmax_hz", "fmax_hz", "maximum frequency f-max of the block (Hz)"},
    {"fmean_hz", "fmean_hz", "mean frequency f-mean of the block (Hz)"},
    {"noise_mean", "noise_mean", "mean noise level of the spectrum (spectrum scale, no unit)"},
    {"noise_sdev", "noise_sdev", "deviation of the noise level (spectrum scale, no unit)"},
    {"med_intensity_mv2_ms", "med_intensity", "median of the intensity's window (mV²/ms)"},
    {"med_fmax_hz", "med_fmax", "median of the f-max window (Hz)"},
    {"med_fmean_hz", "med_fmean", "median of the f-mean window (Hz)"},
    {"speed_cm_s", "speed_cm_s", "flow speed from the median f-mean (cm/s)"},
    {"flow_l_min", "flow_l_min", "volume flow through the tube (l/min)"},
    {"f_sys_hz", "f_sys", "systolic f-max of the beat analysis (Hz)"},
    {"f_dia_hz", "f_dia", "diastolic f-max of the beat analysis (Hz)"},
    {"ri", "ri", "resistance index (f_sys - f_dia) / f_sys (ratio)"},
    {"pi", "pi", "pulsatility index (f_sys - f_dia) / cycle mean (ratio)"},
    {"fmax_forward_hz", "fmax_forward_hz", "robust: f-max towards the probe (Hz, magnitude)"},
    {"fmax_reverse_hz", "fmax_reverse_hz", "robust: f-max away from the probe (Hz, magnitude)"},
    {"flow", "flow", "robust: 1 when the block carries flow, 0 when not (flag)"},
    {"forward_f_sys_hz", "forward_f_sys", "robust: f_sys towards the probe (Hz)"},
    {"forward_f_dia_hz", "forward_f_dia", "robust: f_dia towards the probe (Hz)"},
    {"forward_ri", "forward_ri", "robust: ri towards the probe (ratio)"},
    {"forward_pi", "forward_pi", "robust: pi towards the probe (ratio)"},
    {"reverse_f_sys_hz", "reverse_f_sys", "robust: f_sys away from the probe (Hz)"},
    {"reverse_f_dia_hz", "reverse_f_dia", "robust: f_dia away from the probe (Hz)"},
    {"reverse_ri", "reverse_ri", "robust: ri away from the probe (ratio)"},
    {"reverse_pi", "reverse_pi", "robust: pi away from the probe (ratio)"},
};

// The columns of the table (and keys of the summary) that the block rows do not have.
constexpr ColumnInfo table_only[] = {
    {"file", "file", "table: the recording as given (text)"},
    {"blocks", "blocks", "table, summary: whole blocks analysed (count)"},
    {"fmax_cycle_mean_hz", "fmax_cycle_mean", "table, summary: mean f-max over the cycles (Hz)"},
    {"pulse_hz", "pulse_hz", "table, summary: pulse frequency (Hz); empty or null when none"},
    {"pulse_note", "", "table, summary: why pulse_hz is missing (text; empty when it is there)"},
    {"flags", "flags", "table with robust, summary: the quality flags that apply (names)"},
    {"problem", "", "table: why the recording was not analysed, or not all of it (text)"},
};

const char* const table_legacy_header =
    "file,blocks,f_sys,f_dia,ri,pi,fmax_cycle_mean,pulse_hz,med_fmax,med_fmean,med_intensity,"
    "speed_cm_s,flow_l_min";
const char* const table_legacy_directions =
    ",forward_f_sys,forward_f_dia,forward_ri,forward_pi,reverse_f_sys,reverse_f_dia,reverse_ri,"
    "reverse_pi,flags";

}  // namespace

const char* const pulse_missing_note =
    "no periodic beat in the f-max time course (steady or no flow, or too short)";

const char* column_name(const char* legacy, ColumnNames names) {
  if (names == ColumnNames::legacy) return legacy;
  for (const ColumnInfo& c : columns)
    if (std::strcmp(c.legacy, legacy) == 0) return c.name;
  for (const ColumnInfo& c : table_only)
    if (std::strcmp(c.legacy, legacy) == 0) return c.name;
  return legacy;
}

std::string renamed_header(const char* legacy_header, ColumnNames names) {
  std::string out;
  const char* p = legacy_header;
  while (*p && *p != '\n') {
    const char* end = p + std::strcspn(p, ",\n");
    out += column_name(std::string(p, end).c_str(), names);
    p = end;
    if (*p == ',') out += *p++;
  }
  return out + "\n";
}

std::string block_csv_header(ColumnNames names, bool directions) {
  const char* legacy = directions ? block_row_direction_csv_header : block_row_csv_header;
  return names == ColumnNames::legacy ? std::string(legacy) : renamed_header(legacy, names);
}

std::string table_csv_header(ColumnNames names, bool directions) {
  std::string legacy = table_legacy_header;
  if (directions) legacy += table_legacy_directions;
  legacy += "\n";
  if (names == ColumnNames::legacy) return legacy;
  std::string out = renamed_header(legacy.c_str(), names);
  out.insert(out.size() - 1, ",pulse_note,problem");
  return out;
}

std::string columns_help() {
  std::string out;
  auto add = [&](const ColumnInfo& c) {
    std::string line = "  ";
    line += c.name;
    if (line.size() < 25)
      line.resize(25, ' ');
    else
      line += ' ';
    line += c.meaning;
    if (*c.legacy && std::strcmp(c.legacy, c.name) != 0) {
      line += "; legacy ";
      line += c.legacy;
    }
    out += line + "\n";
  };
  for (const ColumnInfo& c : columns) add(c);
  for (const ColumnInfo& c : table_only) add(c);
  return out;
}

}  // namespace orv::analyze
