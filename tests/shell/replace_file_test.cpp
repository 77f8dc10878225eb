#include "shell/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Nothing but the target may appear in the folder: no temporary file stays behind.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, EveryKindOfTargetKeepsWhatStoodThere) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool written;        // the new contents stand at the path afterwards
    const char* reason;  // part of the message when refused
    std::function<void(const std::string& path)> still_there;
  };
  const std::string old_text = "old contents\n";
  const Case cases[] = {
      {"new file", [](const std::string&) {}, true, "", [](const std::string&) {}},
      {"existing file", [&](const std::string& p) { test::spit(p, old_text); }, true, "",
       [](const std::string& p) { EXPECT_TRUE(fs::is_regular_file(p)); }},
      {"read-only file",
       [&](const std::string& p) {
         test::spit(p, old_text);
         ::chmod(p.c_str(), 0444);
       },
       false, "read-only", [&](const std::string& p) { EXPECT_EQ(test::slurp(p), old_text); }},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, false, "folder",
       [](const std::string& p) { EXPECT_TRUE(fs::is_directory(p)); }},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false, "pipe",
       [](const std::string& p) { EXPECT_TRUE(fs::is_fifo(p)); }},
      {"dangling link", [](const std::string& p) { fs::create_symlink(p + ".target", p); }, true,
       "",
       [](const std::string& p) {
         EXPECT_TRUE(fs::is_symlink(p));  // the link stays; its target was created
         EXPECT_EQ(test::slurp(p + ".target"), "new\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string path = dir.file("out.csv");
    c.make(path);
    const auto before = names_in(dir.path());
    std::string error;
    const bool ok = replace_file_contents(path, "new\n", error);
    EXPECT_EQ(ok, c.written) << error;
    if (c.written) {
      EXPECT_EQ(test::slurp(path), "new\n");
    } else {
      EXPECT_NE(error.find(path), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    c.still_there(path);
    // Whatever stood in the folder is still there, and no temporary file stayed behind.
    const auto after = names_in(dir.path());
    for (const std::string& name : before)
      EXPECT_NE(std::find(after.begin(), after.end(), name), after.end()) << name;
    for (const std::string& name : after) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
  }
  // A device: refused, and it stays a device.
  std::string error;
  EXPECT_FALSE(replace_file_contents("/dev/null", "x", error));
  EXPECT_NE(error.find("device"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ReplaceFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  test::TempDir dir;
  const std::string path = dir.file("report.pdf");
  test::spit(path, "the report of last week\n");
  std::string error;
  {
    test::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(replace_file_contents(path, std::string(5000, 'x'), error));
  }
  EXPECT_NE(error.find("cannot write " + path), std::string::npos) << error;
  EXPECT_EQ(test::slurp(path), "the report of last week\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report.pdf"});
}

TEST(ReadRegularFile, RefusesWhatIsNoFileWithoutWaitingAndTooLargeFiles) {
  test::TempDir dir;
  const std::string fifo = dir.file("pipe"), big = dir.file("big"), small = dir.file("small");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  test::spit(big, std::string(2000, 'a'));
  test::spit(small, "abc");
  std::string text, error;
  EXPECT_FALSE(read_regular_file(fifo, 1000, text, error));  // returns at once: no writer needed
  EXPECT_NE(error.find("pipe"), std::string::npos) << error;
  EXPECT_FALSE(read_regular_file(big, 1000, text, error));
  EXPECT_NE(error.find("larger"), std::string::npos) << error;
  EXPECT_FALSE(read_regular_file(dir.file("missing"), 1000, text, error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  ASSERT_TRUE(read_regular_file(small, 1000, text, error)) << error;
  EXPECT_EQ(text, "abc");
}

}  // namespace
}  // namespace orv
