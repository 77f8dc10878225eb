#pragma once
// Random access to the bytes of a file or of memory, for the readers of foreign recordings:
// the WAV header parser reads through it, so the fuzz target and the tests hand it memory.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly n bytes at offset; false when they are not all there or the read fails.
  virtual bool read_at(uint64_t offset, void* out, size_t n) = 0;
};

class MemoryBytes : public ByteSource {
 public:
  MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read_at(uint64_t offset, void* out, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// Opens a recording read-only: its descriptor, and its size in size_bytes; -1 with a one-line
// reason for a file that cannot be opened or is no regular file. A FIFO is opened without
// waiting for a writer and then refused (the type is checked on the open descriptor, so
// nothing can be swapped in between).
int open_recording_file(const std::string& path, uint64_t& size_bytes, std::string& error);

// A regular file opened read-only. A FIFO or device is refused at open (it could block or
// never end).
class FileBytes : public ByteSource {
 public:
  FileBytes() = default;
  ~FileBytes() override;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // False with a one-line reason naming the file.
  bool open(const std::string& path, std::string& error);
  void close();
  bool is_open() const { return fd_ >= 0; }
  uint64_t size() const override { return size_; }
  bool read_at(uint64_t offset, void* out, size_t n) override;
  // The reason of the last failed read_at.
  const std::string& read_error() const { return read_error_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string read_error_;
};

}  // namespace orv
