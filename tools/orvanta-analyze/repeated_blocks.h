#pragma once
// The blocks of a recording that repeat the block before them, from the list the program
// writes beside its raw file (recording/repeated_records.h). They are left out of the
// analysis, as the measurement left them out; the CSV marks their rows.
#include <cstdint>
#include <string>
#include <vector>

namespace orv::analyze {

class RepeatedBlocks {
 public:
  // Reads the list beside recording (record_count whole records). Without a list nothing is
  // marked and the outputs are those of a recording without one. notes receives the lines for
  // standard error (the repeats found, a list that cannot be read and is ignored, indices past
  // the end), each without the tool's name and line end.
  void load(const std::string& recording, int64_t record_count, std::vector<std::string>& notes);
  bool present() const { return present_; }
  bool is_repeat(int64_t block) const {
    return block >= 0 && block < static_cast<int64_t>(marks_.size()) &&
           marks_[static_cast<size_t>(block)] != 0;
  }
  // The repeated blocks within the recording, ascending.
  const std::vector<int64_t>& blocks() const { return blocks_; }

 private:
  bool present_ = false;
  std::vector<char> marks_;
  std::vector<int64_t> blocks_;
};

}  // namespace orv::analyze
