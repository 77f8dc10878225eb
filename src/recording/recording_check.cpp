#include "recording/recording_check.h"

#include <filesystem>
#include <system_error>

#include "recording/block_files.h"
#include "recording/recording_source.h"
#include "shell/languages.h"

namespace orv {

namespace {

// The reason with "it" for the file's name in front (the message names it on a line of its own).
std::string without_name(const std::string& error, const std::string& path) {
  const std::string prefix = "\"" + path + "\" ";
  return error.rfind(prefix, 0) == 0 ? "it " + error.substr(prefix.size()) : error;
}

}  // namespace

RecordingInfo check_recording(const std::string& path, int32_t raw_rate_hz) {
  namespace fs = std::filesystem;
  RecordingInfo info;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return info;
  if (fs::is_directory(status)) {
    info.check = RecordingCheck::folder;
    return info;
  }
  if (!fs::is_regular_file(status)) {
    info.check = RecordingCheck::not_regular;
    return info;
  }
  const auto size = fs::file_size(path, ec);
  if (ec) return info;
  if (size == 0) {
    info.check = RecordingCheck::empty;
    return info;
  }
  info.layout = layout_of_file(path);
  if (info.layout == RecordingLayout::floraw && size % block_record_bytes != 0) {
    info.check = RecordingCheck::partial_record;
    return info;
  }
  RecordingSource source;
  std::string error;
  const bool raw =
      info.layout == RecordingLayout::raw_int16 || info.layout == RecordingLayout::raw_float32;
  if (!source.open(path, {info.layout, raw ? raw_rate_hz : 0}, error)) {
    info.check = RecordingCheck::refused;
    info.reason = without_name(error, path);
    return info;
  }
  info.check = RecordingCheck::ok;
  info.layout = source.layout();
  info.records = source.block_count();
  info.sample_rate = source.sample_rate();
  return info;
}

std::string recording_check_message(RecordingCheck check, const std::string& path,
                                    const std::string& reason) {
  LangRow row = LangRow::recording_missing;
  switch (check) {
    case RecordingCheck::ok:
      return std::string();
    case RecordingCheck::missing:
      row = LangRow::recording_missing;
      break;
    case RecordingCheck::folder:
      row = LangRow::recording_folder;
      break;
    case RecordingCheck::not_regular:
      row = LangRow::recording_not_regular;
      break;
    case RecordingCheck::empty:
      row = LangRow::recording_empty;
      break;
    case RecordingCheck::partial_record:
      row = LangRow::recording_partial;
      break;
    case RecordingCheck::refused:
      return lang_text(LangRow::recording_refused) + " " + reason + "\r" + path;
  }
  return lang_text(row) + "\r" + path;
}

}  // namespace orv
