#include "recording/block_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "analysis/rounding.h"
#include "recording/recording_layout.h"
#include "recording/recording_source.h"
#include "shell/errors.h"
#include "shell/languages.h"
#include "shell/ui.h"

namespace orv {

namespace {

// Minimum number of records that must remain ahead of the position; otherwise replay restarts.
constexpr int64_t replay_margin = 10;

std::string folder_part(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int open_fd(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads exactly size bytes at offset; false on an error or a short read (errno 0 then).
bool read_all_at(int fd, uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pread(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = 0;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

std::string errno_text(int err) {
  return err ? std::strerror(err) : "unexpected end of file";
}

bool exists(const std::string& path) {
  struct stat sb;
  return ::stat(path.c_str(), &sb) == 0;
}

}  // namespace

// ---- record ----------------------------------------------------------------------------------

void encode_block_record(const SpecArray& samples_mv, BlockRecordBytes& out) {
  for (int32_t k = 0; k < block_record_ints; ++k) {
    uint32_t v =
        k < block_record_samples ? static_cast<uint32_t>(round_even_i32(samples_mv[k])) : 0;
    uint8_t* p = out.data() + 4 * k;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
}

void decode_block_record(const BlockRecordBytes& in, SpecArray& samples_mv) {
  // One pass over the samples, the rest of the array cleared; nothing is written twice.
  if constexpr (std::endian::native == std::endian::little) {
    for (int32_t k = 0; k < block_record_samples; ++k) {
      int32_t v;
      std::memcpy(&v, in.data() + 4 * k, sizeof v);
      samples_mv[k] = static_cast<double>(v);
    }
  } else {
    for (int32_t k = 0; k < block_record_samples; ++k) {
      const uint8_t* p = in.data() + 4 * k;
      uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
      samples_mv[k] = static_cast<double>(static_cast<int32_t>(v));
    }
  }
  std::fill(samples_mv.begin() + block_record_samples, samples_mv.end(), 0.0);
}

bool check_block_record(const BlockRecordBytes& in, std::string& why) {
  for (int32_t k = 0; k < block_record_ints; ++k) {
    const uint8_t* p = in.data() + 4 * k;
    const int32_t v =
        static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    if (k == block_record_samples) {
      if (v != 0) {
        why = "its terminating value is " + std::to_string(v) + ", not 0";
        return false;
      }
    } else if (v < -block_record_max_mv || v > block_record_max_mv) {
      why = "its sample " + std::to_string(k) + " is " + std::to_string(v) +
            " mV, outside the device's range of +-" + std::to_string(block_record_max_mv) + " mV";
      return false;
    }
  }
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// ---- MeasurementFiles
// --------------------------------------------------------------------------------

MeasurementFiles::~MeasurementFiles() {
  close_files();
}

bool MeasurementFiles::is_open() const {
  return fd_[tc] >= 0;
}

bool MeasurementFiles::create_files(const std::string& base, Notifier& notifier,
                                    const std::string& replayed) {
  close_files();
  if (!base.empty() && base != base_) {
    base_ = base;
    folder_ = folder_part(base);
    if (!folder_.empty()) {
      std::error_code ec;  // a folder that cannot be made shows up as a file that cannot be
      std::filesystem::create_directories(folder_, ec);
    }
  }

  bool ok = !base_.empty();
  // Truncating the recording being played would destroy it.
  raw_replayed_ = ok && !replayed.empty() && same_file(replayed, raw_path());
  raw_records_ = 0;
  // Only a file is truncated; a character device (/dev/null) is written as it is. A folder, a
  // FIFO (which would hold the start until someone reads it), a block device or a socket at a
  // file's path fails the start and is left alone.
  std::string in_the_way;
  for (Slot s : {tc, raw, gwd, txt}) {
    if (!ok || (s == raw && raw_replayed_)) continue;
    const std::string path = base_ + measurement_file_suffixes[s];
    struct stat sb;
    if (::stat(path.c_str(), &sb) != 0) continue;
    if (!S_ISREG(sb.st_mode) && !S_ISCHR(sb.st_mode)) {
      in_the_way = path + ": " + (S_ISDIR(sb.st_mode) ? "a folder" : "a FIFO, device or socket") +
                   " stands there, not a file\r";
      ok = false;
    } else if (s != txt && S_ISREG(sb.st_mode) && (sb.st_mode & 0222) == 0) {
      // Also for root, who could write it: the user made it read-only.
      in_the_way = path + ": the file is read-only and is left as it is\r";
      ok = false;
    }
  }
  // The list of repeated blocks is replaced with the raw file; what cannot be replaced there
  // (no writable regular file) would stand beside the new raw file as if it were its list.
  if (ok && !raw_replayed_) {
    const std::string list = repeated_records_path(raw_path());
    struct stat sb;
    if (::lstat(list.c_str(), &sb) == 0 &&
        (!S_ISREG(sb.st_mode) || (sb.st_mode & 0222) == 0 || ::access(list.c_str(), W_OK) != 0)) {
      in_the_way =
          list + ": " +
          (S_ISREG(sb.st_mode) ? std::string("a read-only file") : std::string("no file")) +
          " stands there, the list of the raw file's repeated blocks\r";
      ok = false;
    }
  }
  if (ok) {
    for (Slot s : {tc, raw, gwd}) {
      if (s == raw && raw_replayed_) continue;
      fd_[s] =
          open_fd(base_ + measurement_file_suffixes[s], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
      ok = ok && fd_[s] >= 0;
    }
    // The text file only has to be there: an existing one that cannot be written is accepted.
    const std::string text_path = base_ + measurement_file_suffixes[txt];
    struct stat sb;
    const bool read_only = ::stat(text_path.c_str(), &sb) == 0 && (sb.st_mode & 0222) == 0;
    if (!read_only) fd_[txt] = open_fd(text_path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd_[txt] < 0) fd_[txt] = open_fd(text_path, O_RDONLY);
    ok = ok && fd_[txt] >= 0;
  }
  if (ok) {
    if (!raw_replayed_) repeats_.begin(raw_path());
    return true;
  }
  for (int& fd : fd_) close_fd(fd);
  raw_replayed_ = false;

  if (!base.empty()) {
    base_ = base;
    folder_ = folder_part(base);
  }
  std::string body = in_the_way;
  for (Slot s : {tc, raw, gwd}) {
    std::string path = base_ + measurement_file_suffixes[s];
    if (in_the_way.empty() && !exists(path)) body = path + "\r";
  }
  if (!body.empty())
    notifier.message_box(MsgIcon::error, lang_text(LangRow::creation_error) + "\r" + body);
  return false;
}

bool MeasurementFiles::close_files() {
  for (Slot s : {tc, gwd, raw, txt}) close_fd(fd_[s]);
  raw_replayed_ = false;
  close_error_.clear();
  return repeats_.finish(close_error_);
}

void MeasurementFiles::append_raw(const SpecArray& samples_mv, bool repeat) {
  if (fd_[raw] < 0) throw IoError("Error writing raw file \"" + raw_path() + "\": file not open");
  encode_block_record(samples_mv, record_);
  if (!write_all(fd_[raw], record_.data(), record_.size())) {
    int err = errno;
    // A record cut short by a full disk would be read as part of a record that never was:
    // cut the file back to its last whole record.
    struct stat sb;
    if (::fstat(fd_[raw], &sb) == 0 && S_ISREG(sb.st_mode)) {
      (void)::ftruncate(fd_[raw], sb.st_size - sb.st_size % block_record_bytes);
    }
    const std::string what = "Error writing raw file \"" + raw_path() + "\": " + errno_text(err);
    if (err == ENOSPC || err == EFBIG || err == EDQUOT) throw RawFileFull(what);
    throw IoError(what);
  }
  if (repeat) repeats_.add(raw_records_);
  ++raw_records_;
}

void MeasurementFiles::delete_empty_files() {
  if (base_.empty()) return;
  for (const char* suffix : measurement_file_suffixes) {
    std::string path = base_ + suffix;
    struct stat sb;
    if (::lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size != 0) continue;
    if (::unlink(path.c_str()) != 0) {
      (void)close_files();
      ::unlink(path.c_str());
    }
  }
}

// ---- SimulationReplay
// ------------------------------------------------------------------------------

SimulationReplay::SimulationReplay() = default;

SimulationReplay::~SimulationReplay() {
  close_file();
}

bool SimulationReplay::is_open() const {
  return fd_ >= 0 || (foreign_ && foreign_->is_open());
}

int32_t SimulationReplay::sample_rate() const {
  return foreign_ && foreign_->is_open() ? foreign_->sample_rate() : 0;
}

bool SimulationReplay::open_file(const std::string& name, int32_t raw_rate_hz) {
  close_file();
  name_ = name;
  pos_ = 0;
  if (const RecordingLayout layout = layout_of_file(name); layout != RecordingLayout::floraw) {
    if (!foreign_) foreign_ = std::make_unique<RecordingSource>();
    const bool raw = layout == RecordingLayout::raw_int16 || layout == RecordingLayout::raw_float32;
    std::string error;
    return foreign_->open(name, {layout, raw ? raw_rate_hz : 0}, error);
  }
  fd_ = open_fd(name, O_RDWR);
  if (fd_ < 0) fd_ = open_fd(name, O_RDONLY);
  // A folder opens read-only on this platform; it is no recording.
  struct stat sb;
  if (fd_ >= 0 && (::fstat(fd_, &sb) != 0 || !S_ISREG(sb.st_mode))) close_fd(fd_);
  return fd_ >= 0;
}

void SimulationReplay::read_block(SpecArray& samples_mv) {
  if (foreign_ && foreign_->is_open()) {
    if (pos_ >= foreign_->block_count()) pos_ = 0;
    std::string error;
    if (!foreign_->read(pos_, samples_mv, error))
      throw IoError("Error reading simulation file \"" + name_ + "\" at block " +
                    std::to_string(pos_) + ": " + error);
    ++pos_;
    return;
  }
  // A failed read leaves an empty block; a good one is decoded over it (decode clears the rest).
  samples_mv.fill(0.0);
  if (fd_ < 0) throw IoError("Error reading simulation file \"" + name_ + "\": file not open");

  struct stat sb;
  if (::fstat(fd_, &sb) != 0) {
    int err = errno;
    throw IoError("Error reading simulation file \"" + name_ + "\": " + errno_text(err));
  }
  const int64_t count = static_cast<int64_t>(sb.st_size) / block_record_bytes;
  if (count - pos_ < replay_margin) pos_ = 0;
  if (count == 0) {
    throw IoError("Error reading simulation file \"" + name_ + "\": it holds no complete block (" +
                  std::to_string(sb.st_size) + " bytes)");
  }
  if (!read_all_at(fd_, buffer_.data(), buffer_.size(),
                   static_cast<off_t>(pos_) * block_record_bytes)) {
    int err = errno;
    throw IoError("Error reading simulation file \"" + name_ + "\" at block " +
                  std::to_string(pos_) + ": " + errno_text(err));
  }
  if (std::string why; !check_block_record(buffer_, why))
    throw FileRefused("Simulation file \"" + name_ + "\" block " + std::to_string(pos_) +
                      " is no block record: " + why);
  decode_block_record(buffer_, samples_mv);
  ++pos_;
}

void SimulationReplay::close_file() {
  close_fd(fd_);
  if (foreign_) foreign_->close();
}

}  // namespace orv
