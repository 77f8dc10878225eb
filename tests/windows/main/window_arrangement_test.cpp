#include "windows/main/window_arrangement.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

constexpr size_t spec = static_cast<size_t>(MeasurementWindow::spectrogram);
constexpr size_t sect = static_cast<size_t>(MeasurementWindow::section);
constexpr size_t pulse_window = static_cast<size_t>(MeasurementWindow::pulse);

// Which windows are visible, and the frame each one gets (width 0: not placed).
struct Case {
  const char* what;
  PanelRect area;
  int32_t main_height;
  std::array<bool, measurement_window_count> visible;  // the series window: not shown
  PanelRect main, spectrogram, section, pulse;
};

TEST(WindowArrangement, FixedModeDocksInsideTheAvailableArea) {
  const PanelRect xvfb{0, 0, 1200, 800};
  const PanelRect panel{0, 30, 1280, 770};  // a desktop panel of 30 px at the top
  const Case cases[] = {
      {"all three share the width in thirds",
       xvfb,
       400,
       {true, true, true},
       {0, 0, 1200, 400},
       {0, 400, 400, 400},
       {400, 400, 400, 400},
       {800, 400, 400, 400}},
      {"one window alone has the full width",
       xvfb,
       400,
       {false, true, false},
       {0, 0, 1200, 400},
       {},
       {0, 400, 1200, 400},
       {}},
      {"the pulse window alone too, at the right",
       xvfb,
       400,
       {false, false, true},
       {0, 0, 1200, 400},
       {},
       {},
       {0, 400, 1200, 400}},
      {"two windows: halves",
       xvfb,
       300,
       {false, true, true},
       {0, 0, 1200, 300},
       {},
       {0, 300, 600, 500},
       {600, 300, 600, 500}},
      {"spectrogram and pulse: left and right",
       xvfb,
       300,
       {true, false, true},
       {0, 0, 1200, 300},
       {0, 300, 600, 500},
       {},
       {600, 300, 600, 500}},
      {"a main window above two thirds gets half the height",
       xvfb,
       540,
       {true, true, true},
       {0, 0, 1200, 400},
       {0, 400, 400, 400},
       {400, 400, 400, 400},
       {800, 400, 400, 400}},
      {"just below two thirds stays",
       xvfb,
       533,
       {false, true, false},
       {0, 0, 1200, 533},
       {},
       {0, 533, 1200, 267},
       {}},
      {"no measurement window: the main window keeps its height",
       xvfb,
       700,
       {false, false, false},
       {0, 0, 1200, 700},
       {},
       {},
       {}},
      {"below a desktop panel; the section window takes the spare pixels",
       panel,
       300,
       {true, true, true},
       {0, 30, 1280, 300},
       {0, 330, 426, 470},
       {426, 330, 428, 470},
       {854, 330, 426, 470}},
      {"an area that does not start at the screen's left edge",
       {100, 0, 1000, 600},
       200,
       {true, true, false},
       {100, 0, 1000, 200},
       {100, 200, 500, 400},
       {600, 200, 500, 400},
       {}},
  };
  for (const Case& c : cases) {
    ArrangementInput in;
    in.area = c.area;
    in.main_height = c.main_height;
    in.visible = c.visible;
    const Arrangement a = arrange_windows(in);
    EXPECT_FALSE(a.main_to_normal) << c.what;
    EXPECT_EQ(a.main, (WindowTarget{true, true, c.main})) << c.what;
    const PanelRect want[3] = {c.spectrogram, c.section, c.pulse};
    for (size_t w = 0; w < 3; ++w) {
      if (want[w].width == 0) {
        EXPECT_FALSE(a.windows[w].apply) << c.what << " window " << w;
      } else {
        EXPECT_EQ(a.windows[w], (WindowTarget{true, true, want[w]})) << c.what << " window " << w;
      }
    }
  }
}

