#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "orvanta_version.h"
#include "shell/errors.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;

const std::string ini_name =
    settings_file_name(ORVANTA_ORIGINAL_FILENAME, "", ORVANTA_PRODUCT_VERSION);

// A program folder and a runtime folder inside a fresh temporary folder; the record starts
// unfilled and its warnings go to a fake.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
      if (const char* old = std::getenv(name)) saved_env[name] = old;
    fs::create_directory(prog);
    fs::create_directory(run);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    reset_settings();
    set_program_folder(prog.string());
    set_settings_notifier(&notifier);
  }
  void TearDown() override {
    set_ini_write_fault({});
    reset_settings();
    set_program_folder("");
    set_settings_notifier(nullptr);
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      if (saved_env.count(name))
        ::setenv(name, saved_env[name].c_str(), 1);
      else
        ::unsetenv(name);
    }
  }
  // The writability test fails for every write into the program folder, as for a read-only
  // folder (root may write anywhere, so the failure is injected).
  void make_program_folder_unwritable() {
    const std::string home = prog.string() + "/" + ini_name;
    set_ini_write_fault(
        [home](const std::string& p, std::size_t) { return p == home ? EROFS : 0; });
  }

  test::TempDir dir;
  fs::path prog = dir.path() / "prog";
  fs::path run = dir.path() / "run";
  std::string home_ini = (prog / ini_name).string();
  std::map<std::string, std::string> saved_env;
  test::FakeNotifier notifier;
};

