// The diagram control: series clamps, pixel rules, drawing checked on the rendered image, the
// ruler's mouse rule, the redraw interval and the settings key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <fstream>
#include <limits>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "analysis/rounding.h"
#include "components/diagram.h"
#include "run/format.h"
#include "shell/clock.h"
#include "shell/inifile.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

struct Pt {
  Pt(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  int32_t x, y;
};

TEST(DiagramSeries, SettersClampAndOnlyTheLookNotifies) {
  Series d;
  int notified = 0;
  d.on_change = [&](Series*) { ++notified; };
  d.set_point_count(20000);
  EXPECT_EQ(d.point_count(), 16383);
  EXPECT_EQ(d.stop_point(), 16383);
  d.set_start_point(7);
  d.set_stop_point(30000);
  EXPECT_EQ(d.stop_point(), 16383) << "stopp is clamped to the point count";
  d.set_point_count(10);
  EXPECT_EQ(d.start_point(), 0) << "a new count resets the range";
  EXPECT_EQ(d.stop_point(), 10);
  d.set_draw_step(0);
  EXPECT_EQ(d.draw_step(), 1);
  EXPECT_EQ(notified, 0);
  d.set_line_width(0);
  EXPECT_EQ(d.line_width(), 1);
  d.set_line_width(9);
  EXPECT_EQ(d.line_width(), 5);
  d.set_colour(colour_blue);
  d.set_visible(true);
  d.set_line_style(LineStyle::points);
  d.set_stroke_style(StrokeStyle::dot);
  EXPECT_EQ(notified, 6);

  for (int i = 0; i < 10; ++i) d.x_values[static_cast<size_t>(i)] = i * 1.5;
  d.set_start_point(4);
  d.set_stop_point(8);
  d.clear();
  EXPECT_EQ(d.point_count(), 0);
  EXPECT_EQ(d.x_values[3], 0.0);
  EXPECT_EQ(d.start_point(), 4) << "clear leaves the range";
  EXPECT_EQ(d.stop_point(), 8);
}

TEST(DiagramRules, DrawStepRangeOneColumnBoxAndLogRow) {
  Series d;
  d.set_point_count(12);
  for (int i = 0; i < 12; ++i) d.x_values[static_cast<size_t>(i)] = i;
  d.set_start_point(2);
  d.set_stop_point(10);
  d.set_draw_step(3);
  Axis x, y;
  x.set_minimum(0);
  x.set_maximum(11);
  const DataMap map = make_data_map(x, y, 12, 10);
  std::vector<Pt> pts(20, Pt(0, 0));
  ASSERT_EQ(collect_points(d, map, pts.data(), 20), 3);
  EXPECT_EQ(pts[0].x, 2);
  EXPECT_EQ(pts[1].x, 5);
  EXPECT_EQ(pts[2].x, 8);
  d.set_start_point(10);
  EXPECT_EQ(collect_points(d, map, pts.data(), 20), 0) << "startp >= stopp draws nothing";

  // A data box one pixel wide uses the x scale 1.0.
  const DataMap one = make_data_map(x, y, 1, 10);
  EXPECT_EQ(one.xs, 1.0);
  EXPECT_EQ(one.px(3.0), 3);

  // Logarithmic y: below the minimum lands on row DH, just below the box.
  y.set_kind(AxisKind::logarithmic);
  y.set_maximum(1000);
  const DataMap lg = make_data_map(x, y, 50, 40);
  EXPECT_EQ(lg.py(0.5), 40);
  EXPECT_EQ(lg.py(1.0), 39);
  EXPECT_EQ(lg.py(1000.0), 0);
  EXPECT_EQ(lg.py(10.0), 26);  // one third of the way up: round(2/3 * 39)
}

TEST(DiagramRules, StripSizesPlacementTicksGridAndFrame) {
  DiagramMeasureInput in;
  in.x_min_text = {10, 12};
  in.x_max_text = {21, 12};
  in.y_min_text = {30, 14};
  in.y_max_text = {40, 14};
  in.xlabel_h = 12;
  in.ylabel_h = 0;
  DiagramMetrics m = measure_strips(in);
  EXPECT_EQ(m.xstrip_h, 12 + 5 + 2 + 6);
  EXPECT_EQ(m.xhalf, 11);  // round(10.5) = 10 (halves to even), + 1
  EXPECT_EQ(m.ystrip_w, 40 + 5 + 2 + 6);
  EXPECT_EQ(m.yhalf, 8);
  const DiagramPlacement p = place_areas(DRect{0, 0, 300, 200}, 5, m, 5);
  EXPECT_EQ(p.xlabel, (DRect{5, 183, 295, 195}));
  EXPECT_EQ(p.xstrip, (DRect{5, 158, 295, 183}));
  EXPECT_EQ(p.ystrip, (DRect{5, 5, 58, 163})) << "reaches into the x strip by the tick length";
  EXPECT_EQ(p.databox, (DRect{58, 13, 284, 158}));

  // Hidden strips: x takes round(previous yhalf / 2), y takes round(xhalf / 2).
  in.x_visible = false;
  in.y_visible = false;
  in.prev_yhalf = 8;
  m = measure_strips(in);
  EXPECT_EQ(m.xstrip_h, 4);
  EXPECT_EQ(m.xhalf, 0);
  EXPECT_EQ(m.ystrip_w, 0);
  EXPECT_EQ(m.yhalf, 0);

  EXPECT_EQ(x_tick_pos(101, 0, 4, 50), 50);
  EXPECT_EQ(x_tick_pos(101, 5, 4, 50), 150);
  EXPECT_EQ(x_minor_pos(101, 1, 4, 1, 50), 60);
  EXPECT_EQ(y_tick_pos(120, 5, 101, 0, 4), 114);
  EXPECT_EQ(y_tick_pos(120, 5, 101, 5, 4), 14);
  EXPECT_DOUBLE_EQ(y_tick_value(1, 1000, 1, 2, true), 10.0 * (1 + 0 * 1e-9));
  EXPECT_EQ(grid_first_col_index(true), 1);
  EXPECT_EQ(grid_first_col_index(false), 0);
  EXPECT_EQ(grid_last_row_index(4, true), 4);
  EXPECT_EQ(grid_last_row_index(4, false), 5);
  const FrameEdges both = frame_edges(true, true, true);
  EXPECT_TRUE(both.top && both.right);
  EXPECT_FALSE(both.bottom || both.left);
  const FrameEdges none = frame_edges(true, false, false);
  EXPECT_TRUE(none.top && none.right && none.bottom && none.left);
}

TEST(DiagramRules, BarSlotsAndCoordinates) {
  // Only series 1 visible: m = 1, o = 1, every slot from its own count.
  EXPECT_EQ(bar_rect(0, 4, 1, 0, 50, 0, 100, 301, 101), (DRect{0, 51, 100, 101}));
  EXPECT_EQ(bar_rect(3, 4, 1, 0, 100, 0, 100, 301, 101), (DRect{300, 1, 400, 101}));
  // Both visible: series 0 in the even slots, series 1 in the odd ones.
  EXPECT_EQ(bar_rect(1, 2, 2, 0, 0, 0, 100, 301, 101).left, 200);
  EXPECT_EQ(bar_rect(0, 2, 2, 1, 0, 0, 100, 301, 101).left, 100);

  EXPECT_EQ(x_to_pixel(50, 0, 100, 200), 100);
  EXPECT_EQ(y_to_pixel(25, 0, 100, 200), 150);
  double x = 0, y = 0;
  pixel_to_value(100, 150, 0, 100, 0, 100, 200, 200, x, y);
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(y, 25);
}

TEST(DiagramRules, AlignmentOrder) {
  AlignItem items[3] = {{ControlAlign::bottom, DRect{0, 0, 100, 18}, true},
                        {ControlAlign::right, DRect{0, 0, 18, 100}, true},
                        {ControlAlign::client, DRect{}, true}};
  align_children(300, 200, items, 3);
  EXPECT_EQ(items[0].rect, (DRect{0, 182, 300, 200}));
  EXPECT_EQ(items[1].rect, (DRect{282, 0, 300, 182}));
  EXPECT_EQ(items[2].rect, (DRect{0, 0, 282, 182}));
}

// A diagram with fixed axes and a known data box for pixel probes.
class DiagramDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    diagram.resize(320, 240);
    diagram.set_decimal_separator('.');
    diagram.x_axis().set_minimum(0);
    diagram.x_axis().set_maximum(100);
    diagram.y_axis().set_minimum(0);
    diagram.y_axis().set_maximum(100);
    diagram.draw_now();
  }
  QRgb px(int x, int y) { return diagram.canvas().pixel(x, y) & 0xFFFFFF; }
  bool colour_near(int x, int y, Colour c, int r = 2) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= diagram.databox_width() || yy >= diagram.databox_height())
          continue;
        if (px(xx, yy) == c) return true;
      }
    return false;
  }
  bool column_has(int x, Colour c) {
    for (int y = 0; y < diagram.databox_height(); ++y)
      if (px(x, y) == c) return true;
    return false;
  }
  bool row_has(int y, Colour c) {
    for (int x = 0; x < diagram.databox_width(); ++x)
      if (px(x, y) == c) return true;
    return false;
  }
  Diagram diagram;
};

