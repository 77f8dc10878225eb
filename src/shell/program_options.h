#pragma once
// The program's command line and the check for a display, both decided before any window
// system object exists.
#include <string>
#include <vector>

namespace orv {

struct ProgramOptions {
  bool help = false;
  bool version = false;
  std::string settings_file;  // --settings FILE: use this settings file
  std::string usb_backend;    // --usb-backend libftdi|emulator (empty: the stored choice)
  std::string lpt_backend;    // --lpt-backend ppdev|emulator (empty: the stored choice)
  // --usb-fault / --lpt-fault NAME[:AFTER[:FOR]]: a fault of the emulated device for this run
  // (the form is checked here, the names by the device link). Either selects the emulator of
  // its transport unless the other backend was asked for, which is an error.
  std::string usb_fault;
  std::string lpt_fault;
  std::string recording;               // a plain argument: the recording to open and play
  std::vector<std::string> passed_on;  // arguments left for the window system (-platform ...)
  std::string error;                   // not empty: the command line was not understood
};

// Reads the arguments after the program name. "--opt=value" and "--opt value" both work.
// Unknown "--" options are errors; "-" options (with the value of those that take one) are passed
// on to the window system; a plain argument is the recording to open.
ProgramOptions parse_program_options(const std::vector<std::string>& args);

// The usage text of --help.
std::string usage_text(const std::string& program);
// "Orvanta <version>" for --version.
std::string version_text();

// A graphical session is there: DISPLAY or WAYLAND_DISPLAY set, or a platform chosen through
// QT_QPA_PLATFORM (offscreen, vnc, ...). Null or empty values count as unset.
bool display_available(const char* display, const char* wayland_display, const char* qpa_platform);
// The one line shown when there is none.
std::string no_display_text();

}  // namespace orv
