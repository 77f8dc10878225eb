// The block reader and the offline evaluation on any recording: the file is the input after
// a few parameter bytes, tiled to whole blocks when the flag says so; the parameters cover
// the ranges orvanta-analyze accepts. Every value must come out finite and nothing may read
// or write outside its arrays.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "recording/block_reader.h"
#include "run/offline_analysis.h"
#include "run/transfer_control.h"

namespace {

constexpr int64_t max_blocks = 4;  // enough for the median windows to move, cheap per input

bool finite_row(const orv::OfflineRow& r) {
  for (double v : {r.intensity, r.fmax_hz, r.fmean_hz, r.med_intensity, r.med_fmax, r.med_fmean,
                   r.speed_cm_s, r.flow_l_min, r.f_sys, r.f_dia})
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  static fuzz::ScratchFile file("block_analysis");
  fuzz::Input in(data, size);

  OfflineSetup setup;
  static constexpr int32_t rates[] = {3000, 6250, 12500, 25000, 50000, 100000};
  const uint8_t rate_choice = in.byte();
  setup.samplerate = rate_choice < 6 ? rates[rate_choice] : in.in_range(3000, 100000);
  setup.f0_hz = in.in_range(1, 30000) * 1000;
  setup.window_seconds = in.in_range(1, 20);
  AnalysisParams& p = setup.params;
  p.noise_start_hz = static_cast<double>(in.in_range(3, 25) * 1000);
  p.noise_start_hz = std::min(p.noise_start_hz, fnoise_limit(setup.samplerate));
  p.f_upper = static_cast<float>(p.noise_start_hz);
  p.f_lower = -p.f_upper;
  p.min_frequency_hz = in.in_range(0, 1000);
  p.smoothing_points = in.in_range(1, 100);
  const uint8_t flags = in.byte();
  p.fmean_method = flags % 3;
  p.delete_mirror = flags & 4;
  p.norm_fft = flags & 8;
  p.auto_fft_noise = !(flags & 16);
  p.min_intensity = (flags & 32) ? 0 : in.in_range(0, 1000);
  p.incident_angle_deg = in.in_range(0, 89);
  p.diameter_mm = in.in_range(0, 100);

  // The recording: the rest as it is (mostly refused: the reader takes only block records),
  // or tiled to one to max_blocks whole blocks and folded into block records (every sample
  // within the device's range, the terminating 0), so the evaluation sees any samples.
  std::vector<uint8_t> bytes(in.rest(), in.rest() + in.rest_size());
  if ((flags & 64) && !bytes.empty()) {
    const size_t want = static_cast<size_t>(block_record_bytes) * (1 + (flags >> 7));
    std::vector<uint8_t> tiled(want);
    for (size_t i = 0; i < want; ++i) tiled[i] = bytes[i % bytes.size()];
    for (size_t at = 0; at < want; at += 4) {
      const size_t element = (at % block_record_bytes) / 4;
      int32_t v;
      std::memcpy(&v, tiled.data() + at, 4);
      v = element == block_record_samples ? 0 : v % (block_record_max_mv + 1);
      std::memcpy(tiled.data() + at, &v, 4);
    }
    bytes.swap(tiled);
  }
  file.write(bytes.data(), bytes.size());

  BlockFileReader reader;
  std::string error;
  if (!reader.open(file.path(), error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  OfflineAnalysis analysis(setup);
  analysis.reset();
  for (int64_t i = 0; i < reader.record_count() && i < max_blocks; ++i) {
    // A later record that is no block record ends the recording, with a reason.
    if (!reader.read(i, analysis.block_buffer(), error)) {
      if (error.find("no block record") == std::string::npos) std::abort();
      return 0;
    }
    if (!finite_row(analysis.analyse_block())) std::abort();
  }
  const OfflineSummary s = analysis.summary();
  if (!std::isfinite(s.med_fmax) || !std::isfinite(s.flow_l_min)) std::abort();
  return 0;
}
