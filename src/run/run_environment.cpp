#include "run/run_environment.h"

#include "shell/languages.h"
#include "shell/settings.h"

namespace orv {

std::string SettingsRunEnvironment::simulation_file() {
  return settings().simulation_path;
}

void SettingsRunEnvironment::set_simulation_file(const std::string& name) {
  settings().simulation_path = name;
}

std::string SettingsRunEnvironment::program_folder() {
  return settings().program_folder;
}

std::string SettingsRunEnvironment::settings_folder() {
  return settings().data_folder;
}

std::string SettingsRunEnvironment::text(RunText row) {
  switch (row) {
    case RunText::no_device:
      return lang_text(LangRow::no_device);
    case RunText::replay_not_saved:
      return lang_text(LangRow::replay_not_saved);
    case RunText::read_error:
      break;
  }
  return lang_text(LangRow::read_error);
}

StateCaptions language_captions() {
  return {lang_text(LangRow::start), lang_text(LangRow::stop), lang_text(LangRow::pause),
          lang_text(LangRow::cont)};
}

}  // namespace orv