TEST(SettingsFileName, FollowsTheNamingRule) {
  struct Case {
    const char* original;
    const char* program;
    const char* version;
    const char* expected;
  } cases[] = {
      {"Orvanta.exe", "", "", "Orvanta.nwi"},
      {"a.exe.exe", "", "", "a_exe.nwi"},
      {"orvanta", "", "0.1.0", "orvanta0_1_0.nwi"},
      {"", "/opt/lab/bin/orvanta", "0.1.0", "orvanta0_1_0.nwi"},
      {"", "/opt/lab/bin/Flow Meter.exe", "1, 2, 0, 5", "FlowMeter1_2_0_5.nwi"},
      {"x.exe", "/ignored/y", "2.0", "x2_0.nwi"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings_file_name(c.original, c.program, c.version), c.expected) << c.original;
  EXPECT_EQ(settings_file_name(ORVANTA_ORIGINAL_FILENAME, "", ORVANTA_PRODUCT_VERSION),
            "orvanta0_1_0.nwi");
}

TEST(SettingsPaths, TemporaryFolderDefaultsAndSeparators) {
  EXPECT_EQ(default_temp_folder("/run/user/5", "/c", "/home/u", 5), "/run/user/5/orvanta/");
  EXPECT_EQ(default_temp_folder(nullptr, "/home/u/.cache/", "/home/u", 5),
            "/home/u/.cache/orvanta/");
  EXPECT_EQ(default_temp_folder("", nullptr, "/home/u", 5), "/home/u/.cache/orvanta/");
  EXPECT_EQ(default_temp_folder("rel", "rel", nullptr, 1000), "/tmp/orvanta-1000/");
  EXPECT_EQ(folder_with_separator("/d//t"), "/d/t/");
  EXPECT_EQ(folder_with_separator("/d////t/"), "/d/t/");
  EXPECT_EQ(folder_of("/data/a.floraw"), "/data/");
  EXPECT_EQ(folder_of("simul.floraw"), "");
  EXPECT_EQ(qt_file_filter("*.floraw|*.floraw|*.*raw|*.*raw|"),
            "*.floraw (*.floraw);;*.*raw (*.*raw)");
  EXPECT_EQ(qt_file_filter("all|*.a;*.b"), "all (*.a *.b)");
  EXPECT_EQ(qt_file_filter(""), "");
}

TEST_F(SettingsTest, FreshInstallationCreatesTheFileAndFirstWriteFillsItInOrder) {
  ensure_settings();
  const SettingsRecord& s = settings();
  EXPECT_EQ(s.ini_path, home_ini);
  EXPECT_EQ(s.home_ini_path, home_ini);
  EXPECT_EQ(s.program_folder, prog.string() + "/");
  EXPECT_EQ(s.ini_folder, s.program_folder);
  EXPECT_FALSE(s.temp_in_use);
  ASSERT_TRUE(fs::exists(home_ini));
  EXPECT_EQ(fs::file_size(home_ini), 0u);
  EXPECT_EQ(s.temp_ini_folder, run.string() + "/orvanta/");
  EXPECT_EQ(s.simulation_folder, s.program_folder);
  EXPECT_EQ(s.language, 2);

  settings().simulation_path = "simul.floraw";
  write_settings();
  flush_settings();
  report_unsaved_settings();
  EXPECT_TRUE(notifier.boxes.empty());
  const std::string p = s.program_folder;
  EXPECT_EQ(slurp(home_ini),
            "[Info]\n"
            "fname=" +
                s.file_name +
                "\n"
                "fversion=" ORVANTA_FILE_VERSION
                "\n"
                "pname=" ORVANTA_PRODUCT_NAME
                "\n"
                "pversion=" ORVANTA_PRODUCT_VERSION
                "\n"
                "orgname=" ORVANTA_ORIGINAL_FILENAME
                "\n"
                "\n"
                "[Program]\n"
                "Install-Path=" +
                p +
                "\n"
                "hfile=help.dat\n"
                "hpath=" +
                p +
                "\n"
                "simdat=simul.floraw\n"
                "simpath=\n"
                "simfilter=*.*\n"
                "spr=2\n"
                "temp_inipath=" +
                s.temp_ini_folder +
                "\n"
                "delete_tempini=1\n"
                "\n"
                "[Export]\n"
                "exppath=" +
                p +
                "\n"
                "exptz=\t\n"
                "expext=dat\n"
                "expfilter=*.*\n"
                "exceldat=\n"
                "lexpdat=\n"
                "excelexp=0\n"
                "excelshow=0\n"
                "\n");
}

TEST_F(SettingsTest, ReadTakesStoredTextsWithTheirRules) {
  spit(home_ini,
       "[Program]\n"
       "hfile=ignored.dat\n"
       "hpfile=x.dat\n"
       "hpath=\n"  // empty: keeps the current value
       "spr=1\n"
       "delete_tempini=0\n"
       "simdat=/data/a.floraw\n"
       "[Export]\n"
       "exptz=;;;\n"
       "expext=floraw\n"
       "exppath=/exports/\n"
       "excelshow=7\n"
       "excelexp=yes\n");  // no number: keeps the current value
  read_settings();
  SettingsRecord& s = settings();
  EXPECT_EQ(s.help_file, "x.dat");
  EXPECT_EQ(s.help_folder, s.program_folder);
  EXPECT_EQ(s.language, 1);
  EXPECT_FALSE(s.delete_temp_ini);
  EXPECT_EQ(s.export_separator, ";");
  EXPECT_EQ(s.export_extension, "flo");
  EXPECT_EQ(s.export_folder, "/exports/");
  EXPECT_TRUE(s.excel_show);
  EXPECT_FALSE(s.excel_export);
  EXPECT_FALSE(settings_open());

  write_settings();
  flush_settings();
  IniFile back(home_ini);
  EXPECT_EQ(back.read_string("Program", "hfile", ""), "x.dat");
  EXPECT_EQ(back.read_string("Program", "simpath", ""), "/data/");
  EXPECT_EQ(back.read_string("Export", "exptz", ""), ";");
  EXPECT_EQ(back.read_string("Export", "expext", ""), "flo");
}

TEST_F(SettingsTest, TruncationCountsCharactersNotBytes) {
  spit(home_ini, "[Export]\nexptz=\xC2\xA7x\nexpext=\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\n");
  read_settings();
  EXPECT_EQ(settings().export_separator, "\xC2\xA7");
  EXPECT_EQ(settings().export_extension, "\xC3\xA4\xC3\xB6\xC3\xBC");
}

TEST_F(SettingsTest, GarbageLinesAndABadFloatStillLoad) {
  spit(home_ini,
       "some junk before any section\r\n"
       "[Program]\r\n"
       "=== not a key ===\r\n"
       "spr=1\r\n"
       "[fmain]\r\n"
       "ev_diameter=twelve\r\n"
       "top=100\r\n"
       "[Export\r\n"
       "expext=txt\r\n");
  ASSERT_NO_THROW(read_settings());
  EXPECT_EQ(settings().language, 1);
  IniFile& ini = open_settings();
  EXPECT_THROW(ini.read_float("fmain", "ev_diameter", 8.0), ConversionError);
  EXPECT_EQ(ini.read_integer("fmain", "top", 0), 100);
  close_settings();
  flush_settings();
  // The stray lines survive the rewrite.
  const std::string text = slurp(home_ini);
  EXPECT_NE(text.find("some junk before any section\n"), std::string::npos);
  EXPECT_NE(text.find("=== not a key ===\n"), std::string::npos);
  EXPECT_NE(text.find("[Export\n"), std::string::npos);
}

TEST_F(SettingsTest, UnwritableProgramFolderWorksOnATemporaryCopy) {
  spit(home_ini, "[Program]\ntemp_inipath=" + dir.path().string() + "//t\nspr=1\n");
  make_program_folder_unwritable();
  ensure_settings();
  const SettingsRecord& s = settings();
  const std::string copy_folder = dir.path().string() + "/t/";
  EXPECT_TRUE(s.temp_in_use);
  EXPECT_EQ(s.temp_ini_folder, copy_folder);
  EXPECT_EQ(s.ini_path, copy_folder + ini_name);
  EXPECT_EQ(s.home_ini_path, home_ini);
  EXPECT_EQ(s.ini_folder, copy_folder);
  EXPECT_EQ(s.language, 1);
  EXPECT_TRUE(notifier.boxes.empty());

  EXPECT_FALSE(settings_open());
  settings().language = 2;
  write_settings();
  flush_settings();
  EXPECT_NE(slurp(s.ini_path).find("spr=2"), std::string::npos);
  EXPECT_NE(slurp(home_ini).find("spr=1"), std::string::npos);  // the original stays

  settings_exit_cleanup();
  EXPECT_FALSE(fs::exists(copy_folder));
  EXPECT_TRUE(fs::exists(home_ini));
}

TEST_F(SettingsTest, TemporaryCopyIsKeptWhenAskedTo) {
  spit(home_ini, "[Program]\ntemp_inipath=" + run.string() + "/orvanta\ndelete_tempini=0\n");
  make_program_folder_unwritable();
  ensure_settings();
  const std::string copy = settings().ini_path;
  ASSERT_TRUE(settings().temp_in_use);
  EXPECT_EQ(copy, run.string() + "/orvanta/" + ini_name);
  settings_exit_cleanup();
  EXPECT_TRUE(fs::exists(copy));
}

TEST_F(SettingsTest, ProgramFolderThatCannotExistGetsAnEmptyCopy) {
  spit(dir.file("plain"), "x");
  set_program_folder(dir.file("plain") + "/bin");  // below a regular file: unwritable even for root
  ::setenv("XDG_CONFIG_HOME", (dir.file("plain") + "/config").c_str(), 1);  // no config folder
  ensure_settings();
  const SettingsRecord& s = settings();
  EXPECT_TRUE(s.temp_in_use);
  EXPECT_EQ(s.ini_path, run.string() + "/orvanta/" + ini_name);
  EXPECT_EQ(s.home_ini_path, dir.file("plain") + "/bin/" + ini_name);
  EXPECT_EQ(fs::file_size(s.ini_path), 0u);
  write_settings();
  flush_settings();
  EXPECT_TRUE(IniFile(s.ini_path).has_section("Export"));
}

TEST_F(SettingsTest, ReadOnlyProgramFolderWithoutInjection) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
  spit(home_ini, "[Program]\nspr=1\n");
  fs::permissions(prog, fs::perms::owner_read | fs::perms::owner_exec);
  read_settings();
  EXPECT_TRUE(settings().config_in_use);
  EXPECT_EQ(settings().language, 1);  // from the user's file, seeded from the program folder's
  fs::permissions(prog, fs::perms::owner_all);
}

