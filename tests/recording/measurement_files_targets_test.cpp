// The raw file of rawsave and its list of repeated blocks against what may already stand at
// their paths: an existing file, a read-only file, a folder, a FIFO, a device node, a dangling
// link, a full disk. Whatever happens, nothing that existed before is gone or changed (but the
// earlier raw file and list, which a new measurement replaces), a FIFO never holds the start,
// and a refusal names the path.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "recording/block_files.h"
#include "recording/repeated_records.h"
#include "support/fakes.h"
#include "support/file_size_limit.h"
#include "support/path_snapshot.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

enum class Target { existing, read_only, folder, fifo, device, dangling_link, full_disk };

struct Case {
  const char* name;
  Target target;
  bool starts;  // the measurement files are created
};

const Case cases[] = {
    {"existing file", Target::existing, true},
    {"read-only file", Target::read_only, false},
    {"folder", Target::folder, false},
    {"FIFO", Target::fifo, false},
    {"device node (a link to /dev/null)", Target::device, true},
    {"dangling link", Target::dangling_link, true},
    {"full disk", Target::full_disk, true},
};

TEST(MeasurementFilesTargets, NothingThatStoodAtTheRawFileOrItsListIsLost) {
  for (const char* output : {"lastmess.datraw", "lastmess.datraw.repeats"}) {
    const bool is_list = std::string(output).find(".repeats") != std::string::npos;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(output) + " at a " + c.name);
      test::TempDir dir;
      const std::string target = dir.file(output);
      test::spit(dir.file("other.txt"), "kept\n");
      switch (c.target) {
        case Target::existing:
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
        case Target::full_disk:
          break;
      }
      const auto before = test::snapshot_tree(dir.path());
      test::FakeNotifier notifier;
      MeasurementFiles files;
      bool created = false, full = false;
      {
        std::unique_ptr<test::FileSizeLimit> limit;
        if (c.target == Target::full_disk)
          limit = std::make_unique<test::FileSizeLimit>(block_record_bytes + 100);
        created = files.create_files(dir.file("lastmess.dat"), notifier);
        if (created) {
          auto samples = std::make_unique<SpecArray>();
          samples->fill(0.0);
          try {
            for (int k = 0; k < 3; ++k) {
              (*samples)[0] = k;
              files.append_raw(*samples, k == 1);
            }
          } catch (const RawFileFull&) {
            full = true;
          }
          files.close_files();
        }
      }
      // Beside the new raw file only its own list may stand: anything but a writable file
      // there (a link too) is refused.
      const bool refused =
          !c.starts ||
          (is_list && (c.target == Target::dangling_link || c.target == Target::device));
      EXPECT_EQ(created, !refused);
      if (refused) {
        ASSERT_EQ(notifier.boxes.size(), 1u);
        EXPECT_NE(notifier.boxes[0].text.find(target), std::string::npos) << notifier.boxes[0].text;
      }
      EXPECT_EQ(full, c.target == Target::full_disk);

      const auto after = test::snapshot_tree(dir.path());
      for (const auto& [path, was] : before) {
        // The earlier raw file and its list belong to the measurement a start replaces.
        if (created && c.target == Target::existing && path == target) continue;
        const auto now = after.find(path);
        EXPECT_EQ(now == after.end() ? "gone" : now->second, was) << path;
      }
      for (const auto& [path, now] : after)
        EXPECT_EQ(path.find(".part"), std::string::npos) << "left behind: " << path;
      if (!created) continue;
      // What was written is whole: whole records, and the list of the one repeat.
      const std::string raw = dir.file("lastmess.datraw");
      const std::string list = repeated_records_path(raw);
      if (fs::is_regular_file(raw)) {
        EXPECT_EQ(fs::file_size(raw) % block_record_bytes, 0u);
      }
      if (!is_list && c.target == Target::dangling_link) {
        EXPECT_EQ(fs::file_size(dir.file("gone.out")), 3u * block_record_bytes);
      }
      if (c.target == Target::full_disk) {
        EXPECT_EQ(fs::file_size(raw), 1u * block_record_bytes);
        EXPECT_FALSE(fs::exists(list)) << "the repeat was never written";
      } else if (is_list || c.target != Target::device) {
        RepeatedRecords read;
        std::string error;
        ASSERT_TRUE(read_repeated_records(raw, read, error)) << error;
        EXPECT_EQ(read.records, std::vector<int64_t>{1});
      }
    }
  }
}

// A disk that fills up just as the list of repeated blocks is begun: the raw file keeps every
// record written, no part of a list is left, and the close says which list is missing.
// Needs a small file system of its own (tmpfs, which only root may mount).
TEST(MeasurementFilesTargets, AListThatFindsNoRoomIsReportedAndLeavesNothingHalfWritten) {
  test::TempDir dir;
  const std::string mount_point = dir.file("disk");
  fs::create_directory(mount_point);
  const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + mount_point + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a small tmpfs (not root)";
  struct Unmount {
    std::string at;
    ~Unmount() { (void)!std::system(("umount '" + at + "'").c_str()); }
  } unmount{mount_point};

  const std::string base = mount_point + "/lastmess.dat";
  test::spit(mount_point + "/other.txt", "kept\n");
  test::FakeNotifier notifier;
  MeasurementFiles files;
  ASSERT_TRUE(files.create_files(base, notifier));
  auto samples = std::make_unique<SpecArray>();
  samples->fill(0.0);
  files.append_raw(*samples);
  // Fill the disk, then free exactly the four pages the next record takes.
  const std::string filler = mount_point + "/filler";
  {
    std::FILE* f = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string page(4096, 'x');
    while (std::fwrite(page.data(), 1, page.size(), f) == page.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
  fs::resize_file(filler, fs::file_size(filler) - 4 * 4096);
  ASSERT_NO_THROW(files.append_raw(*samples, true)) << "the record itself has room";
  EXPECT_FALSE(files.close_files());
  EXPECT_NE(files.close_error().find(base + "raw.repeats"), std::string::npos)
      << files.close_error();
  EXPECT_NE(files.close_error().find(std::strerror(ENOSPC)), std::string::npos)
      << files.close_error();
  EXPECT_EQ(fs::file_size(base + "raw"), 2u * block_record_bytes);
  EXPECT_FALSE(fs::exists(base + "raw.repeats"));
  for (const auto& e : fs::directory_iterator(mount_point))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  EXPECT_EQ(test::slurp(mount_point + "/other.txt"), "kept\n");
}

}  // namespace
}  // namespace orv
