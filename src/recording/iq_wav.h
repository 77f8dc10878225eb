#pragma once
// Recordings written as stereo 32-bit float WAV (WAVE_FORMAT_IEEE_FLOAT): left I, right Q,
// full scale 1.0 = full_scale_mv, so other tools open what the device recorded and
// RecordingSource reads it back as the same samples (within float rounding).
#include <array>
#include <cstdint>

#include "analysis/spec_array.h"

namespace orv {

// RIFF, fmt (18 bytes), fact and data chunk headers.
constexpr int32_t iq_wav_header_bytes = 58;
using IqWavHeader = std::array<uint8_t, iq_wav_header_bytes>;

// The most frames such a file can hold: its RIFF size is 32-bit (just under 4 GiB).
constexpr int64_t iq_wav_max_frames = (0xFFFFFFFFll - (iq_wav_header_bytes - 8)) / 8;

// The header of a file of `frames` frames (0..iq_wav_max_frames) at the rate.
IqWavHeader iq_wav_header(int64_t frames, int32_t sample_rate_hz);
// samples_mv's I and Q of the first `count` samples of a block of `block` (I at k, Q at
// block + k) as count interleaved float frames, 8 bytes each, little-endian.
void iq_wav_frames(const SpecArray& samples_mv, int32_t block, int32_t count, uint8_t* out);

}  // namespace orv
