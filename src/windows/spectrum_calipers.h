#pragma once
// Two calipers on the spectrum plot: a left click in the data box sets cursor A, the next one
// B (a third starts again); a right click removes them. The read-out at the top left gives both
// values and their difference in the axis unit (Hz or, with the velocity scale, cm/s). Clicks
// that toggle the diagram's own ruler (both buttons) and clicks while it is on are left to it.
#include <QObject>
#include <functional>

#include "components/diagram_names.h"
#include "windows/caliper_rules.h"

class QLabel;

namespace orv {

class MainPlots;
class Tdiax_n0;

class SpectrumCalipers : public QObject {
  Q_OBJECT
 public:
  SpectrumCalipers(TDiaxn& pia_fft, MainPlots& plots);
  ~SpectrumCalipers() override;

  const CaliperState& state() const { return state_; }
  // The read-out after a change of cursors or axis unit.
  void update_text();

  QLabel* l_calipers;

 private:
  void mouse_up(Qt::MouseButton button, Qt::MouseButtons held, int x, int y);
  void after_draw(Tdiax_n0* sender);

  TDiaxn& fft_;
  MainPlots& plots_;
  CaliperState state_;
  bool chord_ = false;  // both buttons were down: the ruler's gesture
  std::function<void(Tdiax_n0*)> plots_after_draw_;
};

}  // namespace orv
