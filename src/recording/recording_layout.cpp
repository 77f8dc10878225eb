#include "recording/recording_layout.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "recording/wav_format.h"

namespace orv {

namespace {

struct LayoutName {
  RecordingLayout layout;
  const char* name;
};

constexpr LayoutName layout_names[] = {
    {RecordingLayout::automatic, "automatic"},
    {RecordingLayout::floraw, "floraw"},
    {RecordingLayout::wav_iq, "wav-iq"},
    {RecordingLayout::wav_directions, "wav-directions"},
    {RecordingLayout::wav_mono, "wav-mono"},
    {RecordingLayout::raw_int16, "raw-int16"},
    {RecordingLayout::raw_float32, "raw-float32"},
};

std::string lower_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

bool parse_recording_layout(std::string_view name, RecordingLayout& out) {
  for (const LayoutName& n : layout_names) {
    if (n.layout != RecordingLayout::automatic && name == n.name) {
      out = n.layout;
      return true;
    }
  }
  return false;
}

const char* recording_layout_name(RecordingLayout layout) {
  for (const LayoutName& n : layout_names)
    if (n.layout == layout) return n.name;
  return "?";
}

RecordingLayout layout_by_extension(const std::string& path) {
  const std::string ext = lower_extension(path);
  if (ext == ".cs16" || ext == ".sc16" || ext == ".iq16") return RecordingLayout::raw_int16;
  if (ext == ".cf32" || ext == ".fc32" || ext == ".cfile") return RecordingLayout::raw_float32;
  return RecordingLayout::floraw;
}

RecordingLayout layout_of_file(const std::string& path) {
  char head[4] = {};
  std::ifstream f(path, std::ios::binary);
  if (f.read(head, sizeof head) && looks_like_wav(reinterpret_cast<const uint8_t*>(head), 4))
    return RecordingLayout::wav_iq;
  return layout_by_extension(path);
}

bool has_recording_extension(const std::string& path) {
  const std::string ext = lower_extension(path);
  return ext == ".floraw" || ext == ".wav" || layout_by_extension(path) != RecordingLayout::floraw;
}

}  // namespace orv
