#include "recording/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv {

int open_recording_file(const std::string& path, uint64_t& size_bytes, std::string& error) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = "Cannot open \"" + path + "\": " + std::strerror(errno);
    return -1;
  }
  struct stat sb;
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    error = "\"" + path + "\" is not a recording file";
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size_bytes = static_cast<uint64_t>(sb.st_size);
  return fd;
}

bool MemoryBytes::read_at(uint64_t offset, void* out, size_t n) {
  if (offset > size_ || n > size_ - offset) return false;
  if (n) std::memcpy(out, data_ + offset, n);
  return true;
}

FileBytes::~FileBytes() {
  close();
}

void FileBytes::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

bool FileBytes::open(const std::string& path, std::string& error) {
  close();
  uint64_t size = 0;
  const int fd = open_recording_file(path, size, error);
  if (fd < 0) return false;
  fd_ = fd;
  size_ = size;
  return true;
}

bool FileBytes::read_at(uint64_t offset, void* out, size_t n) {
  if (fd_ < 0 || offset > size_ || n > size_ - offset) {
    read_error_ = "unexpected end of file";
    return false;
  }
  auto* p = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      read_error_ = got < 0 ? std::strerror(errno) : "unexpected end of file";
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace orv
