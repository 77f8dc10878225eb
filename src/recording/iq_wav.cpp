#include "recording/iq_wav.h"

#include <cstring>

#include "recording/recording_source.h"

namespace orv {

namespace {

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

IqWavHeader iq_wav_header(int64_t frames, int32_t sample_rate_hz) {
  IqWavHeader h{};
  uint8_t* p = h.data();
  const uint32_t data_bytes = static_cast<uint32_t>(frames * 8);
  std::memcpy(p, "RIFF", 4);
  put32(p + 4, static_cast<uint32_t>(iq_wav_header_bytes - 8) + data_bytes);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  put32(p + 16, 18);
  put16(p + 20, 3);  // WAVE_FORMAT_IEEE_FLOAT
  put16(p + 22, 2);  // channels
  put32(p + 24, static_cast<uint32_t>(sample_rate_hz));
  put32(p + 28, static_cast<uint32_t>(sample_rate_hz) * 8);  // bytes per second
  put16(p + 32, 8);                                          // bytes per frame
  put16(p + 34, 32);                                         // bits per sample
  put16(p + 36, 0);                                          // no extension
  std::memcpy(p + 38, "fact", 4);
  put32(p + 42, 4);
  put32(p + 46, static_cast<uint32_t>(frames));
  std::memcpy(p + 50, "data", 4);
  put32(p + 54, data_bytes);
  return h;
}

void iq_wav_frames(const SpecArray& samples_mv, int32_t block, int32_t count, uint8_t* out) {
  for (int32_t k = 0; k < count; ++k) {
    const float v[2] = {static_cast<float>(samples_mv[k] / full_scale_mv),
                        static_cast<float>(samples_mv[block + k] / full_scale_mv)};
    for (int c = 0; c < 2; ++c) {
      uint32_t u;
      std::memcpy(&u, &v[c], sizeof u);
      put32(out + 8 * k + 4 * c, u);
    }
  }
}

}  // namespace orv
