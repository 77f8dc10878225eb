// orvanta-analyze's names and row rules, through the built executable: the names with units
// beside the legacy ones (same columns, order and values), a recording that ends in part of a
// block, one that cannot be read, a folder without recordings and a pulse that cannot be
// determined.
#if defined(ORVANTA_ANALYZE_EXE)
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::slurp;

using test::run_tool;
using test::ToolResult;

ToolResult analyze(const test::TempDir& dir, const std::string& args) {
  return run_tool(dir, ORVANTA_ANALYZE_EXE, args);
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

// The cells of a CSV line, a quoted cell counted as one.
size_t cell_count(const std::string& line) {
  size_t cells = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    cells += !quoted && c == ',';
  }
  return cells;
}

// The header line and the rest of a CSV.
std::pair<std::string, std::string> header_and_rows(const std::string& csv) {
  const size_t end = csv.find('\n');
  return {csv.substr(0, end), end == std::string::npos ? "" : csv.substr(end + 1)};
}

// The earlier builds' headers, byte for byte, and the names with units that replace them.
const char* const legacy_block_header =
    "block,intensity,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity,med_fmax,med_fmean,"
    "speed_cm_s,flow_l_min,f_sys,f_dia,ri,pi";
const char* const block_header =
    "block,intensity_mv2_ms,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity_mv2_ms,"
    "med_fmax_hz,med_fmean_hz,speed_cm_s,flow_l_min,f_sys_hz,f_dia_hz,ri,pi";
const char* const legacy_directions =
    ",fmax_forward_hz,fmax_reverse_hz,flow,forward_f_sys,forward_f_dia,forward_ri,forward_pi,"
    "reverse_f_sys,reverse_f_dia,reverse_ri,reverse_pi";
const char* const directions =
    ",fmax_forward_hz,fmax_reverse_hz,flow,forward_f_sys_hz,forward_f_dia_hz,forward_ri,"
    "forward_pi,reverse_f_sys_hz,reverse_f_dia_hz,reverse_ri,reverse_pi";
const char* const legacy_table_header =
    "file,blocks,f_sys,f_dia,ri,pi,fmax_cycle_mean,pulse_hz,med_fmax,med_fmean,med_intensity,"
    "speed_cm_s,flow_l_min";
const char* const table_header =
    "file,blocks,f_sys_hz,f_dia_hz,ri,pi,fmax_cycle_mean_hz,pulse_hz,med_fmax_hz,med_fmean_hz,"
    "med_intensity_mv2_ms,speed_cm_s,flow_l_min";

