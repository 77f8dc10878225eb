// Orvanta: the program's entry. The command line and the display are checked before any
// window system object exists; then the start-up form runs the entry and exit sequences.
#include <QApplication>
#include <QIcon>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "shell/program_options.h"
#include "shell/settings.h"
#include "windows/startup/app_startup.h"
#include "windows/startup/startup.h"

namespace {

std::string executable_folder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  // Under a file-size limit (ulimit -f) a write that goes past it fails like one on a full disk
  // instead of ending the program: the raw file keeps its whole blocks, the user is told.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  const orv::ProgramOptions options = orv::parse_program_options(args);
  std::string error = options.error;
  if (error.empty()) error = orv::fault_option_error(options.usb_fault, options.lpt_fault);
  if (!error.empty()) {
    std::cerr << "orvanta: " << error << "\n" << orv::usage_text("orvanta");
    return 2;
  }
  if (options.help) {
    std::cout << orv::usage_text("orvanta");
    return 0;
  }
  if (options.version) {
    std::cout << orv::version_text() << "\n";
    return 0;
  }
  std::string recording;
  if (!options.recording.empty()) {
    std::error_code ec;
    if (!std::filesystem::exists(options.recording, ec)) {
      std::cerr << "orvanta: the recording " << options.recording << " does not exist\n";
      return 1;
    }
    recording = std::filesystem::absolute(options.recording, ec).string();
  }
  if (!orv::display_available(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                              std::getenv("QT_QPA_PLATFORM"))) {
    std::cerr << orv::no_display_text() << "\n";
    return 1;
  }

  // Window-system arguments (-platform ...) go to the application object.
  std::vector<char*> qt_args{argv[0]};
  std::vector<std::string> passed = options.passed_on;
  for (std::string& a : passed) qt_args.push_back(a.data());
  int qt_argc = static_cast<int>(qt_args.size());
  qt_args.push_back(nullptr);

  orv::StartupOptions startup;
  startup.program_folder = executable_folder(argv[0]);
  startup.settings_file = options.settings_file.empty()
                              ? std::string()
                              : std::filesystem::absolute(options.settings_file).string();
  startup.usb_backend = options.usb_backend;
  startup.lpt_backend = options.lpt_backend;
  startup.usb_fault = options.usb_fault;
  startup.lpt_fault = options.lpt_fault;
  startup.with_dialogs = true;
  startup.recording = recording;
  return orv::run_program(qt_argc, qt_args.data(), startup);
}
