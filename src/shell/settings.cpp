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
  oreg_tool record;
  std::string program_folder_override;
  Notifier* notifier = nullptr;
  bool cleaned_up = false;
  bool save_check_pending = false;  // find out at the next access whether they can be saved
  std::string unsaved_text;         // why the settings will not be saved ("" when they will)
  bool unsaved_reported = false;
  // Unit finalisation: the clean-up of the temporary copy when the program did not run it.
  ~SettingsUnit();
};

void cleanup(SettingsUnit& u) {
  if (u.cleaned_up) return;
  u.cleaned_up = true;
  oreg_tool& s = u.record;
  if (!s.initialised) return;
  s.store.reset();  // what was not flushed is not kept
  s.open = false;
  if (s.temp_in_use && s.inipath != s.home_inipath && s.delete_tempini) {
    const std::string folder = folder_of(s.inipath);
    make_writable(s.inipath);
    if (!folder.empty()) make_writable(folder);
    ::unlink(s.inipath.c_str());
    if (!folder.empty()) ::rmdir(folder.c_str());
  }
  if (!s.temp_inipath.empty()) ::rmdir(s.temp_inipath.c_str());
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
void read_text(const TNwmeminifile& ini, const char* section, const char* key, std::string& field) {
  std::string s = ini.ReadString(section, key, field);
  if (!s.empty()) field = s;
}

void fill_initial_values(oreg_tool& s) {
  s = oreg_tool{};
  const std::string exe = executable_path();
  const std::string& forced = unit().program_folder_override;
  s.program_folder = !forced.empty() ? forced : folder_of(exe);
  if (s.program_folder.empty()) s.program_folder = "./";
  s.install_path = s.program_folder;
  s.hpath = s.program_folder;
  s.exppath = s.program_folder;
  s.simpath = s.program_folder;
  s.temp_inipath =
      default_temp_folder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"),
                          std::getenv("HOME"), static_cast<unsigned>(::getuid()));
  s.pname = ORVANTA_PRODUCT_NAME;
  s.pversion = ORVANTA_PRODUCT_VERSION;
  s.fname = exe;
  s.fversion = ORVANTA_FILE_VERSION;
  s.orgname = ORVANTA_ORIGINAL_FILENAME;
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

// The program folder is not writable and no temporary copy is asked for: the settings file
// lives in the user's config folder, seeded from the program folder's file when it is not
// there yet, and the measurement files in the user's data folder. False when that cannot be.
bool use_user_config(oreg_tool& s) {
  const std::string folder =
      user_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
  const std::string data =
      user_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
  if (folder.empty() || data.empty()) return false;
  std::error_code ec;
  create_folders(folder);
  create_folders(data);
  if (!fs::is_directory(folder, ec) || !fs::is_directory(data, ec)) return false;
  const std::string name = fs::path(s.inipath).filename().string();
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
    } else if (!create_empty_file(target)) {
      return false;
    }
  }
  try {
    auto store = std::make_unique<TNwmeminifile>(target);
    store->CheckWritable();
    s.store = std::move(store);
  } catch (const IoError&) {
    return false;  // the temporary copy then keeps the session going
  }
  // What was read from the program folder's file only served to find the place; the user's
  // file says the rest.
  oreg_tool fresh;
  fill_initial_values(fresh);
  s.hfile = fresh.hfile;
  s.hpath = fresh.hpath;
  s.simpath = fresh.simpath;
  s.simdat = fresh.simdat;
  s.simfilter = fresh.simfilter;
  s.spr = fresh.spr;
  s.temp_inipath = fresh.temp_inipath;
  s.delete_tempini = fresh.delete_tempini;
  s.exppath = fresh.exppath;
  s.exptz = fresh.exptz;
  s.expext = fresh.expext;
  s.expfilter = fresh.expfilter;
  s.lexpdat = fresh.lexpdat;
  s.exceldat = fresh.exceldat;
  s.excelexp = fresh.excelexp;
  s.excelshow = fresh.excelshow;
  s.config_in_use = true;
  s.inipath = target;
  s.ini_folder = folder;
  s.data_folder = data;
  return true;
}