TEST_F(SettingsTest, UnusableTemporaryFolderWarnsAndStaysWithTheHomeFile) {
  spit(dir.file("plain"), "x");
  spit(home_ini, "[Program]\ntemp_inipath=" + dir.file("plain") + "/tmp\n");
  make_program_folder_unwritable();
  ensure_settings();
  const SettingsRecord& s = settings();
  EXPECT_FALSE(s.temp_in_use);
  EXPECT_EQ(s.ini_path, home_ini);
  EXPECT_EQ(s.ini_folder, "");
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::warning);
  EXPECT_EQ(notifier.boxes[0].text, "Cannot write in tmp directory:\r" + dir.file("plain") +
                                        "/tmp/\r\r(Change tmp directory or access privileges)");
  // Later writes fail silently.
  EXPECT_NO_THROW(write_settings());
}

TEST_F(SettingsTest, SimulationFileChoiceUpdatesPathsAndWrites) {
  ensure_settings();
  SimulationFileDialog d = simulation_file_dialog();
  EXPECT_EQ(d.folder, settings().program_folder);  // "simul.dat" has no folder
  EXPECT_EQ(d.file_name, "simul.dat");
  EXPECT_EQ(d.filter, "*.*");

  apply_simulation_file_choice("/data/rec/b.floraw");
  EXPECT_EQ(settings().simulation_path, "/data/rec/b.floraw");
  EXPECT_EQ(settings().simulation_folder, "/data/rec/");
  flush_settings();
  IniFile back(home_ini);
  EXPECT_EQ(back.read_string("Program", "simdat", ""), "/data/rec/b.floraw");
  EXPECT_EQ(back.read_string("Program", "simpath", ""), "/data/rec/");
  EXPECT_EQ(simulation_file_dialog().folder, "/data/rec/");
}

