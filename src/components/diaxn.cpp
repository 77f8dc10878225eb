#include "components/diaxn.h"

#include <cmath>

#include "analysis/mathlib.h"

namespace orv {

namespace {
DiagramDefaultsDialog& process_defaults_dialog() {
  static DiagramDefaultsDialog dialog;
  return dialog;
}

void style_bar(TNavi_n0& bar, bool three_d, int32_t bevel) {
  if (bevel == 0) {
    bar.setFrameStyle(QFrame::NoFrame);
  } else {
    bar.setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar.setLineWidth(std::abs(bevel));
  }
  bar.setAttribute(Qt::WA_StyledBackground, three_d);
}
}  // namespace

Tdiaxn_n0::Tdiaxn_n0(QWidget* owner) : Tdiax_n0(owner) {
  const TNavButtonSet buttons =
      nav_bit(nbPrior) | nav_bit(nbNext) | nav_bit(nbInsert) | nav_bit(nbDelete) | nav_bit(nbEdit);
  navx_ = new TNavi_n0(this);
  navx_->set_waagerecht(true);
  navx_->resize(width(), 18);
  navy_ = new TNavi_n0(this);
  navy_->set_waagerecht(false);
  navy_->resize(18, height());
  for (TNavi_n0* bar : {navx_, navy_}) {
    bar->set_VisibleButtons(buttons);
    bar->set_Flat(true);
  }
  style_bar(*navx_, navx_3d_, navx_bevel_);
  style_bar(*navy_, navy_3d_, navy_bevel_);
  navx_->OnClick = [this](TNavi_n0* bar, int32_t b) { navixklick(bar, b); };
  navy_->OnClick = [this](TNavi_n0* bar, int32_t b) { naviyklick(bar, b); };
  set_Color(clWhite);
  arrange_children();
}

void Tdiaxn_n0::set_navx_align(TAlign a) {
  navx_->set_Align(a);
  arrange_children();
}
void Tdiaxn_n0::set_navy_align(TAlign a) {
  navy_->set_Align(a);
  arrange_children();
}
void Tdiaxn_n0::set_navx_visible(bool v) {
  navx_->setVisible(v);
  arrange_children();
}
void Tdiaxn_n0::set_navy_visible(bool v) {
  navy_->setVisible(v);
  arrange_children();
}
void Tdiaxn_n0::set_navx_3d(bool v) {
  navx_3d_ = v;
  style_bar(*navx_, navx_3d_, navx_bevel_);
}
void Tdiaxn_n0::set_navy_3d(bool v) {
  navy_3d_ = v;
  style_bar(*navy_, navy_3d_, navy_bevel_);
}
void Tdiaxn_n0::set_navx_bevel(int32_t v) {
  navx_bevel_ = std::abs(v);
  style_bar(*navx_, navx_3d_, navx_bevel_);
}
void Tdiaxn_n0::set_navy_bevel(int32_t v) {
  navy_bevel_ = std::abs(v);
  style_bar(*navy_, navy_3d_, navy_bevel_);
}

void Tdiaxn_n0::set_Color(TColor v) {
  Tdiax_n0::set_Color(v);
  for (TNavi_n0* bar : {navx_, navy_}) {
    if (!bar) continue;
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, to_qcolor(Color()));
    bar->setPalette(pal);
  }
}

void Tdiaxn_n0::arrange_children() {
  if (!navx_ || !navy_) {
    Tdiax_n0::arrange_children();
    return;
  }
  arranged_size_ = size();
  QWidget* widgets[3] = {navx_, navy_, drawing_area()};
  AlignItem items[3];
  const TAlign aligns[3] = {navx_->Align(), navy_->Align(), AlignDia()};
  for (int i = 0; i < 3; ++i) {
    const QRect g = widgets[i]->geometry();
    items[i] = {aligns[i], DRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()},
                !widgets[i]->isHidden()};
  }
  align_children(width(), height(), items, 3);
  for (int i = 0; i < 3; ++i) {
    if (!items[i].visible) continue;
    const DRect& r = items[i].rect;
    const QRect g(r.left, r.top, r.width(), r.height());
    if (widgets[i]->geometry() == g) continue;
    widgets[i]->setGeometry(g);
    set_layout_changed();
  }
}

// --- navigation ------------------------------------------------------------------------------

void Tdiaxn_n0::navixklick(TNavi_n0* bar, int32_t button) {
  bool change = true;
  if (onNavXClickbefore) onNavXClickbefore(bar, button, change);
  if (!change) return;
  change = navigate(true, button);
  if (OnNavXClick) OnNavXClick(bar, button, change);
}

void Tdiaxn_n0::naviyklick(TNavi_n0* bar, int32_t button) {
  bool change = true;
  if (onNavYClickbefore) onNavYClickbefore(bar, button, change);
  if (!change) return;
  change = navigate(false, button);
  if (OnNavYClick) OnNavYClick(bar, button, change);
}