TEST_F(DiagramDraw, LayoutPassOnlyWhenSomethingChanged) {
  const int64_t layouts = diagram.layout_count();
  Series& d = diagram.series_at(0);
  d.set_visible(true);  // a look setter: layout changed
  diagram.draw_now();
  EXPECT_EQ(diagram.layout_count(), layouts + 1);
  d.set_point_count(5);  // values and counts: no layout
  d.y_values[2] = 40;
  diagram.draw_now();
  diagram.draw_now();
  EXPECT_EQ(diagram.layout_count(), layouts + 1);
  diagram.y_axis().set_maximum(200);
  diagram.draw_now();
  EXPECT_EQ(diagram.layout_count(), layouts + 2);
  diagram.resize(330, 240);
  diagram.draw_now();
  EXPECT_EQ(diagram.layout_count(), layouts + 3) << "a resize of the hidden panel is noticed too";
  EXPECT_EQ(diagram.canvas().size(), QSize(diagram.databox_width(), diagram.databox_height()));
}

// A repaint of part of the drawing area (as each block repaints the data box) shows the same
// pixels there as a full paint: over the data box alone, and over a region reaching into the
// strips, which then must be drawn as well. Rendered onto a colour the diagram never uses.
TEST_F(DiagramDraw, PartialRepaintsShowWhatAFullPaintShows) {
  Series& d = diagram.series_at(0);
  d.set_colour(colour_blue);
  d.set_visible(true);
  d.set_point_count(11);
  for (int i = 0; i <= 10; ++i) {
    d.x_values[static_cast<size_t>(i)] = i * 10.0;
    d.y_values[static_cast<size_t>(i)] = i * 9.0;
  }
  diagram.draw_now();
  QWidget* area = diagram.drawing_area();
  const QImage full = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const DiagramPlacement& place = diagram.placement();
  const QRect box(place.databox.left, place.databox.top, diagram.databox_width(),
                  diagram.databox_height());
  ASSERT_TRUE(QRect(QPoint(0, 0), area->size()).contains(box.adjusted(-6, -6, 6, 6)));
  for (const QRect& region : {box, box.adjusted(2, 3, -4, -5), box.adjusted(-6, -6, 6, 6),
                              QRect(0, 0, box.left() + 3, area->height())}) {
    QImage part(area->size(), QImage::Format_RGB32);
    part.fill(qRgb(1, 254, 3));
    area->render(&part, region.topLeft(), QRegion(region), QWidget::RenderFlags());
    int wrong = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
      for (int x = region.left(); x <= region.right(); ++x)
        wrong += part.pixel(x, y) != full.pixel(x, y);
    EXPECT_EQ(wrong, 0) << region.x() << "," << region.y() << " " << region.width() << "x"
                        << region.height();
  }
}

