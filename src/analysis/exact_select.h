#pragma once
// Selection of the k-th smallest of a few hundred values (the band-edge estimator's medians and
// band levels, per block and per point of the fine trace), faster than std::nth_element on
// noisy data and with the same result.
#include <cstdint>

namespace orv {

// Rearranges v[0..n-1] as std::nth_element(v, v + k, v + n) does: v[k] is the value the sorted
// order has there, none before it is greater and none after it smaller (0 <= k < n). The value
// at k and the values before it are those std::nth_element gives; their order may differ, so
// only callers that do not read it may use this.
void select_nth(double* v, int32_t n, int32_t k);

}  // namespace orv
