#pragma once
// Running statistics and the sliding-window median behind the displayed f-max, f-mean and
// intensity. Plain values, no heap storage.
#include <cstdint>

namespace orv {

struct TStatAccu {
  int32_t count = 0;
  double last = 0;
  double max = 0;
  double min = 0;
  double sum = 0;
  double sumsq = 0;
};

void sa_init(TStatAccu& a);
void sa_add(TStatAccu& a, double x);
double sa_mean(const TStatAccu& a);  // +inf when empty
double sa_sdev(const TStatAccu& a);  // sample standard deviation; +inf below two values

constexpr int32_t median_window_capacity = 16382;

// Sliding window over the last k values, kept ascending in v[1..n].
struct TMedianWindow {
  double mean = 0;
  double median = 0;
  double last = 0;
  double stamp = 0;  // date-time of the last push (days since 1899-12-30)
  int32_t n = 0;
  int32_t k = 0;
  double v[16385] = {};
  int32_t age[16385] = {};
  double sdev = 0;
};

void mw_init(TMedianWindow& w, int32_t k);
void mw_push(TMedianWindow& w, double x);
double mw_sdev(TMedianWindow& w);

}  // namespace orv
