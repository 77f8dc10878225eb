#include "run/ascii_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/format.h"
#include "shell/errors.h"
#include "shell/output_file.h"

namespace orv {

CrTextFile::CrTextFile() : out_(std::make_unique<OutputFile>()) {}

CrTextFile::~CrTextFile() {
  close_text();
}

bool CrTextFile::create_text(const std::string& name) {
  close_text();
  name_ = name;
  std::string error;
  open_ = out_->open(name, error);
  problem_ = open_ ? std::string() : out_->reason();
  // A device that takes no data (/dev/full) is there and fails as a write does.
  struct stat sb;
  if (!open_ && ::stat(name.c_str(), &sb) == 0 && S_ISCHR(sb.st_mode))
    throw IoError("Error writing " + name_ + ": " + problem_);
  return open_;
}

void CrTextFile::write_line(const std::string& text) {
  if (!open_) return;
  line_.assign(text);
  line_.push_back('\r');
  if (std::fwrite(line_.data(), 1, line_.size(), out_->stream()) != line_.size()) {
    const int err = errno ? errno : EIO;
    close_text();
    throw IoError("Error writing " + name_ + ": " + std::strerror(err));
  }
}

void CrTextFile::finish_text() {
  if (!open_) return;
  open_ = false;
  std::string error;
  if (!out_->finish(error)) throw IoError("Error writing " + name_ + ": " + out_->reason());
}

void CrTextFile::close_text() {
  if (open_) out_->discard("");
  open_ = false;
}

bool write_ascii_export(CrTextFile& out, const std::string& name, const RawPlotPoints& points,
                        char decimal_sep) {
  if (!out.create_text(name)) return false;
  // Dropped on every way out that did not finish it; a failed write (IoError) goes on to the
  // caller.
  struct CloseText {
    CrTextFile& file;
    ~CloseText() { file.close_text(); }
  } closer{out};
  out.write_line("time\treal\timag");
  std::string line;
  for (int32_t i = 0; i < points.count; ++i) {
    line.clear();
    line += format_number(points.time_ms[i], 6, 2, decimal_sep);
    line += ";\t";
    line += format_number(points.real_mv[i], 6, 0, decimal_sep);
    line += ";\t";
    line += format_number(points.imag_mv[i], 6, 0, decimal_sep);
    line += ';';
    out.write_line(line);
  }
  out.finish_text();
  return true;
}

}  // namespace orv
