#include "analysis/exact_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

// The inputs the band-edge estimator's selections see and the ones that would trip a
// quickselect: exponentially scattered power (speckle), runs of equal values (a clipped or
// quantised spectrum), sorted and reversed ranges, values with zeros of both signs, and NaN.
struct SelectCase {
  std::string name;
  std::vector<double> values;
};

std::vector<SelectCase> select_cases() {
  std::mt19937_64 rng(7);
  std::exponential_distribution<double> speckle(1.0);
  std::vector<SelectCase> cases;
  for (const int n : {2, 3, 17, 18, 41, 164, 650, 1023}) {
    SelectCase c{"speckle_" + std::to_string(n), {}};
    for (int i = 0; i < n; ++i) c.values.push_back(speckle(rng));
    cases.push_back(c);
  }
  SelectCase equal{"mostly_equal", std::vector<double>(300, 2.5)};
  for (int i = 0; i < 300; i += 37) equal.values[static_cast<size_t>(i)] = speckle(rng);
  cases.push_back(equal);
  cases.push_back({"all_equal", std::vector<double>(257, 0.75)});
  SelectCase two{"two_levels", {}};
  for (int i = 0; i < 400; ++i) two.values.push_back(i % 3 == 0 ? 1.0 : 4.0);
  cases.push_back(two);
  SelectCase sorted{"sorted", {}}, reversed{"reversed", {}};
  for (int i = 0; i < 200; ++i) {
    sorted.values.push_back(1.0 + i);
    reversed.values.push_back(200.0 - i);
  }
  cases.push_back(sorted);
  cases.push_back(reversed);
  SelectCase zeros{"signed_zeros", {}};
  for (int i = 0; i < 120; ++i) zeros.values.push_back(i % 4 == 0 ? 0.0 : i % 4 == 1 ? -0.0 : -i);
  cases.push_back(zeros);
  SelectCase nan{"with_nan", {}};
  for (int i = 0; i < 90; ++i)
    nan.values.push_back(i % 11 == 5 ? std::numeric_limits<double>::quiet_NaN() : speckle(rng));
  cases.push_back(nan);
  SelectCase inf{"with_infinities", {}};
  for (int i = 0; i < 70; ++i)
    inf.values.push_back(i % 9 == 0 ? (i % 2 ? -INFINITY : INFINITY) : speckle(rng) - 0.5);
  cases.push_back(inf);
  return cases;
}

uint64_t bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

// The value at k has std::nth_element's bits, and so has the largest before it (the median of
// an even count reads both); nothing before k is greater, nothing after smaller; no value is
// lost or made up.
TEST(ExactSelect, GivesWhatNthElementGivesForEveryRank) {
  for (const SelectCase& c : select_cases()) {
    const auto n = static_cast<int32_t>(c.values.size());
    for (const int32_t k : {0, 1, n / 4, n / 2 - 1, n / 2, n - 2, n - 1}) {
      if (k < 0 || k >= n) continue;
      SCOPED_TRACE(c.name + " k=" + std::to_string(k));
      std::vector<double> expected = c.values, got = c.values;
      std::nth_element(expected.begin(), expected.begin() + k, expected.end());
      select_nth(got.data(), n, k);
      ASSERT_EQ(bits(got[static_cast<size_t>(k)]), bits(expected[static_cast<size_t>(k)]));
      if (k > 0) {
        EXPECT_EQ(bits(*std::max_element(got.begin(), got.begin() + k)),
                  bits(*std::max_element(expected.begin(), expected.begin() + k)));
      }
      const double at = got[static_cast<size_t>(k)];
      if (std::isnan(at)) continue;  // the order around NaN is std::nth_element's own
      for (int32_t i = 0; i < k; ++i) EXPECT_FALSE(got[static_cast<size_t>(i)] > at) << i;
      for (int32_t i = k + 1; i < n; ++i) EXPECT_FALSE(got[static_cast<size_t>(i)] < at) << i;
      auto by_bits = [](std::vector<double> v) {
        std::vector<uint64_t> b;
        for (double x : v) b.push_back(bits(x));
        std::sort(b.begin(), b.end());
        return b;
      };
      EXPECT_EQ(by_bits(got), by_bits(c.values));
    }
  }
}

}  // namespace
}  // namespace orv
