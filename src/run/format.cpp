#include "run/format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace orv {

namespace {

// The text is built in a fixed buffer so that writing into a string with enough capacity
// allocates nothing (the value refresh runs once per block).
constexpr size_t buf_size = 400;

// The exponent of to_chars' scientific text ("1.2346e+09" -> 9); the text is not terminated.
int exponent_of(const char* sci_begin, const char* sci_end) {
  const char* e = static_cast<const char*>(std::memchr(sci_begin, 'e', sci_end - sci_begin));
  if (!e) return 0;
  ++e;
  if (e < sci_end && *e == '+') ++e;
  int exp = 0;
  std::from_chars(e, sci_end, exp);
  return exp;
}

// "1.2346E9": p significant digits, trailing zeros of the mantissa dropped.
size_t scientific(char* out, double x, int p, char sep) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, p - 1);
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', r.ptr - buf));
  const int exp = exponent_of(buf, r.ptr);
  const char* mant_end = e;
  if (std::memchr(buf, '.', e - buf)) {
    while (mant_end[-1] == '0') --mant_end;
    if (mant_end[-1] == '.') --mant_end;
  }
  size_t n = 0;
  if (x < 0) out[n++] = '-';
  for (const char* c = buf; c < mant_end; ++c) out[n++] = *c == '.' ? sep : *c;
  out[n++] = 'E';
  auto er = std::to_chars(out + n, out + buf_size, exp);
  return static_cast<size_t>(er.ptr - out);
}

size_t format_chars(char* out, double x, int p, int d, char sep) {
  if (std::isnan(x)) return std::strlen(std::strcpy(out, "NAN"));
  if (std::isinf(x)) return std::strlen(std::strcpy(out, x < 0 ? "-INF" : "INF"));
  if (p < 1) p = 1;
  if (p > 17) p = 17;  // a double carries no more
  if (d < 0) d = 0;
  if (d > 300) d = 300;

  const double ax = std::fabs(x);
  int decimals = d;
  if (ax != 0) {
    char sci[64];
    auto r = std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific, p - 1);
    const int e = exponent_of(sci, r.ptr);  // after rounding to p significant digits
    if (e + 1 > p) return scientific(out, x, p, sep);
    // Decimals still within the significant digits.
    if (p - 1 - e < decimals) decimals = p - 1 - e;
  }
  char* begin = out + 1;  // room for the sign
  auto r = std::to_chars(begin, out + buf_size, ax, std::chars_format::fixed, decimals);
  char* end = r.ptr;
  if (decimals < d) {
    if (decimals == 0) *end++ = '.';
    for (int i = decimals; i < d; ++i) *end++ = '0';
  }
  bool nonzero = false;
  for (char* c = begin; c < end; ++c) {
    if (*c == '.') *c = sep;
    if (*c >= '1' && *c <= '9') nonzero = true;
  }
  if (x < 0 && nonzero) {
    out[0] = '-';
    return static_cast<size_t>(end - out);
  }
  std::memmove(out, begin, static_cast<size_t>(end - begin));
  return static_cast<size_t>(end - begin);
}

}  // namespace

void append_number(std::string& out, double x, int p, int d, char decimal_sep) {
  char buf[buf_size + 8];
  out.append(buf, format_chars(buf, x, p, d, decimal_sep));
}

std::string format_number(double x, int p, int d, char decimal_sep) {
  std::string s;
  append_number(s, x, p, d, decimal_sep);
  return s;
}

}  // namespace orv
