#include "components/stored_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <vector>

#include "components/collapse_panel.h"
#include "components/diagram.h"
#include "components/stored_control.h"
#include "shell/errors.h"
#include "shell/inifile.h"
#include "shell/settings.h"

namespace orv {

namespace {

ScreenSource& screen_source() {
  static ScreenSource source;
  return source;
}

StoredForm* g_restore_handler = nullptr;
// The frame the window manager put around the last window whose frame was seen; a window not
// yet mapped assumes the same one.
FrameMargins g_last_margins;
bool g_restore_connected = false;
// The highest stacking number given so far; whether the stored stacking was restored since the
// stacking forms were loaded.
int32_t g_stacking_top = 0;
bool g_stacking_restored = true;
bool g_stacking_pending = false;

// Closes the settings file however the walk ends.
struct SettingsBracket {
  IniFile& ini;
  SettingsBracket() : ini(open_settings()) {}
  ~SettingsBracket() { close_settings(); }
  SettingsBracket(const SettingsBracket&) = delete;
  SettingsBracket& operator=(const SettingsBracket&) = delete;
};

struct WalkEntry {
  uint64_t seq;
  QObject* object;
  StoredFrame* frame;      // set for frames: walked with their own section
  StoredControl* control;  // set for storing controls
  Diagram* diagram;        // set for diagrams (their keys do not depend on the order)
};

// Every storing control and frame below `parent`, not looking into frames (they are walked on
// their own) nor into other self-storing windows (they store themselves).
void collect(QObject* parent, std::vector<WalkEntry>& out) {
  for (QObject* child : parent->children()) {
    if (auto* frame = qobject_cast<StoredFrame*>(child)) {
      out.push_back({frame->creation_seq(), child, frame, nullptr, nullptr});
      continue;
    }
    if (qobject_cast<StoredForm*>(child)) continue;
    if (auto* control = dynamic_cast<StoredControl*>(child); control && !control->internal_part())
      out.push_back({control->creation_seq(), child, nullptr, control, nullptr});
    if (auto* diagram = qobject_cast<Diagram*>(child))
      out.push_back({0, child, nullptr, nullptr, diagram});
    if (child->isWidgetType()) collect(child, out);
  }
}

}  // namespace

void set_screen_source(ScreenSource source) {
  screen_source() = std::move(source);
}

ScreenInfo current_screen() {
  if (screen_source()) return screen_source()();
  ScreenInfo info;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    info.width = s->geometry().width();
    info.height = s->geometry().height();
    const QRect a = s->availableGeometry();
    info.available_area = {a.x(), a.y(), a.width(), a.height()};
  }
  info.monitors = static_cast<int32_t>(QGuiApplication::screens().size());
  return info;
}

int32_t window_state_to_int(Qt::WindowStates s) {
  if (s & Qt::WindowMinimized) return 0;
  if (s & Qt::WindowMaximized) return 2;
  return 1;
}

bool window_state_from_int(int32_t v, Qt::WindowState& out) {
  switch (v) {
    case 0:
      out = Qt::WindowMinimized;
      return true;
    case 1:
      out = Qt::WindowNoState;
      return true;
    case 2:
      out = Qt::WindowMaximized;
      return true;
    default:
      return false;
  }
}

void pull_back_position(int32_t& left, int32_t& top, const ScreenInfo& screen) {
  if (top >= screen.height - 20) top = 10;
  if (left >= screen.width - 20) left = 10;
}

// --- StoredFrame
// ----------------------------------------------------------------------------------

StoredFrame::StoredFrame(QWidget* parent, const QString& name)
    : QFrame(parent), seq_(next_creation_seq()) {
  if (!name.isEmpty()) setObjectName(name);
}

// --- StoredForm ------------------------------------------------------------------------------

StoredForm::StoredForm(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setObjectName(name);
}

