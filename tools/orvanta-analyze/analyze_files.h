#pragma once
// The output files of orvanta-analyze. They are checked and opened before the analysis starts,
// so a bad output fails at once instead of after the whole recording; when the analysis stops
// half way, what was written is removed (or, on a stream, marked) so it cannot pass for a
// complete result.
#include <cstdio>
#include <initializer_list>
#include <string>

namespace orv::analyze {

// What a path writes to: "dev:inode" of the file it reaches when that exists, otherwise the
// absolute path with every link resolved. An empty path stands for standard output.
std::string output_identity(const std::string& path);

// False with a reason when an output reaches the recording or both outputs reach the same
// file (names, links and standard output included). Several outputs may share a character
// device such as /dev/null or a terminal: nothing is lost there.
bool check_outputs(const std::string& recording, const std::string& csv_path,
                   const std::string& summary_path, std::string& error);

// False with a reason when a further output (`what`, e.g. "the picture") at `path` would reach
// the recording or one of the others (null entries are skipped; empty paths stand for
// standard output). An empty path is no output; a character device may be shared.
bool check_extra_output(const char* what, const std::string& recording, const std::string& path,
                        std::initializer_list<const std::string*> others, std::string& error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens path for writing (created or truncated; empty: standard output) and checks that it
  // takes data: a device that refuses every write (/dev/full) or a FIFO without a reader
  // fails here. False with a one-line reason.
  bool open(const std::string& path, std::string& error);
  std::FILE* stream() const { return stream_; }
  // Writes text and flushes it, so a full disk shows now. False with a reason.
  bool write_now(const std::string& text, std::string& error);
  // Flushes and closes; false with a reason when anything written was lost (the output is
  // then discarded).
  bool finish(std::string& error);
  // The result is incomplete: a regular file this object created or truncated is removed
  // (emptied when the name is a link to it); a stream gets a last line "# analysis incomplete:
  // " + reason.
  void discard(const std::string& reason);
  const std::string& name() const { return display_name_; }

 private:
  void remove_file();

  std::string path_, display_name_;
  unsigned long long dev_ = 0, ino_ = 0;
  std::FILE* stream_ = nullptr;
  bool regular_ = false;  // a regular file this object opened by name
  bool written_ = false;
};

}  // namespace orv::analyze
