#pragma once
// The one number formatting of the program: every displayed or exported value goes through it.
#include <string>

namespace orv {

// Fixed-point text of x with at most p significant digits and d decimals: the value is rounded
// once, at whichever of the two limits comes first (halves to even), and the decimals beyond
// the p-th significant digit are written as zeros. When the integer part needs more than p
// digits the text switches to scientific notation with p significant digits ("1.2346E9").
// decimal_sep is the locale's decimal separator. Non-finite values give "NAN", "INF", "-INF".
// A value that rounds to zero never carries a minus sign.
std::string format_number(double x, int p, int d, char decimal_sep);
// The same text appended to out (no allocation when out has the capacity).
void append_number(std::string& out, double x, int p, int d, char decimal_sep);

}  // namespace orv
