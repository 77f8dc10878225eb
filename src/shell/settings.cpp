#include "shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <vector>

#include "orvanta_version.h"
#include "shell/errors.h"
#include "shell/settings_takeover.h"
#include "shell/ui.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// The platform's "clear the file attributes": make the file or folder writable for its owner.
void make_writable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

struct SettingsUnit {
  SettingsRecord record;
  std::string program_folder_override;
  Notifier* notifier = nullptr;
  bool cleaned_up = false;
  bool save_check_pending = false;  // find out at the next access whether they can be saved
  std::string unsaved_text;         // why the settings will not be saved ("" when they will)
  std::string taken_over_text;      // an older version's file was taken over ("" when not)
  bool unsaved_reported = false;
  // Unit finalisation: the clean-up of the temporary copy when the program did not run it.
  ~SettingsUnit();
};

void cleanup(SettingsUnit& u) {
  if (u.cleaned_up) return;
  u.cleaned_up = true;
  SettingsRecord& s = u.record;
  if (!s.initialised) return;
  s.store.reset();  // what was not flushed is not kept
  s.open = false;
  if (s.temp_in_use && s.ini_path != s.home_ini_path && s.delete_temp_ini) {
    const std::string folder = folder_of(s.ini_path);
    make_writable(s.ini_path);
    if (!folder.empty()) make_writable(folder);
    ::unlink(s.ini_path.c_str());
    if (!folder.empty()) ::rmdir(folder.c_str());
  }
  if (!s.temp_ini_folder.empty()) ::rmdir(s.temp_ini_folder.c_str());
}

SettingsUnit::~SettingsUnit() {
  try {
    cleanup(*this);
  } catch (const std::bad_alloc&) {
    // Only building the folder's name can fail, out of memory at exit: the temporary copy then
    // stays behind, and the next start that needs one overwrites it.
  }
}

SettingsUnit& unit() {
  static SettingsUnit u;
  return u;
}

std::string executable_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// Leaves only the first n UTF-8 characters.
std::string utf8_prefix(const std::string& s, std::size_t n) {
  std::size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return s.substr(0, i);
}

// Creates the folder with all missing parents; new folders are private to the user.
void create_folders(const std::string& folder) {
  std::string prefix;
  for (std::size_t i = 0; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      if (!prefix.empty()) ::mkdir(prefix.c_str(), 0700);
    }
    if (i < folder.size()) prefix += folder[i];
  }
}

// Reads a text with the field's current value as default; an empty stored text never replaces it.
void read_text(const IniFile& ini, const char* section, const char* key, std::string& field) {
  std::string s = ini.read_string(section, key, field);
  if (!s.empty()) field = s;
}

void fill_initial_values(SettingsRecord& s) {
  s = SettingsRecord{};
  const std::string exe = executable_path();
  const std::string& forced = unit().program_folder_override;
  s.program_folder = !forced.empty() ? forced : folder_of(exe);
  if (s.program_folder.empty()) s.program_folder = "./";
  s.install_path = s.program_folder;
  s.help_folder = s.program_folder;
  s.export_folder = s.program_folder;
  s.simulation_folder = s.program_folder;
  s.temp_ini_folder =
      default_temp_folder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"),
                          std::getenv("HOME"), static_cast<unsigned>(::getuid()));
  s.product_name = ORVANTA_PRODUCT_NAME;
  s.product_version = ORVANTA_PRODUCT_VERSION;
  s.file_name = exe;
  s.file_version = ORVANTA_FILE_VERSION;
  s.original_file_name = ORVANTA_ORIGINAL_FILENAME;
}

void warn(const std::string& text) {
  if (Notifier* n = unit().notifier)
    n->message_box(MsgIcon::warning, text);
  else
    std::cerr << text << '\n';
}

