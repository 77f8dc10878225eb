#pragma once
// Replaces the global operator new and delete of a test program with ones that count
// allocations while asked to; otherwise they behave like the ordinary ones. Include this header
// in exactly one source file of the test program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace orv::test {

inline std::atomic<bool> counting_allocations{false};
inline std::atomic<long> allocations_counted{0};

inline void start_counting_allocations() {
  allocations_counted = 0;
  counting_allocations = true;
}
// Stops counting; returns the allocations since the start.
inline long stop_counting_allocations() {
  counting_allocations = false;
  return allocations_counted.load();
}

// Counts the allocations of its lifetime.
struct CountAllocations {
  CountAllocations() { start_counting_allocations(); }
  ~CountAllocations() { counting_allocations = false; }
  long count() const { return allocations_counted.load(); }
};

inline void* counted_alloc(std::size_t size) {
  if (counting_allocations.load(std::memory_order_relaxed)) allocations_counted.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace orv::test

void* operator new(std::size_t size) {
  return orv::test::counted_alloc(size);
}
void* operator new[](std::size_t size) {
  return orv::test::counted_alloc(size);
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
