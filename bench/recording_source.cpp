// Cost of reading one block of each foreign layout, beside the offline evaluation of one block:
// reading is to cost under 5 % of the analysis (compare BM_ReadBlock/* with BM_AnalyseBlock).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/derived_params.h"
#include "recording/iq_wav.h"
#include "recording/recording_source.h"
#include "recording/synth.h"
#include "run/offline_analysis.h"

namespace {

namespace fs = std::filesystem;
constexpr int blocks = 40;

// A float I/Q WAV of synthetic blocks; as mono (I only) or as Doppler audio (I, Q as the two
// channels: what matters here is the work per block, not the meaning).
std::string write_wav(const fs::path& dir, int channels) {
  orv::DopplerSynth synth(orv::SynthParams{});
  auto s = std::make_unique<orv::SpecArray>();
  const int64_t frames = int64_t{blocks} * 2048;
  std::vector<uint8_t> frame_bytes(2048 * 8);
  std::string data;
  for (int b = 0; b < blocks; ++b) {
    synth.next_block(*s);
    orv::iq_wav_frames(*s, 2048, 2048, frame_bytes.data());
    for (int k = 0; k < 2048; ++k)
      data.append(reinterpret_cast<const char*>(frame_bytes.data()) + 8 * k, 4 * channels);
  }
  orv::IqWavHeader h = orv::iq_wav_header(frames, 25000);
  // The header of iq_wav is stereo; a mono one differs in channels, rates and sizes.
  auto put16 = [&](int at, uint32_t v) { h[at] = v & 0xFF, h[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](int at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  put16(22, channels);
  put32(28, 25000 * 4 * channels);
  put16(32, 4 * channels);
  put32(54, static_cast<uint32_t>(data.size()));
  put32(4, static_cast<uint32_t>(orv::iq_wav_header_bytes - 8 + data.size()));
  const std::string path = (dir / ("rec" + std::to_string(channels) + ".wav")).string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(h.data()), h.size())
      .write(data.data(), static_cast<std::streamsize>(data.size()));
  return path;
}

void read_blocks(benchmark::State& state, int channels, orv::RecordingLayout layout) {
  const fs::path dir = fs::temp_directory_path() / "orvanta-bench-readers";
  fs::create_directories(dir);
  const std::string path = write_wav(dir, channels);
  orv::RecordingSource source;
  std::string error;
  if (!source.open(path, {layout}, error)) state.SkipWithError(error.c_str());
  auto s = std::make_unique<orv::SpecArray>();
  int64_t b = 0;
  for (auto _ : state) {
    source.read(b, *s, error);
    b = (b + 1) % source.block_count();
    benchmark::DoNotOptimize(s->data());
  }
  source.close();
  fs::remove_all(dir);
}

void BM_ReadBlockIq(benchmark::State& state) {
  read_blocks(state, 2, orv::RecordingLayout::wav_iq);
}
void BM_ReadBlockDirections(benchmark::State& state) {
  read_blocks(state, 2, orv::RecordingLayout::wav_directions);
}
void BM_ReadBlockMono(benchmark::State& state) {
  read_blocks(state, 1, orv::RecordingLayout::wav_mono);
}
BENCHMARK(BM_ReadBlockIq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBlockDirections)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBlockMono)->Unit(benchmark::kMicrosecond);

// The offline evaluation of one block (standard and robust), which reading is measured against.
void BM_AnalyseBlock(benchmark::State& state) {
  orv::OfflineSetup setup;
  if (state.range(0)) {
    setup.params.evaluation = orv::evaluation_robust;
    orv::apply_evaluation(setup.params);
  }
  orv::derive_params(setup.params);
  orv::OfflineAnalysis analysis(setup);
  analysis.reset();
  orv::DopplerSynth synth(orv::SynthParams{});
  std::vector<std::unique_ptr<orv::SpecArray>> kept;
  for (int b = 0; b < 8; ++b) {
    kept.push_back(std::make_unique<orv::SpecArray>());
    synth.next_block(*kept.back());
  }
  size_t b = 0;
  for (auto _ : state) {
    std::memcpy(analysis.block_buffer().data(), kept[b]->data(), 4096 * sizeof(double));
    benchmark::DoNotOptimize(analysis.analyse_block());
    b = (b + 1) % kept.size();
  }
}
BENCHMARK(BM_AnalyseBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
