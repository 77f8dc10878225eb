#include "recording/repeated_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

namespace orv {

namespace {

// A list of every record of the largest raw file (2^31 records of 11 characters) is far
// below this; anything larger is no list.
constexpr int64_t max_list_bytes = int64_t{64} << 20;

std::string file_name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What stands at a path that is no regular file, in words.
std::string kind_of(const struct stat& sb) {
  if (S_ISDIR(sb.st_mode)) return "a folder";
  if (S_ISLNK(sb.st_mode)) return "a link";
  if (S_ISFIFO(sb.st_mode)) return "a FIFO";
  if (S_ISCHR(sb.st_mode) || S_ISBLK(sb.st_mode)) return "a device";
  return "no regular file";
}

}  // namespace

std::string repeated_records_path(const std::string& raw_path) {
  return raw_path + repeated_records_suffix;
}

bool read_repeated_records(const std::string& raw_path, RepeatedRecords& out, std::string& error) {
  out = RepeatedRecords{};
  const std::string path = repeated_records_path(raw_path);
  struct stat sb;
  if (::stat(path.c_str(), &sb) != 0) {
    if (errno == ENOENT) return true;
    error = "cannot read \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  out.present = true;
  if (!S_ISREG(sb.st_mode)) {
    error = "\"" + path + "\" is " + kind_of(sb) + ", not a list of repeated blocks";
    return false;
  }
  if (sb.st_size > max_list_bytes) {
    error = "\"" + path + "\" is too large for a list of repeated blocks";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  size_t line_number = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    ++line_number;
    size_t last = end;
    if (last > pos && text[last - 1] == '\r') --last;  // written or edited elsewhere
    const char* first = text.data() + pos;
    const char* stop = text.data() + last;
    if (first != stop && *first != '#') {
      int64_t index = -1;
      const auto [ptr, ec] = std::from_chars(first, stop, index);
      if (ec != std::errc() || ptr != stop || index < 0) {
        error = "\"" + path + "\" line " + std::to_string(line_number) +
                " is not the number of a block";
        out.records.clear();
        return false;
      }
      out.records.push_back(index);
    }
    pos = end + 1;
  }
  std::sort(out.records.begin(), out.records.end());
  out.records.erase(std::unique(out.records.begin(), out.records.end()), out.records.end());
  return true;
}

RepeatedRecordsWriter::~RepeatedRecordsWriter() {
  drop_temporary();
}

void RepeatedRecordsWriter::begin(const std::string& raw_path) {
  drop_temporary();
  path_ = repeated_records_path(raw_path);
  temp_ = folder_of(path_) + "." + file_name_of(path_) + ".part";
  header_ = "# blocks of " + file_name_of(raw_path) +
            " that repeat the block before them (the device sent none); first block 0\n";
  count_ = 0;
  failure_.clear();
  struct stat sb;
  if (::lstat(path_.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) ::unlink(path_.c_str());
}

void RepeatedRecordsWriter::add(int64_t index) {
  if (!active()) return;
  ++count_;
  if (!failure_.empty()) return;
  if (fd_ < 0) {
    do {
      fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0 || !write_all(fd_, header_.data(), header_.size())) {
      failure_ = std::strerror(errno);
      return;
    }
  }
  char line[24];
  const auto [end, ec] = std::to_chars(line, line + sizeof line - 1, index);
  *end = '\n';
  if (ec != std::errc() || !write_all(fd_, line, static_cast<size_t>(end + 1 - line))) {
    failure_ = std::strerror(errno);
  }
}

bool RepeatedRecordsWriter::finish(std::string& error) {
  if (!active()) return true;
  const std::string path = path_;
  path_.clear();
  if (fd_ < 0 && failure_.empty()) return true;  // no record repeated
  if (fd_ >= 0 && ::close(fd_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  fd_ = -1;
  struct stat sb;
  if (failure_.empty() && ::lstat(path.c_str(), &sb) == 0 && !S_ISREG(sb.st_mode))
    failure_ = kind_of(sb) + " stands there and is left as it is";
  if (failure_.empty() && ::rename(temp_.c_str(), path.c_str()) != 0)
    failure_ = std::strerror(errno);
  if (failure_.empty()) return true;
  error = "the list of the " + std::to_string(count_) +
          " repeated blocks could not be written to \"" + path + "\": " + failure_;
  drop_temporary();
  return false;
}

void RepeatedRecordsWriter::drop_temporary() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

}  // namespace orv
