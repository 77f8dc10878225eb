#include "recording/block_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "support/fakes.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

std::string write_recording(const test::TempDir& dir, int blocks, int extra_bytes) {
  test::FakeNotifier notifier;
  MeasurementFiles out;
  EXPECT_TRUE(out.create_files(dir.file("rec."), notifier));
  auto s = std::make_unique<SpecArray>();
  for (int r = 0; r < blocks; ++r) {
    s->fill(0.0);
    (*s)[0] = r;
    (*s)[2048] = -r;
    (*s)[4095] = 2 * r + 0.5;  // halves to even
    out.append_raw(*s);
  }
  out.close_files();
  if (extra_bytes) {
    std::ofstream(out.raw_path(), std::ios::binary | std::ios::app)
        << std::string(extra_bytes, 'x');
  }
  return out.raw_path();
}

TEST(BlockFileReader, ReadsEveryWholeRecordInFileOrder) {
  test::TempDir dir;
  std::string path = write_recording(dir, 12, 0);
  BlockFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(path, error)) << error;
  EXPECT_EQ(reader.record_count(), 12);
  EXPECT_FALSE(reader.has_partial_record());
  auto s = std::make_unique<SpecArray>();
  for (int64_t i : {11, 0, 5}) {
    s->fill(9.0);
    ASSERT_TRUE(reader.read(i, *s, error)) << error;
    EXPECT_EQ((*s)[0], i);
    EXPECT_EQ((*s)[2048], -i);
    EXPECT_EQ((*s)[4095], 2 * i);
    EXPECT_EQ((*s)[4096], 0.0);
  }
  EXPECT_FALSE(reader.read(12, *s, error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  EXPECT_FALSE(reader.read(-1, *s, error));
}

TEST(BlockFileReader, ReportsTrailingPartialRecord) {
  test::TempDir dir;
  std::string path = write_recording(dir, 3, 1000);
  BlockFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(path, error)) << error;
  EXPECT_EQ(reader.record_count(), 3);
  EXPECT_TRUE(reader.has_partial_record());
  EXPECT_EQ(reader.partial_bytes(), 1000);
  auto s = std::make_unique<SpecArray>();
  EXPECT_FALSE(reader.read(3, *s, error));
}

TEST(BlockFileReader, RefusesFilesWithoutAWholeRecord) {
  test::TempDir dir;
  std::ofstream(dir.file("empty.floraw"));
  std::ofstream(dir.file("short.floraw")) << std::string(16387, 'x');
  BlockFileReader reader;
  std::string error;
  for (const char* name : {"empty.floraw", "short.floraw"}) {
    EXPECT_FALSE(reader.open(dir.file(name), error)) << name;
    EXPECT_NE(error.find("holds no complete block"), std::string::npos) << error;
  }
  EXPECT_FALSE(reader.open(dir.file("missing.floraw"), error));
  EXPECT_NE(error.find("missing.floraw"), std::string::npos) << error;
  EXPECT_FALSE(reader.open(dir.path().string(), error));
  EXPECT_FALSE(reader.is_open());
}

// Files the size of records that are no records: each is refused with the value that gives it
// away, at open when it is the first record, at its read when a later one.
TEST(BlockFileReader, RecordsWithoutTheTerminatingZeroOrBeyondTheDeviceRangeAreRefused) {
  auto put = [](std::string& bytes, size_t record, int32_t element, int32_t v) {
    const size_t at = record * block_record_bytes + 4 * static_cast<size_t>(element);
    for (int b = 0; b < 4; ++b)
      bytes[at + b] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  };
  struct Case {
    const char* name;
    size_t record;
    int32_t element, value;
    const char* reason;
  };
  const Case cases[] = {
      {"terminator", 0, 4096, 7, "terminating value is 7"},
      {"I above range", 0, 0, 2501, "sample 0 is 2501 mV"},
      {"Q below range", 0, 4095, -2501, "sample 4095 is -2501 mV"},
      {"later record", 3, 4096, -1, "terminating value is -1"},
      {"later sample", 4, 2048, 1 << 30, "outside the device's range"},
  };
  test::TempDir dir;
  const std::string good = test::slurp(write_recording(dir, 5, 0));
  auto s = std::make_unique<SpecArray>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    put(bytes, c.record, c.element, c.value);
    const std::string path = dir.file("bad.floraw");
    test::spit(path, bytes);
    BlockFileReader reader;
    std::string error;
    if (c.record == 0) {
      EXPECT_FALSE(reader.open(path, error));
      EXPECT_FALSE(reader.is_open());
    } else {
      ASSERT_TRUE(reader.open(path, error)) << error;
      for (size_t r = 0; r < c.record; ++r)
        EXPECT_TRUE(reader.read(static_cast<int64_t>(r), *s, error)) << error;
      EXPECT_FALSE(reader.read(static_cast<int64_t>(c.record), *s, error));
    }
    EXPECT_NE(error.find("no block record"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  // The limits themselves are samples.
  std::string edge = good;
  put(edge, 0, 0, 2500);
  put(edge, 0, 1, -2500);
  test::spit(dir.file("edge.floraw"), edge);
  BlockFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(dir.file("edge.floraw"), error)) << error;
  ASSERT_TRUE(reader.read(0, *s, error)) << error;
  EXPECT_EQ((*s)[0], 2500.0);
  EXPECT_EQ((*s)[1], -2500.0);
  // Twenty records of random bytes play as nothing.
  std::string noise(20 * static_cast<size_t>(block_record_bytes), '\0');
  uint32_t x = 12345;
  for (char& ch : noise) ch = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  test::spit(dir.file("noise.floraw"), noise);
  EXPECT_FALSE(reader.open(dir.file("noise.floraw"), error));
}

}  // namespace
}  // namespace orv
