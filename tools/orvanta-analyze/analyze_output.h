#pragma once
// CSV rows and the JSON summary of orvanta-analyze. Numbers are written with round-trip
// precision (%.17g) and a point as decimal separator (the tool keeps the "C" locale).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analyze_columns.h"
#include "run/offline_analysis.h"

namespace orv::analyze {

// The header of the rows the analysis writes (with the line end): with the robust beat analysis
// the columns of the directions follow; with a list of repeated blocks the last column is
// "repeat".
std::string csv_header_for(const AnalysisParams& params, ColumnNames names,
                           bool repeat_column = false);

// One CSV line (with the directions' columns when directions is true); false when the stream
// reports an error. repeat_mark 0 or 1 adds the column "repeat" (-1: no such column).
bool write_csv_row(std::FILE* out, const OfflineRow& row, bool directions = false,
                   int repeat_mark = -1);

// The summary as a JSON object; a missing pulse frequency or a non-finite value is null. With
// the names with units, "pulse_note" follows "pulse_hz": why it is missing, or null. With a
// list of repeated blocks (repeated not null) the key "repeated_blocks" comes last.
std::string summary_json(const OfflineSummary& s, ColumnNames names,
                         const std::vector<int64_t>* repeated = nullptr);

}  // namespace orv::analyze
