#include "recording/block_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recording/byte_source.h"

namespace orv {

BlockFileReader::~BlockFileReader() {
  close();
}

void BlockFileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  count_ = 0;
  partial_bytes_ = 0;
}

bool BlockFileReader::open(const std::string& path, std::string& error) {
  close();
  path_ = path;
  uint64_t file_size = 0;
  const int fd = open_recording_file(path, file_size, error);
  if (fd < 0) return false;
  const int64_t size = static_cast<int64_t>(file_size);
  if (size < block_record_bytes) {
    ::close(fd);
    error = "\"" + path + "\" holds no complete block (" + std::to_string(size) +
            " bytes; a block record has " + std::to_string(block_record_bytes) + ")";
    return false;
  }
  fd_ = fd;
  count_ = size / block_record_bytes;
  partial_bytes_ = size % block_record_bytes;
  // A file of random bytes is refused before anything of it is analysed.
  if (!read_record(0, error)) {
    close();
    return false;
  }
  return true;
}

bool BlockFileReader::read(int64_t index, SpecArray& samples_mv, std::string& error) {
  if (fd_ < 0) {
    samples_mv.fill(0.0);
    error = "No recording is open";
    return false;
  }
  if (index < 0 || index >= count_) {
    samples_mv.fill(0.0);
    error = "Block " + std::to_string(index) + " is outside \"" + path_ + "\" (" +
            std::to_string(count_) + " blocks)";
    return false;
  }
  if (!read_record(index, error)) {
    samples_mv.fill(0.0);
    return false;
  }
  decode_block_record(buffer_, samples_mv);
  return true;
}

bool BlockFileReader::read_record(int64_t index, std::string& error) {
  size_t done = 0;
  off_t offset = static_cast<off_t>(index) * block_record_bytes;
  while (done < buffer_.size()) {
    ssize_t n = ::pread(fd_, buffer_.data() + done, buffer_.size() - done,
                        offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "Error reading block " + std::to_string(index) + " of \"" + path_ +
              "\": " + (n < 0 ? std::strerror(errno) : "unexpected end of file");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  std::string why;
  if (!check_block_record(buffer_, why)) {
    error = "Block " + std::to_string(index) + " of \"" + path_ + "\" is no block record: " + why;
    return false;
  }
  return true;
}

}  // namespace orv
