// The placement rule of top-level windows: by the frame, inside the available area.
#include <gtest/gtest.h>

#include "components/window_geometry.h"

namespace orv {
namespace {

constexpr FrameMargins openbox{1, 20, 1, 5};  // title bar 20, borders 1, bottom handle 5
constexpr FrameMargins none{};
constexpr WinRect screen{0, 0, 1280, 800};
constexpr WinRect top_panel{0, 30, 1280, 770};  // a 30-pixel panel at the top
constexpr WinRect left_dock{48, 0, 1232, 800};  // a 48-pixel dock at the left
constexpr WinRect second_screen{1280, 0, 1920, 1080};

struct StoredCase {
  const char* what;
  StoredGeometry stored;  // frame corner, client size
  FrameMargins margins;
  WinRect available;
  int32_t min_w, min_h;
  WinRect client;  // the client rectangle applied
};

TEST(WindowGeometry, StoredGeometryIsFittedByItsFrame) {
  const StoredCase cases[] = {
      {"fits: unchanged", {100, 50, 800, 500}, openbox, screen, 0, 0, {101, 70, 800, 500}},
      {"frame corner at 0,0 keeps the title bar on the screen",
       {0, 0, 1278, 590},
       openbox,
       screen,
       0,
       0,
       {1, 20, 1278, 590}},
      {"restored client as high as the screen: the frame is cut to the area",
       {0, 0, 1278, 800},
       openbox,
       screen,
       0,
       0,
       {1, 20, 1278, 775}},
      {"docked below a top panel", {0, 0, 1278, 590}, openbox, top_panel, 0, 0, {1, 50, 1278, 590}},
      {"absurd size from the settings file",
       {0, 0, 100000, 100000},
       openbox,
       top_panel,
       0,
       0,
       {1, 50, 1278, 745}},
      {"off to the right and below: moved in by the least distance",
       {1200, 700, 400, 300},
       openbox,
       screen,
       0,
       0,
       {879, 495, 400, 300}},
      {"left of and above the area",
       {-500, -300, 400, 300},
       openbox,
       left_dock,
       0,
       0,
       {49, 20, 400, 300}},
      {"minimum larger than the area: top-left edges win",
       {300, 300, 900, 900},
       openbox,
       WinRect{0, 0, 640, 480},
       800,
       520,
       {1, 20, 800, 520}},
      {"no window manager: no frame", {0, 0, 1280, 900}, none, screen, 0, 0, {0, 0, 1280, 800}},
      {"second screen's area",
       {3000, 100, 800, 600},
       openbox,
       second_screen,
       0,
       0,
       {2399, 120, 800, 600}},
      {"empty area (no screen known): left alone",
       {-50, -50, 500, 400},
       openbox,
       WinRect{},
       0,
       0,
       {-49, -30, 500, 400}},
  };
  for (const StoredCase& c : cases) {
    const WinRect got = fit_stored_geometry(c.stored, c.margins, c.available, c.min_w, c.min_h);
    EXPECT_EQ(got, c.client) << c.what << ": got " << got.left << "," << got.top << " " << got.width
                             << "x" << got.height;
    if (c.available.width > 0 && c.min_w <= c.available.width) {
      const WinRect f = frame_of(got, c.margins);
      EXPECT_GE(f.left, c.available.left) << c.what;
      EXPECT_GE(f.top, c.available.top) << c.what;
      EXPECT_LE(f.left + f.width, c.available.left + c.available.width) << c.what;
      EXPECT_LE(f.top + f.height, c.available.top + c.available.height) << c.what;
    }
  }
}

TEST(WindowGeometry, DockedAcrossTheTopOfTheAvailableArea) {
  struct Case {
    const char* what;
    int32_t client_height;
    FrameMargins margins;
    WinRect available;
    WinRect client;
  } cases[] = {
      {"whole screen", 590, openbox, screen, {1, 20, 1278, 590}},
      {"below a top panel", 590, openbox, top_panel, {1, 50, 1278, 590}},
      {"beside a left dock", 400, openbox, left_dock, {49, 20, 1230, 400}},
      {"too high: cut to the area", 900, openbox, top_panel, {1, 50, 1278, 745}},
      {"no frame", 300, none, screen, {0, 0, 1280, 300}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dock_top(c.client_height, c.margins, c.available), c.client) << c.what;
}

TEST(WindowGeometry, FrameAndClientAreInverse) {
  const WinRect c{10, 40, 300, 200};
  EXPECT_EQ(frame_of(c, openbox), (WinRect{9, 20, 302, 225}));
  EXPECT_EQ(client_of(frame_of(c, openbox), openbox), c);
}

}  // namespace
}  // namespace orv