// clear_series counts its series as series_at does (0 .. 9) and empties only that one.
TEST_F(DiagramDraw, ClearSeriesEmptiesTheSeriesOfItsIndexOnly) {
  for (int n = 0; n < 10; ++n) diagram.series_at(n).set_point_count(3);
  for (int outside : {-1, 10}) diagram.clear_series(outside);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(diagram.series_at(n).point_count(), 3) << n;
  for (int cleared : {0, 9}) {
    diagram.clear_series(cleared);
    EXPECT_EQ(diagram.series_at(cleared).point_count(), 0) << cleared;
  }
  for (int n = 1; n < 9; ++n) EXPECT_EQ(diagram.series_at(n).point_count(), 3) << n;
}

TEST_F(DiagramDraw, PointsAtEveryThirdIndexOnly) {
  Series& d = diagram.series_at(0);
  d.set_colour(colour_blue);
  d.set_visible(true);
  d.set_line_style(LineStyle::points);
  d.set_point_count(11);
  for (int i = 0; i <= 10; ++i) {
    d.x_values[static_cast<size_t>(i)] = i * 10.0;
    d.y_values[static_cast<size_t>(i)] = 50.0;
  }
  d.set_start_point(2);
  d.set_stop_point(10);
  d.set_draw_step(3);
  diagram.draw_now();
  const int row = diagram.y_to_pixel(50);
  for (int i = 0; i <= 10; ++i) {
    const int col = round_even_i32(i * 10.0 * (diagram.databox_width() - 1) / 100.0);
    const bool drawn = i == 2 || i == 5 || i == 8;
    EXPECT_EQ(colour_near(col, row, colour_blue), drawn) << "point " << i;
  }
}

