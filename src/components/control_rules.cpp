#include "components/control_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orv {

bool parse_number_text(const std::string& text, double& out) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  std::string s = text.substr(a, b - a);
  for (char& c : s)
    if (c == ',') c = '.';
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty() || s[0] == '+') return false;
  double v = 0.0;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::string format_edit_value(double value, int32_t digits, char decimal_sep) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[400];
  std::to_chars_result r;
  if (digits >= 0) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                      std::min<int32_t>(digits, 30));
  } else {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                      std::min<int32_t>(-digits, 30));
  }
  if (r.ec != std::errc()) return "0";
  std::string s(buf, r.ptr);
  for (char& c : s) {
    if (c == '.') c = decimal_sep;
    if (c == 'e') c = 'E';
  }
  return s;
}

double effective_increment(double requested, double value, double current) {
  if (requested != 0.0) return requested;
  if (value == 0.0) return current;
  return std::pow(10.0, std::trunc(std::log10(std::fabs(value))) - 2.0);
}

double clamp_value(double v, double lo, double hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

NumberEditGeometry number_edit_geometry(int32_t width, int32_t height, int32_t border,
                                        int32_t label_percent, int32_t edit_height, bool has_text,
                                        bool enabled) {
  NumberEditGeometry l;
  l.min_height = edit_height + 2 * border;
  const int32_t h = std::max(height, l.min_height);
  const int32_t ud_w = enabled ? 2 * edit_height : 0;
  l.updown_visible = enabled;
  const int32_t inner = std::max(0, width - 2 * border - ud_w);
  const int32_t label_w = has_text ? std::clamp(inner * label_percent / 100, 0, inner) : 0;
  const int32_t y = (h - edit_height) / 2;
  l.label = {border, border, label_w, std::max(0, h - 2 * border)};
  l.edit = {border + label_w, y, inner - label_w, edit_height};
  l.updown = {width - border - ud_w, y, ud_w, edit_height};
  return l;
}

NumberEditPairGeometry number_edit_pair_geometry(int32_t width, int32_t height, int32_t border,
                                                 int32_t label_percent, bool check_visible,
                                                 bool edit2_visible) {
  NumberEditPairGeometry l;
  const int32_t inner_w = std::max(0, width - 2 * border);
  const int32_t inner_h = std::max(0, height - 2 * border);
  const int32_t label_w = std::clamp(label_percent * inner_w / 100 - 2, 0, inner_w);
  const int32_t check_w = check_visible ? std::min(35, inner_w - label_w) : 0;
  const int32_t rest = std::max(0, inner_w - label_w - check_w);
  const int32_t e1 = edit2_visible ? rest / 2 : rest;
  const int32_t e2 = edit2_visible ? rest - e1 : 0;
  int32_t x = border;
  l.label = {x, border, label_w, inner_h};
  x += label_w;
  l.edit1 = {x, border, e1, inner_h};
  x += e1;
  l.check = {x, border, check_w, inner_h};
  x += check_w;
  l.edit2 = {x, border, e2, inner_h};
  return l;
}

ValueFieldGeometry value_field_geometry(int32_t width, int32_t height, int32_t border,
                                        int32_t label_percent, bool side_by_side,
                                        bool value2_visible) {
  ValueFieldGeometry l;
  const int32_t inner_w = std::max(0, width - 2 * border);
  const int32_t inner_h = std::max(0, height - 2 * border);
  const int32_t along = side_by_side ? inner_w : inner_h;
  const int32_t first = std::clamp(along * label_percent / 100, 0, along);
  const int32_t rest = along - first;
  const int32_t second = value2_visible ? rest / 2 : rest;
  const int32_t third = value2_visible ? rest - second : 0;
  if (side_by_side) {
    l.caption = {border, border, first, inner_h};
    l.value1 = {border + first, border, second, inner_h};
    l.value2 = {border + first + second, border, third, inner_h};
  } else {
    l.caption = {border, border, inner_w, first};
    l.value1 = {border, border + first, inner_w, second};
    l.value2 = {border, border + first + second, inner_w, third};
  }
  return l;
}

int32_t radio_rows(int32_t count, int32_t columns) {
  if (count <= 0) return 0;
  const int32_t c = std::max(1, columns);
  return (count + c - 1) / c;
}

GridCell radio_cell(int32_t index, int32_t count, int32_t columns) {
  const int32_t rows = std::max(1, radio_rows(count, columns));
  return {index % rows, index / rows};
}

WrapPlacement wrap_row(const std::vector<WrapItem>& items, size_t tail_from, int32_t width,
                       int32_t spacing, int32_t row_spacing) {
  WrapPlacement out;
  const size_t n = items.size();
  tail_from = std::min(tail_from, n);
  out.items.resize(n);
  // The trailing group: its width and height, laid out from the right edge of the first row.
  int32_t tail_w = 0, tail_h = 0;
  for (size_t i = tail_from; i < n; ++i) {
    tail_w += items[i].w + (i > tail_from ? spacing : 0);
    tail_h = std::max(tail_h, items[i].h);
  }
  // Rows of leading items: [first, end) with their height.
  struct Row {
    size_t first = 0, end = 0;
    int32_t h = 0;
  };
  std::vector<Row> rows(1);
  int32_t x = 0;
  int32_t room = width - (tail_w > 0 ? tail_w + spacing : 0);
  for (size_t i = 0; i < tail_from; ++i) {
    const int32_t need = (x > 0 ? spacing : 0) + items[i].w;
    if (x > 0 && x + need > room) {
      rows.push_back({i, i, 0});
      x = 0;
      room = width;
    }
    x += (x > 0 ? spacing : 0) + items[i].w;
    rows.back().end = i + 1;
    rows.back().h = std::max(rows.back().h, items[i].h);
  }
  rows.front().h = std::max(rows.front().h, tail_h);
  int32_t y = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) y += row_spacing;
    int32_t left = 0;
    for (size_t i = rows[r].first; i < rows[r].end; ++i) {
      out.items[i] = {left, y + (rows[r].h - items[i].h) / 2, items[i].w, items[i].h};
      left += items[i].w + spacing;
    }
    if (r == 0) {
      int32_t right = std::max(width, tail_w) - tail_w;
      for (size_t i = tail_from; i < n; ++i) {
        out.items[i] = {right, (rows[0].h - items[i].h) / 2, items[i].w, items[i].h};
        right += items[i].w + spacing;
      }
    }
    y += rows[r].h;
  }
  out.height = y;
  out.rows = static_cast<int32_t>(rows.size());
  return out;
}

int32_t wrap_row_min_width(const std::vector<WrapItem>& items, size_t tail_from, int32_t spacing) {
  tail_from = std::min(tail_from, items.size());
  int32_t widest = 0, tail_w = 0;
  for (size_t i = 0; i < tail_from; ++i) widest = std::max(widest, items[i].w);
  for (size_t i = tail_from; i < items.size(); ++i)
    tail_w += items[i].w + (i > tail_from ? spacing : 0);
  return widest + (widest > 0 && tail_w > 0 ? spacing : 0) + tail_w;
}

}  // namespace orv
