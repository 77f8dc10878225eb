#include "recording/wav_format.h"

#include <cstring>

namespace orv {

namespace {

constexpr uint16_t format_pcm = 1;
constexpr uint16_t format_float = 3;
constexpr uint16_t format_extensible = 0xFFFE;
// The common tail of the KSDATAFORMAT_SUBTYPE_* identifiers; the first two bytes are the
// format tag.
constexpr uint8_t subformat_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string chunk_name(const uint8_t* id) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += (id[i] >= 0x20 && id[i] < 0x7F) ? static_cast<char>(id[i]) : '?';
  return "\"" + s + "\"";
}

bool fail(std::string& reason, std::string text) {
  reason = std::move(text);
  return false;
}

// The fmt chunk's body (size bytes) into out.
bool parse_fmt(const uint8_t* b, uint32_t size, WavFormat& out, std::string& reason) {
  if (size < 16)
    return fail(reason, "its fmt chunk is too short (" + std::to_string(size) + " bytes)");
  uint16_t tag = le16(b);
  const uint16_t channels = le16(b + 2);
  const uint32_t rate = le32(b + 4);
  const uint16_t align = le16(b + 12);
  const uint16_t bits = le16(b + 14);
  if (tag == format_extensible) {
    if (size < 40 || le16(b + 16) < 22)
      return fail(reason, "its WAVE_FORMAT_EXTENSIBLE fmt chunk is too short");
    if (std::memcmp(b + 26, subformat_tail, sizeof subformat_tail) != 0)
      return fail(reason, "its WAVE_FORMAT_EXTENSIBLE sub-format is not PCM or IEEE float");
    const uint16_t valid_bits = le16(b + 18);
    if (valid_bits > bits)
      return fail(reason, "it declares " + std::to_string(valid_bits) +
                              " valid bits in samples of " + std::to_string(bits) + " bits");
    tag = le16(b + 24);
  }
  if (channels == 0) return fail(reason, "it has no channels");
  if (channels > 2)
    return fail(reason, "it has " + std::to_string(channels) +
                            " channels; only mono and stereo files are read");
  if (tag == format_pcm && bits == 16) {
    out.encoding = SampleEncoding::int16;
  } else if (tag == format_pcm && bits == 24) {
    out.encoding = SampleEncoding::int24;
  } else if (tag == format_pcm && bits == 32) {
    out.encoding = SampleEncoding::int32;
  } else if (tag == format_float && bits == 32) {
    out.encoding = SampleEncoding::float32;
  } else if (tag == format_pcm || tag == format_float) {
    return fail(reason, "its samples are " + std::to_string(bits) + "-bit " +
                            (tag == format_pcm ? "integers" : "floats") +
                            "; only 16, 24 and 32-bit integers and 32-bit floats are read");
  } else {
    return fail(reason, "its encoding (format " + std::to_string(tag) +
                            ") is not supported; only PCM integers and IEEE floats are read");
  }
  if (rate == 0) return fail(reason, "its sample rate is 0");
  out.channels = channels;
  out.sample_rate = rate;
  out.frame_bytes = channels * sample_bytes(out.encoding);
  if (align != out.frame_bytes)
    return fail(reason, "its frames of " + std::to_string(align) + " bytes do not fit " +
                            std::to_string(channels) + " samples of " + std::to_string(bits) +
                            " bits");
  return true;
}

}  // namespace

int32_t sample_bytes(SampleEncoding e) {
  switch (e) {
    case SampleEncoding::int16:
      return 2;
    case SampleEncoding::int24:
      return 3;
    case SampleEncoding::int32:
    case SampleEncoding::float32:
      return 4;
  }
  return 0;
}

bool looks_like_wav(const uint8_t* first, size_t n) {
  if (n < 4) return false;
  return std::memcmp(first, "RIFF", 4) == 0 || std::memcmp(first, "RIFX", 4) == 0 ||
         std::memcmp(first, "RF64", 4) == 0;
}

bool parse_wav(ByteSource& src, WavFormat& out, std::string& reason) {
  out = WavFormat{};
  const uint64_t file_size = src.size();
  uint8_t head[12];
  if (!src.read_at(0, head, sizeof head)) return fail(reason, "it is too short for a WAV header");
  if (std::memcmp(head, "RIFX", 4) == 0)
    return fail(reason, "it is a big-endian (RIFX) WAV, which is not supported");
  if (std::memcmp(head, "RF64", 4) == 0)
    return fail(reason, "it is an RF64 WAV (over 4 GiB), which is not supported");
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return fail(reason, "it is no RIFF/WAVE file");
  const uint64_t riff_end = 8 + static_cast<uint64_t>(le32(head + 4));
  if (riff_end > file_size)
    return fail(reason, "its header declares " + std::to_string(riff_end) +
                            " bytes but the file holds " + std::to_string(file_size) +
                            " (it is cut short)");
  bool have_fmt = false, have_data = false;
  uint64_t pos = 12;
  // Every chunk takes at least 8 bytes, so the walk ends after at most riff_end / 8 steps.
  while (pos + 8 <= riff_end) {
    uint8_t ch[8];
    if (!src.read_at(pos, ch, sizeof ch))
      return fail(reason, "its chunk at byte " + std::to_string(pos) + " cannot be read");
    const uint32_t size = le32(ch + 4);
    const uint64_t body = pos + 8;
    if (size > riff_end - body)
      return fail(reason, "its " + chunk_name(ch) + " chunk of " + std::to_string(size) +
                              " bytes at byte " + std::to_string(pos) +
                              " reaches beyond the end of the file (it is cut short)");
    if (std::memcmp(ch, "fmt ", 4) == 0) {
      if (have_fmt) return fail(reason, "it has two fmt chunks");
      uint8_t fmt[40] = {};
      const uint32_t n = size < sizeof fmt ? size : static_cast<uint32_t>(sizeof fmt);
      if (!src.read_at(body, fmt, n)) return fail(reason, "its fmt chunk cannot be read");
      if (!parse_fmt(fmt, size, out, reason)) return false;
      have_fmt = true;
    } else if (std::memcmp(ch, "data", 4) == 0) {
      if (have_data) return fail(reason, "it has two data chunks");
      if (!have_fmt) return fail(reason, "its data chunk comes before the fmt chunk");
      out.data_offset = body;
      out.data_bytes = size;
      have_data = true;
    }
    pos = body + size + (size & 1u);  // chunks are padded to an even size
  }
  if (!have_fmt) return fail(reason, "it has no fmt chunk");
  if (!have_data) return fail(reason, "it has no data chunk");
  return true;
}

}  // namespace orv
