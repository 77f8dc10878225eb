// The WAV header parser and the recording reader on any file: the first byte chooses the layout
// the file is read as, the rest is the file. The parser must stay inside the input and only
// accept what lies inside the file; every block the reader gives must hold finite samples, and
// a refusal must give its reason.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "recording/recording_source.h"
#include "recording/wav_format.h"

namespace {
constexpr int64_t max_blocks = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  static fuzz::ScratchFile file("wav");
  static auto samples = std::make_unique<SpecArray>();
  fuzz::Input in(data, size);
  const uint8_t choice = in.byte();
  // An exact copy of the rest, so the sanitizer sees every byte read beyond it.
  const std::vector<uint8_t> bytes(in.rest(), in.rest() + in.rest_size());

  MemoryBytes memory(bytes.data(), bytes.size());
  WavFormat format;
  std::string reason;
  if (parse_wav(memory, format, reason)) {
    if (format.channels < 1 || format.channels > 2 || format.sample_rate <= 0 ||
        format.data_offset > bytes.size() || format.data_bytes > bytes.size() - format.data_offset)
      std::abort();
  } else if (reason.empty()) {
    std::abort();
  }

  static constexpr RecordingLayout layouts[] = {
      RecordingLayout::automatic, RecordingLayout::wav_iq,    RecordingLayout::wav_directions,
      RecordingLayout::wav_mono,  RecordingLayout::raw_int16, RecordingLayout::raw_float32,
      RecordingLayout::floraw};
  RecordingRequest request;
  request.layout = layouts[choice % 7];
  request.sample_rate_hz = (choice & 8) ? 25000 : 0;
  request.swap_iq = choice & 16;
  file.write(bytes.data(), bytes.size());
  RecordingSource source;
  std::string error;
  if (!source.open(file.path(), request, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (source.block_count() < 1 || source.sample_rate() < 0) std::abort();
  for (int64_t b = 0; b < source.block_count() && b < max_blocks; ++b) {
    if (!source.read(b, *samples, error)) {
      if (error.empty()) std::abort();
      return 0;
    }
    for (int32_t k = 0; k < 2 * source_block_samples; ++k)
      if (!std::isfinite((*samples)[k])) std::abort();
  }
  return 0;
}
