// Replaces the global operator new of this test program with one that counts while a test
// asks it to; everywhere else it behaves like the ordinary one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "analysis/spectral_eval.h"
#include "run/block_evaluation.h"
#include "run/offline_analysis.h"
#include "support/doppler_signals.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* counted_alloc(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return counted_alloc(size);
}
void* operator new[](std::size_t size) {
  return counted_alloc(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace orv {
namespace {

struct CountAllocations {
  CountAllocations() {
    g_allocations = 0;
    g_counting = true;
  }
  ~CountAllocations() { g_counting = false; }
  long count() const { return g_allocations.load(); }
};

TEST(EvalBlockAllocation, NoHeapAllocationPerBlock) {
  auto st = std::make_unique<MeasurementState>();
  AnalysisParams params;
  reset_measurement_state(*st);
  // One block before counting, so one-time set-up (the window table) is not counted.
  test::add_tone(st->samples_mv, st->blocklen, 25000, 1000, 300);
  evaluate_block(*st, params);

  long allocations = 0;
  for (int32_t method : {0, 1, 2}) {
    params.rg_fdopp = method;
    params.cb_delete = method == 2;
    params.cb_normfft = method == 1;
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      st->samples_mv.fill(0);
      test::add_tone(st->samples_mv, st->blocklen, 25000, -1500, 300);
      test::add_noise(st->samples_mv, st->blocklen, 50, seed);
      CountAllocations counter;
      evaluate_block(*st, params);
      allocations += counter.count();
    }
  }
  EXPECT_EQ(allocations, 0);

  // The analyser's block step (evaluation, time course, flow values) allocates nothing either.
  OfflineAnalysis analysis{OfflineSetup{}};
  analysis.reset();
  long analyser_allocations = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    analysis.block_buffer().fill(0);
    test::add_tone(analysis.block_buffer(), 2048, 25000, 500 + 50 * (seed % 7), 300);
    test::add_noise(analysis.block_buffer(), 2048, 50, seed);
    CountAllocations counter;
    analysis.analyse_block();
    analyser_allocations += counter.count();
  }
  EXPECT_EQ(analyser_allocations, 0);

  // The counter itself works.
  CountAllocations counter;
  auto p = std::make_unique<int>(1);
  EXPECT_EQ(counter.count(), 1);
}

}  // namespace
}  // namespace orv
