#include "shell/bundled_data.h"

#include <filesystem>

namespace orv {

namespace fs = std::filesystem;

std::string installed_data_folder(const std::string& program_folder) {
  fs::path bin = fs::path(program_folder).lexically_normal();
  if (!bin.has_filename()) bin = bin.parent_path();  // "/usr/bin/" -> "/usr/bin"
  return (bin.parent_path() / "share" / "orvanta").string() + "/";
}

std::string bundled_file(const std::string& program_folder, const std::string& name) {
  const fs::path beside = fs::path(program_folder) / name;
  std::error_code ec;
  if (fs::is_regular_file(beside, ec)) return beside.string();
  const fs::path installed = fs::path(installed_data_folder(program_folder)) / name;
  if (fs::is_regular_file(installed, ec)) return installed.string();
  return beside.string();
}

}  // namespace orv
