#include "device/decode.h"

#include <algorithm>

namespace orv {

namespace {
// Low byte + 256 * high byte as a signed 16-bit value; bytes outside the buffer count as 0.
inline int32_t value_at(const uint8_t* bytes, size_t size, size_t pos) {
  if (pos + 1 >= size) {
    if (pos < size) return bytes[pos];  // only the low byte is inside
    return 0;
  }
  int32_t v = bytes[pos] + 256 * bytes[pos + 1];
  return v > 32767 ? v - 65536 : v;
}
}  // namespace

int32_t decode(int32_t offset, int32_t count, const uint8_t* bytes, size_t size,
               ChannelBlock& dest) {
  if (count < 0) count = 0;
  if (count > channel_len) count = channel_len;
  if (offset < 0 || bytes == nullptr) size = 0;  // nothing readable
  double sum = 0;
  int32_t suspicious = 0;
  int32_t* c1 = dest.ch(1);
  int32_t* c2 = dest.ch(2);
  int32_t* c3 = dest.ch(3);
  int32_t* c4 = dest.ch(4);
  // Records that lie wholly inside the buffer take the direct path.
  const size_t start = offset < 0 ? 0 : static_cast<size_t>(offset);
  const int32_t inside =
      size > start ? static_cast<int32_t>(std::min<size_t>((size - start) / record_bytes, count))
                   : 0;
  for (int32_t k = 0; k < count; ++k) {
    const size_t at = start + static_cast<size_t>(k) * record_bytes;
    int32_t v1, v2, v3, v4;
    if (k < inside) {
      const uint8_t* r = bytes + at;
      v1 = static_cast<int16_t>(r[0] | r[1] << 8);
      v2 = static_cast<int16_t>(r[2] | r[3] << 8);
      v3 = static_cast<int16_t>(r[4] | r[5] << 8);
      v4 = static_cast<int16_t>(r[6] | r[7] << 8);
    } else {
      v1 = value_at(bytes, size, at);
      v2 = value_at(bytes, size, at + 2);
      v3 = value_at(bytes, size, at + 4);
      v4 = value_at(bytes, size, at + 6);
    }
    c1[k] = v1;
    c2[k] = v2;
    c3[k] = v3;
    c4[k] = v4;
    sum += static_cast<double>(v1) + v2 + v3 + v4;
    if (v2 * v3 == 1 || v1 * v4 == 1) {
      ++suspicious;
      if (suspicious > 10) return decode_suspicious;
    }
  }
  if (sum == 0) return decode_all_zero;
  if (static_cast<double>(c2[2]) == sum / count / 4) return decode_constant;
  return decode_ok;
}

void encode_record(uint8_t* out, int16_t ch1, int16_t ch2, int16_t ch3, int16_t ch4) {
  const int16_t v[4] = {ch1, ch2, ch3, ch4};
  for (int i = 0; i < 4; ++i) {
    const auto u = static_cast<uint16_t>(v[i]);
    out[2 * i] = static_cast<uint8_t>(u & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
}

}  // namespace orv
