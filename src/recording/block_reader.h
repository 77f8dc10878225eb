#pragma once
// Reads a recording of block records (see block_files.h) in file order, record by record, for
// offline analysis. Unlike the simulation input there is no replay rule: record i is record i.
#include <cstdint>
#include <string>

#include "analysis/spec_array.h"
#include "recording/block_files.h"

namespace orv {

class BlockFileReader {
 public:
  BlockFileReader() = default;
  ~BlockFileReader();
  BlockFileReader(const BlockFileReader&) = delete;
  BlockFileReader& operator=(const BlockFileReader&) = delete;

  // Opens path and counts its whole records. False with a one-line reason in error when the
  // file cannot be opened, is no regular file, holds no whole record or its first record is
  // no block record (check_block_record).
  bool open(const std::string& path, std::string& error);
  void close();
  bool is_open() const { return fd_ >= 0; }

  int64_t record_count() const { return count_; }
  // The file ends in a record that was cut short (it is never read).
  bool has_partial_record() const { return partial_bytes_ != 0; }
  int64_t partial_bytes() const { return partial_bytes_; }
  const std::string& path() const { return path_; }

  // Clears samples_mv and fills 0..4095 with record index. False with a reason in error when
  // the index is outside 0..record_count()-1, the read fails or the record is no block record.
  bool read(int64_t index, SpecArray& samples_mv, std::string& error);

 private:
  // Reads record index into buffer_ and checks it.
  bool read_record(int64_t index, std::string& error);
  std::string path_;
  int fd_ = -1;
  int64_t count_ = 0;
  int64_t partial_bytes_ = 0;
  BlockRecordBytes buffer_{};
};

}  // namespace orv
