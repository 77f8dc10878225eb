#pragma once
// The device's 8-byte sample record and the block decoder shared by the USB and the
// parallel-port transports. A record holds four signed 16-bit little-endian values, channel 1
// first; channels 2 and 4 carry two successive in-phase samples, channels 1 and 3 two
// successive quadrature samples.
#include <cstddef>
#include <cstdint>

#include "device/channel_block.h"

namespace orv {

constexpr int32_t record_bytes = 8;

// Validity of a decoded block.
constexpr int32_t decode_ok = 0;
constexpr int32_t decode_all_zero = 5000;  // every value 0 (also for count 0)
constexpr int32_t decode_constant = 5001;  // channel 2 at index 2 equals the mean of all values
constexpr int32_t decode_suspicious =
    5002;  // more than ten records with ch2*ch3 = 1 or ch1*ch4 = 1

// Decodes `count` records starting at bytes[offset] into indices 0..count-1 of the four
// channels of `dest`, leaving the other indices as they were. `size` is the length of the
// buffer behind `bytes`: bytes beyond it read as 0 (like the part of a cleared receive buffer
// that no reply reached), so a short or garbled reply can never make the decoder read outside
// it. count is limited to 0..channel_len. Returns one of the decode_* codes; with
// decode_suspicious the records after the one that crossed the limit are not written.
int32_t decode(int32_t offset, int32_t count, const uint8_t* bytes, size_t size,
               ChannelBlock& dest);

// Writes one sample record (the inverse of the decoder for one record).
void encode_record(uint8_t* out, int16_t ch1, int16_t ch2, int16_t ch3, int16_t ch4);

}  // namespace orv
