#include "components/daten.h"

#include <algorithm>

namespace orv {

namespace {
uint16_t to_u16(int32_t v) {
  return static_cast<uint16_t>(std::clamp(v, 0, 65535));
}
}  // namespace

void TDaten::set_Color(TColor v) {
  color_ = v & 0xFFFFFFu;
  changed();
}

void TDaten::set_visible(bool v) {
  visible_ = v;
  changed();
}

void TDaten::set_Breite(int32_t v) {
  breite_ = v <= 0 ? 1 : std::min(v, 5);
  changed();
}

void TDaten::set_Punktanzahl(int32_t v) {
  punktanzahl_ = static_cast<uint16_t>(std::clamp(v, 0, series_max_points));
  startp_ = 0;
  stopp_ = punktanzahl_;
}

void TDaten::set_startp(int32_t v) {
  startp_ = to_u16(v);
}

void TDaten::set_stopp(int32_t v) {
  stopp_ = std::min(to_u16(v), punktanzahl_);
}

void TDaten::set_Drawfak(int32_t v) {
  drawfak_ = std::max<uint16_t>(1, to_u16(v));
}

void TDaten::set_Style(TPenStyle v) {
  style_ = v;
  changed();
}

void TDaten::set_lineStyle(Tlinienstyle v) {
  line_style_ = v;
  changed();
}

void TDaten::clear() {
  punktanzahl_ = 0;
  x_values.fill(0.0);
  y_values.fill(0.0);
}

int32_t TDaten::get_xpos(double x) const {
  for (int32_t i = 0; i < punktanzahl_; ++i)
    if (x_values[static_cast<size_t>(i)] > x) return i;
  return punktanzahl_;
}

}  // namespace orv
