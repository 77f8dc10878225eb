#pragma once
// The layouts of the recordings the program and orvanta-analyze read: the device's own block
// records and what other Doppler devices and software radios record.
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

enum class RecordingLayout {
  automatic,       // by content (a RIFF/WAVE header) and extension
  floraw,          // block records (block_files.h)
  wav_iq,          // stereo WAV: left I, right Q
  wav_directions,  // stereo WAV of Doppler audio: left towards the probe, right away from it
  wav_mono,        // mono WAV of Doppler audio, one direction (towards the probe)
  raw_int16,       // interleaved I/Q, signed 16-bit little-endian, no header
  raw_float32,     // interleaved I/Q, 32-bit IEEE float little-endian, no header
};

// The names of --input: "floraw", "wav-iq", "wav-directions", "wav-mono", "raw-int16",
// "raw-float32". False for any other name.
bool parse_recording_layout(std::string_view name, RecordingLayout& out);
const char* recording_layout_name(RecordingLayout layout);

// What a file's name says when its content does not: *.cs16, *.sc16 and *.iq16 are raw int16
// I/Q, *.cf32, *.fc32 and *.cfile raw float32 I/Q, everything else block records (case is
// ignored).
RecordingLayout layout_by_extension(const std::string& path);
// The layout of a file as it opens by default: a WAV by its first bytes (wav_iq: whether it is
// mono shows only in its header), raw I/Q by the extension, block records otherwise. Block
// records when the file cannot be read.
RecordingLayout layout_of_file(const std::string& path);

// True for the extensions a folder of recordings is searched for: *.floraw, *.wav and the raw
// I/Q ones above (case ignored).
bool has_recording_extension(const std::string& path);

}  // namespace orv
