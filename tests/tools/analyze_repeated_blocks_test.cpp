// orvanta-analyze on a raw file with its list of repeated blocks: the blocks the device did not
// deliver (saved as copies of the block before) are left out of the analysis, as the
// measurement left them out, and marked in the CSV; the summary names them.
#ifdef ORVANTA_ANALYZE_EXE
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "recording/block_files.h"
#include "recording/repeated_records.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::slurp;

using test::ToolResult;

ToolResult analyze(const test::TempDir& dir, const std::string& args) {
  return test::run_tool(dir, ORVANTA_ANALYZE_EXE, args);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A CSV line without its first column (the block number).
std::string without_block(const std::string& line) {
  return line.substr(line.find(','));
}

// The recording as a measurement with failed blocks saved it: after the clean records listed
// in copies_after, copies of that record; returns the indices of the copies.
std::vector<int64_t> write_with_copies(const std::string& clean, const std::string& path,
                                       const std::multiset<int64_t>& copies_after) {
  const std::string bytes = slurp(clean);
  const int64_t n = static_cast<int64_t>(bytes.size()) / block_record_bytes;
  std::string out;
  std::vector<int64_t> repeats;
  for (int64_t k = 0; k < n; ++k) {
    const std::string record = bytes.substr(k * block_record_bytes, block_record_bytes);
    out += record;
    for (size_t c = 0; c < copies_after.count(k); ++c) {
      repeats.push_back(static_cast<int64_t>(out.size()) / block_record_bytes);
      out += record;
    }
  }
  test::spit(path, out);
  return repeats;
}

TEST(AnalyzeRepeatedBlocks, ListedBlocksAreLeftOutOfTheAnalysisAndMarked) {
  test::TempDir dir;
  const std::string clean = ORVANTA_SIMUL_RECORDING;
  const std::string raw = dir.file("run.floraw");
  const std::vector<int64_t> repeats = write_with_copies(clean, raw, {39, 39, 39, 120});
  ASSERT_EQ(repeats, (std::vector<int64_t>{40, 41, 42, 124}));
  test::spit(repeated_records_path(raw), "# four failed blocks\n40\n41\n42\n124\n");

  for (const std::string options : {"", "--evaluation robust", "--trace fine"}) {
    SCOPED_TRACE(options.empty() ? "defaults" : options);
    const ToolResult expected =
        analyze(dir, options + " " + clean + " --summary " + dir.file("clean.json"));
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    const ToolResult got = analyze(dir, options + " " + raw + " --summary " + dir.file("run.json"));
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_NE(got.err.find("4 blocks of \"" + raw + "\" repeat the block before"),
              std::string::npos)
        << got.err;

    // Every row that is no repeat is the row of the measurement that never saw the failed
    // blocks; the repeats keep the row before them.
    const auto want = lines_of(expected.out), rows = lines_of(got.out);
    ASSERT_EQ(rows.size(), want.size() + repeats.size());
    EXPECT_EQ(rows[0], want[0] + ",repeat");
    size_t next = 1;
    for (size_t i = 1; i < rows.size(); ++i) {
      const int64_t block = static_cast<int64_t>(i) - 1;
      ASSERT_EQ(rows[i].substr(0, rows[i].find(',')), std::to_string(block));
      const bool repeat = std::find(repeats.begin(), repeats.end(), block) != repeats.end();
      const std::string values = without_block(rows[i]);
      ASSERT_EQ(values.substr(values.size() - 2), repeat ? ",1" : ",0") << rows[i];
      const std::string bare = values.substr(0, values.size() - 2);
      if (repeat) {
        EXPECT_EQ(bare, without_block(want[next - 1])) << "block " << block;
      } else {
        ASSERT_LT(next, want.size());
        EXPECT_EQ(bare, without_block(want[next++])) << "block " << block;
      }
    }

    // The summary is that of the clean recording, with every block counted and the repeats named.
    std::string summary = slurp(dir.file("clean.json"));
    const std::string blocks = "\"blocks\": " + std::to_string(want.size() - 1) + ",";
    ASSERT_NE(summary.find(blocks), std::string::npos);
    summary.replace(summary.find(blocks), blocks.size(),
                    "\"blocks\": " + std::to_string(rows.size() - 1) + ",");
    summary.replace(summary.rfind("\n}\n"), 3, ",\n  \"repeated_blocks\": [40, 41, 42, 124]\n}\n");
    EXPECT_EQ(slurp(dir.file("run.json")), summary);
  }

  // A batch leaves them out alike.
  const ToolResult single = analyze(dir, raw);
  const ToolResult batch = analyze(dir, "--out-dir " + dir.file("out") + " " + raw);
  ASSERT_EQ(batch.exit_code, 0) << batch.err;
  EXPECT_NE(batch.err.find("4 blocks of"), std::string::npos) << batch.err;
  EXPECT_EQ(slurp(dir.file("out/run.csv")), single.out);
}

// A list that cannot be read is named on standard error and ignored: the outputs are those of
// the recording without a list, and nothing that stands there is changed.
TEST(AnalyzeRepeatedBlocks, AListThatCannotBeReadIsIgnoredWithANote) {
  test::TempDir dir;
  const std::string raw = dir.file("run.floraw");
  fs::copy_file(ORVANTA_SIMUL_RECORDING, raw);
  const ToolResult plain = analyze(dir, raw + " --summary " + dir.file("plain.json"));
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.err, "") << "no note without a list";
  EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')).find("repeat"), std::string::npos);

  const std::string list = repeated_records_path(raw);
  struct Case {
    const char* what;
    void (*make)(const std::string& list);
    const char* note;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
      {"a word", [](const std::string& p) { test::spit(p, "# list\n3\nfour\n"); },
       "line 3 is not the number of a block"},
      {"a negative number", [](const std::string& p) { test::spit(p, "-1\n"); },
       "line 1 is not the number of a block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(list);
    c.make(list);
    const std::string before = fs::is_regular_file(list) ? slurp(list) : "";
    const ToolResult got = analyze(dir, raw + " --summary " + dir.file("run.json"));
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_NE(got.err.find(c.note), std::string::npos) << got.err;
    EXPECT_NE(got.err.find("ignored and every block is analysed"), std::string::npos) << got.err;
    EXPECT_EQ(got.out, plain.out);
    EXPECT_EQ(slurp(dir.file("run.json")), slurp(dir.file("plain.json")));
    if (fs::is_regular_file(list)) {
      EXPECT_EQ(slurp(list), before);
    }
  }
}

}  // namespace
}  // namespace orv
#endif
