#pragma once
// Command line of orvanta-analyze.
#include <string>
#include <vector>

#include "analyze_columns.h"
#include "recording/recording_source.h"
#include "run/offline_analysis.h"
#include "spectrogram_picture.h"

namespace orv::analyze {

struct Options {
  OfflineSetup setup;
  std::string recording;            // the first input (the only one of a single analysis)
  std::vector<std::string> inputs;  // recordings and folders, in command-line order
  std::string csv_path;             // empty: standard output
  std::string summary_path;         // empty: no summary
  std::string png_path;             // empty: no picture
  std::string audio_path;           // empty: no audio
  std::string export_iq_path;       // empty: no I/Q WAV
  std::string report_path;          // empty: no lab report (PDF)
  // How the recordings are read (--input, --swap-iq; sample_rate_hz: --samplerate when given,
  // otherwise 0 and a WAV's own rate applies).
  RecordingRequest request;
  PictureStyle picture;  // palette, level, width, inversion of the pictures
  // Batch analysis (several recordings or folders, or any of these options given).
  std::string out_dir;     // one CSV (and picture) per recording
  std::string table_path;  // one row per recording
  int jobs = 0;            // worker threads; 0: one per core
  bool jobs_given = false;
  bool pictures = false;  // --pngs: one picture per recording in out_dir
  bool help = false;
  bool version = false;
  ColumnNames columns = ColumnNames::with_units;  // --columns legacy: the names of earlier builds
  // A recording that ends in part of a block is analysed in its whole blocks; without
  // --allow-partial that is reported with exit status 3.
  bool allow_partial = false;
  // Set when the evaluation limit was lowered to what the sample rate allows (the value the
  // program's Doppler dialog would have taken).
  double noise_start_lowered_from_hz = 0;
  double noise_start_given_hz = 8000;  // --fnoise as the edit rounds it, before the limit
};

// The text of --help, with one line per column.
std::string usage_text();

// Parses argv into opts. False with a one-line reason in error for an unknown option, a
// missing or malformed value, a value outside its range, or a missing/extra recording.
bool parse_options(int argc, const char* const* argv, Options& opts, std::string& error);

// The setup for a recording at rate_hz (opts.setup at another rate): the evaluation limit F
// lowered to what that rate allows, as the program's Doppler dialog would. lowered_from_hz is
// the value given when it was lowered, otherwise 0.
OfflineSetup setup_at_rate(const Options& opts, int32_t rate_hz, double& lowered_from_hz);

// A recording of block records that ends in part of a record: a truncated file, which the
// program refuses to play. (A WAV or raw I/Q whose samples leave less than a block at the end
// is whole; those samples are just not analysed.)
bool ends_in_partial_record(const RecordingSource& source);

// A recording refused for want of a rate that --samplerate would give (raw I/Q).
bool needs_rate_option(const RecordingSource& source, const RecordingRequest& request);

}  // namespace orv::analyze
