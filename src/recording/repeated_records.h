#pragma once
// Which records of a raw file repeat the block before them. A block the device did not deliver
// is still written to the raw file, as a copy of the last good block, so that the file keeps
// one record per block time; the record itself has no room for a mark. Its index goes into a
// small text file beside the raw file instead: the raw file's name + ".repeats"
// ("lastmess.datraw.repeats").
//
// The list is plain text: a first line starting with '#' that says what the file is, then one
// zero-based record index per line, decimal, ascending, each line ending in "\n". A reader skips
// empty lines and lines starting with '#'. There is no list when no record repeats.
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

inline constexpr const char* repeated_records_suffix = ".repeats";

// The list beside the raw file raw_path.
std::string repeated_records_path(const std::string& raw_path);

// What reading the list beside a raw file found.
struct RepeatedRecords {
  bool present = false;          // a list stands beside the raw file
  std::vector<int64_t> records;  // its indices, ascending, each once
};

// Reads the list beside raw_path. No list is no error (present stays false). False with a
// one-line reason when something stands there that is no such list: not a regular file, larger
// than any list can be, or a line that is not a record index.
bool read_repeated_records(const std::string& raw_path, RepeatedRecords& out, std::string& error);

// Writes the list of a raw file while it is being recorded. The list is written to a
// temporary file in the same folder and put in place when the raw file is closed, so a list
// beside a raw file is always complete. Nothing is allocated per block: the names are made at
// begin() and the temporary file is opened at the first repeated record.
class RepeatedRecordsWriter {
 public:
  RepeatedRecordsWriter() = default;
  ~RepeatedRecordsWriter();
  RepeatedRecordsWriter(const RepeatedRecordsWriter&) = delete;
  RepeatedRecordsWriter& operator=(const RepeatedRecordsWriter&) = delete;

  // A new raw file is started at raw_path: the list an earlier recording left there (a regular
  // file) no longer fits it and is removed; anything else standing there is left alone.
  void begin(const std::string& raw_path);
  // Record `index` of the raw file repeats the block before it.
  void add(int64_t index);
  // The raw file is closed: a list with records is put in place. False with a one-line
  // reason when that failed (the raw file is complete either way). Without records, or when
  // nothing was begun, there is nothing to do.
  bool finish(std::string& error);
  bool active() const { return !path_.empty(); }

 private:
  void drop_temporary();

  std::string path_, temp_, header_;
  int fd_ = -1;
  int64_t count_ = 0;
  std::string failure_;  // the first write that failed, told at finish()
};

}  // namespace orv
