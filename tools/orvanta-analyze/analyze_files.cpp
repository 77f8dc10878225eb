#include "analyze_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "recording/block_files.h"

namespace orv::analyze {

namespace fs = std::filesystem;

namespace {

std::string identity_of(const struct stat& sb) {
  return std::to_string(static_cast<unsigned long long>(sb.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(sb.st_ino));
}

// stat() of what the output writes to (standard output for an empty path).
bool stat_output(const std::string& path, struct stat& sb) {
  return path.empty() ? ::fstat(STDOUT_FILENO, &sb) == 0 : ::stat(path.c_str(), &sb) == 0;
}

std::string display(const std::string& path) {
  return path.empty() ? std::string("standard output") : "\"" + path + "\"";
}

}  // namespace

std::string output_identity(const std::string& path) {
  struct stat sb;
  if (stat_output(path, sb)) return identity_of(sb);
  if (path.empty()) return "standard output";
  // Not there yet: follow a dangling chain of links by hand (stat cannot), then resolve the
  // folders, so "x", "./x" and a link to x name one file.
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) p = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path resolved = fs::weakly_canonical(p, ec);
  return (ec ? p : resolved).lexically_normal().string();
}

bool check_outputs(const std::string& recording, const std::string& csv_path,
                   const std::string& summary_path, std::string& error) {
  for (const std::string* out : {&csv_path, &summary_path})
    if (!out->empty() && same_file(*out, recording)) {
      error = "will not overwrite the recording \"" + recording + "\" with output";
      return false;
    }
  if (summary_path.empty()) return true;
  struct stat sb;
  const bool shared_device = stat_output(summary_path, sb) && S_ISCHR(sb.st_mode);
  if (!shared_device && output_identity(csv_path) == output_identity(summary_path)) {
    error = "the CSV (" + display(csv_path) + ") and the summary (" + display(summary_path) +
            ") would be written to the same file";
    return false;
  }
  return true;
}

bool check_extra_output(const char* what, const std::string& recording, const std::string& path,
                        std::initializer_list<const std::string*> others, std::string& error) {
  if (path.empty()) return true;
  if (same_file(path, recording)) {
    error = "will not overwrite the recording \"" + recording + "\" with output";
    return false;
  }
  struct stat sb;
  if (::stat(path.c_str(), &sb) == 0 && S_ISCHR(sb.st_mode)) return true;
  const std::string id = output_identity(path);
  for (const std::string* other : others) {
    if (other && output_identity(*other) == id) {
      error = std::string(what) + " (\"" + path + "\") and " + display(*other) +
              " would be written to the same file";
      return false;
    }
  }
  return true;
}

OutputFile::~OutputFile() {
  if (stream_ && stream_ != stdout) std::fclose(stream_);
}

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
  display_name_ = display(path);
  if (path.empty()) {
    stream_ = stdout;
  } else {
    // O_NONBLOCK only for the open: a FIFO nobody reads fails with ENXIO instead of waiting.
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      error = "cannot write " + display_name_ + ": " +
              (errno == ENXIO ? std::string("no process reads from it") : std::strerror(errno));
      return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    stream_ = ::fdopen(fd, "w");
    if (!stream_) {
      error = "cannot write " + display_name_ + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
  }
  struct stat sb;
  regular_ = !path.empty() && ::fstat(::fileno(stream_), &sb) == 0 && S_ISREG(sb.st_mode);
  if (regular_) {
    dev_ = sb.st_dev;
    ino_ = sb.st_ino;
  }
  // A write of no bytes reaches the driver: /dev/full refuses it; files, pipes and terminals
  // take it without a trace.
  if (::write(::fileno(stream_), "", 0) < 0) {
    error = "cannot write " + display_name_ + ": " + std::strerror(errno);
    discard("");
    return false;
  }
  return true;
}

bool OutputFile::write_now(const std::string& text, std::string& error) {
  written_ = true;
  if (std::fputs(text.c_str(), stream_) < 0 || std::fflush(stream_) != 0) {
    error = "cannot write " + display_name_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool OutputFile::finish(std::string& error) {
  if (!stream_) return true;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    error = "cannot write " + display_name_ + ": " + std::strerror(errno ? errno : EIO);
    discard(error);
    return false;
  }
  if (stream_ != stdout && std::fclose(stream_) != 0) {
    error = "cannot write " + display_name_ + ": " + std::strerror(errno);
    stream_ = nullptr;
    remove_file();
    return false;
  }
  stream_ = nullptr;
  return true;
}

void OutputFile::discard(const std::string& reason) {
  if (!stream_) return;
  if (regular_) {
    std::fclose(stream_);
    stream_ = nullptr;
    remove_file();
    return;
  }
  if (written_) {
    std::fprintf(stream_, "# analysis incomplete: %s\n", reason.c_str());
    std::fflush(stream_);
  }
  if (stream_ != stdout) std::fclose(stream_);
  stream_ = nullptr;
}

void OutputFile::remove_file() {
  if (!regular_) return;
  // Only the file opened at the start: removed by name, or emptied when the name is a link.
  struct stat named;
  auto is_mine = [&] { return named.st_dev == dev_ && named.st_ino == ino_; };
  if (::lstat(path_.c_str(), &named) == 0 && S_ISREG(named.st_mode) && is_mine()) {
    ::unlink(path_.c_str());
  } else if (::stat(path_.c_str(), &named) == 0 && is_mine() && ::truncate(path_.c_str(), 0) != 0) {
    std::fprintf(stderr, "orvanta-analyze: cannot empty %s: %s\n", display_name_.c_str(),
                 std::strerror(errno));
  }
}

}  // namespace orv::analyze
