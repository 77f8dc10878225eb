#pragma once
// The few user-visible texts that exist in German and in English. The language is the settings
// field language (key "spr": 1 German, 2 English, 3 the empty column), fixed for the run.
#include <cstdint>
#include <string>

namespace orv {

enum class LangRow {
  start,
  stop,
  pause,
  cont,
  file,
  exit,
  no_device,
  read_error,
  creation_error,
  device_test,
  close_refused,
  held,
  menus_while_measuring,
  replay_not_saved,
  // Opening a recording.
  open_recording,
  recording_missing,
  recording_folder,
  recording_not_regular,
  recording_empty,
  recording_partial,
  recording_refused,
  // Review and export.
  export_time_course,
  review,
  velocity_scale,
  velocity_axis,
  export_report,
  report_title,
  report_parameters,
  report_values,
  report_comments,
};

// The row's text in the language of settings().language. The rows added for the refused close and
// the held measurement fall back to English in the empty column.
std::string lang_text(LangRow row);
// The row's text in the given language; a language outside 1 ... 3 gives English.
std::string lang_text(LangRow row, int32_t language);

}  // namespace orv
