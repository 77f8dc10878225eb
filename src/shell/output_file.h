#pragma once
// An output file that never destroys what stands at its path. A regular file (new or existing)
// is written to a temporary file in the same folder and renamed over the target when finished,
// so whatever stood there is kept until the output is complete, and a failure removes only the
// temporary file. A character device (/dev/null, a terminal) or a FIFO with a reader is a
// stream: written in place, never removed or replaced. Refused before anything is written: a
// folder, a block device, a socket, a read-only file (also for root), a FIFO without a reader
// (without waiting for one), and, for an output that is completed by seeking back, anything
// that cannot seek. Links are followed, also a dangling one: the output lands at its target.
// The program's exports and every output of orvanta-analyze are written through it.
#include <cstdio>
#include <string>

namespace orv {

// Where output to `path` lands: the path with every link followed (also a dangling one), so
// a file written there replaces the link's target and leaves the link itself alone.
std::string link_target(const std::string& path);

class OutputFile {
 public:
  // stream: devices and read FIFOs are written in place; seekable: they must seek as well;
  // file_only: only a regular file (new or replaced) is taken, a device or FIFO is refused.
  enum class Access { stream, seekable, file_only };

  OutputFile() = default;
  ~OutputFile();  // an unfinished temporary file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens path for writing (empty: standard output) and checks that it takes data: a device
  // that refuses every write (/dev/full) fails here. False with a one-line reason.
  bool open(const std::string& path, std::string& error, Access access = Access::stream);
  std::FILE* stream() const { return stream_; }
  // Writes text and flushes it, so a full disk shows now. False with a reason.
  bool write_now(const std::string& text, std::string& error);
  // Flushes, closes and puts a file in its place; false with a reason when anything written
  // was lost (the output is then discarded and the target left as it was).
  bool finish(std::string& error);
  // The result is incomplete: the temporary file is removed and the target left as it was; a
  // stream that got text gets a last line "# analysis incomplete: " + reason.
  void discard(const std::string& reason);
  const std::string& name() const { return display_name_; }
  // Why the last open, write or finish failed, without the file's name.
  const std::string& reason() const { return reason_; }

 private:
  bool refuse(const std::string& why, std::string& error);
  bool open_stream(std::string& error, Access access);
  // existing_mode: the permissions of the file replaced, or -1 for a new file.
  bool open_temporary(int existing_mode, std::string& error);
  void remove_temporary();

  std::string path_, display_name_;
  std::string target_, temp_;  // temp_ is set while a regular file is being written
  std::FILE* stream_ = nullptr;
  bool written_ = false;
  std::string reason_;
};

}  // namespace orv
