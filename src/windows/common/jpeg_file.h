#pragma once
// JPEG pictures of window captures, encoded with libjpeg's own interface at its default
// settings (quality 75).
#include <QImage>
#include <string>

namespace orv {

// Writes image to path through a temporary file (shell/output_file.h): an existing file is
// replaced only by a complete picture; a folder, a FIFO without a reader or a read-only file
// there is refused and left alone. Throws IoError when the file cannot be written or the
// encoder fails.
void write_jpeg(const QImage& image, const std::string& path);

// Reads the size of a JPEG file by decoding it completely; false when it is no valid JPEG.
bool decode_jpeg_size(const std::string& path, int& width, int& height);

}  // namespace orv