class AnalyzeRows : public ::testing::Test {
 protected:
  void SetUp() override {
    synth("pulsatile.floraw", "--duration 5 --seed 1");
    synth("steady.floraw", "--duration 3 --seed 2 --waveform constant");
  }
  void synth(const std::string& name, const std::string& args) {
    const ToolResult r =
        run_tool(dir, ORVANTA_SYNTH_EXE, "--output " + dir.file(name) + " " + args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  test::TempDir dir;
};

TEST_F(AnalyzeRows, NamesWithUnitsAreTheLegacyColumnsRenamedWithTheSameValues) {
  const std::string rec = dir.file("pulsatile.floraw");
  struct Case {
    std::string args, legacy_header, header;
  };
  const Case cases[] = {
      {"", legacy_block_header, block_header},
      {"--evaluation robust", std::string(legacy_block_header) + legacy_directions,
       std::string(block_header) + directions},
      {"--jobs 1", legacy_table_header, std::string(table_header) + ",pulse_note,problem"},
      {"--jobs 1 --evaluation robust",
       std::string(legacy_table_header) + ",forward_f_sys,"
                                          "forward_f_dia,forward_ri,forward_pi,reverse_f_sys,"
                                          "reverse_f_dia,reverse_ri,reverse_pi,flags",
       std::string(table_header) +
           ",forward_f_sys_hz,forward_f_dia_hz,forward_ri,forward_pi,"
           "reverse_f_sys_hz,reverse_f_dia_hz,reverse_ri,reverse_pi,flags,pulse_note,problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolResult legacy = analyze(dir, c.args + " --columns legacy " + rec);
    const ToolResult units = analyze(dir, c.args + " " + rec);
    ASSERT_EQ(legacy.exit_code, 0) << legacy.err;
    ASSERT_EQ(units.exit_code, 0) << units.err;
    const auto [legacy_head, legacy_rows] = header_and_rows(legacy.out);
    const auto [head, rows] = header_and_rows(units.out);
    EXPECT_EQ(legacy_head, c.legacy_header);
    EXPECT_EQ(head, c.header);
    const auto old_names = split(legacy_head, ','), names = split(head, ',');
    ASSERT_GE(names.size(), old_names.size());
    // Column by column: the same name, or the same name with its unit after it.
    for (size_t i = 0; i < old_names.size(); ++i)
      EXPECT_EQ(names[i].rfind(old_names[i], 0), 0u) << old_names[i] << " became " << names[i];
    if (names.size() == old_names.size()) {
      EXPECT_EQ(rows, legacy_rows);  // the block rows: the same bytes
    } else {
      // The table: the legacy cells, then pulse_note and problem (both empty here).
      ASSERT_EQ(legacy_rows.back(), '\n');
      EXPECT_EQ(rows, legacy_rows.substr(0, legacy_rows.size() - 1) + ",,\n");
    }
  }

  // The summary: the same values under the names with units, and pulse_note beside pulse_hz.
  ASSERT_EQ(
      analyze(dir, "--csv /dev/null --columns legacy --summary " + dir.file("old.json") + " " + rec)
          .exit_code,
      0);
  ASSERT_EQ(analyze(dir, "--csv /dev/null --summary " + dir.file("new.json") + " " + rec).exit_code,
            0);
  std::string renamed = slurp(dir.file("old.json"));
  for (const char* key : {"f_sys", "f_dia", "fmax_cycle_mean", "med_fmax", "med_fmean"}) {
    const std::string from = "\"" + std::string(key) + "\":";
    const size_t at = renamed.find(from);
    ASSERT_NE(at, std::string::npos) << key;
    renamed.replace(at, from.size(), "\"" + std::string(key) + "_hz\":");
  }
  const size_t at = renamed.find("\"med_intensity\":");
  renamed.replace(at, 16, "\"med_intensity_mv2_ms\":");
  const size_t pulse_end = renamed.find('\n', renamed.find("\"pulse_hz\":"));
  renamed.insert(pulse_end + 1, "  \"pulse_note\": null,\n");
  EXPECT_EQ(slurp(dir.file("new.json")), renamed);
}

TEST_F(AnalyzeRows, TruncatedUnreadableAndMissingRecordingsFollowTheRowRules) {
  // Three whole blocks and part of one.
  {
    const std::string part = slurp(dir.file("pulsatile.floraw")).substr(0, 3 * 16388 + 1000);
    std::ofstream(dir.file("cut.floraw"), std::ios::binary) << part;
  }
  std::ofstream(dir.file("broken.floraw"), std::ios::binary) << std::string(100, '\1');
  fs::create_directories(dir.path() / "empty");
  std::ofstream(dir.file("empty/notes.txt")) << "not a recording";
  const std::string cut = dir.file("cut.floraw"), broken = dir.file("broken.floraw");
  const std::string good = dir.file("steady.floraw");

  struct Case {
    std::string args;
    int exit_code;
    std::vector<std::string> stdout_lines;  // each line's start; empty: nothing on stdout
    std::string in_stderr;
  };
  const std::string t = std::string(table_header) + ",pulse_note,problem";
  const Case cases[] = {
      // A single recording cut in a block: its whole blocks, a warning and exit status 3 ...
      {cut, 3, {block_header, "0,", "1,", "2,"}, "--allow-partial"},
      // ... which --allow-partial accepts.
      {"--allow-partial " + cut, 0, {block_header, "0,", "1,", "2,"}, "3 whole blocks"},
      // In a batch the row says so too.
      {"--jobs 1 " + good + " " + cut,
       3,
       {t, good + ",37,", cut + ",3,"},
       "partial block of 1000 bytes"},
      // A recording that cannot be read has its row with the reason; the others are analysed.
      {"--jobs 1 " + broken + " " + good,
       1,
       {t, broken + ",,,,,,,,,,,,,,", good + ",37,"},
       "broken.floraw"},
      // The legacy table keeps the rows of earlier builds: analysed recordings only.
      {"--columns legacy --jobs 1 " + broken + " " + good,
       1,
       {legacy_table_header, good + ",37,"},
       "broken.floraw"},
      // Nothing analysed: no table, not even its header.
      {dir.file("empty"), 1, {}, "holds no"},
      {"--jobs 1 " + broken, 1, {}, "broken.floraw"},
      {"--jobs 1 " + dir.file("missing.floraw"), 1, {}, "missing.floraw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolResult r = analyze(dir, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << r.err;
    const auto lines = split(r.out, '\n');
    ASSERT_EQ(lines.size(), c.stdout_lines.size()) << r.out;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind(c.stdout_lines[i], 0), 0u) << lines[i];
      EXPECT_EQ(cell_count(lines[i]), cell_count(lines[0]))
          << "a cell for every column: " << lines[i];
    }
    if (c.exit_code == 3 && lines.size() == 3) {
      EXPECT_NE(lines[2].find(",ends in "), std::string::npos) << lines[2];
      EXPECT_NE(lines[2].find("1000 bytes; its 3 whole blocks analysed"), std::string::npos)
          << lines[2];
    }
    if (c.exit_code == 1 && lines.size() == 3) {
      EXPECT_GT(lines[1].size(), broken.size() + 15) << "the problem is named: " << lines[1];
    }
  }

  // The truncated recording's rows are those of the same blocks of the whole recording.
  const auto whole = split(analyze(dir, dir.file("pulsatile.floraw")).out, '\n');
  const auto part = split(analyze(dir, "--allow-partial " + cut).out, '\n');
  ASSERT_EQ(part.size(), 4u);
  ASSERT_GT(whole.size(), 4u);
  EXPECT_EQ(part, std::vector<std::string>(whole.begin(), whole.begin() + 4));
}

TEST_F(AnalyzeRows, AMissingPulseIsEmptyOrNullAndTheNoteSaysWhy) {
  const std::string steady = dir.file("steady.floraw"), pulsatile = dir.file("pulsatile.floraw");
  struct Case {
    std::string rec, columns;
    std::string pulse, note;  // as in the summary
  };
  const std::string why =
      "\"no periodic beat in the f-max time course (steady or no flow, or too short)\"";
  const Case cases[] = {
      {steady, "", "null", why},
      {steady, "--columns legacy", "null", ""},  // earlier builds had no pulse_note
      {pulsatile, "", "", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rec + " " + c.columns);
    const std::string json_path = dir.file("s.json");
    ASSERT_EQ(
        analyze(dir, c.columns + " --csv /dev/null --summary " + json_path + " " + c.rec).exit_code,
        0);
    const std::string json = slurp(json_path);
    const size_t pulse = json.find("\"pulse_hz\": ");
    ASSERT_NE(pulse, std::string::npos) << json;
    if (!c.pulse.empty()) {
      EXPECT_EQ(json.substr(pulse + 12, c.pulse.size() + 1), c.pulse + ",");
    }
    const size_t note = json.find("\"pulse_note\": ");
    if (c.note.empty()) {
      EXPECT_EQ(note, std::string::npos) << json;
      continue;
    }
    ASSERT_NE(note, std::string::npos) << json;
    EXPECT_EQ(json.substr(note + 14, c.note.size() + 1), c.note + ",");
  }

  // In the table: pulse_hz empty and the note in pulse_note, for the steady flow only.
  const ToolResult table = analyze(dir, "--jobs 1 " + pulsatile + " " + steady);
  ASSERT_EQ(table.exit_code, 0) << table.err;
  const auto rows = split(table.out, '\n');
  ASSERT_EQ(rows.size(), 3u);
  const auto pulsatile_cells = split(rows[1], ',');
  EXPECT_NE(pulsatile_cells[7], "");
  EXPECT_EQ(rows[1].substr(rows[1].size() - 2), ",,") << "no note, no problem: " << rows[1];
  const auto steady_cells = split(rows[2], ',');
  EXPECT_EQ(steady_cells[7], "");
  EXPECT_NE(rows[2].find("," + why + ","), std::string::npos) << rows[2];
}

TEST(AnalyzeHelp, NamesEveryColumnWithItsMeaningAndUnit) {
  test::TempDir dir;
  const ToolResult r = analyze(dir, "--help");
  ASSERT_EQ(r.exit_code, 0);
  const size_t columns = r.out.find("\nColumns");
  ASSERT_NE(columns, std::string::npos) << r.out;
  std::vector<std::string> described;
  for (const std::string& line : split(r.out.substr(columns + 1), '\n'))
    if (line.rfind("  ", 0) == 0) described.push_back(line.substr(2, line.find(' ', 2) - 2));
  const std::string every = std::string(block_header) + directions +
                            ",file,blocks,fmax_cycle_mean_hz,pulse_hz,pulse_note,flags,problem";
  for (const std::string& name : split(every, ',')) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::count(described.begin(), described.end(), name), 1);
    // Its line says the unit, or that there is none.
    const size_t at = r.out.find("\n  " + name + " ", columns);
    ASSERT_NE(at, std::string::npos);
    const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    EXPECT_TRUE(
        line.find("(Hz") != std::string::npos || line.find("(mV²/ms)") != std::string::npos ||
        line.find("(cm/s)") != std::string::npos || line.find("(l/min)") != std::string::npos ||
        line.find("ratio") != std::string::npos || line.find("count") != std::string::npos ||
        line.find("flag") != std::string::npos || line.find("text") != std::string::npos ||
        line.find("no unit") != std::string::npos || line.find("names") != std::string::npos)
        << line;
  }
}

}  // namespace
}  // namespace orv
#endif
