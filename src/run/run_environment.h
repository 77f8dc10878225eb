#pragma once
// The run control's files and texts taken from the program's settings and language table.
#include "run/run_host.h"
#include "run/status_view.h"

namespace orv {

class SettingsRunEnvironment final : public RunEnvironment {
 public:
  std::string simulation_file() override;
  void set_simulation_file(const std::string& name) override;
  std::string program_folder() override;
  std::string settings_folder() override;
  std::string text(RunText row) override;
};

// The button captions of the state display in the current language.
StateCaptions language_captions();

}  // namespace orv
