/*
 * Builds a series of measured points from the newest block rows, fits a line through two chosen
 * axes, and stores the series as text. rows_over_last() collects rows from the review ring and
 * point_over_last() averages them into a point; axis_values() then feeds the points to the fit.
 * The quantities table ties columns, captions, units and axis numbers together, and an axis
 * outside it means the user value. A missing number is not_a_value in memory and an empty field in
 * the text, so saving and opening keep it missing.
 */
#include "run/measurement_series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "run/review_ring.h"
#include "shell/replace_file.h"

namespace orv {

namespace {

constexpr const char* file_magic = "# Orvanta measurement series";

// Indexed by SeriesQuantity, so the order must follow that enum. The column names are also the
// file format: renaming one makes parse_series_file() read that quantity as missing from files
// already saved.
const std::array<SeriesQuantityInfo, series_quantity_count> quantities{{
    {"speed_cm_s", "speed", "cm/s"},
    {"flow_l_min", "volume flow", "l/min"},
    {"fmax_hz", "f-max", "Hz"},
    {"fmean_hz", "f-mean", "Hz"},
    {"ri", "RI", ""},
    {"pi", "PI", ""},
    {"pulse_min", "pulse", "1/min"},
}};

double row_value(const OfflineRow& r, SeriesQuantity q) {
  switch (q) {
    case SeriesQuantity::speed:
      return r.speed_cm_s;
    case SeriesQuantity::flow:
      return r.flow_l_min;
    case SeriesQuantity::fmax:
      // The window median, not the block's own r.fmax_hz; f-mean below is taken the same way.
      return r.med_fmax;
    case SeriesQuantity::fmean:
      return r.med_fmean;
    // 0 while the time course has found no heart cycle yet.
    case SeriesQuantity::ri:
      // Passed on as missing, so that an index not found is not taken for a measured 0.
      return r.ri > 0 ? r.ri : not_a_value;
    case SeriesQuantity::pi:
      return r.pi > 0 ? r.pi : not_a_value;
    case SeriesQuantity::pulse:
      // A row holds no pulse; point_over_last() gets it as an argument of its own.
      break;
  }
  return not_a_value;
}

// One line of text for the header block.
std::string one_line(std::string_view s) {
  std::string out(s);
  // Line breaks become blanks because the parser reads one header entry or one point per line.
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

std::string csv_field(std::string_view s) {
  const std::string line = one_line(s);
  // A comma or quote needs quoting: the note 5" tube, left is written as "5"" tube, left".
  if (line.find_first_of(",\"") == std::string::npos) return line;
  std::string out = "\"";
  for (char c : line) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> split_csv(std::string_view line) {
  // Starts with one field and adds one per comma, so "a,,b" gives three with the middle one empty,
  // and an empty line gives one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote character; the extra step skips its
      // second half, which would otherwise end the quoting.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

bool parse_number(const std::string& s, double& v) {
  // The counterpart of series_number(), which writes a missing value as empty text.
  if (s.empty()) {
    v = not_a_value;
    return true;
  }
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must fill the whole field: "1.5" passes, "1.5 Hz" and "1,5" do not.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string axis_column(int32_t axis) {
  if (axis >= 0 && axis < series_quantity_count)
    return quantities[static_cast<size_t>(axis)].column;
  return "user_value";
}

// The reverse of axis_column(). An unknown name leaves the caller's axis as it was.
int32_t axis_from_column(const std::string& c, int32_t fallback) {
  if (c == "user_value") return series_user_axis;
  for (int32_t i = 0; i < series_quantity_count; ++i)
    if (c == quantities[static_cast<size_t>(i)].column) return i;
  return fallback;
}

// The column order here must match the order in which table_rows() writes its fields, since the
// parser finds a value through its column name.
std::string table_header() {
  std::string h = "point,user_value";
  for (const SeriesQuantityInfo& q : quantities) {
    h += ',';
    h += q.column;
    h += ',';
    h += q.column;
    h += "_sd";
  }
  return h + ",blocks,window_s,time_s,note\n";
}

std::string table_rows(const MeasurementSeries& s) {
  std::string out;
  for (size_t i = 0; i < s.points.size(); ++i) {
    const SeriesPoint& p = s.points[i];
    // The point number is the position counted from 1; the parser does not read it back.
    out += std::to_string(i + 1) + ',' + series_number(p.user_value);
    for (const MeanSd& v : p.values) out += ',' + series_number(v.mean) + ',' + series_number(v.sd);
    out += ',' + std::to_string(p.blocks) + ',' + series_number(p.window_s) + ',' +
           series_number(p.time_s) + ',' + csv_field(p.note) + '\n';
  }
  return out;
}

}  // namespace

const SeriesQuantityInfo& quantity_info(SeriesQuantity q) {
  return quantities[static_cast<size_t>(q)];
}

std::vector<TimedRow> rows_over_last(const ReviewRing& ring, double seconds) {
  std::vector<TimedRow> rows;
  if (ring.size() == 0) return rows;
  const double newest = ring.entry(ring.size() - 1).time_s;
  // The newest row is taken whatever the span. The small margin keeps rounding from adding a row
  // at the window's edge: with a row every 0.1 s, newest 10.0 and 1 s asked for, 9.1 to 10.0 are
  // taken and 9.0 is not.
  int32_t first = ring.size() - 1;
  while (first > 0 && ring.entry(first - 1).time_s > newest - seconds + 1e-9) --first;
  for (int32_t i = first; i < ring.size(); ++i)
    rows.push_back({ring.entry(i).time_s, ring.entry(i).row});
  return rows;
}

// Expects the rows in time order, oldest first. The window is counted back from the last row, so
// the rows may cover more than seconds. Without rows the point keeps its default values.
SeriesPoint point_over_last(const std::vector<TimedRow>& rows, double seconds, double pulse_hz) {
  SeriesPoint p;
  // The span asked for, even when the rows cover less; p.blocks tells how many were used.
  p.window_s = seconds;
  if (rows.empty()) return p;
  const double newest = rows.back().time_s;
  size_t first = rows.size() - 1;
  while (first > 0 && rows[first - 1].time_s > newest - seconds + 1e-9) --first;
  p.time_s = newest;
  p.blocks = static_cast<int32_t>(rows.size() - first);
  std::vector<double> v(rows.size() - first);
  for (int32_t q = 0; q < series_quantity_count; ++q) {
    if (static_cast<SeriesQuantity>(q) == SeriesQuantity::pulse) continue;
    for (size_t i = first; i < rows.size(); ++i)
      v[i - first] = row_value(rows[i].row, static_cast<SeriesQuantity>(q));
    p.values[static_cast<size_t>(q)] = mean_sd(v.data(), static_cast<int32_t>(v.size()));
  }
  MeanSd& pulse = p.values[static_cast<size_t>(SeriesQuantity::pulse)];
  // From beats per second to beats per minute: 1.2 Hz gives 72. It is a single value, hence no
  // spread and a count of 1. Without a usable pulse the entry keeps its default.
  if (std::isfinite(pulse_hz) && pulse_hz > 0) pulse = {pulse_hz * 60.0, not_a_value, 1};
  return p;
}

void axis_values(const MeasurementSeries& s, int32_t axis, std::vector<double>& values,
                 std::vector<double>& spread) {
  values.clear();
  spread.clear();
  // Every point gives one entry, even when its value is missing, so the lists of two axes stay
  // paired by index.
  for (const SeriesPoint& p : s.points) {
    if (axis >= 0 && axis < series_quantity_count) {
      values.push_back(p.values[static_cast<size_t>(axis)].mean);
      spread.push_back(p.values[static_cast<size_t>(axis)].sd);
    } else {
      values.push_back(p.user_value);
      // The user value is entered, not averaged, so it has no spread.
      spread.push_back(0);
    }
  }
}

std::string axis_caption(const MeasurementSeries& s, int32_t axis) {
  std::string caption, unit;
  if (axis >= 0 && axis < series_quantity_count) {
    caption = quantities[static_cast<size_t>(axis)].caption;
    unit = quantities[static_cast<size_t>(axis)].unit;
  } else {
    caption = s.user_caption.empty() ? "user value" : s.user_caption;
    unit = s.user_unit;
  }
  return unit.empty() ? caption : caption + " [" + unit + "]";
}

// The spreads come along from axis_values() but do not enter the fit, which gets the means alone.
LineFit series_fit(const MeasurementSeries& s) {
  std::vector<double> x, y, dx, dy;
  axis_values(s, s.plot.x, x, dx);
  axis_values(s, s.plot.y, y, dy);
  return fit_line(x.data(), y.data(), static_cast<int32_t>(x.size()), s.plot.through_origin);
}

std::string series_number(double v) {
  if (!std::isfinite(v)) return {};
  char buf[32];
  // The shortest text that reads back as the same double, with a point in any locale, so a saved
  // series loses no digits.
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string series_value_text(double v, char decimal_sep) {
  if (!std::isfinite(v)) return {};
  char buf[40];
  // Four significant digits for display: 12.3456 becomes 12.35. Files use series_number() instead.
  const int n = std::snprintf(buf, sizeof buf, "%.4g", v);
  std::string out(buf, static_cast<size_t>(std::max(n, 0)));
  // %g writes the C locale's point unless the process switched LC_NUMERIC: both become the
  // separator asked for.
  for (char& c : out)
    if (c == '.' || c == ',') c = decimal_sep;
  return out;
}

std::string mean_spread_text(const MeanSd& v, char decimal_sep) {
  if (!std::isfinite(v.mean)) return {};
  std::string out = series_value_text(v.mean, decimal_sep);
  // The spread is left out where there is none, as with the pulse.
  if (std::isfinite(v.sd)) out += " \u00b1 " + series_value_text(v.sd, decimal_sep);
  return out;
}

std::string fit_text(const MeasurementSeries& s, const LineFit& f, char decimal_sep) {
  const std::string y = axis_caption(s, s.plot.y), x = axis_caption(s, s.plot.x);
  // Too few points and points that share one x are told apart by f.n; through the origin one point
  // is enough, otherwise two are needed.
  if (!f.valid)
    return "no line: " + y + " against " + x +
           (f.n < (f.through_origin ? 1 : 2)
                ? " needs at least " + std::string(f.through_origin ? "one point" : "two points")
                : " needs points with different x");
  const auto num = [&](double v) {
    const std::string t = series_value_text(v, decimal_sep);
    return t.empty() ? std::string("\u2013") : t;
  };
  std::string out = y + " = " + num(f.slope) + " \u00d7 " + x;
  // The sign becomes the operator, so slope 2 and intercept -0.5 read as 2 × x − 0.5 and not as +
  // -0.5.
  if (!f.through_origin) out += (f.intercept < 0 ? " \u2212 " : " + ") + num(std::abs(f.intercept));
  out += "\nslope " + num(f.slope) + " \u00b1 " + num(f.slope_se);
  if (!f.through_origin)
    out += ", intercept " + num(f.intercept) + " \u00b1 " + num(f.intercept_se);
  else
    out += ", through the origin";
  out += ", R\u00b2 = " + num(f.r2) + ", n = " + std::to_string(f.n);
  return out;
}

// The parser needs the magic line first and the table directly after the # lines; the entries
// between may come in any order.
std::string series_file_text(const MeasurementSeries& s) {
  std::string out = std::string(file_magic) + "\n# format: 1\n";
  out += "# title: " + one_line(s.title) + "\n";
  out += "# user value: " + one_line(s.user_caption) + "\n";
  out += "# user unit: " + one_line(s.user_unit) + "\n";
  out += "# x: " + axis_column(s.plot.x) + "\n";
  out += "# y: " + axis_column(s.plot.y) + "\n";
  out += std::string("# fit: ") + (s.plot.through_origin ? "origin" : "intercept") + "\n";
  return out + table_header() + table_rows(s);
}

// Reads into a series of its own and hands it over at the end, so out stays untouched when the
// text is refused.
bool parse_series_file(std::string_view text, MeasurementSeries& out, std::string& error) {
  MeasurementSeries s;
  // A text without this entry gives an empty caption, whatever a new series starts with.
  s.user_caption.clear();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    // Accepts files whose lines end in CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  if (lines.empty() || lines[0].rfind(file_magic, 0) != 0) {
    error = "this is not a measurement series of this program (its first line is not \"" +
            std::string(file_magic) + "\")";
    return false;
  }
  size_t i = 1;
  // The header ends at the first line that does not start with #; that line must hold the column
  // names.
  for (; i < lines.size() && !lines[i].empty() && lines[i][0] == '#'; ++i) {
    const std::string& l = lines[i];
    const size_t colon = l.find(':');
    if (colon == std::string::npos) continue;
    // The first colon ends the key, so "# title: a: b" gives the key title and the value "a: b".
    const std::string key = l.substr(l.find_first_not_of("# "), colon - l.find_first_not_of("# "));
    std::string value = l.substr(colon + 1);
    // Takes off just the one blank that series_file_text() writes; further leading blanks belong
    // to the value.
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    // Only a format entry with another number is refused; a header without one is read as format
    // 1.
    if (key == "format" && value != "1") {
      error = "the series file has format " + value + "; this program reads format 1";
      return false;
    }
    if (key == "title") s.title = value;
    if (key == "user value") s.user_caption = value;
    if (key == "user unit") s.user_unit = value;
    if (key == "x") s.plot.x = axis_from_column(value, s.plot.x);
    if (key == "y") s.plot.y = axis_from_column(value, s.plot.y);
    if (key == "fit") s.plot.through_origin = value == "origin";
  }
  if (i >= lines.size()) {
    error = "the series file has no table of points";
    return false;
  }
  // Values are looked up by column name, so columns may be reordered, added or left out, apart
  // from user_value.
  std::map<std::string, size_t> column;
  const std::vector<std::string> names = split_csv(lines[i]);
  for (size_t c = 0; c < names.size(); ++c) column[names[c]] = c;
  if (!column.count("user_value")) {
    error = "the series file's table has no column user_value";
    return false;
  }
  for (++i; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> f = split_csv(lines[i]);
    const size_t line_no = i + 1;
    const auto number = [&](const std::string& name, double& v) {
      const auto c = column.find(name);
      // A missing column or a row that ends early counts as a missing value; only text that is no
      // number stops the reading.
      if (c == column.end() || c->second >= f.size()) {
        v = not_a_value;
        return true;
      }
      if (parse_number(f[c->second], v)) return true;
      error = "line " + std::to_string(line_no) + " of the series file: \"" + f[c->second] +
              "\" in column " + name + " is not a number";
      return false;
    };
    SeriesPoint p;
    double blocks = 0;
    if (!number("user_value", p.user_value) || !number("blocks", blocks) ||
        !number("window_s", p.window_s) || !number("time_s", p.time_s))
      return false;
    p.blocks = std::isfinite(blocks) ? static_cast<int32_t>(blocks) : 0;
    if (!std::isfinite(p.window_s)) p.window_s = 0;
    for (size_t q = 0; q < quantities.size(); ++q) {
      MeanSd& v = p.values[q];
      if (!number(quantities[q].column, v.mean) ||
          !number(std::string(quantities[q].column) + "_sd", v.sd))
        return false;
      // The count is not stored per quantity, so it is taken from the point's blocks, with at
      // least 1 for a mean that exists: blocks 0 and a finite mean give 1.
      v.n = std::isfinite(v.mean) ? std::max(p.blocks, 1) : 0;
    }
    const auto note = column.find("note");
    if (note != column.end() && note->second < f.size()) p.note = f[note->second];
    s.points.push_back(std::move(p));
  }
  out = std::move(s);
  return true;
}

bool save_series(const std::string& path, const MeasurementSeries& s, std::string& error) {
  return replace_file_contents(path, series_file_text(s), error);
}

bool open_series(const std::string& path, MeasurementSeries& out, std::string& error) {
  std::string text;
  // The size limit keeps a wrongly chosen huge file from being loaded whole.
  if (!read_regular_file(path, series_file_max_bytes, text, error)) return false;
  if (!parse_series_file(text, out, error)) {
    error = "cannot read " + path + ": " + error;
    return false;
  }
  return true;
}

// The table without the # header, then a blank line and the fit as a second small table. For other
// programs: parse_series_file() refuses it, as the magic line is not there.
std::string series_export_text(const MeasurementSeries& s) {
  std::string out = table_header() + table_rows(s);
  const LineFit f = series_fit(s);
  out += "\nfit,y,x,through_origin,points,slope,slope_se,intercept,intercept_se,r2\n";
  out += "line," + axis_column(s.plot.y) + ',' + axis_column(s.plot.x) + ',' +
         (s.plot.through_origin ? "1" : "0") + ',' + std::to_string(f.n) + ',' +
         series_number(f.valid ? f.slope : not_a_value) + ',' + series_number(f.slope_se) + ',' +
         series_number(f.valid ? f.intercept : not_a_value) + ',' + series_number(f.intercept_se) +
         ',' + series_number(f.r2) + '\n';
  return out;
}

bool export_series(const std::string& path, const MeasurementSeries& s, std::string& error) {
  return replace_file_contents(path, series_export_text(s), error);
}

}  // namespace orv
