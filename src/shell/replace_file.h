#pragma once
// Writing a whole file so that nothing that stood at its path is lost: the contents go into a
// temporary file in the same folder, which replaces the target only once it is complete and on
// the disk. A failure (full disk, a device that refuses writes, a vanished folder) removes only
// the temporary file and leaves the target as it was. A path that reaches a folder, a device, a
// FIFO or a socket, or a read-only file, is refused before anything is written. A link is
// followed: the file it points to is replaced, the link stays. It is an OutputFile that takes
// regular files only, with the contents on the disk before the rename.
#include <string>
#include <string_view>

namespace orv {

// False with a one-line reason ("cannot write PATH: ...") when the file could not be written.
bool replace_file_contents(const std::string& path, std::string_view contents, std::string& error);

// Reads a regular file of at most max_bytes whole; false with a one-line reason otherwise (a
// FIFO or device is refused before it is opened, so nothing waits for a writer).
bool read_regular_file(const std::string& path, size_t max_bytes, std::string& contents,
                       std::string& error);

}  // namespace orv
