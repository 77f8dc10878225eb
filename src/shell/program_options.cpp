/*
 * Turns the argument list into a ProgramOptions record in one pass from left to right, and builds
 * the texts for usage, version and a missing display. The loop tries the program's own options
 * first, then rejects other long options, then sorts what is left into the recording and the
 * arguments for the window system. Rules that tie a fault to a backend wait until the loop is
 * done, so the order of the options does not matter. Nothing here prints or exits; a caller looks
 * at the returned error before relying on the other fields.
 */
#include "shell/program_options.h"

#include "orvanta_version.h"
#include "shell/fault_selection.h"

namespace orv {

namespace {

// The null test has to come first, since *v would read through a null pointer.
bool set(const char* v) {
  return v != nullptr && *v != '\0';
}

// The value of an option given as "--name=value" or "--name value"; false when it has none.
bool take_value(const std::vector<std::string>& args, size_t& i, const std::string& name,
                std::string& value, bool& matched) {
  const std::string& a = args[i];
  matched = false;
  if (a == name) {
    matched = true;
    // The option is the last argument, so its value is missing. With matched true and the result
    // false, a caller testing "|| matched" still enters the option's branch and reports an empty
    // value, not an unknown option.
    if (i + 1 >= args.size()) return false;
    // The next argument is taken whatever it looks like: "--settings --version" names a file
    // "--version". Advancing the caller's i keeps the loop from reading the value again as an
    // argument.
    value = args[++i];
    return true;
  }
  // Only a match at position 0 counts, and the value may hold further "=" signs:
  // "--settings=a=b.ini" gives "a=b.ini". "--settingsX" matches neither form and ends as an
  // unknown option.
  if (a.rfind(name + "=", 0) == 0) {
    matched = true;
    value = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Window-system options that take the next argument as their value.
bool window_system_option_with_value(const std::string& a) {
  // Without this table the "offscreen" of "-platform offscreen" would be taken for the recording.
  // Names are compared whole, so "-platform=offscreen" is not found here and travels on as one
  // argument.
  static const char* const with_value[] = {"-platform",        "-platformpluginpath",
                                           "-platformtheme",   "-plugin",
                                           "-qmljsdebugger",   "-style",
                                           "-stylesheet",      "-session",
                                           "-display",         "-geometry",
                                           "-title",           "-name",
                                           "-qwindowgeometry", "-qwindowicon",
                                           "-qwindowtitle"};
  for (const char* o : with_value)
    if (a == o) return true;
  return false;
}

}  // namespace

ProgramOptions parse_program_options(const std::vector<std::string>& args) {
  ProgramOptions o;
  // The first error ends the loop, so it is the one reported and later arguments stay unread.
  for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--version") {
      o.version = true;
      continue;
    }
    bool matched = false;
    std::string value;
    if (take_value(args, i, "--settings", value, matched) || matched) {
      if (!matched || value.empty()) o.error = "--settings needs a file name";
      o.settings_file = value;
      continue;
    }
    if (take_value(args, i, "--usb-backend", value, matched) || matched) {
      // A missing value arrives here as an empty string and fails the same test as a wrong name.
      if (value != "libftdi" && value != "emulator")
        o.error = "--usb-backend must be libftdi or emulator";
      o.usb_backend = value;
      continue;
    }
    if (take_value(args, i, "--lpt-backend", value, matched) || matched) {
      if (value != "ppdev" && value != "emulator")
        o.error = "--lpt-backend must be ppdev or emulator";
      o.lpt_backend = value;
      continue;
    }
    if (take_value(args, i, "--usb-fault", value, matched) || matched) {
      std::string why;
      FaultSelection f;
      // The parsed selection only serves as a check; the text itself is stored. An empty name is
      // refused even when the parser accepts the form.
      if (!matched || !parse_fault_selection(value, f, &why) || f.name.empty())
        o.error = "--usb-fault: " + (why.empty() ? std::string("needs a fault name") : why);
      o.usb_fault = value;
      continue;
    }
    if (take_value(args, i, "--lpt-fault", value, matched) || matched) {
      std::string why;
      FaultSelection f;
      if (!matched || !parse_fault_selection(value, f, &why) || f.name.empty())
        o.error = "--lpt-fault: " + (why.empty() ? std::string("needs a fault name") : why);
      o.lpt_fault = value;
      continue;
    }
    // A bare "--" is not an error: it starts with a dash and is passed on below.
    if (a.rfind("--", 0) == 0 && a.size() > 2) {
      o.error = "unknown option " + a;
      continue;
    }
    if (a.empty() || a[0] != '-') {
      // A plain argument is the recording to open and play (one at most).
      if (!o.recording.empty()) o.error = "only one recording can be opened: " + a;
      o.recording = a;
      continue;
    }
    o.passed_on.push_back(a);
    // The value goes along with its option; as the last argument, the option is passed on alone.
    if (window_system_option_with_value(a) && i + 1 < args.size()) o.passed_on.push_back(args[++i]);
  }
  if (o.error.empty() && !o.usb_fault.empty() && o.usb_backend == "libftdi")
    o.error = "--usb-fault needs the emulator (--usb-backend emulator)";
  if (o.error.empty() && !o.lpt_fault.empty() && o.lpt_backend == "ppdev")
    o.error = "--lpt-fault needs the emulator (--lpt-backend emulator)";
  // Reached with a backend that is empty or already the emulator, because the check above has
  // turned the real one into an error. A fault given alone thus overrides the stored choice.
  if (o.error.empty() && !o.usb_fault.empty()) o.usb_backend = "emulator";
  if (o.error.empty() && !o.lpt_fault.empty()) o.lpt_backend = "emulator";
  return o;
}

std::string usage_text(const std::string& program) {
  return "Usage: " + program +
         " [options] [RECORDING]\n"
         "Doppler ultrasound flow measurement. Without a measuring device it replays a recording.\n"
         "A RECORDING given on the command line is opened and played at once.\n"
         "\n"
         "Options:\n"
         "  --help                       show this text and exit\n"
         "  --version                    show the version and exit\n"
         "  --settings FILE              use FILE as the settings file\n"
         "  --usb-backend libftdi|emulator\n"
         "                               USB adapter layer: the real adapter (libftdi) or the\n"
         "                               built-in device emulator\n"
         "  --lpt-backend ppdev|emulator parallel port: the real port (ppdev) or the emulator\n"
         "  --usb-fault NAME[:AFTER[:FOR]]\n"
         "                               run the USB emulator with a device fault: good blocks\n"
         "                               first (AFTER, default 0), then FOR faulty blocks "
         "(default:\n"
         "                               for good). NAME: wrong_echo short_reply status_timeout\n"
         "                               all_zero_block constant_block suspicious_records\n"
         "                               stops_answering stale_handle, and for the whole run\n"
         "                               no_adapter foreign_adapter opened_elsewhere\n"
         "  --lpt-fault NAME[:AFTER[:FOR]]\n"
         "                               the same for the parallel-port emulator. NAME:\n"
         "                               no_halffull fifoz_always never_boundary all_zero\n"
         "                               (also keys usb_fault, lpt_fault in [Hardware], used with\n"
         "                               the emulator backends)\n"
         "\n"
         "Without a display run it under a virtual one: xvfb-run -a " +
         program + "\n";
}

std::string version_text() {
  return std::string(ORVANTA_PRODUCT_NAME) + " " + ORVANTA_PRODUCT_VERSION;
}

bool display_available(const char* display, const char* wayland_display, const char* qpa_platform) {
  return set(display) || set(wayland_display) || set(qpa_platform);
}

std::string no_display_text() {
  return "orvanta: no display found (DISPLAY and WAYLAND_DISPLAY are not set); to run without "
         "a screen use a virtual one: xvfb-run -a orvanta";
}

}  // namespace orv
