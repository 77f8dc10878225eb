#include "device/decode.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace orv {
namespace {

struct Rec {
  int16_t c1, c2, c3, c4;
};

std::vector<uint8_t> make_records(const std::vector<Rec>& recs, size_t offset = 0) {
  std::vector<uint8_t> bytes(offset + recs.size() * record_bytes, 0);
  for (size_t k = 0; k < recs.size(); ++k)
    encode_record(&bytes[offset + k * record_bytes], recs[k].c1, recs[k].c2, recs[k].c3,
                  recs[k].c4);
  return bytes;
}

class DecodeTest : public ::testing::Test {
 protected:
  std::unique_ptr<ChannelBlock> dest = std::make_unique<ChannelBlock>();
};

TEST_F(DecodeTest, ValuesAreSignedLittleEndianInChannelOrder) {
  std::vector<uint8_t> bytes = {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F, 0x34, 0x12,  //
                                0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00};
  EXPECT_EQ(decode(0, 2, bytes.data(), bytes.size(), *dest), decode_ok);
  EXPECT_EQ(dest->ch(1)[0], -1);
  EXPECT_EQ(dest->ch(2)[0], -32768);
  EXPECT_EQ(dest->ch(3)[0], 32767);
  EXPECT_EQ(dest->ch(4)[0], 0x1234);
  EXPECT_EQ(dest->ch(1)[1], 5);
  EXPECT_EQ(dest->ch(4)[1], 8);
}

TEST_F(DecodeTest, HeaderOffsetIsSkippedAndIndicesBeyondCountStay) {
  dest->ch(1)[3] = 77;
  dest->ch(4)[5000] = -9;
  auto bytes = make_records({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, 5);
  bytes[0] = 0xFA;  // a header byte that must not be decoded
  EXPECT_EQ(decode(5, 3, bytes.data(), bytes.size(), *dest), decode_ok);
  EXPECT_EQ(dest->ch(1)[0], 1);
  EXPECT_EQ(dest->ch(3)[2], 11);
  EXPECT_EQ(dest->ch(1)[3], 77);
  EXPECT_EQ(dest->ch(4)[5000], -9);
}

TEST_F(DecodeTest, ValidityCodes) {
  struct Case {
    const char* name;
    std::vector<Rec> recs;
    int32_t count;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"all zero", std::vector<Rec>(1024, {0, 0, 0, 0}), 1024, decode_all_zero},
      {"count zero", {{1, 2, 3, 4}}, 0, decode_all_zero},
      {"values cancel to zero sum", {{5, -5, 7, -7}, {1, 2, -1, -2}}, 2, decode_all_zero},
      {"constant", std::vector<Rec>(1024, {100, 100, 100, 100}), 1024, decode_constant},
      {"ten suspicious is still good", std::vector<Rec>(10, {1, 3, 4, 1}), 10, decode_ok},
      {"eleven with ch1*ch4 = 1", std::vector<Rec>(11, {1, 3, 4, 1}), 11, decode_suspicious},
      {"eleven with ch2*ch3 = 1 (both -1)", std::vector<Rec>(11, {3, -1, -1, 4}), 11,
       decode_suspicious},
      {"ordinary signal", {{10, 20, 30, 40}, {-3, 8, 1, 7}, {4, 4, 4, 4}}, 3, decode_ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = make_records(c.recs);
    dest->clear();
    EXPECT_EQ(decode(0, c.count, bytes.data(), bytes.size(), *dest), c.expected);
  }
}

TEST_F(DecodeTest, SuspiciousRuleStopsAfterTheEleventhSuspiciousRecord) {
  std::vector<Rec> recs;
  for (int k = 0; k < 20; ++k) recs.push_back({-1, static_cast<int16_t>(100 + k), 2, -1});
  auto bytes = make_records(recs);
  for (int c = 1; c <= 4; ++c)
    for (int k = 0; k < 20; ++k) dest->ch(c)[k] = -555;
  EXPECT_EQ(decode(0, 20, bytes.data(), bytes.size(), *dest), decode_suspicious);
  EXPECT_EQ(dest->ch(2)[10], 110);   // the eleventh record is the one that trips the rule
  EXPECT_EQ(dest->ch(2)[11], -555);  // nothing after it is written
  EXPECT_EQ(dest->ch(1)[19], -555);
}

TEST_F(DecodeTest, BytesBeyondTheBufferReadAsZero) {
  // 1.5 records: the second record has only channel 1 and the low byte of channel 2.
  std::vector<uint8_t> bytes = {1, 0, 2, 0, 3, 0, 4, 0, 9, 0, 0x7F};
  EXPECT_EQ(decode(0, 3, bytes.data(), bytes.size(), *dest), decode_ok);
  EXPECT_EQ(dest->ch(1)[1], 9);
  EXPECT_EQ(dest->ch(2)[1], 0x7F);
  EXPECT_EQ(dest->ch(3)[1], 0);
  EXPECT_EQ(dest->ch(4)[2], 0);
}

TEST_F(DecodeTest, RandomBuffersNeverReachOutside) {
  // Exactly sized heap buffers: the address sanitizer build catches any read past them.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    const size_t size = std::uniform_int_distribution<size_t>(0, 9000)(rng);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    const int32_t offset = std::uniform_int_distribution<int32_t>(-3, 20)(rng);
    const int32_t count = std::uniform_int_distribution<int32_t>(-5, 6000)(rng);
    const int32_t r = decode(offset, count, bytes.data(), bytes.size(), *dest);
    EXPECT_TRUE(r == decode_ok || r == decode_all_zero || r == decode_constant ||
                r == decode_suspicious);
  }
  EXPECT_EQ(decode(0, 1024, nullptr, 0, *dest), decode_all_zero);
}

TEST(EncodeRecord, RoundTripsExtremes) {
  uint8_t rec[8];
  encode_record(rec, -32768, 32767, -1, 0);
  auto block = std::make_unique<ChannelBlock>();
  decode(0, 1, rec, sizeof rec, *block);
  EXPECT_EQ(block->ch(1)[0], -32768);
  EXPECT_EQ(block->ch(2)[0], 32767);
  EXPECT_EQ(block->ch(3)[0], -1);
  EXPECT_EQ(block->ch(4)[0], 0);
}

}  // namespace
}  // namespace orv