// The program folder is not writable: work on the user's own settings file or on a copy in the
// temporary folder.
void make_temporary_copy(oreg_tool& s) {
  bool session_copy = false;
  try {
    read_settings();  // the copy's folder and its deletion may be set in the file itself
    session_copy = !open_settings().ReadString("Program", "temp_inipath", "").empty();
    close_settings();
  } catch (const IoError&) {
    // An unreadable file next to the program: go on with the initial values.
    s.open = false;
  }
  s.store.reset();  // the program folder's file is not written
  if (!session_copy && use_user_config(s)) return;
  s.temp_inipath = folder_with_separator(s.temp_inipath);
  std::error_code ec;
  if (!fs::is_directory(s.temp_inipath, ec)) create_folders(s.temp_inipath);
  const std::string name = fs::path(s.inipath).filename().string();
  const std::string target = s.temp_inipath + name;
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
    s.inipath = target;
    s.ini_folder = folder_of(target);
    s.data_folder = s.ini_folder;
  } else {
    warn("Cannot write in tmp directory:\r" + s.temp_inipath +
         "\r\r(Change tmp directory or access privileges)");
    unit().unsaved_reported = true;
  }
}

// Once, at the first access after the settings file in use is known: can it be saved?
void check_saveable(const TNwmeminifile& store) {
  SettingsUnit& u = unit();
  if (!u.save_check_pending) return;
  u.save_check_pending = false;
  if (u.unsaved_reported) return;
  try {
    store.CheckWritable();
  } catch (const IoError& e) {
    u.unsaved_text = std::string("The settings will not be saved:\r") + e.what();
  }
}

}  // namespace

oreg_tool& settings() {
  return unit().record;
}

void ensure_settings() {
  oreg_tool& s = settings();
  if (s.initialised) return;
  fill_initial_values(s);
  s.inipath = s.program_folder +
              settings_file_name(ORVANTA_ORIGINAL_FILENAME, s.fname, ORVANTA_PRODUCT_VERSION);
  s.home_inipath = s.inipath;
  s.initialised = true;
  SettingsUnit& u = unit();
  u.cleaned_up = false;
  u.save_check_pending = false;
  u.unsaved_text.clear();
  u.unsaved_reported = false;

  // Writability test: what a write would do short of replacing the file; a missing file is
  // created. The file read here is the store from now on.
  bool raised = false;
  try {
    auto probe = std::make_unique<TNwmeminifile>(s.inipath);
    probe->CheckWritable();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(s.inipath, ec)) && !create_empty_file(s.inipath))
      throw IoError("Cannot create the settings file " + s.inipath);
    s.store = std::move(probe);
  } catch (const IoError&) {
    raised = true;  // unreadable or not writable: the session works on a copy elsewhere
  }
  if (!raised) {
    s.ini_folder = s.program_folder;
    s.data_folder = s.ini_folder;
  } else {
    make_temporary_copy(s);
  }
  u.save_check_pending = true;
}

TNwmeminifile& open_settings() {
  ensure_settings();
  oreg_tool& s = settings();
  if (!s.store) s.store = std::make_unique<TNwmeminifile>(s.inipath);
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
  oreg_tool& s = settings();
  if (s.store) s.store->UpdateFile();
}

std::string settings_unsaved_text() {
  return unit().unsaved_text;
}

void report_unsaved_settings() {
  SettingsUnit& u = unit();
  if (u.unsaved_text.empty() || u.unsaved_reported) return;
  u.unsaved_reported = true;
  warn(u.unsaved_text);
}

bool settings_unsaved_reported() {
  return unit().unsaved_reported;
}

