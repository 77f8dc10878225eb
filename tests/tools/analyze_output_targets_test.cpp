// Every output of orvanta-analyze against what may already stand at its path: whatever happens,
// nothing that existed before is gone or changed (an existing writable file is replaced only by
// a complete output), nothing half-written is left, and a FIFO never makes the tool wait.
#ifdef ORVANTA_ANALYZE_EXE
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "recording/synth.h"
#include "support/file_size_limit.h"
#include "support/path_snapshot.h"
#include "support/synth_recording.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Runs the analyzer once for each pairing of an output option with a kind of thing already
// standing at its path, and compares the folder before and after. Each case gets its own folder,
// where the target is set up and a snapshot taken before the tool starts. The exit status then has
// to match what that kind of target allows, and a second snapshot shows what was lost, changed or
// left behind. Replaced and newly created outputs are checked for content at the end.
enum class Target { existing, read_only, folder, fifo, dev_null, dangling_link, full_disk };

const char* name_of(Target t) {
  switch (t) {
    case Target::existing:
      return "existing file";
    case Target::read_only:
      return "read-only file";
    case Target::folder:
      return "folder";
    case Target::fifo:
      return "FIFO";
    case Target::dev_null:
      return "/dev/null";
    case Target::dangling_link:
      return "dangling link";
    case Target::full_disk:
      return "full disk";
  }
  // Reached only for a value outside the enumerators, since each case returns.
  return "";
}

struct Output {
  const char* option;
  // Builds the arguments after the program name. They reach the shell unquoted, so the paths must
  // hold no spaces or shell characters.
  std::string (*args)(const std::string& rec, const std::string& target, const std::string& dir);
  const char* file_name;  // where the output goes in the folder dir
};

// Options that name a single file other than the CSV send the CSV to /dev/null or leave it out, so
// one output is tested at a time. The two folder rows ignore the target and pass dir; their file
// names must match what the tool derives from the recording's name, a.floraw giving a.csv and
// a.png.
const Output outputs[] = {
    {"--csv", [](auto& rec, auto& t, auto&) { return rec + " --csv " + t; }, "a.csv"},
    {"--summary", [](auto& rec, auto& t, auto&) { return rec + " --csv /dev/null --summary " + t; },
     "a.json"},
    {"--png", [](auto& rec, auto& t, auto&) { return rec + " --csv /dev/null --png " + t; },
     "a.png"},
    {"--audio", [](auto& rec, auto& t, auto&) { return rec + " --csv /dev/null --audio " + t; },
     "a.wav"},
    {"--export-iq",
     [](auto& rec, auto& t, auto&) { return rec + " --csv /dev/null --export-iq " + t; }, "i.wav"},
    {"--table", [](auto& rec, auto& t, auto&) { return "--table " + t + " " + rec; }, "t.csv"},
    {"--out-dir", [](auto& rec, auto&, auto& dir) { return "--out-dir " + dir + " " + rec; },
     "a.csv"},
    {"--pngs", [](auto& rec, auto&, auto& dir) { return "--out-dir " + dir + " --pngs " + rec; },
     "a.png"},
};

TEST(AnalyzeOutputTargets, NothingThatStoodAtAnOutputPathIsLost) {
  // A new Target must be added here too, or it is never run.
  const Target targets[] = {Target::existing, Target::read_only,     Target::folder,   Target::fifo,
                            Target::dev_null, Target::dangling_link, Target::full_disk};
  test::TempDir tmp;
  // Lies beside the case folders, so the snapshots do not cover it and all cases share it.
  const std::string rec = tmp.file("a.floraw");
  SynthParams p;
  test::write_synth_recording(rec, p, 20);
  int case_number = 0;
  for (const Output& out : outputs) {
    for (const Target kind : targets) {
      SCOPED_TRACE(std::string(out.option) + " to a " + name_of(kind));
      const fs::path dir = tmp.path() / ("case" + std::to_string(case_number++));
      fs::create_directory(dir);
      std::string target = (dir / out.file_name).string();
      const bool in_folder =
          std::string(out.option) == "--out-dir" || std::string(out.option) == "--pngs";
      switch (kind) {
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
          // With a file inside, emptying or replacing the folder shows up in the comparison.
          test::spit(target + "/inside", "kept\n");
          break;
        case Target::fifo:
          // Nothing opens the other end, so a plain blocking open would hang until the timeout.
          ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
          break;
        case Target::dev_null:
          // A folder's file cannot be /dev/null itself; there it is a link to it.
          if (in_folder)
            fs::create_symlink("/dev/null", target);
          else
            target = "/dev/null";
          break;
        case Target::dangling_link:
          // A relative link resolves against its own folder, so its destination is gone.out in
          // this case's folder.
          fs::create_symlink("gone.out", target);
          break;
      }
      // Taken before the shell creates the stderr file, which therefore is not among the entries
      // that must stay unchanged.
      const auto before = test::snapshot_tree(dir);
      const std::string err = (dir / "stderr").string();
      // On the full disk stderr goes to /dev/null, because the size limit would also cut off a
      // message file.
      const std::string cmd = "timeout 60 '" + std::string(ORVANTA_ANALYZE_EXE) + "' " +
                              out.args(rec, target, dir.string()) + " >/dev/null 2>" +
                              (kind == Target::full_disk ? std::string("/dev/null") : err) +
                              " </dev/null";
      int status;
      {
        // The folder's file system is "full" for the tool: no file may grow past 16 bytes.
        std::unique_ptr<test::FileSizeLimit> full;
        if (kind == Target::full_disk) full = std::make_unique<test::FileSizeLimit>(16);
        status = std::system(cmd.c_str());
      }
      ASSERT_TRUE(WIFEXITED(status)) << cmd;
      const int code = WEXITSTATUS(status);
      // 124 is the status timeout gives when the time runs out; the remaining checks are skipped
      // and the next case runs.
      if (code == 124) {
        ADD_FAILURE() << "the tool waited: " << cmd;
        continue;
      }
      const bool should_work =
          kind == Target::existing || kind == Target::dev_null || kind == Target::dangling_link;
      EXPECT_EQ(code == 0, should_work) << cmd << "\n" << test::slurp(err);
      // The message must name the target's path; for the full disk no message was kept.
      if (!should_work && kind != Target::full_disk) {
        EXPECT_NE(test::slurp(err).find(target), std::string::npos) << test::slurp(err);
      }

      const auto after = test::snapshot_tree(dir);
      for (const auto& [path, was] : before) {
        if (kind == Target::existing && path == target) continue;  // replaced, checked below
        const auto now = after.find(path);
        EXPECT_EQ(now == after.end() ? "gone" : now->second, was) << path;
      }
      // New files such as stderr or gone.out are allowed; only a name containing .part fails.
      for (const auto& [path, now] : after)
        EXPECT_EQ(path.find(".part"), std::string::npos) << "left behind: " << path;
      if (kind == Target::existing) {
        const std::string now = test::slurp(target);
        EXPECT_NE(now, "before\n");
        EXPECT_GT(now.size(), 16u);
      }
      // file_size throws if gone.out was not created, so replacing the link itself by a file fails
      // here too.
      if (kind == Target::dangling_link) {  // the output landed where the link points
        EXPECT_GT(fs::file_size(dir / "gone.out"), 16u);
      }
    }
  }
}

}  // namespace
}  // namespace orv
#endif
