#pragma once
// WAV files made byte by byte, so tests can give the readers every encoding and every fault a
// header can have.
#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

struct WavLayout {
  uint16_t format = 1;  // 1 integer PCM, 3 IEEE float (the sub-format when extensible)
  uint16_t channels = 2;
  uint16_t bits = 16;
  uint32_t rate = 25000;
  bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE
  // An odd-sized unknown chunk (with its pad byte) before fmt, one between fmt and data and
  // one after the data.
  bool extra_chunks = false;
};

// Samples in full-scale units (-1..1), one vector per channel (right ignored when mono).
// Integers are rounded and clipped to their range.
std::string wav_bytes(const WavLayout& layout, const std::vector<double>& left,
                      const std::vector<double>& right);

// Offset of the chunk `id` ("fmt ", "data") in a file made by wav_bytes, or npos.
size_t chunk_offset(const std::string& wav, const char* id);
void put_le16(std::string& s, size_t at, uint16_t v);
void put_le32(std::string& s, size_t at, uint32_t v);

}  // namespace orv::test
