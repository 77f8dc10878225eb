#pragma once
// The benchmarks' input: the first N blocks of a default synthetic recording, made once.
#include <vector>

#include "analysis/spec_array.h"
#include "recording/synth.h"

namespace orv::bench {

// The blocks' sample rate and their complex samples (I in the first half, Q in the second).
inline const int32_t synth_samplerate = SynthParams{}.samplerate;
constexpr int32_t synth_block_length = DopplerSynth::block_samples;

template <int N>
const std::vector<SpecArray>& synth_blocks() {
  static const std::vector<SpecArray> blocks = [] {
    SynthParams p;
    p.duration_s = N * 2048.0 / p.samplerate;
    DopplerSynth synth(p);
    std::vector<SpecArray> out(N);
    for (auto& block : out) synth.next_block(block);
    return out;
  }();
  return blocks;
}

}  // namespace orv::bench
