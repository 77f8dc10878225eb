#include "recording/recording_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "analysis/sample_rate_range.h"
#include "recording/analytic_signal.h"

namespace orv {

namespace {

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// One sample as mV: an integer sample's full scale and a float's 1.0 are full_scale_mv.
template <SampleEncoding E>
double sample_mv(const uint8_t* p) {
  if constexpr (E == SampleEncoding::int16) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)) *
           (full_scale_mv / 32768.0);
  } else if constexpr (E == SampleEncoding::int24) {
    const auto v =
        static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                             static_cast<uint32_t>(p[2]) << 24) >>
        8;
    return v * (full_scale_mv / 8388608.0);
  } else if constexpr (E == SampleEncoding::int32) {
    return static_cast<int32_t>(le32(p)) * (full_scale_mv / 2147483648.0);
  } else {
    const uint32_t u = le32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return static_cast<double>(f) * full_scale_mv;
  }
}

// n frames of one or two channels from p into left and right (right 0 for mono).
template <SampleEncoding E>
void decode_frames(const uint8_t* p, int64_t n, int32_t channels, double* left, double* right) {
  constexpr int32_t step = E == SampleEncoding::int16 ? 2 : E == SampleEncoding::int24 ? 3 : 4;
  if (channels == 2) {
    for (int64_t k = 0; k < n; ++k, p += 2 * step) {
      left[k] = sample_mv<E>(p);
      right[k] = sample_mv<E>(p + step);
    }
  } else {
    for (int64_t k = 0; k < n; ++k, p += step) {
      left[k] = sample_mv<E>(p);
      right[k] = 0.0;
    }
  }
}

void decode_frames(SampleEncoding e, const uint8_t* p, int64_t n, int32_t channels, double* left,
                   double* right) {
  switch (e) {
    case SampleEncoding::int16:
      return decode_frames<SampleEncoding::int16>(p, n, channels, left, right);
    case SampleEncoding::int24:
      return decode_frames<SampleEncoding::int24>(p, n, channels, left, right);
    case SampleEncoding::int32:
      return decode_frames<SampleEncoding::int32>(p, n, channels, left, right);
    case SampleEncoding::float32:
      return decode_frames<SampleEncoding::float32>(p, n, channels, left, right);
  }
}

bool two_channel(RecordingLayout l) {
  return l == RecordingLayout::wav_iq || l == RecordingLayout::wav_directions ||
         l == RecordingLayout::raw_int16 || l == RecordingLayout::raw_float32;
}

}  // namespace

RecordingSource::RecordingSource() = default;
RecordingSource::~RecordingSource() = default;

bool RecordingSource::is_open() const {
  return records_.is_open() || file_.is_open();
}

void RecordingSource::close() {
  records_.close();
  file_.close();
  blocks_ = 0;
  rate_ = 0;
  leftover_.clear();
  span_index_ = -1;
}

bool RecordingSource::refuse(const std::string& why, std::string& error) {
  error = "\"" + path_ + "\" " + why;
  close();
  return false;
}

