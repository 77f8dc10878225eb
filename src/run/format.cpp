#include "run/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace orv {

namespace {

// Decimal exponent of |x| after rounding to p significant digits (0 for 1.0 ... 9.99).
int rounded_exponent(double ax, int p, char* buf, size_t size) {
  auto r = std::to_chars(buf, buf + size, ax, std::chars_format::scientific, p - 1);
  *r.ptr = '\0';
  const char* e = buf;
  while (*e != 'e') ++e;
  return std::atoi(e + 1);
}

bool all_zero_digits(const std::string& s) {
  for (char c : s)
    if (c >= '1' && c <= '9') return false;
  return true;
}

std::string scientific(double x, int p, char decimal_sep) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, p - 1);
  std::string m(buf, r.ptr);
  const size_t epos = m.find('e');
  std::string mant = m.substr(0, epos);
  const int exp = std::atoi(m.c_str() + epos + 1);
  if (mant.find('.') != std::string::npos) {
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
  }
  for (char& c : mant)
    if (c == '.') c = decimal_sep;
  return (x < 0 ? "-" : "") + mant + "E" + std::to_string(exp);
}

}  // namespace

std::string format_number(double x, int p, int d, char decimal_sep) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (p < 1) p = 1;
  if (p > 17) p = 17;  // a double carries no more
  if (d < 0) d = 0;

  const double ax = std::fabs(x);
  char buf[400];
  int decimals = d;
  if (ax != 0) {
    const int e = rounded_exponent(ax, p, buf, sizeof buf);
    if (e + 1 > p) return scientific(x, p, decimal_sep);
    // Decimals still within the significant digits.
    const int sig_decimals = p - 1 - e;
    if (sig_decimals < decimals) decimals = sig_decimals;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  if (decimals < d) {
    if (decimals == 0) s += '.';
    s.append(static_cast<size_t>(d - decimals), '0');
  }
  for (char& c : s)
    if (c == '.') c = decimal_sep;
  if (x < 0 && !all_zero_digits(s)) s.insert(s.begin(), '-');
  return s;
}

}  // namespace orv
