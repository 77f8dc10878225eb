#pragma once
// A measurement series of a lab experiment: points taken during a measurement (each the mean
// and standard deviation of the main values over the last seconds, with a value the students
// enter, such as the pump setting or a timed volumetric flow, and a note), a straight-line fit of
// one quantity against another, and the series file.
//
// The series file is CSV with a header block, UTF-8, a point as decimal separator:
//   # Orvanta measurement series        first line, always
//   # format: 1
//   # title: TEXT                        the series' name
//   # user value: TEXT                   caption of the students' value ("pump setting")
//   # user unit: TEXT                    its unit ("ml/min"), may be empty
//   # x: COLUMN  /  # y: COLUMN          the plotted quantities (column names below)
//   # fit: intercept | origin            the line with an intercept, or through the origin
//   point,user_value,speed_cm_s,speed_cm_s_sd,...,pulse_min,pulse_min_sd,blocks,window_s,time_s,note
//   1,10,12.5,0.31,...
// One row per point: its number, the user value, for each quantity (speed [cm/s], volume flow
// [l/min], f-max and f-mean [Hz], RI, PI, pulse [1/min]) the mean and the sample standard
// deviation over the window, the blocks in the window, the window's length and the time of its
// end in the measurement [s], and the note (quoted when it holds a comma or a quote). An empty
// field is a value that could not be found. Reading looks columns up by name, so a file with
// columns in another order or with more columns reads too; unknown header lines are skipped.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/line_fit.h"
#include "run/block_row.h"

namespace orv {

class ReviewRing;

enum class SeriesQuantity : int32_t { speed = 0, flow, fmax, fmean, ri, pi, pulse };
constexpr int32_t series_quantity_count = 7;

struct SeriesQuantityInfo {
  const char* column;   // the file's column of the mean ("speed_cm_s")
  const char* caption;  // for tables and axes ("speed")
  const char* unit;     // "cm/s"; empty for RI and PI
};
const SeriesQuantityInfo& quantity_info(SeriesQuantity q);

struct SeriesPoint {
  double user_value = not_a_value;
  std::string note;
  double time_s = not_a_value;  // end of the window in the measurement
  double window_s = 0;          // its length
  int32_t blocks = 0;           // blocks in the window
  std::array<MeanSd, series_quantity_count> values{};
  const MeanSd& value(SeriesQuantity q) const { return values[static_cast<size_t>(q)]; }
};

// What the plot shows: the quantity on each axis (series_user_axis: the user value) and the fit.
constexpr int32_t series_user_axis = -1;
struct SeriesPlotChoice {
  int32_t x = series_user_axis;
  int32_t y = static_cast<int32_t>(SeriesQuantity::flow);
  bool through_origin = false;
};

struct MeasurementSeries {
  std::string title = "series";
  std::string user_caption, user_unit;  // empty caption: "user value"
  SeriesPlotChoice plot;
  std::vector<SeriesPoint> points;
};

// One kept block: its time in the measurement and its row of values.
struct TimedRow {
  double time_s = 0;
  OfflineRow row;
};

// The kept blocks of the last `seconds` seconds, oldest first.
std::vector<TimedRow> rows_over_last(const ReviewRing& ring, double seconds);

// The point over the rows whose time lies within the last `seconds` before the newest: speed,
// volume flow, f-max and f-mean (the window medians the main window shows), RI and PI (blocks
// whose time course has no index yet are left out), and the pulse of the beat analysis
// (pulse_hz <= 0 or not finite: not found), given in 1/min with no spread. No rows: every value
// not found.
SeriesPoint point_over_last(const std::vector<TimedRow>& rows, double seconds, double pulse_hz);

// The values of one axis (series_user_axis or a SeriesQuantity), with their standard
// deviations (0 for the user value), one per point.
void axis_values(const MeasurementSeries& s, int32_t axis, std::vector<double>& values,
                 std::vector<double>& spread);
// The caption of an axis with its unit: "volume flow [l/min]", "pump setting [ml/min]".
std::string axis_caption(const MeasurementSeries& s, int32_t axis);
// The least-squares line of the plot choice's y against its x.
LineFit series_fit(const MeasurementSeries& s);

// A number as the file and the table write it: shortest round trip, a point as separator,
// empty when it is not a number.
std::string series_number(double v);

// The texts the window and the report show: a number with 4 significant digits (empty when not
// a number); a mean with its spread "12.34 ± 0.56" ("12.34" without a spread); the fit as
// "volume flow [l/min] = 0.01234 × pump setting [ml/min] + 0.0021", then a second line with
// slope and intercept (not through the origin) with their standard errors, R² and n. A line
// that cannot be fitted says why. decimal_sep: the separator the window shows numbers with.
std::string series_value_text(double v, char decimal_sep = '.');
std::string mean_spread_text(const MeanSd& v, char decimal_sep = '.');
std::string fit_text(const MeasurementSeries& s, const LineFit& f, char decimal_sep = '.');

// The series file's text, and the series read back from one (false with a one-line reason).
std::string series_file_text(const MeasurementSeries& s);
bool parse_series_file(std::string_view text, MeasurementSeries& out, std::string& error);

// The series file on disk: written through a temporary file (shell/replace_file.h); read only
// from a regular file of at most series_file_max_bytes.
constexpr size_t series_file_max_bytes = 4u << 20;
bool save_series(const std::string& path, const MeasurementSeries& s, std::string& error);
bool open_series(const std::string& path, MeasurementSeries& out, std::string& error);

// The export for a spreadsheet: the table's columns and rows without the header block, then
// after an empty line the fit of the plot choice (quantity, slope, intercept, R^2 and their
// standard errors).
std::string series_export_text(const MeasurementSeries& s);
bool export_series(const std::string& path, const MeasurementSeries& s, std::string& error);

}  // namespace orv