TEST_F(SettingsTest, UseSettingsFileSkipsTheCopyAndOnlyFlushWrites) {
  const std::string other = dir.file("other.nwi");
  use_settings_file(other);
  EXPECT_EQ(settings().ini_path, other);
  EXPECT_EQ(settings().ini_folder, dir.path().string() + "/");
  EXPECT_FALSE(fs::exists(home_ini));

  IniFile& a = open_settings();
  EXPECT_EQ(&a, &open_settings());  // already open: the same store
  a.write_integer("Hardware", "Senderefreq", 2000000);
  EXPECT_FALSE(fs::exists(other));
  close_settings();
  EXPECT_FALSE(fs::exists(other));
  close_settings();  // not open: nothing happens
  flush_settings();
  EXPECT_EQ(slurp(other), "[Hardware]\nSenderefreq=2000000\n\n");
  report_unsaved_settings();
  EXPECT_TRUE(notifier.boxes.empty());
}

TEST_F(SettingsTest, FileIsReadOnceAndWrittenOnlyWhenFlushed) {
  spit(home_ini, "[Program]\nspr=1\n");
  read_settings();
  EXPECT_EQ(settings().language, 1);
  spit(home_ini, "[Program]\nspr=3\n");  // changed behind the program's back
  read_settings();
  EXPECT_EQ(settings().language, 1);  // the store in memory
  EXPECT_EQ(open_settings().read_integer("Program", "spr", 0), 1);
  close_settings();
  settings().language = 2;
  write_settings();
  EXPECT_EQ(slurp(home_ini), "[Program]\nspr=3\n");  // no write on close
  flush_settings();
  IniFile back(home_ini);
  EXPECT_EQ(back.read_integer("Program", "spr", 0), 2);
  EXPECT_TRUE(back.has_section("Info"));
  // A start that ends before the exit writes nothing.
  spit(home_ini, "[Program]\nspr=1\n");
  reset_settings();
  read_settings();
  settings().language = 2;
  write_settings();
  settings_exit_cleanup();
  EXPECT_EQ(slurp(home_ini), "[Program]\nspr=1\n");
}

