#pragma once
// Command line of orvanta-analyze.
#include <string>

#include "run/offline_analysis.h"

namespace orv::analyze {

struct Options {
  OfflineSetup setup;
  std::string recording;
  std::string csv_path;      // empty: standard output
  std::string summary_path;  // empty: no summary
  std::string audio_path;    // empty: no audio
  bool help = false;
  bool version = false;
  // Set when the evaluation limit was lowered to what the sample rate allows (the value the
  // program's Doppler dialog would have taken).
  double fnoise_lowered_from = 0;
};

extern const char* const usage_text;

// Parses argv into opts. False with a one-line reason in error for an unknown option, a
// missing or malformed value, a value outside its range, or a missing/extra recording.
bool parse_options(int argc, const char* const* argv, Options& opts, std::string& error);

}  // namespace orv::analyze
