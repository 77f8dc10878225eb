#pragma once
// A decoded block: four channels of 32-bit integers, indices 0..5000 each. Both transports
// deliver samples in this form; an all-zero block stands for a failed read.
#include <algorithm>
#include <cstdint>

namespace orv {

constexpr int32_t channel_len = 5001;

struct ChannelBlock {
  int32_t data[4][channel_len] = {};

  // Channels are numbered 1..4 as on the device.
  int32_t* ch(int c) { return data[c - 1]; }
  const int32_t* ch(int c) const { return data[c - 1]; }
  void clear() { std::fill(&data[0][0], &data[0][0] + 4 * channel_len, 0); }
};

}  // namespace orv