bool Tdiaxn_n0::navigate(bool x_axis, int32_t button) {
  TAchse& axis = x_axis ? x_Achse() : y_Achse();
  if (axis.is_log()) return false;
  const bool changed = navi_linachse(navi_action(x_axis, button), x_axis, axis);
  if (changed) draw_if_due();
  return changed;
}

bool Tdiaxn_n0::navi_linachse(int32_t action, bool x_axis, TAchse& axis) {
  double lo = 0, hi = 0;
  if (action == 7) {
    const TDaten* series[10];
    for (int i = 0; i < 10; ++i) series[i] = &Daten(i + 1);
    visible_series_range(series, 10, x_axis, lo, hi);
  }
  return navi_linachse_rule(action, axis, lo, hi);
}

void Tdiaxn_n0::autoscale_from_swapped(TAchse& axis, bool use_x) {
  // Starting from (Maximum, Minimum): data overlapping the old range give exactly the data
  // range; without visible series the bounds trade places until the next normalise.
  double lo = axis.Maximum(), hi = axis.Minimum();
  for (int s = 1; s <= 10; ++s) {
    const TDaten& d = Daten(s);
    if (!d.visible()) continue;
    const auto& v = use_x ? d.x_values : d.y_values;
    const int32_t n = std::max<int32_t>(1, d.Punktanzahl());
    for (int32_t i = 0; i < n; ++i) {
      lo = std::min(lo, v[static_cast<size_t>(i)]);
      hi = std::max(hi, v[static_cast<size_t>(i)]);
    }
  }
  axis.set_Minimum(lo);
  axis.set_Maximum(hi);
  draw_if_due();  // a fault of a draw or change handler reaches the caller
}

void Tdiaxn_n0::xautoscale() {
  autoscale_from_swapped(x_Achse(), true);
}
void Tdiaxn_n0::yautoscale() {
  autoscale_from_swapped(y_Achse(), false);
}

void Tdiaxn_n0::autoscale_yinx(int32_t count, const double* x_values) {
  const int32_t i1 = sorted_search(0, count, x_values, x_Achse().Minimum());
  const int32_t i2 = sorted_search(0, count, x_values, x_Achse().Maximum());
  double low = INFINITY, high = -INFINITY;
  for (int s = 1; s <= 10; ++s) {
    const TDaten& d = Daten(s);
    if (!d.visible()) continue;
    double mn = 0, mx = 0;
    range_minmax(i1, i2, d.y_values.data(), mn, mx);
    low = std::min(low, mn);
    high = std::max(high, mx);
  }
  if (!std::isfinite(low) || !std::isfinite(high)) return;
  TAchse& y = y_Achse();
  y.set_Minimum(low);
  y.set_Maximum(high);
  y.scale_to(low, high);
  y.set_autoscale(false);
  draw_if_due();
}

// --- settings and the defaults dialog ---------------------------------------------------------

void Tdiaxn_n0::reg_settings(TNwmeminifile& ini, bool write, const std::string& section) {
  Tdiax_n0::reg_settings(ini, write, section);
  const std::string name = objectName().toStdString();
  const int mode = write ? 1 : 0;
  const TAlign ax = ini.reg_talign(mode, section, name + "_navx-align", navx_->Align());
  const TAlign ay = ini.reg_talign(mode, section, name + "_navy-align", navy_->Align());
  if (!write) {
    navx_->set_Align(ax);
    navy_->set_Align(ay);
    arrange_children();
  }
  redraw();
}

std::string Tdiaxn_n0::settings_section() const {
  if (!section_.empty()) return section_;
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
    if (!w->objectName().isEmpty()) return w->objectName().toStdString();
  return {};
}

void Tdiaxn_n0::loaded() {
  Tdiax_n0::loaded();
  navx_->loaded();
  navy_->loaded();
  reg_settings(false, settings_section());
}

void Tdiaxn_n0::set_defaults_dialog(DiagramDefaultsDialog dialog) {
  process_defaults_dialog() = std::move(dialog);
}

void Tdiaxn_n0::apply_defaults(const DiagramDefaultsChoice& choice) {
  set_navx_align(choice.navx_align);
  set_navy_align(choice.navy_align);
  reg_settings(true, settings_section());
  // No style chosen (the choice is hidden outside expert mode) leaves the series as they are.
  if (choice.line_style)
    for (int s = 1; s <= 10; ++s) Daten(s).set_lineStyle(*choice.line_style);
  redraw();
}

bool Tdiaxn_n0::data_mouse_down(Qt::MouseButton button, Qt::MouseButtons held,
                                Qt::KeyboardModifiers keys, int x, int y) {
  const bool handled = Tdiax_n0::data_mouse_down(button, held, keys, x, y);
  if (keys == Qt::ControlModifier && held == Qt::MouseButtons(Qt::RightButton)) {
    const DiagramDefaultsDialog& dialog =
        OnDefaultsDialog ? OnDefaultsDialog : process_defaults_dialog();
    if (dialog) {
      DiagramDefaultsChoice choice;
      if (dialog(*this, choice)) apply_defaults(choice);
    }
  }
  return handled;
}

}  // namespace orv