TEST_F(DiagramDraw, GridGivesWayToTheAxisLines) {
  diagram.y_axis().set_grid_lines(false);
  diagram.draw_now();
  EXPECT_FALSE(column_has(0, colour_grey))
      << "the y axis line stands where the first grid line was";
  EXPECT_TRUE(column_has(grid_col(diagram.databox_width(), 1, 4), colour_grey));
  diagram.set_y_axis_visible(false);
  diagram.draw_now();
  EXPECT_TRUE(column_has(0, colour_grey));

  diagram.x_axis().set_grid_lines(false);
  diagram.y_axis().set_grid_lines(true);
  diagram.draw_now();
  const int bottom = grid_row(diagram.databox_height(), 5, 4);
  EXPECT_FALSE(row_has(bottom, colour_grey));
  diagram.set_x_axis_visible(false);
  diagram.draw_now();
  EXPECT_TRUE(row_has(grid_row(diagram.databox_height(), 5, 4), colour_grey));
}

TEST_F(DiagramDraw, TickWidthZeroStillDrawsThinTicks) {
  diagram.x_axis().set_tick_width(0);
  diagram.y_axis().set_tick_width(0);
  diagram.draw_now();
  const QImage& img = diagram.strips_image();
  const DiagramPlacement& p = diagram.placement();
  const int32_t wy = diagram.metrics().ystrip_w, lb = 2, tl = 5;
  const int32_t xp = p.xstrip.left + x_tick_pos(diagram.databox_width(), 1, 4, wy);
  EXPECT_EQ(img.pixel(xp, p.xstrip.top + lb + 2) & 0xFFFFFF, colour_black) << "x tick";
  EXPECT_EQ(img.pixel(xp + 3, p.xstrip.top + lb + 2) & 0xFFFFFF, colour_white) << "beside the tick";
  const int32_t yp =
      p.ystrip.top + y_tick_pos(p.ystrip.height(), tl, diagram.databox_height(), 1, 4);
  const int32_t col = p.ystrip.right - lb - 3;
  EXPECT_EQ(img.pixel(col, yp) & 0xFFFFFF, colour_black) << "y tick";
  EXPECT_EQ(img.pixel(col, yp + 3) & 0xFFFFFF, colour_white) << "beside the tick";
}

