#include "shell/languages.h"

#include <array>

#include "shell/settings.h"

namespace orv {

namespace {

struct Row {
  LangRow row;
  const char* text[3];  // German, English, empty
};

// \r is a line break in message boxes; the double blanks belong to the texts.
constexpr std::array<Row, 30> table{{
    {LangRow::start, {"Start", "start", ""}},
    {LangRow::stop, {"Stop", "stop", ""}},
    {LangRow::pause, {"Pause", "break", ""}},
    {LangRow::cont, {"Weiter", "continue", ""}},
    {LangRow::file, {"Datei", "File", ""}},
    {LangRow::exit, {"Ende", "Exit", ""}},
    {LangRow::no_device,
     {"Kein Ger\u00e4t detektiert,  Messung wird simuliert !",
      "no connection to device,\rswitched to simulation!", ""}},
    {LangRow::read_error, {"Fehler beim Lesen der Daten", "Error reading data", ""}},
    {LangRow::creation_error, {"Fehler beim Anlegen", "Error creation file", ""}},
    {LangRow::device_test,
     {"Moment bitte, Ger\u00e4t wird \u00fcberpr\u00fcft!", "One moment please, device  testing!",
      ""}},
    {LangRow::close_refused,
     {"Bitte erst die Messung beenden", "Please stop the measurement first", ""}},
    {LangRow::held, {"Status: angehalten (Dialog offen)", "Status: held (dialog open)", ""}},
    {LangRow::menus_while_measuring,
     {"W\u00e4hrend der Messung sind die Men\u00fcs gesperrt: bitte erst die Messung beenden",
      "The menus are locked while measuring: please stop the measurement first", ""}},
    {LangRow::replay_not_saved,
     {"Diese Messung spielt die Rohdatei ab, in die rawsave schreibt: sie wird nicht "
      "gespeichert, damit die Aufnahme bleibt, wie sie ist. Um sie neu aufzunehmen, kopieren "
      "Sie sie zuerst unter einem anderen Namen.",
      "This measurement replays the raw file that rawsave writes to, so it is not saved: the "
      "recording stays as it is. To record it again, copy it to another name first.",
      ""}},
    {LangRow::open_recording, {"Aufnahme \u00f6ffnen\u2026", "Open recording\u2026", ""}},
    {LangRow::recording_missing, {"Die Datei gibt es nicht.", "The file does not exist.", ""}},
    {LangRow::recording_folder,
     {"Das ist ein Ordner, keine Aufnahme.", "This is a folder, not a recording.", ""}},
    {LangRow::recording_not_regular,
     {"Das ist keine gew\u00f6hnliche Datei (ein Ger\u00e4t, eine Pipe oder ein Socket), "
      "keine Aufnahme.",
      "This is no regular file (a device, a FIFO or a socket), not a recording.", ""}},
    {LangRow::recording_empty,
     {"Die Datei ist leer, sie enth\u00e4lt keine Aufnahme.",
      "The file is empty: it holds no recording.", ""}},
    {LangRow::recording_partial,
     {"Die Datei ist keine Aufnahme: ihre L\u00e4nge ist kein Vielfaches eines Blocks "
      "(16388 Bytes).",
      "The file is not a recording: its length is not a whole number of blocks "
      "(16388 bytes).",
      ""}},
    {LangRow::recording_refused,
     {"Die Datei kann nicht abgespielt werden:", "The file cannot be played:", ""}},
    {LangRow::export_time_course,
     {"Zeitverlauf exportieren (CSV)\u2026", "Export time course (CSV)\u2026", ""}},
    {LangRow::review, {"R\u00fcckschau", "review", ""}},
    {LangRow::velocity_scale, {"Geschwindigkeitsskala (cm/s)", "velocity scale (cm/s)", ""}},
    {LangRow::velocity_axis, {"Geschwindigkeit [cm/s]", "speed [cm/s]", ""}},
    {LangRow::export_report, {"Bericht exportieren (PDF)\u2026", "Export report (PDF)\u2026", ""}},
    {LangRow::report_title,
     {"Orvanta \u2013 Doppler-Flussmessung", "Orvanta \u2013 Doppler flow measurement", ""}},
    {LangRow::report_parameters, {"Parameter", "Parameters", ""}},
    {LangRow::report_values, {"Mess- und Rechenwerte", "Measured and calculated values", ""}},
    {LangRow::report_comments, {"Kommentare", "Comments", ""}},
}};

// Rows without a text of their own in the empty column.
bool english_when_empty(LangRow row) {
  return row == LangRow::close_refused || row == LangRow::held ||
         row == LangRow::menus_while_measuring;
}

}  // namespace

std::string lang_text(LangRow row, int32_t language) {
  const int column = (language >= 1 && language <= 3) ? language - 1 : 1;
  for (const Row& r : table)
    if (r.row == row) return column == 2 && english_when_empty(row) ? r.text[1] : r.text[column];
  return std::string();
}

std::string lang_text(LangRow row) {
  return lang_text(row, settings().language);
}

}  // namespace orv
