#pragma once
// Test blocks of quadrature Doppler samples written straight into samples_mv.
#include <cmath>
#include <cstdint>
#include <random>

#include "analysis/spec_array.h"

namespace orv::test {

constexpr double pi = 3.14159265358979323846;

// Adds a complex tone of f_hz (negative: flow away) with amplitude a_mv to the n samples.
inline void add_tone(TSpecArray& s, int32_t n, double fs, double f_hz, double a_mv) {
  for (int32_t i = 0; i < n; ++i) {
    const double ph = 2 * pi * f_hz * i / fs;
    s[i] += a_mv * std::cos(ph);
    s[n + i] += a_mv * std::sin(ph);
  }
}

// Adds white Gaussian noise of sdev_mv to I and Q.
inline void add_noise(TSpecArray& s, int32_t n, double sdev_mv, uint32_t seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> g(0.0, sdev_mv);
  for (int32_t i = 0; i < 2 * n; ++i) s[i] += g(gen);
}

inline void clear_block(TSpecArray& s) {
  s.fill(0);
}

}  // namespace orv::test
