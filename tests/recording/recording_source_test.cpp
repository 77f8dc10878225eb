// The readers of foreign recordings: each WAV encoding and raw layout gives the samples it
// holds in mV at the file's own rate; every malformed header is refused with its reason.
#include "recording/recording_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wav_bytes.h"

namespace orv {
namespace {

using test::WavLayout;

constexpr int32_t block = source_block_samples;

// Two channels of distinct, non-periodic values in -1..1, full scale included.
void test_signal(int64_t frames, std::vector<double>& left, std::vector<double>& right) {
  left.resize(frames);
  right.resize(frames);
  for (int64_t k = 0; k < frames; ++k) {
    left[k] = std::sin(0.013 * k) * 0.9;
    right[k] = std::cos(0.0071 * k + 0.3) * 0.7;
  }
  left[5] = -1.0;  // full scale: -2500 mV exactly for every encoding
}

struct EncodingCase {
  const char* name;
  WavLayout layout;
  double tolerance_mv;  // half a quantisation step
};

TEST(RecordingSource, EachWavEncodingGivesItsSamplesInMvAtFullScale2500) {
  const EncodingCase cases[] = {
      {"int16", {1, 2, 16}, 2500.0 / 65536},
      {"int24", {1, 2, 24}, 2500.0 / 16777216},
      {"int32", {1, 2, 32}, 2500.0 / 4294967296.0 + 1e-9},
      {"float32", {3, 2, 32}, 2500.0 * 6e-8},
      {"extensible int16", {1, 2, 16, 25000, true}, 2500.0 / 65536},
      {"extensible int24", {1, 2, 24, 25000, true}, 2500.0 / 16777216},
      {"extensible float32", {3, 2, 32, 25000, true}, 2500.0 * 6e-8},
      {"chunks around fmt and data", {1, 2, 16, 25000, false, true}, 2500.0 / 65536},
  };
  test::TempDir dir;
  std::vector<double> left, right;
  const int64_t frames = 2 * block + 777;
  test_signal(frames, left, right);
  auto samples = std::make_unique<SpecArray>();
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("rec.wav");
    test::spit(path, test::wav_bytes(c.layout, left, right));
    RecordingSource source;
    std::string error;
    ASSERT_TRUE(source.open(path, {}, error)) << error;
    EXPECT_EQ(source.layout(), RecordingLayout::wav_iq);
    EXPECT_EQ(source.sample_rate(), 25000);
    EXPECT_EQ(source.block_count(), 2);
    EXPECT_NE(source.leftover().find("777 samples"), std::string::npos) << source.leftover();
    for (int64_t b = 0; b < 2; ++b) {
      ASSERT_TRUE(source.read(b, *samples, error)) << error;
      for (int32_t k = 0; k < block; ++k) {
        ASSERT_NEAR((*samples)[k], 2500 * left[b * block + k], c.tolerance_mv) << b << " " << k;
        ASSERT_NEAR((*samples)[block + k], 2500 * right[b * block + k], c.tolerance_mv);
      }
      EXPECT_EQ((*samples)[2 * block], 0.0);
    }
    ASSERT_TRUE(source.read(0, *samples, error));
    EXPECT_EQ((*samples)[5], -2500.0);
    EXPECT_FALSE(source.read(2, *samples, error));
  }
}

TEST(RecordingSource, RawIqIsReadInterleavedAtTheRateGiven) {
  test::TempDir dir;
  std::vector<double> left, right;
  test_signal(3 * block, left, right);
  // A WAV's data chunk is the raw file: the same bytes without the header.
  struct RawCase {
    const char* extension;
    RecordingLayout layout;
    WavLayout wav;
    double tolerance_mv;
  };
  const RawCase cases[] = {
      {".cs16", RecordingLayout::raw_int16, {1, 2, 16}, 2500.0 / 65536},
      {".iq16", RecordingLayout::raw_int16, {1, 2, 16}, 2500.0 / 65536},
      {".cf32", RecordingLayout::raw_float32, {3, 2, 32}, 2500.0 * 6e-8},
      {".cfile", RecordingLayout::raw_float32, {3, 2, 32}, 2500.0 * 6e-8},
  };
  auto samples = std::make_unique<SpecArray>();
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string wav = test::wav_bytes(c.wav, left, right);
    const std::string raw = wav.substr(test::chunk_offset(wav, "data") + 8) + "xyz";
    const std::string path = dir.file(std::string("rec") + c.extension);
    test::spit(path, raw);
    RecordingSource source;
    std::string error;
    EXPECT_FALSE(source.open(path, {}, error));
    EXPECT_NE(error.find("no sample rate"), std::string::npos) << error;
    EXPECT_EQ(source.layout(), c.layout);
    ASSERT_TRUE(source.open(path, {RecordingLayout::automatic, 48000}, error)) << error;
    EXPECT_EQ(source.layout(), c.layout);
    EXPECT_EQ(source.sample_rate(), 48000);
    EXPECT_EQ(source.block_count(), 3);
    ASSERT_TRUE(source.read(2, *samples, error)) << error;
    for (int32_t k = 0; k < block; ++k) {
      ASSERT_NEAR((*samples)[k], 2500 * left[2 * block + k], c.tolerance_mv);
      ASSERT_NEAR((*samples)[block + k], 2500 * right[2 * block + k], c.tolerance_mv);
    }
    // Forced, the name does not matter.
    const std::string renamed = dir.file("any.bin");
    test::spit(renamed, raw);
    ASSERT_TRUE(source.open(renamed, {c.layout, 48000}, error)) << error;
    EXPECT_EQ(source.block_count(), 3);
  }
}

