#pragma once
// Tfr_gwb: the reusable spectrogram frame. It holds the image engine, its colour controls (scale,
// level/width as edits and as the zoom bar, inversion, pixel time), the colour bar, the
// resolution panel (Ctrl + right click on "inverted"), the expert info panel and the diagram on
// which the engine's view is shown with the cursor read-out and the click cross-hair.
#include <functional>
#include <memory>
#include <string>

#include "components/autoform.h"
#include "components/diagram_names.h"
#include "components/gwb_bitmap.h"
#include "run/gwb_image.h"

class QLabel;
class QPainter;
class QWidget;

namespace orv {

struct MeasurementState;
class Tcb;
class Tcp;
class Tev;
class Tevp;
class Trg;
class Tsv;
class TZoomler;

class Tfr_gwb : public Tframe {
  Q_OBJECT
 public:
  Tfr_gwb(const MeasurementState& st, QWidget* parent, const QString& name);
  ~Tfr_gwb() override;

  // Operations.
  void frame_init();
  void frame_free();
  void frame_set_scale(int32_t rows, float step, float offset, float ref, float lo, float hi);
  void frame_add(const double* column, int32_t count, double dt_ms);
  void frame_redraw(bool rebuild);

  // Handlers.
  void reset();
  void ev_gwchange();
  void cb_invertedClick();
  void cb_invertedMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void zo_gwZooming();
  void zo_gwChanged();
  void DiaResize();
  void DiaAfterDraw();
  void DiaDatenMouseMove(int x, int y);

  // Marks the owner draws over the picture each time it is shown on the data box.
  std::function<void(QPainter&)> on_paint_marks;

  // The frequency axis in per_hz axis units per Hz (1: Hz) with its label; the engine keeps
  // working in Hz. The same frequencies stay in view.
  void set_y_scale(double per_hz, const std::string& label);
  double y_scale() const { return y_per_hz_; }

  TGwbImage& engine() { return *gi_; }
  const TGwbImage& engine() const { return *gi_; }
  const GwbViewImage& view_image() const { return view_image_; }
  double last_dt_ms() const { return last_dt_ms_; }
  // Level and width as the controls hold them.
  double level() const;
  double width() const;

  // Controls.
  QFrame* cp_frgwb;
  Tcp* cp_gw;
  TZoomler* zo_gw;
  QWidget* pb_gw;
  QFrame* p_graycolor;
  Trg* rg_color;
  Tevp* ev_gw;
  Tcb* cb_inverted;
  Tev* ev_dtfak;
  QLabel* l_koenner;
  Tcp* cp_resolution;
  Tcb* cb_fixcolor;
  Trg* rg_mode;
  Tev* ev_gwx;
  Tev* ev_gwy;
  QFrame* p_dia;
  TNiax* Dia;
  Tsv* sv_xy;
  Tcp* cp_koenner;
  QFrame* p_kinfo;
  Tsv* sv1;
  Tsv* sv2;
  Tsv* sv6;
  Tcb* cb_update;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paint_colour_bar(QPainter& p, int32_t w, int32_t h);
  void show_view_on_canvas();
  void refresh_info();
  void apply_expert_mode();

  const MeasurementState& st_;
  std::unique_ptr<TGwbImage> gi_;
  GwbViewImage view_image_;
  double last_dt_ms_ = 0;
  double y_per_hz_ = 1.0;
  std::string hz_label_;
  bool syncing_zoom_ = false;
  bool in_after_draw_ = false;
};

}  // namespace orv
