#pragma once
// The controls of the main window by name: menu, button bar, plots, value fields, logo and
// status bar. The window builds, places and switches them; everyone else (the dialog wiring,
// the lab report, the tests) reads them through Tfmain::widgets(), which hands out the
// pointers but not the right to replace them.
#include <array>

#include "components/diagram_names.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace orv {

class AudioControl;
class OrvantaLogo;
class Tb;
class Tcb;
class Tev;
class Tsv;

struct MainWindowWidgets {
  // Menu.
  QMenuBar* MainMenu1 = nullptr;
  QMenu* m_File = nullptr;
  QAction* m_Exit = nullptr;
  QMenu* m_Parameters = nullptr;
  QAction* m_port = nullptr;
  QAction* m_audio = nullptr;
  QAction* m_about = nullptr;
  QMenu* m_tests = nullptr;  // the expert menu
  QAction* m_Koenner = nullptr;
  QAction* m_paramdoppler = nullptr;
  QAction* m_simulselect = nullptr;
  QAction* m_samplerate = nullptr;
  QAction* m_ASCII = nullptr;

  // Button bar.
  QFrame* p_buttons = nullptr;
  Tb* b_start = nullptr;
  Tb* b_param3 = nullptr;
  QGroupBox* gb_windows = nullptr;  // the measurement windows' check boxes
  Tcb* cb_gwb = nullptr;
  Tcb* cb_tc = nullptr;
  Tcb* cb_pulse = nullptr;
  Tcb* cb_wposition = nullptr;
  Tb* b_jpg = nullptr;
  Tb* b_ascii = nullptr;
  Tb* b_paramdoppler = nullptr;
  Tev* ev_fmeanmanual = nullptr;
  Tb* b_rawsave = nullptr;
  AudioControl* p_audio = nullptr;
  Tb* b_exit = nullptr;
  Tb* b_break = nullptr;
  Tsv* sv_datatransfer = nullptr;

  // Raw-signal and spectrum plots.
  QFrame* p_channel = nullptr;
  TDiaxn* pia_org = nullptr;
  TDiaxn* pia_fft = nullptr;
  Tev* ev_fftglattpkte = nullptr;

  // Measured and calculated values, logo or clock.
  QFrame* p_unten = nullptr;
  QFrame* p_mvalues = nullptr;
  QLabel* l_mvalues = nullptr;
  Tsv* sv_angle = nullptr;
  Tsv* sv_diameter = nullptr;
  Tsv* sv_fmax = nullptr;
  Tsv* sv_fmean = nullptr;
  Tsv* sv_integral = nullptr;
  QFrame* p_cvalues = nullptr;
  QLabel* l_cvalues = nullptr;
  Tsv* sv_speed = nullptr;
  Tsv* sv_flow = nullptr;
  Tsv* sv_stdev = nullptr;
  Tsv* sv_maxmean = nullptr;
  Tsv* sv_ri = nullptr;
  QFrame* p_logo = nullptr;
  OrvantaLogo* Im_logo = nullptr;
  QLabel* l_logo = nullptr;
  Tcb* cb_calced = nullptr;  // hidden: the calculated values are shown

  // Status bar.
  QStatusBar* StatusBar1 = nullptr;
  std::array<QLabel*, 7> status_panel{};
};

}  // namespace orv