TEST(RecordingSource, SwapExchangesIAndQOfEveryLayout) {
  test::TempDir dir;
  std::vector<double> left, right;
  test_signal(block, left, right);
  const std::string path = dir.file("rec.wav");
  test::spit(path, test::wav_bytes({3, 2, 32}, left, right));
  auto plain = std::make_unique<SpecArray>(), swapped = std::make_unique<SpecArray>();
  RecordingSource a, b;
  std::string error;
  ASSERT_TRUE(a.open(path, {}, error));
  ASSERT_TRUE(b.open(path, {RecordingLayout::automatic, 0, true}, error));
  ASSERT_TRUE(a.read(0, *plain, error));
  ASSERT_TRUE(b.read(0, *swapped, error));
  for (int32_t k = 0; k < block; ++k) {
    ASSERT_EQ((*swapped)[k], (*plain)[block + k]);
    ASSERT_EQ((*swapped)[block + k], (*plain)[k]);
  }
}

TEST(RecordingSource, SampleRatesOutsideTheAnalysisAreRefused) {
  test::TempDir dir;
  std::vector<double> left, right;
  test_signal(block, left, right);
  struct RateCase {
    uint32_t header;
    int32_t given;
    bool opens;
    int32_t analysed;
  };
  const RateCase cases[] = {
      {3000, 0, true, 3000},        {100000, 0, true, 100000}, {2999, 0, false, 0},
      {100001, 0, false, 0},        {192000, 0, false, 0},     {8000, 0, true, 8000},
      {192000, 48000, true, 48000},  // the rate given overrides the header's
      {48000, 2000, false, 0},      {48000, 100001, false, 0},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.header) + " given " + std::to_string(c.given));
    const std::string path = dir.file("rec.wav");
    WavLayout layout{1, 2, 16, c.header};
    test::spit(path, test::wav_bytes(layout, left, right));
    RecordingSource source;
    std::string error;
    EXPECT_EQ(source.open(path, {RecordingLayout::automatic, c.given}, error), c.opens) << error;
    if (c.opens) {
      EXPECT_EQ(source.sample_rate(), c.analysed);
    } else {
      EXPECT_NE(error.find("3000..100000"), std::string::npos) << error;
      EXPECT_FALSE(source.is_open());
    }
  }
}