bool RecordingSource::open(const std::string& path, const RecordingRequest& request,
                           std::string& error) {
  close();
  path_ = path;
  swap_ = request.swap_iq;
  layout_ = request.layout;
  if (request.sample_rate_hz != 0 && !analysis_supports_sample_rate(request.sample_rate_hz))
    return refuse("cannot be analysed at " + std::to_string(request.sample_rate_hz) +
                      " samples/s: the analysis supports " +
                      std::to_string(min_analysis_sample_rate_hz) + ".." +
                      std::to_string(max_analysis_sample_rate_hz),
                  error);
  if (layout_ != RecordingLayout::floraw) {
    if (!file_.open(path, error)) return false;
    if (layout_ == RecordingLayout::automatic) {
      uint8_t head[12] = {};
      const size_t n = file_.size() < sizeof head ? static_cast<size_t>(file_.size()) : sizeof head;
      if (!file_.read_at(0, head, n)) return refuse("cannot be read: " + file_.read_error(), error);
      if (looks_like_wav(head, n)) {
        layout_ = RecordingLayout::wav_iq;  // or mono, once the header has been read
      } else {
        layout_ = layout_by_extension(path);
      }
    }
    if (layout_ == RecordingLayout::floraw) {
      file_.close();
    } else {
      const bool wav = layout_ == RecordingLayout::wav_iq ||
                       layout_ == RecordingLayout::wav_directions ||
                       layout_ == RecordingLayout::wav_mono;
      if (!(wav ? open_wav(request, error) : open_raw(request, error))) return false;
      blocks_ = format_.frames() / source_block_samples;
      const int64_t rest = format_.frames() % source_block_samples;
      if (blocks_ == 0)
        return refuse("holds no complete block (" + std::to_string(format_.frames()) +
                          " samples; a block has " + std::to_string(source_block_samples) + ")",
                      error);
      if (rest) leftover_ = std::to_string(rest) + " samples that make no whole block";
      const int32_t frames = AnalyticSignal::window;
      bytes_.assign(static_cast<size_t>(frames) * format_.frame_bytes, 0);
      left_.assign(frames, 0.0);
      right_.assign(frames, 0.0);
      if (!two_channel(layout_) || layout_ == RecordingLayout::wav_directions) {
        if (!analytic_) analytic_ = std::make_unique<AnalyticSignal>();
        span_i_.assign(AnalyticSignal::span, 0.0);
        span_q_.assign(AnalyticSignal::span, 0.0);
      }
      return true;
    }
  }
  rate_ = request.sample_rate_hz;
  if (!records_.open(path, error)) return false;
  blocks_ = records_.record_count();
  if (records_.has_partial_record())
    leftover_ = "a partial block of " + std::to_string(records_.partial_bytes()) + " bytes";
  return true;
}

bool RecordingSource::open_wav(const RecordingRequest& request, std::string& error) {
  std::string why;
  if (!parse_wav(file_, format_, why))
    return refuse("is no WAV recording that can be read: " + why, error);
  if (request.layout == RecordingLayout::automatic && format_.channels == 1)
    layout_ = RecordingLayout::wav_mono;
  if (layout_ == RecordingLayout::wav_mono && format_.channels != 1)
    return refuse("has " + std::to_string(format_.channels) +
                      " channels; Doppler audio of one direction (wav-mono) has one",
                  error);
  if (layout_ != RecordingLayout::wav_mono && format_.channels != 2)
    return refuse(std::string("is mono; ") + recording_layout_name(layout_) +
                      " needs two channels (a mono file is read as wav-mono)",
                  error);
  if (request.sample_rate_hz != 0) {
    rate_ = request.sample_rate_hz;
  } else if (!analysis_supports_sample_rate(format_.sample_rate)) {
    return refuse("has a sample rate of " + std::to_string(format_.sample_rate) +
                      " samples/s; the analysis supports " +
                      std::to_string(min_analysis_sample_rate_hz) + ".." +
                      std::to_string(max_analysis_sample_rate_hz),
                  error);
  } else {
    rate_ = static_cast<int32_t>(format_.sample_rate);
  }
  return true;
}

bool RecordingSource::open_raw(const RecordingRequest& request, std::string& error) {
  if (request.sample_rate_hz == 0)
    return refuse("is raw I/Q, which carries no sample rate: it has to be given", error);
  rate_ = request.sample_rate_hz;
  format_ = WavFormat{};
  format_.encoding =
      layout_ == RecordingLayout::raw_int16 ? SampleEncoding::int16 : SampleEncoding::float32;
  format_.channels = 2;
  format_.sample_rate = rate_;
  format_.frame_bytes = 2 * sample_bytes(format_.encoding);
  format_.data_offset = 0;
  format_.data_bytes = file_.size();
  return true;
}