void read_settings() {
  ensure_settings();
  oreg_tool& s = settings();
  TNwmeminifile& ini = open_settings();
  read_text(ini, "Program", "hpfile", s.hfile);
  read_text(ini, "Program", "hpath", s.hpath);
  read_text(ini, "Program", "simpath", s.simpath);
  read_text(ini, "Program", "simdat", s.simdat);
  read_text(ini, "Program", "simfilter", s.simfilter);
  // The language table has three columns; another number keeps the current language.
  const int32_t spr = ini.ReadInteger("Program", "spr", s.spr);
  if (spr >= 1 && spr <= 3) s.spr = spr;
  read_text(ini, "Program", "temp_inipath", s.temp_inipath);
  s.delete_tempini = ini.ReadBool("Program", "delete_tempini", s.delete_tempini);

  read_text(ini, "Export", "exppath", s.exppath);
  read_text(ini, "Export", "csvpath", s.csvpath);
  s.velocity_axis = ini.ReadBool("Program", "velocityaxis", s.velocity_axis);
  s.review_seconds =
      std::clamp(ini.ReadInteger("Program", "reviewseconds", s.review_seconds), 1, 3600);
  std::string t = ini.ReadString("Export", "exptz", s.exptz);
  if (!t.empty()) s.exptz = utf8_prefix(t, 1);
  t = ini.ReadString("Export", "expext", s.expext);
  if (!t.empty()) s.expext = utf8_prefix(t, 3);
  read_text(ini, "Export", "expfilter", s.expfilter);
  read_text(ini, "Export", "lexpdat", s.lexpdat);
  read_text(ini, "Export", "exceldat", s.exceldat);
  s.excelexp = ini.ReadBool("Export", "excelexp", s.excelexp);
  s.excelshow = ini.ReadBool("Export", "excelshow", s.excelshow);
  close_settings();
}

void write_settings() {
  ensure_settings();
  oreg_tool& s = settings();
  s.simpath = folder_of(s.simdat);
  TNwmeminifile& ini = open_settings();
  ini.WriteString("Info", "fname", s.fname);
  ini.WriteString("Info", "fversion", s.fversion);
  ini.WriteString("Info", "pname", s.pname);
  ini.WriteString("Info", "pversion", s.pversion);
  ini.WriteString("Info", "orgname", s.orgname);

  ini.WriteString("Program", "Install-Path", s.install_path);
  ini.WriteString("Program", "hfile", s.hfile);
  ini.WriteString("Program", "hpath", s.hpath);
  ini.WriteString("Program", "simdat", s.simdat);
  ini.WriteString("Program", "simpath", s.simpath);
  ini.WriteString("Program", "simfilter", s.simfilter);
  ini.WriteInteger("Program", "spr", s.spr);
  ini.WriteString("Program", "temp_inipath", s.temp_inipath);
  ini.WriteBool("Program", "delete_tempini", s.delete_tempini);
  // Written only when changed from the default: a default settings file stays as it was.
  if (s.review_seconds != 120) ini.WriteInteger("Program", "reviewseconds", s.review_seconds);
  if (s.velocity_axis || ini.ValueExists("Program", "velocityaxis"))
    ini.WriteBool("Program", "velocityaxis", s.velocity_axis);

  ini.WriteString("Export", "exppath", s.exppath);
  if (!s.csvpath.empty()) ini.WriteString("Export", "csvpath", s.csvpath);
  ini.WriteString("Export", "exptz", s.exptz);
  ini.WriteString("Export", "expext", s.expext);
  ini.WriteString("Export", "expfilter", s.expfilter);
  ini.WriteString("Export", "exceldat", s.exceldat);
  ini.WriteString("Export", "lexpdat", s.lexpdat);
  ini.WriteBool("Export", "excelexp", s.excelexp);
  ini.WriteBool("Export", "excelshow", s.excelshow);
  close_settings();
}

void use_settings_file(const std::string& ini_path) {
  oreg_tool& s = settings();
  fill_initial_values(s);
  std::error_code ec;
  fs::path abs = fs::absolute(ini_path, ec);
  s.inipath = ec ? ini_path : abs.lexically_normal().string();
  s.home_inipath = s.inipath;
  s.ini_folder = folder_of(s.inipath);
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
  u.record = oreg_tool{};
  u.cleaned_up = false;
  u.save_check_pending = false;
  u.unsaved_text.clear();
  u.unsaved_reported = false;
}

SimulationFileDialog simulation_file_dialog() {
  ensure_settings();
  const oreg_tool& s = settings();
  SimulationFileDialog d;
  d.folder = folder_of(s.simdat);
  if (d.folder.empty()) d.folder = s.program_folder;
  d.file_name = s.simdat;
  d.filter = s.simfilter;
  return d;
}

void apply_simulation_file_choice(const std::string& chosen) {
  ensure_settings();
  oreg_tool& s = settings();
  s.simdat = chosen;
  s.simpath = folder_of(chosen);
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
