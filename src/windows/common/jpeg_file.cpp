#include "windows/common/jpeg_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "shell/errors.h"
#include "shell/output_file.h"

namespace orv {

namespace {

// libjpeg reports fatal errors through error_exit; jump back out instead of exiting.
struct ErrorTrap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

void trap_error_exit(j_common_ptr info) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->text);
  std::longjmp(trap->jump, 1);
}

void silent_message(j_common_ptr) {}

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

}  // namespace

void write_jpeg(const QImage& image, const std::string& path) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull() || rgb.width() <= 0 || rgb.height() <= 0)
    throw IoError("no picture to write: " + path);
  // Through a temporary file: what stood at the path stays until the picture is complete.
  OutputFile out;
  std::string error;
  if (!out.open(path, error)) throw IoError("cannot create " + path + ": " + out.reason());

  jpeg_compress_struct cinfo;
  ErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = trap_error_exit;
  trap.mgr.output_message = silent_message;
  trap.text[0] = '\0';
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&cinfo);
    throw IoError("JPEG encoding of " + path + " failed: " + trap.text);
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out.stream());
  cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
  cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  if (!out.finish(error)) throw IoError("cannot write " + path + ": " + out.reason());
}

bool decode_jpeg_size(const std::string& path, int& width, int& height) {
  FileCloser file{std::fopen(path.c_str(), "rb")};
  if (!file.f) return false;
  jpeg_decompress_struct cinfo;
  ErrorTrap trap;
  std::vector<unsigned char> row;  // before setjmp: a jump out must not skip its destructor
  cinfo.err = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = trap_error_exit;
  trap.mgr.output_message = silent_message;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file.f);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  row.resize(static_cast<size_t>(cinfo.output_width) *
             static_cast<size_t>(cinfo.output_components));
  JSAMPROW rows[1] = {row.data()};
  while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace orv
