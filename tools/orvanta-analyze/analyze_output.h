#pragma once
// CSV rows and the JSON summary of orvanta-analyze. Numbers are written with round-trip
// precision (%.17g) and a point as decimal separator (the tool keeps the "C" locale).
#include <cstdio>
#include <string>

#include "run/offline_analysis.h"

namespace orv::analyze {

extern const char* const csv_header;  // with the line end

// One CSV line; false when the stream reports an error.
bool write_csv_row(std::FILE* out, const OfflineRow& row);

// The summary as a JSON object; a missing pulse frequency or a non-finite value is null.
std::string summary_json(const OfflineSummary& s);

}  // namespace orv::analyze
