// The program's exports against what may already stand at their paths: the time-course CSV,
// the ASCII export and the JPEG pictures, each to an existing file, a read-only file, a folder,
// a FIFO, a device node, a dangling link and a full disk. Whatever happens, nothing that
// existed before is gone or changed (an existing file is replaced only by a complete export),
// nothing half-written is left, and a FIFO never makes the program wait. (The settings file
// has its own table in tests/shell/inifile_hardening_test.cpp; the raw file and its list in
// tests/recording/measurement_files_targets_test.cpp.)
#include <sys/stat.h>

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "run/ascii_export.h"
#include "run/review_ring.h"
#include "run/time_course_csv.h"
#include "shell/errors.h"
#include "support/file_size_limit.h"
#include "support/path_snapshot.h"
#include "support/temp_dir.h"
#include "windows/common/jpeg_file.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

enum class Target { existing, read_only, folder, fifo, device, dangling_link, full_disk };

struct TargetCase {
  const char* name;
  Target target;
  bool works;
};

const TargetCase targets[] = {
    {"existing file", Target::existing, true},
    {"read-only file", Target::read_only, false},
    {"folder", Target::folder, false},
    {"FIFO", Target::fifo, false},
    {"device node (a link to /dev/null)", Target::device, true},
    {"dangling link", Target::dangling_link, true},
    {"full disk", Target::full_disk, false},
};

// An export: true when it reports success; false, or an IoError, when it reports a failure.
struct Export {
  const char* name;
  std::function<bool(const std::string& path)> write;
};

bool time_course_csv(const std::string& path) {
  ReviewRing ring;  // the header alone is more than the full disk takes
  std::string error;
  const bool ok = write_time_course_csv(path, ring, error);
  if (!ok) {
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  return ok;
}

bool ascii_export(const std::string& path) {
  const double t[3] = {0, 0.04, 0.08}, re[3] = {1, 2, 3}, im[3] = {-1, -2, -3};
  CrTextFile out;
  return write_ascii_export(out, path, {3, t, re, im}, '.');
}

bool jpeg_picture(const std::string& path) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  write_jpeg(image, path);
  return true;
}

TEST(ExportTargets, NothingThatStoodAtAnExportPathIsLost) {
  const Export exports[] = {
      {"time-course CSV", time_course_csv},
      {"ASCII export", ascii_export},
      {"JPEG picture", jpeg_picture},
  };
  for (const Export& e : exports) {
    for (const TargetCase& c : targets) {
      SCOPED_TRACE(std::string(e.name) + " to a " + c.name);
      test::TempDir dir;
      const std::string target = dir.file("out");
      switch (c.target) {
        case Target::existing:
        case Target::full_disk:
          test::spit(target, "before\n");
          break;
        case Target::read_only:
          test::spit(target, "before\n");
          ::chmod(target.c_str(), 0444);
          break;
        case Target::folder:
          fs::create_directory(target);
          test::spit(target + "/inside", "kept\n");
          break;
        case Target::fifo:
          ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
          break;
        case Target::device:
          fs::create_symlink("/dev/null", target);
          break;
        case Target::dangling_link:
          fs::create_symlink("gone.out", target);
          break;
      }
      const auto before = test::snapshot_tree(dir.path());
      bool ok = false;
      {
        std::unique_ptr<test::FileSizeLimit> full;
        if (c.target == Target::full_disk) full = std::make_unique<test::FileSizeLimit>(16);
        try {
          ok = e.write(target);
        } catch (const IoError& error) {
          ok = false;
          if (c.works) ADD_FAILURE() << error.what();
        }
      }
      EXPECT_EQ(ok, c.works);

      const auto after = test::snapshot_tree(dir.path());
      for (const auto& [path, was] : before) {
        if (c.target == Target::existing && path == target) continue;  // replaced, below
        const auto now = after.find(path);
        EXPECT_EQ(now == after.end() ? "gone" : now->second, was) << path;
      }
      for (const auto& [path, now] : after)
        EXPECT_EQ(path.find(".part"), std::string::npos) << "left behind: " << path;
      if (c.target == Target::existing) {
        EXPECT_NE(test::slurp(target), "before\n");
        EXPECT_GT(fs::file_size(target), 16u);
      }
      if (c.target == Target::dangling_link) {
        EXPECT_GT(fs::file_size(dir.file("gone.out")), 16u) << "written where the link points";
      }
    }
  }
}

}  // namespace
}  // namespace orv