// One malformed file: a fault applied to a good stereo 16-bit WAV of two blocks.
struct FaultCase {
  const char* name;
  std::function<void(std::string&)> fault;
  const char* reason;  // part of the message
  RecordingLayout layout = RecordingLayout::automatic;
};

TEST(RecordingSource, MalformedWavFilesAreRefusedWithTheirReason) {
  using test::chunk_offset;
  using test::put_le16;
  using test::put_le32;
  auto fmt = [](std::string& w) { return chunk_offset(w, "fmt ") + 8; };
  auto data = [](std::string& w) { return chunk_offset(w, "data"); };
  const FaultCase cases[] = {
      {"cut short", [](std::string& w) { w.resize(w.size() - 100); }, "cut short"},
      {"data beyond the file",
       [&](std::string& w) { put_le32(w, data(w) + 4, static_cast<uint32_t>(w.size())); },
       "\"data\" chunk of"},
      {"chunk size near 4 GiB", [&](std::string& w) { put_le32(w, data(w) + 4, 0xFFFFFFF0u); },
       "beyond the end"},
      {"no channels", [&](std::string& w) { put_le16(w, fmt(w) + 2, 0); }, "no channels"},
      {"three channels", [&](std::string& w) { put_le16(w, fmt(w) + 2, 3); }, "3 channels"},
      {"8-bit", [&](std::string& w) { put_le16(w, fmt(w) + 14, 8); }, "8-bit integers"},
      {"64-bit float",
       [&](std::string& w) {
         put_le16(w, fmt(w), 3);
         put_le16(w, fmt(w) + 14, 64);
       },
       "64-bit floats"},
      {"ADPCM", [&](std::string& w) { put_le16(w, fmt(w), 2); }, "format 2"},
      {"frame size", [&](std::string& w) { put_le16(w, fmt(w) + 12, 6); }, "frames of 6 bytes"},
      {"rate 0", [&](std::string& w) { put_le32(w, fmt(w) + 4, 0); }, "sample rate is 0"},
      {"short fmt", [&](std::string& w) { put_le32(w, fmt(w) - 4, 12); }, "fmt chunk is too short"},
      {"no fmt", [&](std::string& w) { w.replace(fmt(w) - 8, 4, "fmx "); }, "fmt chunk"},
      {"no data", [&](std::string& w) { w.replace(data(w), 4, "dat "); }, "no data chunk"},
      {"two fmt",
       [&](std::string& w) {
         const size_t d = data(w);
         w.replace(d, 4, "fmt ");
         put_le32(w, d + 4, 16);
       },
       "two fmt chunks"},
      {"RIFX", [](std::string& w) { w.replace(0, 4, "RIFX"); }, "big-endian"},
      {"RF64", [](std::string& w) { w.replace(0, 4, "RF64"); }, "RF64"},
      {"not WAVE", [](std::string& w) { w.replace(8, 4, "AVI "); }, "no RIFF/WAVE"},
      {"header only", [](std::string& w) { w.resize(10); }, "too short"},
      {"less than a block",
       [&](std::string& w) {
         const size_t d = data(w);
         put_le32(w, d + 4, 4 * 2000);
         w.resize(d + 8 + 4 * 2000);
         put_le32(w, 4, static_cast<uint32_t>(w.size() - 8));
       },
       "no complete block"},
      {"mono as I/Q",
       [&](std::string& w) {
         put_le16(w, fmt(w) + 2, 1);
         put_le16(w, fmt(w) + 12, 2);
       },
       "is mono", RecordingLayout::wav_iq},
      {"stereo as mono", [](std::string&) {}, "2 channels", RecordingLayout::wav_mono},
      {"extensible of unknown kind",
       [&](std::string& w) {
         // An extensible header whose sub-format identifier is not PCM or float.
         std::vector<double> l(2 * block, 0.1), r(2 * block, 0.2);
         w = test::wav_bytes({1, 2, 16, 25000, true}, l, r);
         w[fmt(w) + 30] = 0x77;
       },
       "sub-format"},
  };
  test::TempDir dir;
  std::vector<double> left, right;
  test_signal(2 * block, left, right);
  const std::string good = test::wav_bytes({1, 2, 16}, left, right);
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string w = good;
    c.fault(w);
    const std::string path = dir.file("bad.wav");
    test::spit(path, w);
    RecordingSource source;
    std::string error;
    EXPECT_FALSE(source.open(path, {c.layout}, error));
    EXPECT_FALSE(source.is_open());
    EXPECT_EQ(error.rfind("\"" + path + "\"", 0), 0u) << error;  // names the file first
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(RecordingSource, FloatSamplesThatAreNoNumbersStopTheRead) {
  test::TempDir dir;
  std::vector<double> left(2 * block, 0.25), right(2 * block, -0.25);
  left[block + 17] = std::nan("");
  const std::string path = dir.file("nan.wav");
  test::spit(path, test::wav_bytes({3, 2, 32}, left, right));
  RecordingSource source;
  std::string error;
  ASSERT_TRUE(source.open(path, {}, error)) << error;
  auto samples = std::make_unique<SpecArray>();
  EXPECT_TRUE(source.read(0, *samples, error)) << error;
  EXPECT_FALSE(source.read(1, *samples, error));
  EXPECT_NE(error.find("no finite number"), std::string::npos) << error;
}

// Doppler audio turned into the complex signal: a tone on the left (towards the probe) is a
// positive frequency, one on the right (away) a negative one, at their own amplitude, in
// every block including its edges.
TEST(RecordingSource, DopplerAudioBecomesOneComplexSignalSeamlessly) {
  constexpr double rate = 25000, f_towards = 1234.5, f_away = 3210.7;
  constexpr double a_towards = 0.5, a_away = 0.3;
  const int64_t frames = 8 * block;
  std::vector<double> left(frames), right(frames), none;
  const double w1 = 2 * std::numbers::pi * f_towards / rate;
  const double w2 = 2 * std::numbers::pi * f_away / rate;
  for (int64_t n = 0; n < frames; ++n) {
    left[n] = a_towards * std::cos(w1 * n);
    right[n] = a_away * std::cos(w2 * n + 0.4);
  }
  struct AudioCase {
    const char* name;
    WavLayout layout;
    RecordingLayout as;
    bool away;
  };
  const AudioCase cases[] = {
      {"directions", {3, 2, 32}, RecordingLayout::wav_directions, true},
      {"mono", {3, 1, 32}, RecordingLayout::automatic, false},
  };
  test::TempDir dir;
  auto samples = std::make_unique<SpecArray>();
  for (const AudioCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("audio.wav");
    test::spit(path, test::wav_bytes(c.layout, left, c.away ? right : none));
    RecordingSource source;
    std::string error;
    ASSERT_TRUE(source.open(path, {c.as}, error)) << error;
    EXPECT_EQ(source.layout(),
              c.away ? RecordingLayout::wav_directions : RecordingLayout::wav_mono);
    // The blocks inside the file (the first and last lack the signal beyond the file), read
    // out of order and across the edges of the spans made at once.
    double worst = 0;
    for (const int64_t b : {4, 1, 2, 3, 6, 5}) {
      ASSERT_TRUE(source.read(b, *samples, error)) << error;
      for (int32_t k = 0; k < block; ++k) {
        const double n = static_cast<double>(b * block + k);
        double i = 2500 * a_towards * std::cos(w1 * n), q = 2500 * a_towards * std::sin(w1 * n);
        if (c.away) {
          i += 2500 * a_away * std::cos(w2 * n + 0.4);
          q -= 2500 * a_away * std::sin(w2 * n + 0.4);
        }
        worst =
            std::max({worst, std::fabs((*samples)[k] - i), std::fabs((*samples)[block + k] - q)});
      }
    }
    EXPECT_LT(worst, 1.0);  // mV of a signal of 1250 mV
  }
}

}  // namespace
}  // namespace orv