// Each case gives a settings path (through --settings) that cannot be saved to: the notifier
// hears once, at the first access, that the settings will not be saved and why.
TEST_F(SettingsTest, SettingsThatCannotBeSavedAreAnnouncedOnce) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& d)> prepare;  // returns the settings path
    const char* reason;
  } cases[] = {
      {"folder",
       [](const fs::path& d) {
         fs::create_directory(d / "folder.nwi");
         return (d / "folder.nwi").string();
       },
       "it is a folder"},
      {"missing folder", [](const fs::path& d) { return (d / "missing" / "a.nwi").string(); },
       "does not exist"},
      {"folder the user cannot write",
       [](const fs::path& d) {
         const std::string p = (d / "locked" / "a.nwi").string();
         fs::create_directory(d / "locked");
         set_ini_write_fault(
             [p](const std::string& f, std::size_t) { return f == p ? EACCES : 0; });
         return p;
       },
       "Permission denied"},
      {"read-only file",
       [](const fs::path& d) {
         const std::string p = (d / "ro.nwi").string();
         spit(p, "[Program]\nspr=1\n");
         ::chmod(p.c_str(), 0444);
         return p;
       },
       "read-only"},
      {"no settings file",
       [](const fs::path& d) {
         const std::string p = (d / "passwd").string();
         spit(p, "root:x:0:0:root:/root:/bin/bash\nbin:x:2:2:bin:/bin:/usr/sbin/nologin\n");
         return p;
       },
       "does not read as a settings file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir d;
    notifier.boxes.clear();
    reset_settings();
    use_settings_file(c.prepare(d.path()));
    const std::string before = slurp(settings().ini_path);
    read_settings();
    write_settings();
    read_settings();
    EXPECT_TRUE(notifier.boxes.empty()) << "found out, not yet said";
    EXPECT_FALSE(settings_unsaved_reported());
    report_unsaved_settings();
    report_unsaved_settings();
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::warning);
    EXPECT_EQ(notifier.boxes[0].text.rfind("The settings will not be saved:\r", 0), 0u)
        << notifier.boxes[0].text;
    EXPECT_NE(notifier.boxes[0].text.find(c.reason), std::string::npos) << notifier.boxes[0].text;
    EXPECT_THROW(flush_settings(), IoError);
    EXPECT_TRUE(settings_unsaved_reported());
    EXPECT_EQ(slurp(settings().ini_path), before);
    set_ini_write_fault({});
  }
}

TEST_F(SettingsTest, ReadOnlyProgramFolderKeepsTheSettingsInTheUserConfig) {
  spit(home_ini, "[Program]\nspr=1\n");
  make_program_folder_unwritable();
  read_settings();
  const std::string config = dir.path().string() + "/config/orvanta/";
  const std::string data = dir.path().string() + "/data/orvanta/";
  SettingsRecord& s = settings();
  EXPECT_TRUE(s.config_in_use);
  EXPECT_FALSE(s.temp_in_use);
  EXPECT_EQ(s.ini_path, config + ini_name);
  EXPECT_EQ(s.ini_folder, config);
  EXPECT_EQ(s.data_folder, data);
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_EQ(s.language, 1);  // seeded from the program folder's file
  s.language = 2;
  write_settings();
  flush_settings();
  settings_exit_cleanup();
  EXPECT_NE(slurp(config + ini_name).find("spr=2"), std::string::npos);  // kept at exit
  EXPECT_EQ(slurp(home_ini), "[Program]\nspr=1\n");

  // The next session finds the user's file and does not seed it again.
  reset_settings();
  read_settings();
  EXPECT_EQ(settings().ini_path, config + ini_name);
  EXPECT_EQ(settings().language, 2);
  report_unsaved_settings();
  EXPECT_TRUE(notifier.boxes.empty());

  // Without a file in the program folder the user's file starts empty.
  reset_settings();
  fs::remove(config + ini_name);
  fs::remove(home_ini);
  ensure_settings();
  EXPECT_TRUE(settings().config_in_use);
  EXPECT_EQ(fs::file_size(config + ini_name), 0u);
}

// An upgrade: the new version's file is not there yet, files of older versions (and a newer
// one, and other files) are. The newest older one is taken over, said once, and left as it was.
TEST_F(SettingsTest, FirstStartOfANewVersionTakesOverTheNewestOlderFile) {
  make_program_folder_unwritable();
  const std::string config = dir.path().string() + "/config/orvanta/";
  fs::create_directories(config);
  const std::string prefix = ORVANTA_ORIGINAL_FILENAME;
  spit(config + prefix + "0_0_1.nwi", "[Program]\nspr=3\n");
  spit(config + prefix + "0_0_9.nwi", "[Program]\nspr=1\n");   // the newest older one
  spit(config + prefix + "99_0_0.nwi", "[Program]\nspr=3\n");  // a newer version: not taken
  spit(config + prefix + "0_0_x.nwi", "[Program]\nspr=3\n");   // no version
  fs::create_directory(config + prefix + "0_0_10.nwi");        // no file
  read_settings();
  EXPECT_EQ(settings().ini_path, config + ini_name);
  EXPECT_EQ(settings().language, 1);
  EXPECT_EQ(slurp(config + prefix + "0_0_9.nwi"), "[Program]\nspr=1\n");
  report_unsaved_settings();
  ASSERT_EQ(notifier.boxes.size(), 1u);
  EXPECT_EQ(notifier.boxes[0].icon, MsgIcon::information);
  EXPECT_NE(notifier.boxes[0].text.find(prefix + "0_0_9.nwi"), std::string::npos);
  EXPECT_NE(notifier.boxes[0].text.find(config + ini_name), std::string::npos);
  report_unsaved_settings();
  EXPECT_EQ(notifier.boxes.size(), 1u);  // once

  // The next start has its own file: nothing is taken over again.
  settings().language = 2;
  write_settings();
  flush_settings();
  reset_settings();
  notifier.boxes.clear();
  read_settings();
  EXPECT_EQ(settings().language, 2);
  report_unsaved_settings();
  EXPECT_TRUE(notifier.boxes.empty());
}

