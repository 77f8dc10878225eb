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
constexpr std::array<Row, 12> table{{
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
}};

// Rows without a text of their own in the empty column.
bool english_when_empty(LangRow row) {
  return row == LangRow::close_refused || row == LangRow::held;
}

}  // namespace

std::string lang_text(LangRow row, int32_t spr) {
  const int column = (spr >= 1 && spr <= 3) ? spr - 1 : 1;
  for (const Row& r : table)
    if (r.row == row) return column == 2 && english_when_empty(row) ? r.text[1] : r.text[column];
  return std::string();
}

std::string lang_text(LangRow row) {
  return lang_text(row, settings().spr);
}

}  // namespace orv
