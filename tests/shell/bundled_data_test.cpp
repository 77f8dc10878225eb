// The bundled recording is found beside the program (a build) or in the installed data folder.
#include "shell/bundled_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(BundledData, InstalledDataFolderBelongsToTheProgramFolder) {
  EXPECT_EQ(installed_data_folder("/usr/bin/"), "/usr/share/orvanta/");
  EXPECT_EQ(installed_data_folder("/usr/bin"), "/usr/share/orvanta/");
  EXPECT_EQ(installed_data_folder("/opt/orvanta/bin/"), "/opt/orvanta/share/orvanta/");
}

TEST(BundledData, BesideTheProgramFirstThenTheInstalledCopy) {
  test::TempDir root;
  const fs::path bin = root.path() / "bin";
  const fs::path share = root.path() / "share" / "orvanta";
  fs::create_directories(bin);
  fs::create_directories(share);
  const std::string program_folder = bin.string() + "/";

  // Neither: the name beside the program, which the caller reports as missing.
  EXPECT_EQ(bundled_file(program_folder, "simul.floraw"), (bin / "simul.floraw").string());
  // Installed only.
  test::spit((share / "simul.floraw").string(), "installed");
  EXPECT_EQ(bundled_file(program_folder, "simul.floraw"), (share / "simul.floraw").string());
  // A folder of that name beside the program is no file: the installed copy still wins.
  fs::create_directory(bin / "simul.floraw");
  EXPECT_EQ(bundled_file(program_folder, "simul.floraw"), (share / "simul.floraw").string());
  fs::remove(bin / "simul.floraw");
  // A file beside the program (a build tree) comes first.
  test::spit((bin / "simul.floraw").string(), "build");
  EXPECT_EQ(bundled_file(program_folder, "simul.floraw"), (bin / "simul.floraw").string());
}

}  // namespace
}  // namespace orv
