/*
 * Checks the lookup of screen texts by row and language number: 1 is German, 2 is English, and 3
 * is a column without texts of its own. One form gets the number from the caller and the other
 * takes it from the stored settings, so the last test has to load settings before asking, and it
 * resets the shared record at the end.
 */
#include "shell/languages.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/settings.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

TEST(Languages, RowsInGermanEnglishAndTheEmptyColumn) {
  struct Case {
    LangRow row;
    const char* german;
    const char* english;
  } cases[] = {
      {LangRow::start, "Start", "start"},
      {LangRow::stop, "Stop", "stop"},
      {LangRow::pause, "Pause", "break"},
      {LangRow::cont, "Weiter", "continue"},
      {LangRow::file, "Datei", "File"},
      {LangRow::exit, "Ende", "Exit"},
      {LangRow::no_device, "Kein Ger\u00e4t detektiert,  Messung wird simuliert !",
       "no connection to device,\rswitched to simulation!"},
      {LangRow::read_error, "Fehler beim Lesen der Daten", "Error reading data"},
      {LangRow::creation_error, "Fehler beim Anlegen", "Error creation file"},
      {LangRow::device_test, "Moment bitte, Ger\u00e4t wird \u00fcberpr\u00fcft!",
       "One moment please, device  testing!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lang_text(c.row, 1), c.german);
    EXPECT_EQ(lang_text(c.row, 2), c.english);
    EXPECT_EQ(lang_text(c.row, 3), "");
    // A number outside 1 to 3 gives English, whereas 3 is a valid column and gives its empty text.
    for (int32_t other : {0, -1, 4, 1000}) EXPECT_EQ(lang_text(c.row, other), c.english);
  }
}

// The notices of a refused close and of a held measurement exist in both languages; the empty
// column shows them in English rather than not at all.
TEST(Languages, RefusedCloseAndHeldMeasurement) {
  EXPECT_EQ(lang_text(LangRow::close_refused, 1), "Bitte erst die Messung beenden");
  EXPECT_EQ(lang_text(LangRow::close_refused, 2), "Please stop the measurement first");
  EXPECT_EQ(lang_text(LangRow::close_refused, 3), "Please stop the measurement first");
  EXPECT_EQ(lang_text(LangRow::held, 1), "Status: angehalten (Dialog offen)");
  EXPECT_EQ(lang_text(LangRow::held, 2), "Status: held (dialog open)");
  EXPECT_EQ(lang_text(LangRow::held, 3), "Status: held (dialog open)");
}

TEST(Languages, FollowTheStoredLanguage) {
  test::TempDir dir;
  const std::string ini = dir.file("s.nwi");
  use_settings_file(ini);
  read_settings();  // no key "spr": English
  EXPECT_EQ(lang_text(LangRow::start), "start");
  EXPECT_EQ(lang_text(LangRow::file), "File");

  {
    std::ofstream out(ini);
    out << "[Program]\nspr=1\n";
  }
  // Naming the file again makes the next read_settings load it anew; the store is otherwise read
  // once and would still lack spr.
  use_settings_file(ini);
  read_settings();
  // The two bytes C3 A4 are the umlaut in UTF-8, the encoding the texts come in.
  EXPECT_EQ(lang_text(LangRow::no_device),
            "Kein Ger\xC3\xA4t detektiert,  Messung wird simuliert !");
  reset_settings();
}

}  // namespace
}  // namespace orv
