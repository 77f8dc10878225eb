#include "analyze_audio.h"

#include <sys/stat.h>

#include <cstdio>

#include "analyze_files.h"
#include "run/block_files.h"

namespace orv::analyze {

bool check_audio_output(const std::string& recording, const std::string& audio,
                        std::initializer_list<const std::string*> others, std::string& error) {
  if (same_file(audio, recording)) {
    error = "will not overwrite the recording \"" + recording + "\" with output";
    return false;
  }
  struct stat sb;
  if (::stat(audio.c_str(), &sb) == 0 && S_ISCHR(sb.st_mode))
    return true;  // /dev/null and the like
  for (const std::string* other : others) {
    if (output_identity(*other) == output_identity(audio)) {
      error = "the audio (\"" + audio + "\") would be written to the same file as another output";
      return false;
    }
  }
  return true;
}

bool AudioOutput::open(const std::string& path, int32_t samplerate, int32_t blocklen,
                       std::string& error) {
  // The blocks of a recording follow each other without a gap: no stretching.
  if (!audio_.configure(samplerate, rate_hz, blocklen)) {
    error = "cannot make audio at " + std::to_string(samplerate) + " Hz";
    return false;
  }
  frames_.assign(2 * static_cast<size_t>(audio_.max_frames_per_block()), 0);
  path_ = path;
  if (!wav_.open(path, rate_hz, 2)) {
    error = wav_.error();
    return false;
  }
  return true;
}

bool AudioOutput::add(const TSpecArray& samples_mv, std::string& error) {
  const int32_t n =
      audio_.add_block(samples_mv.data(), frames_.data(), audio_.max_frames_per_block());
  if (wav_.write(frames_.data(), n)) return true;
  error = wav_.error();
  return false;
}

bool AudioOutput::close(std::string& error) {
  const int32_t n = audio_.fade_out(frames_.data(), audio_.max_frames_per_block());
  if (wav_.write(frames_.data(), n) && wav_.close()) return true;
  error = wav_.error();
  return false;
}

}  // namespace orv::analyze

namespace orv::analyze {

void AudioOutput::discard() {
  wav_.close();
  if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace orv::analyze