bool RecordingSource::read_frames(int64_t first, int32_t count, double* left_out, double* right_out,
                                  std::string& error) {
  // Only the part inside the data is read; the rest is silence.
  const int64_t total = format_.frames();
  const int64_t from = first < 0 ? 0 : first;
  const int64_t to = first + count > total ? total : first + count;
  if (from >= to) {
    std::fill_n(left_out, count, 0.0);
    std::fill_n(right_out, count, 0.0);
    return true;
  }
  const int64_t lead = from - first, tail = first + count - to;
  std::fill_n(left_out, lead, 0.0);
  std::fill_n(right_out, lead, 0.0);
  std::fill_n(left_out + count - tail, tail, 0.0);
  std::fill_n(right_out + count - tail, tail, 0.0);
  const size_t bytes = static_cast<size_t>(to - from) * format_.frame_bytes;
  if (!file_.read_at(format_.data_offset + static_cast<uint64_t>(from) * format_.frame_bytes,
                     bytes_.data(), bytes)) {
    error = "Error reading \"" + path_ + "\": " + file_.read_error();
    return false;
  }
  double* left = left_out + lead;
  double* right = right_out + lead;
  const int64_t n = to - from;
  decode_frames(format_.encoding, bytes_.data(), n, format_.channels, left, right);
  if (format_.encoding == SampleEncoding::float32) {
    // A NaN or infinity anywhere makes the sum one; only then is the sample looked for.
    double sum = 0;
    for (int64_t k = 0; k < n; ++k) sum += left[k] + right[k];
    if (!std::isfinite(sum)) {
      int64_t k = 0;
      while (k + 1 < n && std::isfinite(left[k]) && std::isfinite(right[k])) ++k;
      error = "\"" + path_ + "\" holds a sample that is no finite number (sample " +
              std::to_string(from + k) + ")";
      return false;
    }
  }
  return true;
}

bool RecordingSource::read(int64_t index, SpecArray& samples_mv, std::string& error) {
  if (records_.is_open()) {
    if (!records_.read(index, samples_mv, error)) return false;
  } else {
    constexpr int32_t n = source_block_samples;
    // I then Q of the block, the rest of the array cleared; a failed read leaves it all 0.
    std::fill(samples_mv.begin() + 2 * n, samples_mv.end(), 0.0);
    auto failed = [&] {
      std::fill_n(samples_mv.begin(), 2 * n, 0.0);
      return false;
    };
    if (!file_.is_open()) {
      error = "No recording is open";
      return failed();
    }
    if (index < 0 || index >= blocks_) {
      error = "Block " + std::to_string(index) + " is outside \"" + path_ + "\" (" +
              std::to_string(blocks_) + " blocks)";
      return failed();
    }
    const int64_t first = index * n;
    if (layout_ == RecordingLayout::wav_iq || layout_ == RecordingLayout::raw_int16 ||
        layout_ == RecordingLayout::raw_float32) {
      // Decoded straight into the block.
      if (!read_frames(first, n, samples_mv.data(), samples_mv.data() + n, error)) return failed();
    } else {
      // The span that holds the block, made once for its three blocks (read in file order).
      const int64_t span = index / AnalyticSignal::span_blocks;
      if (span != span_index_) {
        span_index_ = -1;
        if (!read_frames(span * AnalyticSignal::span - AnalyticSignal::margin,
                         AnalyticSignal::window, left_.data(), right_.data(), error))
          return failed();
        analytic_->transform(left_.data(),
                             layout_ == RecordingLayout::wav_directions ? right_.data() : nullptr,
                             span_i_.data(), span_q_.data());
        span_index_ = span;
      }
      const int64_t at = (index % AnalyticSignal::span_blocks) * n;
      std::copy_n(span_i_.begin() + at, n, samples_mv.begin());
      std::copy_n(span_q_.begin() + at, n, samples_mv.begin() + n);
    }
  }
  if (swap_) {
    for (int32_t k = 0; k < source_block_samples; ++k)
      std::swap(samples_mv[k], samples_mv[source_block_samples + k]);
  }
  return true;
}

}  // namespace orv
