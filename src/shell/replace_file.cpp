#include "shell/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace orv {

namespace fs = std::filesystem;

namespace {

// The path with its links followed (also a dangling one, whose target is then created).
std::string followed(const std::string& path) {
  fs::path p(path);
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

bool fail(const std::string& path, const std::string& why, std::string& error) {
  error = "cannot write " + path + ": " + why;
  return false;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool replace_file_contents(const std::string& path, std::string_view contents, std::string& error) {
  if (path.empty()) return fail(path, "no file name", error);
  const std::string target = followed(path);
  struct stat sb;
  int mode = -1;
  if (::stat(target.c_str(), &sb) == 0) {
    if (S_ISDIR(sb.st_mode)) return fail(path, "it is a folder, not a file", error);
    if (!S_ISREG(sb.st_mode))
      return fail(path, "it is a device, pipe or socket, not a file", error);
    if ((sb.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
      return fail(path, "the file is read-only; it is left as it is", error);
    mode = static_cast<int>(sb.st_mode & 07777);
  } else if (errno != ENOENT) {
    return fail(path, std::strerror(errno), error);
  }

  static std::atomic<unsigned> counter{0};
  const fs::path t(target);
  const std::string stem = (t.parent_path() / ("." + t.filename().string() + ".")).string();
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) return fail(path, std::strerror(errno), error);
  if (mode >= 0) (void)::fchmod(fd, static_cast<mode_t>(mode));  // keep the replaced file's mode
  bool ok = write_all(fd, contents) && ::fsync(fd) == 0;
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(path, std::strerror(e ? e : EIO), error);
  }
  return true;
}

bool read_regular_file(const std::string& path, size_t max_bytes, std::string& contents,
                       std::string& error) {
  struct stat sb;
  if (::stat(path.c_str(), &sb) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(sb.st_mode)) {
    error = "cannot read " + path + ": " +
            (S_ISDIR(sb.st_mode) ? "it is a folder, not a file"
                                 : "it is a device, pipe or socket, not a file");
    return false;
  }
  if (static_cast<uint64_t>(sb.st_size) > max_bytes) {
    error = "cannot read " + path + ": the file is larger than " +
            std::to_string(max_bytes / 1024) + " KiB";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  contents.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    contents.append(buf, static_cast<size_t>(n));
    if (contents.size() > max_bytes) {
      error = "cannot read " + path + ": the file is too large";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace orv