// An installed program (here /usr/bin, which root may write) keeps its folder clean: the
// settings go to the user's config folder, the measurement files and the exports to the user's
// data folder, even though a file could be created next to the program.
TEST_F(SettingsTest, InstalledProgramNeverWritesIntoItsFolder) {
  const std::string installed_ini = "/usr/bin/" + ini_name;
  if (fs::exists(installed_ini)) GTEST_SKIP() << installed_ini << " is there already";
  set_program_folder("/usr/bin");
  read_settings();
  write_settings();
  flush_settings();
  const SettingsRecord& s = settings();
  const std::string config = dir.path().string() + "/config/orvanta/";
  const std::string data = dir.path().string() + "/data/orvanta/";
  EXPECT_TRUE(s.config_in_use);
  EXPECT_EQ(s.ini_path, config + ini_name);
  EXPECT_EQ(s.data_folder, data);
  EXPECT_EQ(s.export_folder, data);
  EXPECT_NE(slurp(config + ini_name).find("exppath=" + data), std::string::npos);
  settings_exit_cleanup();
  EXPECT_FALSE(fs::exists(installed_ini));
  EXPECT_TRUE(notifier.boxes.empty());
}

TEST(SettingsPaths, InstalledProgramFoldersAndUsableExportFolders) {
  const struct {
    const char* folder;
    bool installed;
  } cases[] = {{"/usr/bin/", true},
               {"/usr/bin", true},
               {"/usr/local/bin/", true},
               {"/opt/orvanta/bin/", true},
               {"/bin/", true},
               {"/sbin", true},
               {"/home/lab/orvanta/", false},
               {"/tmp/build/bin/", false},
               {"/usrdata/", false},
               {"/optical/", false},
               {"./", false},
               {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(installed_program_folder(c.folder), c.installed) << c.folder;

  test::TempDir dir;
  spit(dir.file("plain"), "x");
  EXPECT_TRUE(usable_export_folder(dir.path().string() + "/"));
  EXPECT_FALSE(usable_export_folder(dir.file("missing") + "/"));
  EXPECT_FALSE(usable_export_folder(dir.file("plain")));          // a file, not a folder
  EXPECT_FALSE(usable_export_folder(dir.file("plain") + "/x/"));  // below a file
  EXPECT_FALSE(usable_export_folder("/usr/bin/"));  // writable for root, still refused
  EXPECT_FALSE(usable_export_folder(""));
}

TEST_F(SettingsTest, StaleTemporaryCopyIsNotReused) {
  spit(dir.file("plain"), "x");
  ::setenv("XDG_CONFIG_HOME", (dir.file("plain") + "/config").c_str(), 1);  // no config folder
  make_program_folder_unwritable();  // and no settings file in the program folder
  const std::string copy = run.string() + "/orvanta/" + ini_name;
  fs::create_directories(run / "orvanta");
  spit(copy, "[Program]\nspr=1\nsimdat=/old/x.floraw\n");
  ensure_settings();
  read_settings();
  EXPECT_TRUE(settings().temp_in_use);
  EXPECT_EQ(settings().ini_path, copy);
  EXPECT_EQ(settings().language, 2);
  EXPECT_EQ(settings().simulation_path, "simul.dat");
  EXPECT_EQ(fs::file_size(copy), 0u);
}

TEST_F(SettingsTest, LanguageOutsideTheTableKeepsTheCurrentOne) {
  struct Case {
    const char* stored;
    int32_t expected;
  } cases[] = {{"-1", 2}, {"0", 2}, {"4", 2}, {"2147483647", 2}, {"1", 1}, {"3", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    reset_settings();
    spit(home_ini, std::string("[Program]\nspr=") + c.stored + "\n");
    read_settings();
    EXPECT_EQ(settings().language, c.expected);
  }
}

}  // namespace
}  // namespace orv
