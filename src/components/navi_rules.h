#pragma once
// Rules of the navigator bar, the zoom bar and the navigating diagram without Qt: button
// layout with the spare-pixel spreading, zoom-bar geometry, hit areas and drags, the
// button-to-action table and the linear-axis navigation.
#include <array>
#include <cstdint>

#include "components/axis.h"
#include "components/daten.h"
#include "components/diax_rules.h"

namespace orv {

// Button indices of a navigator bar, named as the stored button sets name them.
enum TNavigateBtn : int32_t {
  nbFirst = 0,
  nbPrior = 1,
  nbNext = 2,
  nbLast = 3,
  nbInsert = 4,
  nbDelete = 5,
  nbEdit = 6,
  nbPost = 7,
  nbCancel = 8,
  nbRefresh = 9
};
using TNavButtonSet = uint16_t;  // bit i = button i
constexpr TNavButtonSet nav_all_buttons = 0x3FF;
constexpr TNavButtonSet nav_bit(int32_t b) {
  return static_cast<TNavButtonSet>(1u << b);
}
constexpr int32_t navi_min_button = 5;

struct NaviLayout {
  int32_t width = 0, height = 0;  // the bar's size after the layout
  int32_t button_size = 0;        // bw (horizontal) or bh (vertical)
  std::array<DRect, 10> buttons;  // hidden buttons lie just outside the bar
};
// aligned: the bar has an alignment other than none (an unaligned bar is trimmed to fit).
NaviLayout navi_layout(bool horizontal, TNavButtonSet visible, int32_t width, int32_t height,
                       bool aligned);

// Zoom bar: total range [Min, Max], shown sub-range [Start, Finish], thumb edges ps and pf.
enum class ZoomHit {
  none,
  back_arrow,
  page_back,
  start_grip,
  thumb,
  finish_grip,
  page_forward,
  forward_arrow
};
enum class ZoomDrag { none, start_edge, finish_edge, thumb };

class ZoomModel {
 public:
  double Min() const { return min_; }
  double Max() const { return max_; }
  double Start() const { return start_; }
  double Finish() const { return finish_; }
  static constexpr double step = 1.0;

  // Each setter recomputes the thumb for the bar length last given.
  void set_Min(double v);     // v >= Max -> Max - 1
  void set_Max(double v);     // v <= Min -> Min + 1
  void set_Start(double v);   // v < Min -> Min (no upper check)
  void set_Finish(double v);  // v > Max -> Max (no lower check)

  // Bar length along its orientation (width, or height for a vertical bar).
  void set_length(int32_t length);
  int32_t length() const { return length_; }
  double scale() const;  // pixels per unit
  int32_t ps() const { return ps_; }
  int32_t pf() const { return pf_; }
  void recompute();

  // pos along and across the bar; thickness = the bar's other dimension.
  ZoomHit hit(int32_t along, int32_t across, int32_t thickness) const;
  void step_back();
  void step_forward();
  void page_back(int32_t along);
  void page_forward(int32_t along);
  // A drag of d units (pixels / scale); returns false when d is 0.
  void drag(ZoomDrag what, double d);
  void reset() {
    start_ = min_;
    finish_ = max_;
    recompute();
  }

 private:
  double min_ = 0, max_ = 100, start_ = 0, finish_ = 100;
  int32_t length_ = 200;
  int32_t ps_ = 12, pf_ = 188;
};

// Navigation action of a bar button: x bar 0..3 -> 1..4, y bar 0..3 -> 4..1, then 5, 6, 7 for
// zoom in, zoom out, autoscale and 8, 9, 10 (nothing) for buttons 7, 8, 9.
int32_t navi_action(bool x_bar, int32_t button);

// Smallest and largest x (use_x) or y values of the visible series over their first
// Punktanzahl points, from +inf and -inf.
void visible_series_range(const TDaten* const* series, int32_t count, bool use_x, double& lo,
                          double& hi);

// The linear-axis navigation; data_lo and data_hi are used by action 7 (autoscale).
// Returns false when the action is refused.
bool navi_linachse_rule(int32_t action, TAchse& axis, double data_lo, double data_hi);

}  // namespace orv
