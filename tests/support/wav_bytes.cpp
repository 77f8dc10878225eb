#include "support/wav_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::test {

namespace {

void add16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void add32(std::string& s, uint32_t v) {
  add16(s, v & 0xFFFF);
  add16(s, v >> 16);
}

void add_sample(std::string& s, const WavLayout& l, double v) {
  if (l.format == 3 && l.bits == 32) {
    const float f = static_cast<float>(v);
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    add32(s, u);
    return;
  }
  if (l.format == 3 && l.bits == 64) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    add32(s, static_cast<uint32_t>(u));
    add32(s, static_cast<uint32_t>(u >> 32));
    return;
  }
  const int bits = l.bits ? l.bits : 16;
  const double full = std::ldexp(1.0, bits - 1);
  const double r = std::clamp(std::nearbyint(v * full), -full, full - 1);
  const auto q = static_cast<int64_t>(r);
  for (int b = 0; b < bits / 8; ++b) s += static_cast<char>((q >> (8 * b)) & 0xFF);
}

}  // namespace

std::string wav_bytes(const WavLayout& l, const std::vector<double>& left,
                      const std::vector<double>& right) {
  std::string body = "WAVE";
  if (l.extra_chunks) {
    body += "LIST";
    add32(body, 5);
    body += "INFOx";
    body += '\0';  // the pad byte of an odd chunk
  }
  body += "fmt ";
  const uint16_t align = static_cast<uint16_t>(l.channels * (l.bits / 8));
  add32(body, l.extensible ? 40 : 16);
  add16(body, l.extensible ? 0xFFFE : l.format);
  add16(body, l.channels);
  add32(body, l.rate);
  add32(body, l.rate * align);
  add16(body, align);
  add16(body, l.bits);
  if (l.extensible) {
    add16(body, 22);
    add16(body, l.bits);                   // valid bits
    add32(body, l.channels == 2 ? 3 : 4);  // speaker positions
    add16(body, l.format);
    static const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.append(reinterpret_cast<const char*>(tail), sizeof tail);
  }
  if (l.extra_chunks) {
    body += "junk";
    add32(body, 4);
    body += "abcd";
  }
  std::string data;
  for (size_t k = 0; k < left.size(); ++k) {
    add_sample(data, l, left[k]);
    if (l.channels >= 2) add_sample(data, l, k < right.size() ? right[k] : 0.0);
    for (int c = 2; c < l.channels; ++c) add_sample(data, l, 0.0);
  }
  body += "data";
  add32(body, static_cast<uint32_t>(data.size()));
  body += data;
  if (data.size() & 1) body += '\0';
  if (l.extra_chunks) {
    body += "LIST";
    add32(body, 3);
    body += "end";
    body += '\0';
  }
  std::string file = "RIFF";
  add32(file, static_cast<uint32_t>(body.size()));
  return file + body;
}

size_t chunk_offset(const std::string& wav, const char* id) {
  size_t pos = 12;
  while (pos + 8 <= wav.size()) {
    if (wav.compare(pos, 4, id) == 0) return pos;
    uint32_t size;
    std::memcpy(&size, wav.data() + pos + 4, 4);
    pos += 8 + size + (size & 1);
  }
  return std::string::npos;
}

void put_le16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

void put_le32(std::string& s, size_t at, uint32_t v) {
  put_le16(s, at, static_cast<uint16_t>(v & 0xFFFF));
  put_le16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace orv::test
