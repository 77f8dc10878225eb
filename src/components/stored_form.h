#pragma once
// StoredForm: the base of every window that remembers itself. At the end of its construction it
// restores its geometry, its window state and the values of its controls from the settings file;
// at the start of its destruction it stores them. Section = the form's Name (Qt object name);
// controls inside a StoredFrame use the frame's Name as their section. Storing controls derive from
// StoredControl (stored_control.h); diagrams store through their reg_settings.
#include <QDialog>
#include <QFrame>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

#include "components/window_geometry.h"

namespace orv {

// What the forms need to know about the screen; injectable so tests can pretend any size.
struct ScreenInfo {
  ScreenInfo() = default;
  ScreenInfo(int32_t w, int32_t h, int32_t n = 1, WinRect available = {})
      : width(w), height(h), monitors(n), available_area(available) {}
  int32_t width = 0, height = 0;  // primary screen in pixels
  int32_t monitors = 1;
  // The screen without panels and docks; empty: the whole screen.
  WinRect available_area;
  WinRect available() const {
    return available_area.width > 0 && available_area.height > 0 ? available_area
                                                                 : WinRect{0, 0, width, height};
  }
};
using ScreenSource = std::function<ScreenInfo()>;
// Installs a screen description (an empty function: back to the real primary screen).
void set_screen_source(ScreenSource source);
ScreenInfo current_screen();

// "windowstate" as stored: 0 minimised, 1 normal, 2 maximised.
int32_t window_state_to_int(Qt::WindowStates s);
// false for a stored number outside 0..2.
bool window_state_from_int(int32_t v, Qt::WindowState& out);
// Positions that would put the window (nearly) off the screen come back to 10.
void pull_back_position(int32_t& left, int32_t& top, const ScreenInfo& screen);

// A reusable group of controls whose values are stored under the frame's own Name.
class StoredFrame : public QFrame {
  Q_OBJECT
 public:
  explicit StoredFrame(QWidget* parent = nullptr, const QString& name = QString());
  uint64_t creation_seq() const { return seq_; }

 private:
  uint64_t seq_;
};

class StoredForm : public QDialog {
  Q_OBJECT
 public:
  // `name` is the form's Name and section in the settings file. Flags default to a plain window.
  explicit StoredForm(QWidget* parent, const QString& name, Qt::WindowFlags flags = Qt::Window);
  ~StoredForm() override;

  // Call at the end of the subclass's constructor, once all controls exist: loads the stored
  // state (load_store(false)) and takes over the application's restore event.
  void finish_construction();
  // Loads (false) or stores (true) geometry, window state and every storing control.
  void load_store(bool store);

  // The window-state setter: a request to minimise returns to restore_state instead; any other
  // state becomes restore_state.
  void set_window_state(Qt::WindowState s);
  Qt::WindowState restore_state = Qt::WindowNoState;  // last state that was not minimised
  Qt::WindowState window_state = Qt::WindowNoState;   // state reached, stored as "windowstate"

  // Position (frame) and size of the window when normal, as stored under top/left/width/height.
  QRect stored_geometry() const;

  // Places the window by its frame inside the available area of the screen. `rule` turns the
  // frame margins into the client rectangle; it runs now with the best margins known and once
  // more when the window manager's real frame becomes known (after the window was mapped).
  using Placement = std::function<WinRect(const FrameMargins&)>;
  void place(Placement rule);
  // The stored geometry (frame corner, client size) fitted into the available area.
  void place_stored(const StoredGeometry& g);
  // The window manager's frame around this window; before it is known, the last one seen on
  // any window (zero at first).
  FrameMargins frame_margins() const;

  // Esc closes the window (the parameter dialogs) or is ignored (default).
  void set_close_on_escape(bool c) { close_on_escape_ = c; }

  // The form that currently answers the application's restore event.
  static StoredForm* restore_handler();

  // Call before finish_construction: the form stores its place in the stacking of the
  // program's windows ("stacking": higher is above; the order in which they were last
  // activated), and the first activation after a start raises the stored windows in that order.
  void store_stacking() { stores_stacking_ = true; }
  int32_t stacking() const { return stacking_; }
  // Raises the shown forms that store their stacking, lowest first.
  static void restore_stacking();

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void walk(QObject* root, const std::string& section, bool store);
  void on_application_restored();

  void apply_placement();

  bool loaded_ = false;
  bool close_on_escape_ = false;
  Placement placement_;  // waiting for the real frame
  bool placing_ = false;
  bool stores_stacking_ = false;
  int32_t stacking_ = 0;
};

}  // namespace orv
