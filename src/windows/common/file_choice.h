#pragma once
// The files the windows ask the user for. A test replaces the file dialog with a chooser that
// answers each request; the program shows QFileDialog.
#include <QString>
#include <functional>

namespace orv {

enum class FileChoice {
  ascii_export,
  picture_export,
  simulation_file,
  recording,
  time_course,
  report,
  series_open,
  series_save,
  series_export
};
struct FileRequest {
  FileChoice kind;
  QString caption, folder, file_name, filter;  // filter: Qt name filters ";;"-separated
};
using FileChooser = std::function<QString(const FileRequest&)>;  // empty: cancelled

}  // namespace orv
