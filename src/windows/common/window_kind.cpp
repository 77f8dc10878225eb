#include "windows/common/window_kind.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#if ORVANTA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace orv {

#if ORVANTA_HAVE_XCB
namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

}  // namespace
#endif

namespace {

void set_window_type(QWidget* w, WindowKind kind);

// Qt destroys a window's native window when it is closed and makes a new one, with a window
// type of its own choosing, at the next showing. The show event comes after that new native
// window exists and before it is mapped, which is when the window manager reads the type: so
// the type is told again at every showing and the title bar stays the same at every opening.
class WindowKindKeeper : public QObject {
 public:
  WindowKindKeeper(QWidget* w, WindowKind kind) : QObject(w), kind_(kind) {
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent())
      set_window_type(static_cast<QWidget*>(watched), kind_);
    return false;
  }

 private:
  WindowKind kind_;
};

void set_window_type(QWidget* w, WindowKind kind) {
#if ORVANTA_HAVE_XCB
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  // The toolbar type comes first: window managers that know it give such windows neither
  // minimise nor maximise; the second type is the fallback for the others.
  const xcb_atom_t types[2] = {
      intern(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
      intern(c, kind == WindowKind::tool_palette ? "_NET_WM_WINDOW_TYPE_UTILITY"
                                                 : "_NET_WM_WINDOW_TYPE_DIALOG")};
  const xcb_atom_t property = intern(c, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t none = XCB_ATOM_NONE;
  if (property == none || types[0] == none || types[1] == none) return;
  const auto id = static_cast<xcb_window_t>(w->winId());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, 2, types);
  xcb_flush(c);
#else
  (void)w;
  (void)kind;
#endif
}

}  // namespace

void tell_window_kind(QWidget* w, WindowKind kind) {
  if (!w || QGuiApplication::platformName() != QStringLiteral("xcb")) return;
  set_window_type(w, kind);
  new WindowKindKeeper(w, kind);
}

}  // namespace orv