TEST_F(DiagramDraw, ClearPenPointsStillFillTheirCircles) {
  Series& under = diagram.series_at(0);
  under.set_visible(true);
  under.set_line_width(5);
  under.set_point_count(2);
  under.x_values[0] = 0;
  under.x_values[1] = 100;
  under.y_values[0] = under.y_values[1] = 50;
  Series& pts = diagram.series_at(1);
  pts.set_visible(true);
  pts.set_stroke_style(StrokeStyle::none);
  pts.set_line_style(LineStyle::line_and_points);
  pts.set_point_count(2);
  pts.x_values[0] = 30;
  pts.x_values[1] = 70;
  pts.y_values[0] = pts.y_values[1] = 50;
  diagram.draw_now();
  const DataMap map = make_data_map(diagram.x_axis(), diagram.y_axis(), diagram.databox_width(),
                                    diagram.databox_height());
  EXPECT_EQ(px(map.px(30), map.py(50)), colour_white) << "the filling covers the red line";
  EXPECT_EQ(px(map.px(70), map.py(50)), colour_white);
  EXPECT_EQ(px(map.px(50), map.py(50)), colour_red) << "no line of the clear pen between them";
}

TEST_F(DiagramDraw, FrameOnlyWhereNoAxisIs) {
  diagram.x_axis().set_grid_lines(false);
  diagram.y_axis().set_grid_lines(false);
  diagram.set_framed(true);
  diagram.draw_now();
  const int w = diagram.databox_width(), h = diagram.databox_height();
  EXPECT_EQ(px(w / 2, 0), colour_black);
  EXPECT_EQ(px(w - 1, h / 2), colour_black);
  EXPECT_EQ(px(w / 2, h - 1), colour_white);
  EXPECT_EQ(px(0, h / 2), colour_white);
  diagram.set_x_axis_visible(false);
  diagram.set_y_axis_visible(false);
  diagram.draw_now();
  EXPECT_EQ(px(diagram.databox_width() / 2, diagram.databox_height() - 1), colour_black);
  EXPECT_EQ(px(0, diagram.databox_height() / 2), colour_black);
}

TEST_F(DiagramDraw, BarsAndLinesByDiagramKind) {
  Series& d3 = diagram.series_at(2);
  d3.set_colour(colour_lime);
  d3.set_visible(true);
  d3.set_point_count(2);
  d3.x_values[0] = 0;
  d3.x_values[1] = 100;
  d3.y_values[0] = 50;
  d3.y_values[1] = 50;
  diagram.set_kind(DiagramKind::both);
  diagram.draw_now();
  const int mid = diagram.y_to_pixel(50);
  EXPECT_TRUE(colour_near(diagram.databox_width() / 2, mid, colour_lime, 1))
      << "the line of series 2";
  EXPECT_FALSE(
      colour_near(diagram.databox_width() / 4, diagram.databox_height() - 5, colour_lime, 1))
      << "no bars from series 2";

  // Bars with only series 1 visible fill every slot of its own count.
  d3.set_visible(false);
  Series& d2 = diagram.series_at(1);
  d2.set_colour(colour_blue);
  d2.set_visible(true);
  d2.set_point_count(4);
  for (int i = 0; i < 4; ++i) d2.y_values[static_cast<size_t>(i)] = 80;
  diagram.set_kind(DiagramKind::bars);
  diagram.draw_now();
  const int w = diagram.databox_width(), h = diagram.databox_height();
  for (int i = 0; i < 3; ++i) {
    const DRect r = bar_rect(i, 4, 1, 0, 80, 0, 100, w, h);
    EXPECT_EQ(px((r.left + r.right) / 2, h - 2), colour_blue) << "slot " << i;
  }
  EXPECT_EQ(px(w / 2, 2), colour_white) << "above the bars";
  // both draws the bars and no line of series 1.
  d2.set_point_count(4);
  diagram.set_kind(DiagramKind::both);
  diagram.draw_now();
  EXPECT_EQ(px(w / 6, h - 2), colour_blue);
}

