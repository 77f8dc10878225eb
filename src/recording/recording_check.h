#pragma once
// Whether a file can be replayed as a recording: a regular file of one or more whole block
// records, or a WAV or raw I/Q file that RecordingSource reads. Checked before a recording is
// chosen, so that a wrong file changes nothing.
#include <cstdint>
#include <string>

#include "recording/recording_layout.h"

namespace orv {

// not_regular: a device, a FIFO or a socket (reading one may block or never end). refused:
// the file's content is no recording the readers take (RecordingInfo::reason says why).
enum class RecordingCheck { ok, missing, folder, not_regular, empty, partial_record, refused };

struct RecordingInfo {
  RecordingCheck check = RecordingCheck::missing;
  int64_t records = 0;  // whole blocks in the file
  RecordingLayout layout = RecordingLayout::floraw;
  int32_t sample_rate = 0;  // a WAV's or raw file's rate; 0 for block records (no rate)
  std::string reason;       // refused: why, in one line
};

// raw_rate_hz: the rate a raw I/Q file is replayed at (it carries none).
RecordingInfo check_recording(const std::string& path, int32_t raw_rate_hz = 0);

// The message for a file that is no recording, in the language of the settings, followed by
// the file's name on its own line; empty for a good recording. reason completes `refused`.
std::string recording_check_message(RecordingCheck check, const std::string& path,
                                    const std::string& reason = std::string());

}  // namespace orv
