#pragma once
// The ASCII export of the raw-signal plot: a byte-wise text file whose lines end in a single
// carriage return, and the writer of the table "time / real / imag".
#include <cstdint>
#include <memory>
#include <string>

namespace orv {

class OutputFile;

// Text output file: each line is its characters followed by one CR byte (no line feed). It is
// written through a temporary file (shell/output_file.h): what stands at the name stays until
// the file is complete, and what is no file there (a folder, a FIFO without a reader) is
// refused and left alone.
class CrTextFile {
 public:
  CrTextFile();
  ~CrTextFile();
  CrTextFile(const CrTextFile&) = delete;
  CrTextFile& operator=(const CrTextFile&) = delete;

  // Closes any open file (dropping what it got) and opens name. True when open for writing;
  // otherwise problem() says why. A device that takes no data (/dev/full) throws IoError, as a
  // failed write does.
  bool create_text(const std::string& name);
  // Writes text + CR; does nothing when no file is open. A failed write throws IoError.
  void write_line(const std::string& text);
  // Puts the complete file in its place; throws IoError when that fails (the file at the name
  // is then left as it was).
  void finish_text();
  // Drops what an unfinished file got; the file at the name stays as it was.
  void close_text();

  bool is_open() const { return open_; }
  const std::string& file_name() const { return name_; }
  const std::string& problem() const { return problem_; }

 private:
  std::unique_ptr<OutputFile> out_;
  bool open_ = false;
  std::string name_, problem_;
  std::string line_;  // reused line buffer
};

// The plot's points as the export reads them: x of the first series, y of the first two.
struct RawPlotPoints {
  int32_t count = 0;
  const double* time_ms = nullptr;
  const double* real_mv = nullptr;
  const double* imag_mv = nullptr;
};

// Writes the header and one line per point into name. A file that cannot be created is
// skipped silently (result false, nothing written); a write error throws IoError, and what
// stood at name stays as it was.
bool write_ascii_export(CrTextFile& out, const std::string& name, const RawPlotPoints& points,
                        char decimal_sep);

}  // namespace orv
