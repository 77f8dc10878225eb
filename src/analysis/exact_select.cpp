#include "analysis/exact_select.h"

#include <algorithm>
#include <utility>

namespace orv {

// Quickselect with a partition without branches on the values (std::nth_element's mispredicts
// about every other comparison on a noisy spectrum). The value at k is the same whichever exact
// selection finds it, as long as equal values have equal bits: so a range with a 0 (+0 and -0
// compare equal) or a NaN (compares with nothing) goes to std::nth_element, as does a range
// whose partitions keep coming out lopsided (many equal values), which stays linear there.
void select_nth(double* v, int32_t n, int32_t k) {
  if (n <= 1) return;
  bool plain = true;
  for (int32_t i = 0; i < n; ++i) plain &= v[i] != 0 && v[i] == v[i];
  int32_t lo = 0, hi = n - 1;
  for (int32_t rounds = 0; plain && hi - lo > 16; ++rounds) {
    if (rounds > 40) {
      plain = false;
      break;
    }
    // Pivot: the median of the first, middle and last values, moved to the end.
    const int32_t mid = lo + (hi - lo) / 2;
    if (v[mid] < v[lo]) std::swap(v[mid], v[lo]);
    if (v[hi] < v[mid]) std::swap(v[hi], v[mid]);
    if (v[mid] < v[lo]) std::swap(v[mid], v[lo]);
    std::swap(v[mid], v[hi]);
    const double pivot = v[hi];
    // v[lo..j) < pivot <= v[j..i).
    int32_t j = lo;
    for (int32_t i = lo; i < hi; ++i) {
      const double x = v[i];
      v[i] = v[j];
      v[j] = x;
      j += x < pivot ? 1 : 0;
    }
    std::swap(v[j], v[hi]);
    if (j == k) return;
    if (k < j)
      hi = j - 1;
    else
      lo = j + 1;
  }
  if (!plain) {
    std::nth_element(v + lo, v + k, v + hi + 1);
    return;
  }
  // A short range: sorted.
  for (int32_t i = lo + 1; i <= hi; ++i) {
    const double x = v[i];
    int32_t j = i;
    for (; j > lo && x < v[j - 1]; --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

}  // namespace orv