TEST_F(DiagramDraw, AutoscaleOnlyGrowsAndCountsTheFirstStoredValue) {
  diagram.y_axis().set_autoscale(true);
  Series& d = diagram.series_at(0);
  d.set_visible(true);
  d.y_values[0] = 450;  // no points, but the first stored value still counts
  diagram.draw_now();
  EXPECT_DOUBLE_EQ(diagram.y_axis().maximum(), 500);
  d.y_values[0] = 10;
  diagram.draw_now();
  EXPECT_DOUBLE_EQ(diagram.y_axis().maximum(), 500) << "autoscale only widens";
}

TEST_F(DiagramDraw, AutoscaleSkipsAnInfiniteValue) {
  diagram.y_axis().set_autoscale(true);
  Series& d = diagram.series_at(0);
  d.set_visible(true);
  d.set_point_count(2);
  d.y_values[0] = 450;
  d.y_values[1] = std::numeric_limits<double>::infinity();
  diagram.draw_now();  // must come back
  EXPECT_DOUBLE_EQ(diagram.y_axis().maximum(), 100) << "no nice range covers infinity";
}

void press(QWidget* w, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), b, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST_F(DiagramDraw, RulerBothButtonsSwitchAndCursors) {
  QWidget* area = diagram.drawing_area();
  const QPoint box(diagram.placement().databox.left, diagram.placement().databox.top);
  int plain_downs = 0;
  diagram.on_databox_mouse_down = [&](DiagramArea a, Qt::MouseButton, Qt::MouseButtons,
                                      Qt::KeyboardModifiers, int, int) {
    EXPECT_EQ(a, DiagramArea::databox);
    ++plain_downs;
  };
  press(area, box + QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(plain_downs, 1) << "ruler off: the owner gets the click";
  EXPECT_FALSE(diagram.ruler_panel_visible());

  press(area, box + QPoint(10, 10), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  EXPECT_TRUE(diagram.ruler().on);
  EXPECT_TRUE(diagram.ruler_panel_visible());
  EXPECT_EQ(diagram.ruler_panel_text(), QString::fromUtf8(" \u0394x= 0.00\n \u0394y= 0.00"));

  const int dw = diagram.databox_width(), dh = diagram.databox_height();
  press(area, box, Qt::LeftButton, Qt::LeftButton);  // cursor 1 at (0, 100)
  press(area, box + QPoint(dw / 2, dh / 2), Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(plain_downs, 1) << "the ruler uses these clicks";
  ASSERT_TRUE(diagram.ruler().c1.set && diagram.ruler().c2.set);
  double x = 0, y = 0;
  diagram.pixel_to_value(dw / 2, dh / 2, x, y);
  const std::string expect = ruler_text(diagram.ruler(), '.');
  EXPECT_NE(expect.find(format_number(x, 6, 2, '.')), std::string::npos);
  EXPECT_EQ(diagram.ruler_panel_text().toStdString(),
            QString::fromStdString(expect).replace('\r', '\n').toStdString());
  // The cursors are drawn in red.
  EXPECT_TRUE(colour_near(dw / 2 + 4, dh / 2, colour_red, 1));

  press(area, box + QPoint(5, 5), Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
  EXPECT_FALSE(diagram.ruler().on);
  EXPECT_FALSE(diagram.ruler().c1.set || diagram.ruler().c2.set);
  EXPECT_FALSE(diagram.ruler_panel_visible());
}

TEST(DiagramInterval, FiveHundredMillisecondsDrawEveryFifthCall) {
  FakeClock clock;
  ScopedClock scoped(clock);
  Diagram diagram;
  diagram.resize(200, 150);
  diagram.set_interval(500);
  std::vector<int> drawn;
  for (int call = 0; call < 12; ++call) {
    const int64_t before = diagram.draw_count();
    diagram.draw_if_due();
    if (diagram.draw_count() != before) drawn.push_back(call);
    clock.advance_ms(100);
  }
  EXPECT_EQ(drawn, (std::vector<int>{0, 5, 10}));
  diagram.set_interval(500);
  const int64_t before = diagram.draw_count();
  diagram.draw_if_due();
  EXPECT_EQ(diagram.draw_count(), before + 1) << "setting the interval makes the next call draw";
  diagram.set_interval(0);
  diagram.draw_if_due();
  diagram.draw_if_due();
  EXPECT_EQ(diagram.draw_count(), before + 3);
}

TEST(DiagramSettings, IntervalKeyNamedAfterTheDiagram) {
  test::TempDir dir;
  IniFile ini(dir.file("t.nwi"));
  Diagram diagram;
  diagram.setObjectName("pia_fft");
  diagram.set_interval(250);
  diagram.reg_settings(ini, true, "fmain");
  EXPECT_EQ(ini.read_integer("fmain", "pia_fft_interval", -1), 250);
  diagram.set_interval(0);
  diagram.reg_settings(ini, false, "fmain");
  EXPECT_EQ(diagram.interval(), 250);
  diagram.reg_settings(ini, false, "Other");
  EXPECT_EQ(diagram.interval(), 250) << "a missing key keeps the current value";
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(DiagramLocale, DecimalCommaLocaleReachesTheYNumbersAndTheRuler) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Diagram diagram;
  QLocale::setDefault(saved);
  EXPECT_EQ(diagram.decimal_separator(), ',');
  diagram.y_axis().set_decimal_places(1);
  EXPECT_EQ(diagram.format_y_number(2.5), " 2,5");
  EXPECT_EQ(ruler_text(RulerState{}, diagram.decimal_separator()),
            " \u0394x= 0,00\r \u0394y= 0,00");
  EXPECT_EQ(format_x_number(-0.05, 2), "-0.05") << "x numbers keep the point";
}

// A diagram far larger than any screen (a stored window size of 100000 x 100000): when its
// images cannot be allocated, drawing skips them instead of writing through a null image.
TEST(DiagramMemory, ImagesThatCannotBeAllocatedAreNotDrawnInto) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space limit is not usable under the sanitizers";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  GTEST_SKIP() << "an address-space limit is not usable under the sanitizers";
#endif
#endif
  Diagram diagram;
  diagram.series_at(0).set_visible(true);
  diagram.series_at(0).set_point_count(3);
  diagram.series_at(0).y_values[1] = 50;
  diagram.resize(12000, 12000);  // 576 MB per image: one fits under the limit below, two do not
  long pages = 0;
  {
    std::ifstream statm("/proc/self/statm");
    statm >> pages;
  }
  ASSERT_GT(pages, 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  rlimit tight = old;
  tight.rlim_cur =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (900ull << 20);
  if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < tight.rlim_cur) tight.rlim_cur = old.rlim_cur;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  diagram.draw_now();
  diagram.draw_now();
  const QSize canvas = diagram.canvas().size();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
  EXPECT_TRUE(canvas.isEmpty()) << "no half-made pair of images is kept";
  // Back to a sensible size, the diagram draws again.
  diagram.resize(320, 240);
  diagram.draw_now();
  EXPECT_EQ(diagram.canvas().size(), QSize(diagram.databox_width(), diagram.databox_height()));
}

}  // namespace
}  // namespace orv