// Creates an empty file at path, or empties the one there. True when it is there afterwards.
bool create_empty_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A missing settings file of this version starts as a copy of the newest older version's file
// in the same folder, when there is one (an upgrade keeps the user's settings). True when it
// was taken over.
bool take_over_older_version(const std::string& target) {
  const std::string folder = folder_of(target);
  const std::string prefix =
      settings_file_name(ORVANTA_ORIGINAL_FILENAME, settings().file_name, "");
  const std::string name = fs::path(target).filename().string();
  const std::string older = newest_older_settings_file(folder.empty() ? "." : folder,
                                                       prefix.substr(0, prefix.size() - 4), name);
  if (older.empty()) return false;
  std::error_code ec;
  if (fs::file_size(older, ec) > max_settings_file_bytes || ec) return false;
  fs::copy_file(older, target, ec);
  if (ec) return false;
  make_writable(target);
  unit().taken_over_text = "The settings of the earlier version were taken over:\r" + older +
                           "\r\rThey are kept from now on in\r" + target;
  return true;
}

// The program folder is not writable and no temporary copy is asked for: the settings file
// lives in the user's config folder, seeded from the program folder's file when it is not
// there yet, and the measurement files in the user's data folder. False when that cannot be.
bool use_user_config(SettingsRecord& s) {
  const std::string folder =
      user_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
  const std::string data =
      user_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
  if (folder.empty() || data.empty()) return false;
  std::error_code ec;
  create_folders(folder);
  create_folders(data);
  if (!fs::is_directory(folder, ec) || !fs::is_directory(data, ec)) return false;
  const std::string name = fs::path(s.ini_path).filename().string();
  const std::string target = folder + name;
  const std::string source = s.program_folder + name;
  if (!fs::exists(fs::symlink_status(target, ec))) {
    // An absurd file is not copied into the user's folder; the start refuses it.
    if (fs::exists(source, ec) && fs::file_size(source, ec) > max_settings_file_bytes) return false;
    if (fs::exists(source, ec)) {
      ec.clear();
      fs::copy_file(source, target, ec);
      if (ec) return false;
      make_writable(target);
    } else if (!take_over_older_version(target) && !create_empty_file(target)) {
      return false;
    }
  }
  try {
    auto store = std::make_unique<IniFile>(target);
    store->check_writable();
    s.store = std::move(store);
  } catch (const IoError&) {
    return false;  // the temporary copy then keeps the session going
  }
  // What was read from the program folder's file only served to find the place; the user's
  // file says the rest.
  SettingsRecord fresh;
  fill_initial_values(fresh);
  s.help_file = fresh.help_file;
  s.help_folder = fresh.help_folder;
  s.simulation_folder = fresh.simulation_folder;
  s.simulation_path = fresh.simulation_path;
  s.simulation_filter = fresh.simulation_filter;
  s.language = fresh.language;
  s.temp_ini_folder = fresh.temp_ini_folder;
  s.delete_temp_ini = fresh.delete_temp_ini;
  // The program folder cannot be written (or belongs to an installed program): exports start
  // with the recordings.
  s.export_folder = data;
  s.export_separator = fresh.export_separator;
  s.export_extension = fresh.export_extension;
  s.export_filter = fresh.export_filter;
  s.last_export_file = fresh.last_export_file;
  s.excel_file = fresh.excel_file;
  s.excel_export = fresh.excel_export;
  s.excel_show = fresh.excel_show;
  s.config_in_use = true;
  s.ini_path = target;
  s.ini_folder = folder;
  s.data_folder = data;
  return true;
}