StoredForm::~StoredForm() {
  // Store first, while every control still exists. A form that never loaded stores nothing,
  // so a failed construction cannot overwrite the stored state with defaults.
  if (loaded_) {
    try {
      load_store(true);
    } catch (const IoError&) {
      // The settings file could not be read (the start said so): there is nothing to store into.
    } catch (const std::exception& e) {
      // A fault of a control while it is stored; a destructor passes nothing on, so it is logged.
      qWarning("%s: settings not stored: %s", qPrintable(objectName()), e.what());
    }
  }
  // The subclass is gone already: nothing a child does while it is torn down (an edit
  // committing as it loses the focus) may reach the subclass's handlers.
  for (QObject* o : findChildren<QObject*>()) o->blockSignals(true);
  if (g_restore_handler == this) g_restore_handler = nullptr;
}

void StoredForm::finish_construction() {
  try {
    load_store(false);
  } catch (const IoError&) {
    // A settings file that cannot be read leaves the form as created.
  }
  loaded_ = true;
  g_restore_handler = this;
  if (!g_restore_connected && qApp) {
    g_restore_connected = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState state) {
                       if (state == Qt::ApplicationActive && g_restore_handler)
                         g_restore_handler->on_application_restored();
                     });
  }
}

void StoredForm::restore_stacking() {
  std::vector<StoredForm*> forms;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<StoredForm*>(w); f && f->stores_stacking_ && f->isVisible()) {
      if (!f->windowHandle() || !f->windowHandle()->isExposed()) return;  // not yet on screen
      forms.push_back(f);
    }
  g_stacking_restored = true;
  // Nothing stored yet (a first start): the windows stay as the start stacked them.
  if (std::none_of(forms.begin(), forms.end(),
                   [](const StoredForm* f) { return f->stacking_ > 0; }))
    return;
  std::stable_sort(forms.begin(), forms.end(), [](const StoredForm* a, const StoredForm* b) {
    return a->stacking_ < b->stacking_;
  });
  for (StoredForm* f : forms) f->raise();
}

StoredForm* StoredForm::restore_handler() {
  return g_restore_handler;
}

void StoredForm::on_application_restored() {
  if (windowState() & Qt::WindowMinimized) set_window_state(restore_state);
}

QRect StoredForm::stored_geometry() const {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    const QRect n = normalGeometry();
    if (n.isValid()) return QRect(n.topLeft() - (geometry().topLeft() - pos()), n.size());
  }
  return QRect(pos(), size());
}

namespace {

// The platform window's frame, asked afresh: the widget's own copy is only renewed when the
// window moves, and the window manager's frame may arrive without any move of the client.
bool known_frame(const QWidget* w, FrameMargins& out) {
  const QWindow* win = w->windowHandle();
  if (!win || !w->isVisible()) return false;
  const QMargins m = win->frameMargins();
  if (m.isNull()) return false;
  out = {m.left(), m.top(), m.right(), m.bottom()};
  return true;
}

}  // namespace

FrameMargins StoredForm::frame_margins() const {
  FrameMargins m;
  if (known_frame(this, m)) g_last_margins = m;
  return g_last_margins;
}

void StoredForm::place(Placement rule) {
  placement_ = std::move(rule);
  apply_placement();
}

void StoredForm::place_stored(const StoredGeometry& g) {
  const QSize min = minimumSize();
  place([this, g, min](const FrameMargins& m) {
    return fit_stored_geometry(g, m, current_screen().available(), min.width(), min.height());
  });
}

void StoredForm::apply_placement() {
  if (!placement_ || placing_) return;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
  placing_ = true;
  FrameMargins seen;
  const bool frame_known = known_frame(this, seen);
  const FrameMargins m = frame_margins();
  const WinRect c = placement_(m);
  if (c.width > 0 && c.height > 0) {
    if (frame_known) {
      setGeometry(c.left, c.top, c.width, c.height);
    } else {
      // Frame still unknown: a window position counts its frame in, the size does not.
      move(c.left - m.left, c.top - m.top);
      resize(c.width, c.height);
    }
  }
  // Placed with the real frame: done. Otherwise again once the frame is there.
  if (frame_known) placement_ = nullptr;
  placing_ = false;
}

