#include "repeated_blocks.h"

#include "recording/repeated_records.h"

namespace orv::analyze {

void RepeatedBlocks::load(const std::string& recording, int64_t record_count,
                          std::vector<std::string>& notes) {
  *this = RepeatedBlocks{};
  RepeatedRecords list;
  std::string error;
  if (!read_repeated_records(recording, list, error)) {
    notes.push_back(error + "; it is ignored and every block is analysed");
    return;
  }
  if (!list.present) return;
  present_ = true;
  marks_.assign(static_cast<size_t>(record_count > 0 ? record_count : 0), 0);
  int64_t beyond = 0;
  for (const int64_t k : list.records) {
    if (k >= record_count) {
      ++beyond;
      continue;
    }
    marks_[static_cast<size_t>(k)] = 1;
    blocks_.push_back(k);
  }
  const std::string list_path = repeated_records_path(recording);
  notes.push_back(std::to_string(blocks_.size()) + " block" + (blocks_.size() == 1 ? "" : "s") +
                  " of \"" + recording + "\" repeat" + (blocks_.size() == 1 ? "s" : "") +
                  " the block before (the device sent none; listed in \"" + list_path +
                  "\"): left out of the analysis, marked in the CSV column \"repeat\"");
  if (beyond > 0)
    notes.push_back("\"" + list_path + "\" lists " + std::to_string(beyond) + " block" +
                    (beyond == 1 ? "" : "s") + " past the end of the recording; ignored");
}

}  // namespace orv::analyze