// The program folder is not writable: work on the user's own settings file or on a copy in the
// temporary folder.
void make_temporary_copy(SettingsRecord& s) {
  bool session_copy = false;
  try {
    read_settings();  // the copy's folder and its deletion may be set in the file itself
    session_copy = !open_settings().read_string("Program", "temp_inipath", "").empty();
    close_settings();
  } catch (const IoError&) {
    // An unreadable file next to the program: go on with the initial values.
    s.open = false;
  }
  s.store.reset();  // the program folder's file is not written
  if (!session_copy && use_user_config(s)) return;
  s.temp_ini_folder = folder_with_separator(s.temp_ini_folder);
  std::error_code ec;
  if (!fs::is_directory(s.temp_ini_folder, ec)) create_folders(s.temp_ini_folder);
  const std::string name = fs::path(s.ini_path).filename().string();
  const std::string target = s.temp_ini_folder + name;
  const std::string source = s.program_folder + name;
  if (fs::exists(target, ec)) make_writable(target);
  if (fs::exists(source, ec)) {
    ec.clear();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    s.temp_in_use = !ec;
  } else {
    // Without a file next to the program the copy starts empty, whatever an earlier session
    // left there.
    s.temp_in_use = create_empty_file(target);
  }
  make_writable(target);
  if (s.temp_in_use) {
    s.ini_path = target;
    s.ini_folder = folder_of(target);
    s.data_folder = s.ini_folder;
  } else {
    warn("Cannot write in tmp directory:\r" + s.temp_ini_folder +
         "\r\r(Change tmp directory or access privileges)");
    unit().unsaved_reported = true;
  }
}

// Once, at the first access after the settings file in use is known: can it be saved?
void check_saveable(const IniFile& store) {
  SettingsUnit& u = unit();
  if (!u.save_check_pending) return;
  u.save_check_pending = false;
  if (u.unsaved_reported) return;
  try {
    store.check_writable();
  } catch (const IoError& e) {
    u.unsaved_text = std::string("The settings will not be saved:\r") + e.what();
  }
}

}  // namespace

SettingsRecord& settings() {
  return unit().record;
}

void ensure_settings() {
  SettingsRecord& s = settings();
  if (s.initialised) return;
  fill_initial_values(s);
  s.ini_path = s.program_folder +
               settings_file_name(ORVANTA_ORIGINAL_FILENAME, s.file_name, ORVANTA_PRODUCT_VERSION);
  s.home_ini_path = s.ini_path;
  s.initialised = true;
  SettingsUnit& u = unit();
  u.cleaned_up = false;
  u.save_check_pending = false;
  u.unsaved_text.clear();
  u.unsaved_reported = false;
  u.taken_over_text.clear();

  // Writability test: what a write would do short of replacing the file; a missing file is
  // created. The file read here is the store from now on.
  // An installed program's folder is never written, not even by root who could.
  bool raised = installed_program_folder(s.program_folder);
  if (!raised) {
    try {
      auto probe = std::make_unique<IniFile>(s.ini_path);
      probe->check_writable();
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(s.ini_path, ec)) && !take_over_older_version(s.ini_path) &&
          !create_empty_file(s.ini_path))
        throw IoError("Cannot create the settings file " + s.ini_path);
      s.store = std::move(probe);
    } catch (const IoError&) {
      raised = true;  // unreadable or not writable: the session works on a copy elsewhere
    }
  }
  if (!raised) {
    s.ini_folder = s.program_folder;
    s.data_folder = s.ini_folder;
  } else {
    make_temporary_copy(s);
  }
  u.save_check_pending = true;
}

IniFile& open_settings() {
  ensure_settings();
  SettingsRecord& s = settings();
  if (!s.store) s.store = std::make_unique<IniFile>(s.ini_path);
  s.open = true;
  check_saveable(*s.store);
  return *s.store;
}

void close_settings() {
  settings().open = false;
}

bool settings_open() {
  return settings().open;
}

void flush_settings() {
  SettingsRecord& s = settings();
  if (s.store) s.store->update_file();
}

void report_unsaved_settings() {
  SettingsUnit& u = unit();
  if (!u.taken_over_text.empty()) {
    const std::string text = std::move(u.taken_over_text);
    u.taken_over_text.clear();
    if (Notifier* n = u.notifier)
      n->message_box(MsgIcon::information, text);
    else
      std::cerr << text << '\n';
  }
  if (u.unsaved_text.empty() || u.unsaved_reported) return;
  u.unsaved_reported = true;
  warn(u.unsaved_text);
}

bool settings_unsaved_reported() {
  return unit().unsaved_reported;
}

