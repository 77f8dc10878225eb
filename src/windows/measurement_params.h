#pragma once
// Tf_param3: the measurement parameter dialog ("parameter"), an always-on-top tool window that
// remembers its position and every control value: sound speeds, incident angle (with the
// computed Doppler angle), tube diameter (with the computed cross-section) and the intensity
// limit. Every change goes into AnalysisParams and runs the main window's value refresh, so
// speed and flow follow at once, also during a measurement.
#include <functional>

#include "components/autoform.h"

namespace orv {

struct AnalysisParams;
class Tb;
class Tcp;
class Tev;
class Trg;

class Tf_param3 : public TFautoform {
  Q_OBJECT
 public:
  explicit Tf_param3(AnalysisParams& params, QWidget* parent = nullptr);

  void rg_ewinkelClick();  // a preselected angle sets the incident angle
  void winkelchanged();    // Doppler angle, angle preselection, value refresh
  void rg_tubeClick();     // a preselected tube sets the diameter
  void diametchanged();    // cross-section, tube preselection, value refresh
  void b_closeClick() { close(); }

  // The main window's value refresh; empty until the main window exists.
  std::function<void()> values_refresh;

  Tb* b_close;
  Tcp* cp_schallge;
  Tev* ev_cacryl;
  Tev* ev_cwasser;
  Tcp* cp_winkel;
  Trg* rg_ewinkel;
  Tev* ev_ewinkel;
  Tev* ev_dwinkel;
  Tcp* cp_tube;
  Tev* ev_area;
  Tev* ev_diameter;
  Trg* rg_tube;
  Tcp* cp_intensity;
  Tev* ev_intensity;

 private:
  void run_values_refresh();

  AnalysisParams& params_;
  bool created_ = false;
};

}  // namespace orv
