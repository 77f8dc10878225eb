#pragma once
// The sample rates the evaluation supports. Below the lowest the evaluation limit
// (rate/2 - 500 Hz, rounded down to 1000 Hz) is 0 Hz and every value would come out 0; above
// the highest a block of 2048 samples lasts less than the shortest refresh step.
#include <cstdint>

namespace orv {

constexpr int32_t min_analysis_sample_rate_hz = 3000;
constexpr int32_t max_analysis_sample_rate_hz = 100000;

constexpr bool analysis_supports_sample_rate(int64_t hz) {
  return hz >= min_analysis_sample_rate_hz && hz <= max_analysis_sample_rate_hz;
}

}  // namespace orv
