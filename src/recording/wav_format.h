#pragma once
// The header of a RIFF/WAVE file: where its samples lie and how they are encoded. Every size
// and count of the header is checked against the file before anything is read from it; a file
// that does not hold what its header declares is refused with the reason.
#include <cstdint>
#include <string>

#include "recording/byte_source.h"

namespace orv {

enum class SampleEncoding { int16, int24, int32, float32 };

int32_t sample_bytes(SampleEncoding e);

struct WavFormat {
  SampleEncoding encoding = SampleEncoding::int16;
  int32_t channels = 0;     // 1 or 2
  int64_t sample_rate = 0;  // as the header gives it (not yet checked against a range)
  int32_t frame_bytes = 0;  // channels * bytes per sample
  uint64_t data_offset = 0;
  uint64_t data_bytes = 0;  // as declared; lies inside the file
  int64_t frames() const {
    return frame_bytes ? static_cast<int64_t>(data_bytes / frame_bytes) : 0;
  }
};

// True when the first bytes are those of a RIFF/WAVE file (also one this reader refuses, such
// as big-endian RIFX or RF64, so that it is refused as a WAV with its reason).
bool looks_like_wav(const uint8_t* first, size_t n);

// Reads the header from src. Accepts integer PCM of 16, 24 or 32 bits and 32-bit IEEE float,
// plain or as WAVE_FORMAT_EXTENSIBLE, with one or two channels; chunks it does not know are
// skipped, odd chunk sizes are padded. False with a one-line reason (no file name) otherwise.
bool parse_wav(ByteSource& src, WavFormat& out, std::string& reason);

}  // namespace orv
