#pragma once
// Doppler audio back into a complex signal. A device that records its sound rather than I/Q
// gives one real signal per direction: flow towards the probe as the left channel, away from it
// as the right (or towards only, in mono). The complex signal is the analytic signal of the
// first plus the conjugate analytic signal of the second: positive frequencies for flow
// towards the probe, negative for flow away, each at its own amplitude.
//
// The analytic signal is made in the frequency domain, a span of three blocks at a time, from a
// window that reaches `margin` samples beyond the span on either side (tapered at its ends), so
// blocks and spans join without a seam at their edges.
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

struct FftWorkspace;

class AnalyticSignal {
 public:
  static constexpr int32_t block = 2048;
  static constexpr int32_t span_blocks = 3;
  static constexpr int32_t span = span_blocks * block;
  static constexpr int32_t margin = 1024;
  static constexpr int32_t window = span + 2 * margin;  // a power of two

  AnalyticSignal();  // allocates its scratch once
  ~AnalyticSignal();
  AnalyticSignal(const AnalyticSignal&) = delete;
  AnalyticSignal& operator=(const AnalyticSignal&) = delete;

  // towards[0..window-1] and away[0..window-1] are the two real signals over the window (away
  // may be null: one direction only); the span is window samples margin..margin+span-1.
  // Writes the span's I to i[0..span-1] and Q to q[0..span-1]. No allocation.
  void transform(const double* towards, const double* away, double* i, double* q);

 private:
  std::unique_ptr<FftWorkspace> fft_;
  std::vector<double> re_, im_, taper_;
};

}  // namespace orv
