#pragma once
// A colour as three 8-bit channels, for plain records that the user interface paints.
#include <cstdint>

namespace orv {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace orv
