#pragma once
// The rules of the value widgets that need no screen: number parsing and display, the increment
// rule and the layouts. The widgets in *_controls.h apply them.
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// A rectangle of a layout in the control's own pixel coordinates.
struct IntRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const IntRect&) const = default;
};

// Converts an edit text to a number: every "," and every "." counts as the decimal separator
// (so "1,5" and "1.5" both give 1.5 whatever the system uses); blanks around the number are
// allowed; anything else (empty text, a second separator, letters, inf/nan) fails.
bool parse_number_text(const std::string& text, double& out);

// The displayed text of a number edit: digits >= 0 fixed with that many decimals,
// digits < 0 exponent notation with 1 - digits significant digits and (at least) two
// exponent digits ("2.50E+04"); `decimal_sep` replaces the point.
std::string format_edit_value(double value, int32_t digits, char decimal_sep);

// The increment a number edit takes when given `requested`: any value but 0 as it is; 0 means
// 10^(trunc(log10|value|) - 2), or `current` when the value itself is 0.
double effective_increment(double requested, double value, double current);

// Clamps to [lo, hi] (lo wins when the bounds are crossed, as assigning max then min does).
double clamp_value(double v, double lo, double hi);

// Layout of a number edit: label at the left, edit box, up/down pair at the right.
struct NumberEditGeometry {
  IntRect label, edit, updown;
  int32_t min_height = 0;
  bool updown_visible = true;
};
// width/height: the control; edit_height: the edit box's natural height. The up/down pair is
// as high as the edit box and twice as wide (0 and hidden while disabled); the label takes
// proz % of what the borders and the pair leave (0 without text); the edit fills the rest.
NumberEditGeometry number_edit_geometry(int32_t width, int32_t height, int32_t border,
                                        int32_t label_percent, int32_t edit_height, bool has_text,
                                        bool enabled);

// Layout of a coupled pair: label, first edit, check box, second edit.
struct NumberEditPairGeometry {
  IntRect label, edit1, check, edit2;
};
NumberEditPairGeometry number_edit_pair_geometry(int32_t width, int32_t height, int32_t border,
                                                 int32_t label_percent, bool check_visible,
                                                 bool edit2_visible);

// Layout of a show-value field: caption takes proz % of the width (or height when stacked) less
// twice the border, value1 and value2 share the rest equally (value1 alone without value2).
struct ValueFieldGeometry {
  IntRect caption, value1, value2;
};
ValueFieldGeometry value_field_geometry(int32_t width, int32_t height, int32_t border,
                                        int32_t label_percent, bool side_by_side,
                                        bool value2_visible);

// Cell of item `index` in a radio group of `count` items in `columns` columns: items fill the
// columns top to bottom, then the next column.
struct GridCell {
  int32_t row = 0, column = 0;
};
GridCell radio_cell(int32_t index, int32_t count, int32_t columns);
int32_t radio_rows(int32_t count, int32_t columns);

// A row of controls that wraps: the leading items run from the left, the trailing ones (from
// `tail_from` on) stay together at the top right; a leading item that no longer fits before
// them starts a new row below, which has the whole width. Each item keeps its own size and is
// centred in its row's height. An item wider than the width still gets a row of its own.
struct WrapItem {
  int32_t w = 0, h = 0;
};
struct WrapPlacement {
  std::vector<IntRect> items;  // per item, in the layout's coordinates
  int32_t height = 0;          // of all rows
  int32_t rows = 0;
};
WrapPlacement wrap_row(const std::vector<WrapItem>& items, size_t tail_from, int32_t width,
                       int32_t spacing, int32_t row_spacing);
// The least width at which wrap_row lays nothing over anything: the widest leading item next to
// the trailing group.
int32_t wrap_row_min_width(const std::vector<WrapItem>& items, size_t tail_from, int32_t spacing);

}  // namespace orv
