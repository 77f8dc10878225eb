#include "shell/output_file.h"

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

std::string display(const std::string& path) {
  return path.empty() ? std::string("standard output") : "\"" + path + "\"";
}

}  // namespace

std::string link_target(const std::string& path) {
  // Followed by hand: stat() cannot follow a dangling link.
  std::error_code ec;
  fs::path p = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p.string();
}

OutputFile::~OutputFile() {
  if (stream_ && stream_ != stdout) std::fclose(stream_);
  remove_temporary();
}

bool OutputFile::refuse(const std::string& why, std::string& error) {
  reason_ = why;
  error = "cannot write " + display_name_ + ": " + why;
  return false;
}

bool OutputFile::open(const std::string& path, std::string& error, Access access) {
  path_ = path;
  display_name_ = display(path);
  if (path.empty()) {
    stream_ = stdout;
  } else {
    target_ = link_target(path);
    struct stat sb;
    if (::stat(target_.c_str(), &sb) != 0) {
      if (errno != ENOENT) return refuse(std::strerror(errno), error);
      if (!open_temporary(-1, error)) return false;
    } else if (S_ISREG(sb.st_mode)) {
      if ((sb.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0)
        return refuse("the file is read-only; it is left as it is", error);
      if (!open_temporary(static_cast<int>(sb.st_mode & 07777), error)) return false;
    } else if (S_ISDIR(sb.st_mode)) {
      return refuse("it is a folder, not a file", error);
    } else if ((S_ISCHR(sb.st_mode) || S_ISFIFO(sb.st_mode)) && access == Access::file_only) {
      return refuse("it is a device, pipe or socket, not a file", error);
    } else if (S_ISCHR(sb.st_mode) || S_ISFIFO(sb.st_mode)) {
      if (!open_stream(error, access)) return false;
    } else {
      return refuse("it is a device or socket, not a file", error);
    }
  }
  // A write of no bytes reaches the driver: /dev/full refuses it; files, pipes and terminals
  // take it without a trace.
  if (::write(::fileno(stream_), "", 0) < 0) {
    refuse(std::strerror(errno), error);
    discard("");
    return false;
  }
  return true;
}

bool OutputFile::open_stream(std::string& error, Access access) {
  // O_NONBLOCK only for the open: a FIFO nobody reads fails with ENXIO instead of waiting.
  // Neither created nor truncated: a device or pipe is written as it is.
  int fd;
  do {
    fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return refuse(errno == ENXIO ? std::string("no process reads from it") : std::strerror(errno),
                  error);
  if (access == Access::seekable && ::lseek(fd, 0, SEEK_CUR) < 0) {
    ::close(fd);
    return refuse(
        "it is a pipe or terminal; this output is finished by going back to its start, "
        "so it needs a file",
        error);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  stream_ = ::fdopen(fd, "w");
  if (!stream_) {
    refuse(std::strerror(errno), error);
    ::close(fd);
    return false;
  }
  return true;
}

bool OutputFile::open_temporary(int existing_mode, std::string& error) {
  static std::atomic<unsigned> counter{0};
  const fs::path target(target_);
  const std::string stem =
      (target.parent_path() / ("." + target.filename().string() + ".")).string();
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp_ = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    const int e = errno;
    temp_.clear();
    return refuse(std::strerror(e), error);
  }
  // The replacement keeps the permissions of the file it replaces.
  if (existing_mode >= 0) (void)::fchmod(fd, static_cast<mode_t>(existing_mode));
  stream_ = ::fdopen(fd, "w");
  if (!stream_) {
    refuse(std::strerror(errno), error);
    ::close(fd);
    remove_temporary();
    return false;
  }
  return true;
}

bool OutputFile::write_now(const std::string& text, std::string& error) {
  written_ = true;
  if (std::fputs(text.c_str(), stream_) < 0 || std::fflush(stream_) != 0)
    return refuse(std::strerror(errno), error);
  return true;
}

bool OutputFile::finish(std::string& error) {
  if (!stream_) return true;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    refuse(std::strerror(errno ? errno : EIO), error);
    discard(error);
    return false;
  }
  const bool closed = stream_ == stdout || std::fclose(stream_) == 0;
  const int e = errno;
  stream_ = nullptr;
  if (!closed) {
    remove_temporary();
    return refuse(std::strerror(e), error);
  }
  if (!temp_.empty()) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      refuse(std::strerror(errno), error);
      remove_temporary();
      return false;
    }
    temp_.clear();
  }
  return true;
}

void OutputFile::discard(const std::string& reason) {
  if (!stream_) return;
  if (temp_.empty() && written_ && !reason.empty()) {
    std::fprintf(stream_, "# analysis incomplete: %s\n", reason.c_str());
    std::fflush(stream_);
  }
  if (stream_ != stdout) std::fclose(stream_);
  stream_ = nullptr;
  remove_temporary();
}

void OutputFile::remove_temporary() {
  if (temp_.empty()) return;
  ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace orv