bool StoredForm::event(QEvent* event) {
  const bool result = QDialog::event(event);
  if (stores_stacking_) {
    // The activations of the start (the windows shown) are the program's own, not the user's:
    // none counts until the stored stacking is back, which is once every shown window is on
    // the screen (its first paint or activation).
    if (!g_stacking_restored) {
      if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Paint) &&
          !g_stacking_pending) {
        g_stacking_pending = true;
        QTimer::singleShot(0, qApp, [] {
          g_stacking_pending = false;
          if (!g_stacking_restored) restore_stacking();
        });
      }
    } else if (event->type() == QEvent::WindowActivate) {
      stacking_ = ++g_stacking_top;
    }
  }
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::Paint:
      if (placement_) {
        FrameMargins m;
        if (known_frame(this, m)) apply_placement();
      }
      break;
    default:
      break;
  }
  return result;
}

void StoredForm::set_window_state(Qt::WindowState s) {
  if (s == Qt::WindowMinimized)
    s = restore_state;
  else
    restore_state = s;
  setWindowState(s);
  const Qt::WindowStates reached = windowState();
  if (reached & Qt::WindowMinimized)
    window_state = Qt::WindowMinimized;
  else
    window_state = (reached & Qt::WindowMaximized) ? Qt::WindowMaximized : Qt::WindowNoState;
}

void StoredForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const Qt::WindowStates s = windowState();
  if (s & Qt::WindowMinimized) {
    window_state = Qt::WindowMinimized;
  } else {
    window_state = (s & Qt::WindowMaximized) ? Qt::WindowMaximized : Qt::WindowNoState;
    restore_state = window_state;
  }
}

void StoredForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !close_on_escape_) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void StoredForm::load_store(bool store) {
  SettingsBracket bracket;
  IniFile& ini = bracket.ini;
  const std::string section = control_name(this);
  const QRect g = stored_geometry();
  if (store) {
    ini.write_integer(section, "top", g.y());
    ini.write_integer(section, "left", g.x());
    ini.write_integer(section, "height", g.height());
    ini.write_integer(section, "width", g.width());
    ini.write_integer(section, "windowstate", window_state_to_int(window_state));
    if (stores_stacking_) ini.write_integer(section, "stacking", stacking_);
  } else {
    if (stores_stacking_) {
      stacking_ = std::max(0, ini.read_integer(section, "stacking", 0));
      g_stacking_top = std::max(g_stacking_top, stacking_);
      g_stacking_restored = false;
    }
    int32_t top = ini.read_integer(section, "top", g.y());
    int32_t left = ini.read_integer(section, "left", g.x());
    const int32_t height = ini.read_integer(section, "height", g.height());
    const int32_t width = ini.read_integer(section, "width", g.width());
    // Geometry is that of the normal window: leave a maximised state before applying it.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
      setWindowState(Qt::WindowNoState);
    // Pulled back before it is applied: moving a window leaves a maximised state in Qt, so the
    // state comes last.
    pull_back_position(left, top, current_screen());
    // Fitted by its frame into the available area: a stored size larger than the screen (or
    // absurd) comes back as large as the screen allows, with its title bar on the screen.
    const QSize now = size();
    place_stored({left, top, width > 0 && height > 0 ? width : now.width(),
                  width > 0 && height > 0 ? height : now.height()});
    Qt::WindowState ws;
    if (window_state_from_int(ini.read_integer(section, "windowstate", 1), ws))
      set_window_state(ws);
  }
  walk(this, section, store);
  update();
}

void StoredForm::walk(QObject* root, const std::string& section, bool store) {
  std::vector<WalkEntry> entries;
  collect(root, entries);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WalkEntry& a, const WalkEntry& b) { return a.seq < b.seq; });
  for (const WalkEntry& e : entries) {
    if (e.frame) {
      walk(e.frame, control_name(e.frame), store);
      continue;
    }
    if (e.diagram) {
      // Integers and alignments only: a stored text that is no number reads as the default.
      e.diagram->reg_settings(open_settings(), store, section);
      continue;
    }
    try {
      // Fetched for every control: a control that closed the file meanwhile gets it reopened.
      e.control->load_store(open_settings(), store, section);
      if (!store) {
        if (auto* panel = qobject_cast<CollapsePanel*>(e.object)) {
          // Leaves the state as loaded but brings auto-size in line with it.
          panel->header_click(this);
          panel->header_click(this);
        }
      }
    } catch (const ConversionError&) {
      // A stored text that is no number leaves this control as it was; the others still load.
    }
    e.control->refresh_control();
  }
}

}  // namespace orv