void read_settings() {
  ensure_settings();
  SettingsRecord& s = settings();
  IniFile& ini = open_settings();
  read_text(ini, "Program", "hpfile", s.help_file);
  read_text(ini, "Program", "hpath", s.help_folder);
  read_text(ini, "Program", "simpath", s.simulation_folder);
  read_text(ini, "Program", "simdat", s.simulation_path);
  read_text(ini, "Program", "simfilter", s.simulation_filter);
  // The language table has three columns; another number keeps the current language.
  const int32_t language = ini.read_integer("Program", "spr", s.language);
  if (language >= 1 && language <= 3) s.language = language;
  read_text(ini, "Program", "temp_inipath", s.temp_ini_folder);
  s.delete_temp_ini = ini.read_bool("Program", "delete_tempini", s.delete_temp_ini);

  read_text(ini, "Export", "exppath", s.export_folder);
  read_text(ini, "Export", "csvpath", s.csv_folder);
  s.velocity_axis = ini.read_bool("Program", "velocityaxis", s.velocity_axis);
  s.review_seconds =
      std::clamp(ini.read_integer("Program", "reviewseconds", s.review_seconds), 1, 3600);
  std::string t = ini.read_string("Export", "exptz", s.export_separator);
  if (!t.empty()) s.export_separator = utf8_prefix(t, 1);
  t = ini.read_string("Export", "expext", s.export_extension);
  if (!t.empty()) s.export_extension = utf8_prefix(t, 3);
  read_text(ini, "Export", "expfilter", s.export_filter);
  read_text(ini, "Export", "lexpdat", s.last_export_file);
  read_text(ini, "Export", "exceldat", s.excel_file);
  s.excel_export = ini.read_bool("Export", "excelexp", s.excel_export);
  s.excel_show = ini.read_bool("Export", "excelshow", s.excel_show);
  close_settings();
}

void write_settings() {
  ensure_settings();
  SettingsRecord& s = settings();
  s.simulation_folder = folder_of(s.simulation_path);
  IniFile& ini = open_settings();
  ini.write_string("Info", "fname", s.file_name);
  ini.write_string("Info", "fversion", s.file_version);
  ini.write_string("Info", "pname", s.product_name);
  ini.write_string("Info", "pversion", s.product_version);
  ini.write_string("Info", "orgname", s.original_file_name);

  ini.write_string("Program", "Install-Path", s.install_path);
  ini.write_string("Program", "hfile", s.help_file);
  ini.write_string("Program", "hpath", s.help_folder);
  ini.write_string("Program", "simdat", s.simulation_path);
  ini.write_string("Program", "simpath", s.simulation_folder);
  ini.write_string("Program", "simfilter", s.simulation_filter);
  ini.write_integer("Program", "spr", s.language);
  ini.write_string("Program", "temp_inipath", s.temp_ini_folder);
  ini.write_bool("Program", "delete_tempini", s.delete_temp_ini);
  // Written only when changed from the default: a default settings file stays as it was.
  if (s.review_seconds != 120) ini.write_integer("Program", "reviewseconds", s.review_seconds);
  if (s.velocity_axis || ini.value_exists("Program", "velocityaxis"))
    ini.write_bool("Program", "velocityaxis", s.velocity_axis);

  ini.write_string("Export", "exppath", s.export_folder);
  if (!s.csv_folder.empty()) ini.write_string("Export", "csvpath", s.csv_folder);
  ini.write_string("Export", "exptz", s.export_separator);
  ini.write_string("Export", "expext", s.export_extension);
  ini.write_string("Export", "expfilter", s.export_filter);
  ini.write_string("Export", "exceldat", s.excel_file);
  ini.write_string("Export", "lexpdat", s.last_export_file);
  ini.write_bool("Export", "excelexp", s.excel_export);
  ini.write_bool("Export", "excelshow", s.excel_show);
  close_settings();
}

