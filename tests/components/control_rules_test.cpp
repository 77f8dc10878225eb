// The screen-free rules of the value widgets: parsing, display, increment, layouts.
#include "components/control_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv {
namespace {

TEST(ParseNumberText, EitherSeparatorAndStrictRejection) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1,5", true, 1.5},        {"1.5", true, 1.5},    {" -2,25 ", true, -2.25}, {"+3", true, 3.0},
      {"2,50E+04", true, 25000}, {"1e-3", true, 0.001}, {"", false, 0},           {"abc", false, 0},
      {"1,5,0", false, 0},       {"1.5x", false, 0},    {"inf", false, 0},        {"nan", false, 0},
      {"1 000", false, 0},       {"++1", false, 0},
  };
  for (const Case& c : cases) {
    double v = -99.0;
    EXPECT_EQ(parse_number_text(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -99.0) << "a failed conversion leaves the number alone: " << c.text;
    }
  }
}

TEST(FormatEditValue, FixedAndExponentWithTheGivenSeparator) {
  EXPECT_EQ(format_edit_value(25000, -2, ','), "2,50E+04");
  EXPECT_EQ(format_edit_value(25000, -2, '.'), "2.50E+04");
  EXPECT_EQ(format_edit_value(0.000123456, -3, '.'), "1.235E-04");
  EXPECT_EQ(format_edit_value(1.5, 2, ','), "1,50");
  EXPECT_EQ(format_edit_value(8000, 0, ','), "8000");
  EXPECT_EQ(format_edit_value(-12.345, 1, '.'), "-12.3");
  EXPECT_EQ(format_edit_value(1e-5, 0, '.'), "0");
  EXPECT_EQ(format_edit_value(std::nan(""), 2, '.'), "NAN");  // shown, and red: no number
  EXPECT_EQ(format_edit_value(-INFINITY, 2, '.'), "-INF");
}

TEST(EffectiveIncrement, ZeroMeansTwoDecadesBelowTheValue) {
  EXPECT_DOUBLE_EQ(effective_increment(0.5, 1234, 1.0), 0.5);
  EXPECT_DOUBLE_EQ(effective_increment(0, 1234, 1.0), 10.0);   // trunc(3.09) - 2 = 1
  EXPECT_DOUBLE_EQ(effective_increment(0, -56.0, 1.0), 0.1);   // trunc(1.75) - 2 = -1
  EXPECT_DOUBLE_EQ(effective_increment(0, 0.05, 1.0), 0.001);  // trunc(-1.3) - 2 = -3
  EXPECT_DOUBLE_EQ(effective_increment(0, 0.0, 7.0), 7.0);     // value 0: unchanged
}

TEST(NumberEditGeometry, LabelShareUpDownPairAndDisabledState) {
  // 200 wide, border 2, edit 20 high, proz 30: pair 40 wide; label (200 - 4 - 40) * 30 %.
  NumberEditGeometry l = number_edit_geometry(200, 30, 2, 30, 20, true, true);
  EXPECT_EQ(l.min_height, 24);
  EXPECT_EQ(l.updown, (IntRect{158, 5, 40, 20}));
  EXPECT_EQ(l.label, (IntRect{2, 2, 46, 26}));
  EXPECT_EQ(l.edit, (IntRect{48, 5, 110, 20}));
  // Without text the label takes nothing; disabled the pair is hidden with width 0.
  l = number_edit_geometry(200, 10, 2, 30, 20, false, false);
  EXPECT_EQ(l.label.w, 0);
  EXPECT_FALSE(l.updown_visible);
  EXPECT_EQ(l.updown.w, 0);
  EXPECT_EQ(l.edit, (IntRect{2, 2, 196, 20}));  // height below the minimum counts as the minimum
}

TEST(NumberEditPairGeometry, LabelCheckAndTwoEqualEdits) {
  NumberEditPairGeometry l = number_edit_pair_geometry(300, 24, 1, 30, true, true);
  EXPECT_EQ(l.label.w, 30 * 298 / 100 - 2);
  EXPECT_EQ(l.check.w, 35);
  EXPECT_EQ(l.edit1.w, (298 - l.label.w - 35) / 2);
  EXPECT_EQ(l.edit1.w + l.edit2.w + l.check.w + l.label.w, 298);
  EXPECT_EQ(l.edit2.x + l.edit2.w, 299);
  l = number_edit_pair_geometry(300, 24, 1, 30, false, true);
  EXPECT_EQ(l.check.w, 0);
}

