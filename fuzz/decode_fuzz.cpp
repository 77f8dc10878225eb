// decode(): any offset, count and buffer, also shorter than the records it is asked for. The
// decoder must stay inside the buffer and the block, return one of its codes, and give back
// the values encode_record() put in.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "device/decode.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  fuzz::Input in(data, size);
  const int32_t offset = in.in_range(-16, 8208);
  const int32_t count = in.in_range(-8, orv::channel_len + 8);
  // An exact copy of the rest, so the sanitizer sees every byte read beyond it.
  const std::vector<uint8_t> bytes(in.rest(), in.rest() + in.rest_size());
  static auto block = std::make_unique<ChannelBlock>();
  const int32_t result = decode(offset, count, bytes.data(), bytes.size(), *block);
  if (result != decode_ok && result != decode_all_zero && result != decode_constant &&
      result != decode_suspicious)
    std::abort();

  // Round trip of one record built from the first bytes.
  if (bytes.size() >= 8) {
    int16_t v[4];
    std::memcpy(v, bytes.data(), sizeof v);
    uint8_t rec[record_bytes];
    encode_record(rec, v[0], v[1], v[2], v[3]);
    auto one = std::make_unique<ChannelBlock>();
    decode(0, 1, rec, sizeof rec, *one);
    for (int c = 0; c < 4; ++c)
      if (one->ch(c + 1)[0] != v[c]) std::abort();
  }
  return 0;
}
