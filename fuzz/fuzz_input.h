#pragma once
// Helpers shared by the fuzz targets: reading parameters off the front of the input and a
// scratch file per process for the code that only reads from files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orv::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next byte (0 once the input is used up).
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  // A value in lo..hi taken from the next two bytes.
  int32_t in_range(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(u16() % static_cast<uint32_t>(hi - lo + 1));
  }
  const uint8_t* rest() const { return data_ + pos_; }
  size_t rest_size() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A file named after the target and the process, removed at exit. In /dev/shm where there is
// one: the settings store syncs what it writes, which costs nothing there.
class ScratchFile {
 public:
  explicit ScratchFile(const char* target)
      : path_(std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
              "/orvanta-fuzz-" + target + "-" + std::to_string(::getpid())) {}
  ~ScratchFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }
  // Replaces the file's content.
  void write(const void* data, size_t size) const {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }

 private:
  std::string path_;
};

}  // namespace orv::fuzz