TEST(ValueFieldGeometry, SideBySideAndStacked) {
  ValueFieldGeometry l = value_field_geometry(150, 20, 1, 40, true, true);
  EXPECT_EQ(l.caption, (IntRect{1, 1, 59, 18}));
  EXPECT_EQ(l.value1, (IntRect{60, 1, 44, 18}));
  EXPECT_EQ(l.value2, (IntRect{104, 1, 45, 18}));
  l = value_field_geometry(150, 20, 1, 40, true, false);
  EXPECT_EQ(l.value1.w, 89);
  EXPECT_EQ(l.value2.w, 0);
  l = value_field_geometry(100, 60, 0, 50, false, true);
  EXPECT_EQ(l.caption, (IntRect{0, 0, 100, 30}));
  EXPECT_EQ(l.value1, (IntRect{0, 30, 100, 15}));
  EXPECT_EQ(l.value2, (IntRect{0, 45, 100, 15}));
}

TEST(RadioCells, ColumnsFillTopToBottom) {
  // Six items in three columns: two rows.
  EXPECT_EQ(radio_rows(6, 3), 2);
  const GridCell expected[6] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(radio_cell(i, 6, 3).row, expected[i].row) << i;
    EXPECT_EQ(radio_cell(i, 6, 3).column, expected[i].column) << i;
  }
  EXPECT_EQ(radio_rows(3, 3), 1);
  EXPECT_EQ(radio_cell(2, 3, 3).column, 2);
  EXPECT_EQ(radio_rows(5, 0), 5);  // fewer than one column counts as one
}

TEST(WrapRow, WrapsBeforeTheTrailingGroupAndKeepsEveryItemApart) {
  // Three leading items of 100 x 30, a trailing group of two 50 x 40, spacing 4, rows 2 apart.
  const std::vector<WrapItem> items{{100, 30}, {100, 30}, {100, 30}, {50, 40}, {50, 40}};
  struct Case {
    const char* what;
    int32_t width;
    int32_t rows, height;
    std::vector<IntRect> expected;
  };
  const std::vector<Case> cases{
      {"all in one row, the group at the right edge",
       500,
       1,
       40,
       {{0, 5, 100, 30}, {104, 5, 100, 30}, {208, 5, 100, 30}, {396, 0, 50, 40}, {450, 0, 50, 40}}},
      {"the third item goes below",
       400,
       2,
       72,
       {{0, 5, 100, 30}, {104, 5, 100, 30}, {0, 42, 100, 30}, {296, 0, 50, 40}, {350, 0, 50, 40}}},
      {"at the least width only the first item beside the group",
       210,
       2,
       72,
       {{0, 5, 100, 30}, {0, 42, 100, 30}, {104, 42, 100, 30}, {106, 0, 50, 40}, {160, 0, 50, 40}}},
  };
  for (const Case& c : cases) {
    const WrapPlacement p = wrap_row(items, 3, c.width, 4, 2);
    EXPECT_EQ(p.rows, c.rows) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
    EXPECT_EQ(p.items, c.expected) << c.what;
  }
  EXPECT_EQ(wrap_row_min_width(items, 3, 4), 208);
  // At every width from the least one on nothing overlaps and nothing leaves the width.
  for (int32_t w = wrap_row_min_width(items, 3, 4); w < 700; ++w) {
    const WrapPlacement p = wrap_row(items, 3, w, 4, 2);
    for (size_t i = 0; i < items.size(); ++i) {
      const IntRect& a = p.items[i];
      EXPECT_TRUE(a.x >= 0 && a.x + a.w <= w && a.y >= 0 && a.y + a.h <= p.height) << w << " " << i;
      for (size_t j = i + 1; j < items.size(); ++j) {
        const IntRect& b = p.items[j];
        EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
            << w << ": " << i << " / " << j;
      }
    }
  }
}

}  // namespace
}  // namespace orv
