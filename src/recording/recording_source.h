#pragma once
// Any recording the program and orvanta-analyze read, as the blocks the evaluation takes: 2048
// complex samples in mV (I in 0..2047, Q in 2048..4095) at the recording's own sample rate.
//
// Besides the device's block records (BlockFileReader) it reads stereo WAV as I/Q (left I,
// right Q), stereo WAV of Doppler audio (left towards the probe, right away; analytic_signal.h),
// mono WAV of Doppler audio (one direction) and raw interleaved I/Q without a header (int16 or
// float32, little-endian). Full scale of a WAV or raw file is the device's +-2500 mV: an
// integer sample's full scale (32768 for 16 bits) and a float's 1.0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/spec_array.h"
#include "recording/block_reader.h"
#include "recording/byte_source.h"
#include "recording/recording_layout.h"
#include "recording/wav_format.h"

namespace orv {

class AnalyticSignal;

constexpr int32_t source_block_samples = 2048;
constexpr double full_scale_mv = 2500;

struct RecordingRequest {
  RecordingLayout layout = RecordingLayout::automatic;
  // Overrides the rate of a WAV header; the only rate of a raw file (0: none given). Block
  // records carry no rate: it stays what was given (0: the caller's default).
  int32_t sample_rate_hz = 0;
  bool swap_iq = false;  // I and Q exchanged (mirrors the spectrum)
};

class RecordingSource {
 public:
  RecordingSource();
  ~RecordingSource();
  RecordingSource(const RecordingSource&) = delete;
  RecordingSource& operator=(const RecordingSource&) = delete;

  // Opens path as the layout of the request. False with a one-line reason naming the file
  // when it cannot be opened, its header is malformed or cut short, its encoding or channel
  // count does not fit the layout, its rate lies outside what the analysis supports, it holds
  // no whole block, or its first block is no block record (block records only).
  bool open(const std::string& path, const RecordingRequest& request, std::string& error);
  void close();
  bool is_open() const;

  RecordingLayout layout() const { return layout_; }
  // The sample rate to analyse with; 0 for block records opened without a rate.
  int32_t sample_rate() const { return rate_; }
  int64_t block_count() const { return blocks_; }
  // Empty, or what follows the last whole block and is not analysed ("a partial block of 12
  // bytes", "1000 samples that make no whole block").
  const std::string& leftover() const { return leftover_; }
  const std::string& path() const { return path_; }

  // Clears samples_mv and fills 0..4095 with block index. False with a reason in error when
  // the index is outside 0..block_count()-1, the read fails or the block holds a value that
  // is no sample (a float that is not finite; block records: see BlockFileReader::read).
  bool read(int64_t index, SpecArray& samples_mv, std::string& error);

 private:
  bool open_wav(const RecordingRequest& request, std::string& error);
  bool open_raw(const RecordingRequest& request, std::string& error);
  bool refuse(const std::string& why, std::string& error);
  // Frames first..first+count-1 as mV into left_out/right_out (count values each); frames
  // outside the data read as 0.
  bool read_frames(int64_t first, int32_t count, double* left_out, double* right_out,
                   std::string& error);

  std::string path_;
  RecordingLayout layout_ = RecordingLayout::automatic;
  int32_t rate_ = 0;
  int64_t blocks_ = 0;
  std::string leftover_;
  bool swap_ = false;

  BlockFileReader records_;  // block records
  FileBytes file_;           // everything else
  WavFormat format_;         // also describes a raw file
  std::vector<uint8_t> bytes_;
  std::vector<double> left_, right_;
  std::unique_ptr<AnalyticSignal> analytic_;
  // Doppler audio: the complex signal of the span last made (AnalyticSignal::span samples).
  std::vector<double> span_i_, span_q_;
  int64_t span_index_ = -1;  // -1: none
};

}  // namespace orv
