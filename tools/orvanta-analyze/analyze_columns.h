#pragma once
// The names of orvanta-analyze's columns and summary keys. By default every name carries its
// unit (f_sys_hz, intensity_mv2_ms); a value without a unit (a ratio, a count, a flag) keeps a
// plain name. --columns legacy writes the names of earlier builds, so scripts that rely on them
// keep working. One table holds every name, its earlier name and its meaning: the headers, the
// summary's keys and the lines of --help are all made from it.
#include <string>

namespace orv::analyze {

enum class ColumnNames { with_units, legacy };

struct ColumnInfo {
  const char* name;    // the name with its unit
  const char* legacy;  // the name of earlier builds
  const char* meaning;
};

// The name of a column or key in the chosen naming, looked up by its earlier name (the name
// itself when it has no entry).
const char* column_name(const char* legacy, ColumnNames names);

// A header line (with the line end) of the columns given by their earlier names, separated by
// commas in legacy_header.
std::string renamed_header(const char* legacy_header, ColumnNames names);

// The block rows' header, with the robust evaluation's columns when directions is true.
std::string block_csv_header(ColumnNames names, bool directions);

// The batch table's header. The default naming adds pulse_note and problem at the end.
std::string table_csv_header(ColumnNames names, bool directions);

// Why the pulse frequency is missing, for pulse_note in the summary and the table.
extern const char* const pulse_missing_note;

// One line per column with its meaning and unit, for --help.
std::string columns_help();

}  // namespace orv::analyze