TEST(WindowArrangement, TheSeriesWindowIsNeverDockedAndTakesNoRoom) {
  constexpr size_t series = static_cast<size_t>(MeasurementWindow::series);
  for (const std::array<bool, measurement_window_count>& docked :
       {std::array<bool, measurement_window_count>{true, true, true, false},
        {false, true, false, false},
        {false, false, false, false}}) {
    ArrangementInput in;
    in.area = {0, 0, 1280, 800};
    in.main_height = 790;
    in.visible = docked;
    const Arrangement without = arrange_windows(in);
    in.visible[series] = true;
    const Arrangement with = arrange_windows(in);
    EXPECT_EQ(with.main, without.main);
    EXPECT_EQ(with.main_to_normal, without.main_to_normal);
    for (size_t w = 0; w < series; ++w) EXPECT_EQ(with.windows[w], without.windows[w]) << w;
    EXPECT_FALSE(with.windows[series].apply);
    EXPECT_EQ(visible_windows(in.visible), visible_windows(docked));
  }
}

TEST(WindowArrangement, FreeModeLeavesEveryWindowAlone) {
  ArrangementInput in;
  in.area = {0, 0, 1280, 800};
  in.fixed = false;
  in.main_height = 790;
  in.visible = {true, true, true};
  const Arrangement a = arrange_windows(in);
  EXPECT_FALSE(a.main.apply);
  EXPECT_FALSE(a.main_to_normal);
  for (const WindowTarget& t : a.windows) EXPECT_FALSE(t.apply);
}

TEST(WindowArrangement, WithoutPlacingOnlySizesAreApplied) {
  ArrangementInput in;
  in.area = {0, 0, 1200, 800};
  in.can_place = false;
  in.main_height = 600;
  in.visible = {false, true, true};
  const Arrangement a = arrange_windows(in);
  EXPECT_EQ(a.main, (WindowTarget{true, false, {0, 0, 1200, 400}}));
  EXPECT_EQ(a.windows[sect], (WindowTarget{true, false, {0, 400, 600, 400}}));
  EXPECT_EQ(a.windows[pulse_window], (WindowTarget{true, false, {600, 400, 600, 400}}));
  EXPECT_FALSE(a.windows[spec].apply);
}

TEST(WindowArrangement, AMaximisedMainWindowYieldsOnlyToMeasurementWindows) {
  ArrangementInput in;
  in.area = {0, 0, 1200, 800};
  in.main_height = 800;
  in.main_maximised = true;
  Arrangement a = arrange_windows(in);
  EXPECT_FALSE(a.main.apply);
  EXPECT_FALSE(a.main_to_normal);
  in.visible[sect] = true;
  a = arrange_windows(in);
  EXPECT_TRUE(a.main_to_normal);
  EXPECT_EQ(a.main.frame, (PanelRect{0, 0, 1200, 400}));
  EXPECT_EQ(a.windows[sect].frame, (PanelRect{0, 400, 1200, 400}));
}

TEST(WindowArrangement, TheWindowsBelowStartWhereTheMainWindowEnds) {
  ArrangementInput in;
  in.area = {0, 0, 1200, 800};
  in.main_height = 700;
  in.main_min_height = 450;  // cannot become half the area high
  in.visible = {false, true, false};
  const Arrangement a = arrange_windows(in);
  EXPECT_EQ(a.main.frame, (PanelRect{0, 0, 1200, 450}));
  EXPECT_EQ(a.windows[sect].frame, (PanelRect{0, 450, 1200, 350}));
}

TEST(WindowArrangement, NoAreaNoArrangement) {
  ArrangementInput in;
  in.main_height = 500;
  in.visible = {true, true, true};
  const Arrangement a = arrange_windows(in);
  EXPECT_FALSE(a.main.apply);
  for (const WindowTarget& t : a.windows) EXPECT_FALSE(t.apply);
}

}  // namespace
}  // namespace orv
