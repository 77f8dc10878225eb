#pragma once
// The block files of a measurement: the output files written while a measurement runs
// (MeasurementFiles) and the recording a measurement without a device replays (SimulationReplay).
//
// Both use one record: 4097 signed 32-bit integers, little-endian on disk whatever the host,
// 16388 bytes, no header. Elements 0..2047 hold the in-phase part I, 2048..4095 the quadrature
// part Q of a block's 2048 complex samples in whole mV; element 4096 is 0 when written and
// ignored when read. A file is a plain sequence of records; only whole records are read.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/spec_array.h"
#include "recording/repeated_records.h"
#include "shell/errors.h"

namespace orv {

class Notifier;
class RecordingSource;

constexpr int32_t block_record_ints = 4097;
constexpr int32_t block_record_bytes = block_record_ints * 4;  // 16388
constexpr int32_t block_record_samples = 4096;                 // I then Q of 2048 samples

using BlockRecordBytes = std::array<uint8_t, block_record_bytes>;

// samples_mv[0..4095] rounded to whole mV (halves to even) into a record; element 4096 := 0.
void encode_block_record(const SpecArray& samples_mv, BlockRecordBytes& out);
// Clears all of samples_mv and fills 0..4095 from the record.
void decode_block_record(const BlockRecordBytes& in, SpecArray& samples_mv);

// The device's range of a sample, in mV (a count of +-32768 is +-2500 mV).
constexpr int32_t block_record_max_mv = 2500;
// Whether the bytes are a block record: every sample within +-block_record_max_mv and the
// terminating element 0. False with the reason (the first value that is not) otherwise, so a
// file that merely has the size of records is not played as one.
bool check_block_record(const BlockRecordBytes& in, std::string& why);

// True when both names reach the same existing file (links and relative names included).
// Lets a start notice that the recording it replays is the raw file it is about to truncate.
bool same_file(const std::string& a, const std::string& b);

// The raw file cannot grow: the disk or the user's quota is full, or the file has reached the
// largest size allowed. The file then still ends on its last whole record.
class RawFileFull : public IoError {
 public:
  using IoError::IoError;
};

// Suffixes of the four measurement files, appended to the base name ("…/lastmess.dat").
inline constexpr const char* measurement_file_suffixes[4] = {"tc", "raw", "gwd", "txt"};

// The measurement output files: base + "raw" receives one record per block while "rawsave" is
// on; base + "tc", "gwd" and "txt" are created empty at every start and stay empty. Records
// that repeat the block before them (the device sent none) are listed beside the raw file
// (repeated_records.h).
class MeasurementFiles {
 public:
  MeasurementFiles() = default;
  ~MeasurementFiles();
  MeasurementFiles(const MeasurementFiles&) = delete;
  MeasurementFiles& operator=(const MeasurementFiles&) = delete;

  // Closes the four files, then creates (truncates) them under base (an empty base keeps the
  // stored one). Missing folders are created. On failure shows "Error creation file" + "\r" +
  // the missing file through notifier and returns false. A folder, FIFO, block device or
  // socket at one of the paths is left alone and fails the creation; a character device
  // (/dev/null) is written as it is. So does anything but a writable regular file at the path
  // of the raw file's list of repeated blocks (a regular one is removed with the raw file).
  //
  // replayed names the recording the measurement plays (empty: none). When it is the raw file
  // itself, that recording is never overwritten: the raw file (and its list of repeated
  // blocks) stays as it is and is not opened for writing (raw_is_replayed()).
  bool create_files(const std::string& base, Notifier& notifier,
                    const std::string& replayed = std::string());
  // Closes the four files and puts the list of repeated blocks in place. False with a one-line
  // reason (close_error()) when that list could not be written; the raw file is complete.
  bool close_files();
  const std::string& close_error() const { return close_error_; }
  // Appends samples_mv[0..4095] as one record to the raw file; `repeat` says it is a copy of
  // the block before it, which puts its index on the list. Throws IoError when the raw file is
  // not open or the write fails; RawFileFull when there is no room for the record. A record
  // that could not be written whole is cut off again.
  void append_raw(const SpecArray& samples_mv, bool repeat = false);
  // Removes those of the four measurement files of the base name that exist and are empty.
  // Nothing else in their folder is touched (it is the settings folder and may be shared).
  void delete_empty_files();

  const std::string& base_name() const { return base_; }
  const std::string& folder() const { return folder_; }
  std::string raw_path() const { return base_ + "raw"; }
  // The files of a measurement are open (from a successful create_files to close_files).
  bool is_open() const;
  // The measurement replays the raw file itself, so nothing is recorded into it.
  bool raw_is_replayed() const { return raw_replayed_; }
  // Records written to the raw file since it was created.
  int64_t raw_records() const { return raw_records_; }

 private:
  enum Slot { tc = 0, raw = 1, gwd = 2, txt = 3 };
  bool raw_replayed_ = false;
  std::string base_;
  std::string folder_;
  int fd_[4] = {-1, -1, -1, -1};
  int64_t raw_records_ = 0;
  RepeatedRecordsWriter repeats_;
  std::string close_error_;
  BlockRecordBytes record_{};
};

// The simulation input: a file of block records replayed in a cycle, or a WAV or raw I/Q
// recording (RecordingSource) replayed in a cycle at its own sample rate.
class SimulationReplay {
 public:
  SimulationReplay();
  ~SimulationReplay();
  SimulationReplay(const SimulationReplay&) = delete;
  SimulationReplay& operator=(const SimulationReplay&) = delete;

  // Opens name for reading. Block records: read-write first, read-only when that fails; true
  // when open, an empty file opens too (its first read throws). A WAV (known by its content)
  // or raw I/Q file (by its extension; played at raw_rate_hz): true when RecordingSource
  // takes it.
  bool open_file(const std::string& name, int32_t raw_rate_hz = 0);
  // Clears samples_mv and fills 0..4095 from the next record. When fewer than ten whole
  // records remain after the current position, playing restarts at record 0 (so the last up
  // to nine records are never played and a file of fewer than ten plays record 0 every
  // time); a WAV or raw file plays all its blocks, then from its first again. Throws IoError
  // when the file is not open, holds no whole record, a read fails or the block is no block
  // record (check_block_record; FileRefused).
  void read_block(SpecArray& samples_mv);
  void close_file();

  bool is_open() const;
  const std::string& file_name() const { return name_; }
  // Record the next read_block starts from (before the replay rule is applied).
  int64_t position() const { return pos_; }
  // The rate the open WAV or raw recording plays at; 0 for block records (the measurement's
  // own rate applies).
  int32_t sample_rate() const;

 private:
  std::string name_;
  int fd_ = -1;
  int64_t pos_ = 0;
  BlockRecordBytes buffer_{};
  std::unique_ptr<RecordingSource> foreign_;  // open while a WAV or raw file plays
};

}  // namespace orv