void use_settings_file(const std::string& ini_path) {
  SettingsRecord& s = settings();
  fill_initial_values(s);
  std::error_code ec;
  fs::path abs = fs::absolute(ini_path, ec);
  s.ini_path = ec ? ini_path : abs.lexically_normal().string();
  s.home_ini_path = s.ini_path;
  s.ini_folder = folder_of(s.ini_path);
  s.data_folder = s.ini_folder;
  s.initialised = true;
  SettingsUnit& u = unit();
  u.cleaned_up = false;
  u.save_check_pending = true;
  u.unsaved_text.clear();
  u.unsaved_reported = false;
}

void set_program_folder(const std::string& folder) {
  unit().program_folder_override = folder.empty() ? std::string() : folder_with_separator(folder);
}

void set_settings_notifier(Notifier* notifier) {
  unit().notifier = notifier;
}

void settings_exit_cleanup() {
  cleanup(unit());
}

void reset_settings() {
  SettingsUnit& u = unit();
  u.record = SettingsRecord{};
  u.cleaned_up = false;
  u.save_check_pending = false;
  u.unsaved_text.clear();
  u.unsaved_reported = false;
  u.taken_over_text.clear();
}

SimulationFileDialog simulation_file_dialog() {
  ensure_settings();
  const SettingsRecord& s = settings();
  SimulationFileDialog d;
  d.folder = folder_of(s.simulation_path);
  if (d.folder.empty()) d.folder = s.program_folder;
  d.file_name = s.simulation_path;
  d.filter = s.simulation_filter;
  return d;
}

void apply_simulation_file_choice(const std::string& chosen) {
  ensure_settings();
  SettingsRecord& s = settings();
  s.simulation_path = chosen;
  s.simulation_folder = folder_of(chosen);
  write_settings();
}

std::string settings_file_name(const std::string& original_filename,
                               const std::string& program_file,
                               const std::string& product_version) {
  const std::string& source = original_filename.empty() ? program_file : original_filename;
  std::size_t slash = source.find_last_of('/');
  std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) {
    const std::string ext = name.substr(dot);
    name.erase(name.find(ext), ext.size());
  }
  std::string base;
  for (char c : name + product_version) {
    if (c == ' ') continue;
    base += (c == ',' || c == '.') ? '_' : c;
  }
  return base + ".nwi";
}

std::string default_temp_folder(const char* runtime_dir, const char* cache_home, const char* home,
                                unsigned uid) {
  auto usable = [](const char* p) { return p && p[0] == '/'; };
  if (usable(runtime_dir)) return folder_with_separator(std::string(runtime_dir) + "/orvanta");
  if (usable(cache_home)) return folder_with_separator(std::string(cache_home) + "/orvanta");
  if (usable(home)) return folder_with_separator(std::string(home) + "/.cache/orvanta");
  return "/tmp/orvanta-" + std::to_string(uid) + "/";
}

std::string user_folder(const char* xdg_home, const char* home, const char* fallback) {
  auto usable = [](const char* p) { return p && p[0] == '/'; };
  if (usable(xdg_home)) return folder_with_separator(std::string(xdg_home) + "/orvanta");
  if (usable(home)) return folder_with_separator(std::string(home) + "/" + fallback + "/orvanta");
  return std::string();
}

std::string folder_with_separator(const std::string& folder) {
  std::string s = folder + "/";
  std::size_t pos;
  while ((pos = s.find("//")) != std::string::npos) s.erase(pos, 1);
  return s;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool installed_program_folder(const std::string& folder) {
  const std::string f = folder_with_separator(folder);
  for (const char* below : {"/usr/", "/opt/"})
    if (f.rfind(below, 0) == 0) return true;
  return f == "/bin/" || f == "/sbin/";
}

bool usable_export_folder(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0 &&
         !installed_program_folder(folder);
}

std::string qt_file_filter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter.size()) {
    std::size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  std::string out;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    const std::string& desc = parts[i];
    std::string pattern = i + 1 < parts.size() ? parts[i + 1] : desc;
    for (char& c : pattern)
      if (c == ';') c = ' ';
    if (!out.empty()) out += ";;";
    out += desc + " (" + pattern + ")";
  }
  return out;
}

}  // namespace orv
