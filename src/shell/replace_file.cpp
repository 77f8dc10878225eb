/*
 * Replaces a whole file through an OutputFile and reads a whole regular file up to a size limit,
 * both reporting failure as false with one line that names the path. Writing runs open, write,
 * flush, sync and finish in that order, and the target changes only in the last step.
 */
#include "shell/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "shell/output_file.h"

namespace orv {

namespace fs = std::filesystem;

bool replace_file_contents(const std::string& path, std::string_view contents, std::string& error) {
  const auto failed = [&](const std::string& why) {
    error = "cannot write " + path + ": " + why;
    return false;
  };
  if (path.empty()) return failed("no file name");
  OutputFile out;
  // OutputFile's own messages are dropped; reason() gives the cause without the file's name, which
  // failed() puts in front.
  std::string ignored;
  if (!out.open(path, ignored, OutputFile::Access::file_only)) return failed(out.reason());
  // On the disk before it replaces the old file: a crash leaves the old or the new, whole.
  if (std::fwrite(contents.data(), 1, contents.size(), out.stream()) != contents.size() ||
      std::fflush(out.stream()) != 0 || ::fsync(::fileno(out.stream())) != 0) {
    // Taken before discard(), whose own system calls may change errno.
    const std::string why = std::strerror(errno ? errno : EIO);
    out.discard("");
    return failed(why);
  }
  if (!out.finish(ignored)) return failed(out.reason());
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
  // O_NONBLOCK keeps the open from waiting if a FIFO has taken the path since the check above.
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
    // The size is checked again because the file may grow while it is read. Exactly max_bytes is
    // still accepted.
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
