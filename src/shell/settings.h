#pragma once
// The settings record and the settings file: its name and place, where the settings go when
// the program folder is not writable, and the sections "Info", "Program" and "Export".
//
// The settings file is read once, at the first access, into one store in memory; every reader
// and writer brackets its accesses with open_settings() and close_settings(), which work on that
// store only. flush_settings() writes the store back in one piece: the program does so once, at
// exit. A reference returned by open_settings() is valid until the matching close_settings().
// Folders are kept with a trailing "/".
#include <cstdint>
#include <memory>
#include <string>

#include "shell/inifile.h"

namespace orv {

class Notifier;

struct SettingsRecord {
  bool temp_in_use = false;        // the file in use is the copy in the temporary folder
  std::string ini_path;            // full path of the settings file in use
  std::string home_ini_path;       // full path of the settings file next to the program
  bool initialised = false;        // the record has been filled once
  bool config_in_use = false;      // the file in use is the one in the user's config
  std::unique_ptr<IniFile> store;  // the settings file in memory, once read
  bool open = false;               // between open_settings() and close_settings()

  std::string temp_ini_folder;  // temporary folder for the copy
  bool delete_temp_ini = true;  // remove the temporary copy at exit
  std::string install_path;     // key "Install-Path": folder of the running program (written only)
  std::string program_folder;   // folder of the running program file
  std::string ini_folder;       // folder of the settings file in use
  std::string data_folder;      // measurement files go here: the ini folder, or the user's data
                                // folder while the settings live in the user's config folder

  std::string help_folder;               // help folder (stored only)
  std::string help_file = "help.dat";    // help file name (stored only; read from key "hpfile")
  std::string last_export_file;          // (stored only)
  std::string export_folder;             // initial folder of the export dialogs
  std::string csv_folder;                // folder of the last time-course export (kept when set)
  int32_t review_seconds = 120;          // blocks kept for review and export, in seconds of blocks
  bool velocity_axis = false;            // the spectrum's frequency axis in cm/s (kept when on)
  std::string export_filter = "*.*";     // (stored only)
  std::string export_separator = "\t";   // export separator: one character (UTF-8; stored only)
  std::string export_extension = "dat";  // export extension: up to three characters (stored only)
  bool excel_export = false;             // (stored only)
  bool excel_show = false;               // (stored only)
  std::string excel_file;                // (stored only)
  std::string simulation_folder;         // folder of the simulation file
  std::string simulation_path = "simul.dat";  // simulation file
  std::string simulation_filter =
      "*.*";  // file-type filter of the simulation file choice ("a|b|..." pairs)

  // Version data, written to section "Info" only.
  std::string product_name, product_version, file_name, file_version, original_file_name;

  int32_t language = 2;  // language: 1 German, 2 English
};

// The one settings record of the process. Plain access: it does not fill the record.
SettingsRecord& settings();

// Fills the record on its first call: initial values, settings-file name, writability test and,
// when the program folder is not writable, the settings file in the user's config folder
// ($XDG_CONFIG_HOME/orvanta/, seeded from the program folder's file when it is not there yet;
// measurement files then go to $XDG_DATA_HOME/orvanta/). The temporary copy is used instead when
// the program folder's file names a temporary folder ("temp_inipath": every session starts
// afresh from that file) or the config folder cannot be used. Every operation below calls it.
// A settings file of this version that is not there yet starts as a copy of the newest older
// version's file in its folder (see settings_takeover.h).
//
// Whether the settings file in use can be written (it may be a folder, lie in a missing or
// read-only folder, be read-only, be no settings file, ...) is found out at the first access;
// report_unsaved_settings() then tells the notifier once that the settings will not be saved
// and why.
void ensure_settings();

// The store (read from the file in use at the first call). Throws IoError when the file cannot
// be read or is too large.
IniFile& open_settings();
void close_settings();  // ends a group of accesses; nothing is written
bool settings_open();
// Writes the store to the file in use (nothing when it was never read). Throws IoError.
void flush_settings();
// Shows "The settings will not be saved:\r" + the reason once through the notifier (a warning
// box); nothing when they will be saved (or it is not known yet: the settings have not been read).
// Before that, once, an information box when an older version's settings were taken over.
void report_unsaved_settings();
// The user has been told that the settings will not be saved (this warning, or the one about
// an unusable temporary folder).
bool settings_unsaved_reported();

void read_settings();   // sections "Program" and "Export"
void write_settings();  // sections "Info", "Program" and "Export"

// Use this settings file; its folder becomes the ini folder; no copy. Starts the record afresh
// (a store is dropped unwritten). For tests and "--settings".
void use_settings_file(const std::string& ini_path);

// Folder of the running program (default: the folder of the executable). Takes effect when the
// record is next filled.
void set_program_folder(const std::string& folder);

// Where the warning about an unusable temporary folder goes (nullptr: standard error).
void set_settings_notifier(Notifier* notifier);

// Process end: drops the store (unwritten: flush_settings() first to keep it), removes the
// temporary copy when one was used and delete_temp_ini is set, then tries to remove the
// temporary folder (only succeeds when empty). Runs once; also runs by itself at process exit
// when the program did not call it.
void settings_exit_cleanup();

// Back to the state at load time (tests): record unfilled, the store dropped unwritten.
void reset_settings();

// --- Simulation file choice (the dialog itself is the user interface's) -----------------------
struct SimulationFileDialog {
  std::string folder;     // folder of simdat, or the program folder when it has none
  std::string file_name;  // simdat
  std::string filter;     // simfilter, "description|pattern|..." pairs
};
SimulationFileDialog simulation_file_dialog();
// The user chose a file: simdat := chosen, simpath := its folder, settings written.
void apply_simulation_file_choice(const std::string& chosen);

// --- Pure rules -------------------------------------------------------------------------------
// Settings file name (without folder): from the original file name (the program file's own path
// when that is empty) take the file name, delete the first occurrence of its extension, append
// the product version, delete all blanks, "," -> "." and then "." -> "_"; add ".nwi".
std::string settings_file_name(const std::string& original_filename,
                               const std::string& program_file, const std::string& product_version);
// Default temporary folder: $XDG_RUNTIME_DIR/orvanta/, else the cache folder ($XDG_CACHE_HOME or
// ~/.cache) + orvanta/, else /tmp/orvanta-<uid>/. Null or empty (or relative) texts count as unset.
std::string default_temp_folder(const char* runtime_dir, const char* cache_home, const char* home,
                                unsigned uid);
// The user's folder for Orvanta below an XDG base folder: xdg_home + "/orvanta/" when it is an
// absolute path, else home + "/" + fallback + "/orvanta/" ("" when neither is usable).
std::string user_folder(const char* xdg_home, const char* home, const char* fallback);
// folder + "/" with every "//" collapsed to "/" (repeatedly).
std::string folder_with_separator(const std::string& folder);
// The folder part of a path including its trailing "/" ("" when it has none).
std::string folder_of(const std::string& path);
// Whether folder is where an installed program lives (/usr/..., /opt/..., /bin/, /sbin/): such
// a folder holds no settings, measurement files or exports, even where the user (root) could
// write into it.
bool installed_program_folder(const std::string& folder);
// Whether an export may start in folder: an existing folder the user can write into that is no
// installed program's folder.
bool usable_export_folder(const std::string& folder);
// "desc|pattern|desc|pattern|" as a Qt name filter list "desc (pattern);;desc (pattern)".
std::string qt_file_filter(const std::string& filter);

}  // namespace orv
