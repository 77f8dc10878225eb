// orvanta-analyze on WAV and raw I/Q recordings: --export-iq writes what it reads back as the
// same samples and rows, --input, --samplerate and --swap-iq choose how a file is read, and a
// file that cannot be read is refused with one line naming it and the reason.
#ifdef ORVANTA_ANALYZE_EXE
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "recording/block_reader.h"
#include "recording/recording_source.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "support/wav_bytes.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::slurp;

using test::run_tool;
using test::ToolResult;

ToolResult analyze(const test::TempDir& dir, const std::string& args) {
  return run_tool(dir, ORVANTA_ANALYZE_EXE, args);
}

// Returns the path even when the synthesiser fails, as EXPECT only records the failure. A name
// with a folder in it, such as "in/a", needs that folder to exist already.
std::string synth(const test::TempDir& dir, const std::string& name, const std::string& args) {
  const std::string rec = dir.file(name + ".floraw");
  const ToolResult r = run_tool(dir, ORVANTA_SYNTH_EXE, "--output " + rec + " " + args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return rec;
}

// Splits the text at newlines and commas. The first line goes to *header, which must not be null,
// and every later line becomes a row. A cell that is no number reads as 0, so this can't tell an
// empty cell from a zero.
std::vector<std::vector<double>> csv_rows(const std::string& text, std::string* header) {
  std::vector<std::vector<double>> rows;
  std::stringstream in(text);
  std::string line;
  std::getline(in, *header);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');)
      row.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

// Exports while analysing, then checks the WAV twice: directly, sample by sample against the block
// records, and through a second analysis whose rows must match the first. The first run is given
// the rate as an option; the second has only the WAV's own header to take it from.
TEST(AnalyzeForeign, ExportedIqWavReadsBackAsTheSameSamplesAndRows) {
  test::TempDir dir;
  const std::string rec = synth(dir, "rec", "--duration 4 --samplerate 12500");
  const std::string wav = dir.file("rec.wav");
  const ToolResult a = analyze(
      dir, "--samplerate 12500 --csv " + dir.file("a.csv") + " --export-iq " + wav + " " + rec);
  ASSERT_EQ(a.exit_code, 0) << a.err;

  // The file: stereo 32-bit float at the recording's rate, read back sample for sample.
  RecordingSource from_wav;
  BlockFileReader from_records;
  std::string error;
  ASSERT_TRUE(from_wav.open(wav, {}, error)) << error;
  ASSERT_TRUE(from_records.open(rec, error)) << error;
  EXPECT_EQ(from_wav.layout(), RecordingLayout::wav_iq);
  EXPECT_EQ(from_wav.sample_rate(), 12500);
  ASSERT_EQ(from_wav.block_count(), from_records.record_count());
  EXPECT_TRUE(from_wav.leftover().empty());
  const std::string bytes = slurp(wav);
  // Each block holds 2048 pairs of two 4-byte floats, 16384 bytes, and 58 bytes come on top of the
  // samples.
  EXPECT_EQ(bytes.size(), 58 + static_cast<size_t>(from_wav.block_count()) * 2048 * 8);
  auto w = std::make_unique<SpecArray>(), r = std::make_unique<SpecArray>();
  for (int64_t b = 0; b < from_wav.block_count(); ++b) {
    ASSERT_TRUE(from_wav.read(b, *w, error)) << error;
    ASSERT_TRUE(from_records.read(b, *r, error)) << error;
    for (int32_t k = 0; k < 4096; ++k)
      ASSERT_NEAR((*w)[k], (*r)[k], 2500 * 6e-8) << b << " " << k;  // float rounding
  }

  // Its analysis at the rate of its header gives the rows of the recording.
  const ToolResult b = analyze(dir, "--csv " + dir.file("b.csv") + " " + wav);
  ASSERT_EQ(b.exit_code, 0) << b.err;
  std::string header_a, header_b;
  const auto rows_a = csv_rows(slurp(dir.file("a.csv")), &header_a);
  const auto rows_b = csv_rows(slurp(dir.file("b.csv")), &header_b);
  EXPECT_EQ(header_a, header_b);
  ASSERT_EQ(rows_a.size(), rows_b.size());
  // Two empty tables would match and let the loop below pass without comparing anything.
  ASSERT_FALSE(rows_a.empty());
  for (size_t i = 0; i < rows_a.size(); ++i) {
    ASSERT_EQ(rows_a[i].size(), rows_b[i].size());
    // The tolerance is relative above 1 and absolute below it: a value of 2000 may differ by 0.02,
    // one of 0.3 by 0.00001.
    for (size_t c = 0; c < rows_a[i].size(); ++c)
      EXPECT_NEAR(rows_b[i][c], rows_a[i][c], 1e-5 * std::max(1.0, std::fabs(rows_a[i][c])))
          << "row " << i << " column " << c;
  }
}

TEST(AnalyzeForeign, AnExportThatCannotBeCompleteIsRefusedBeforeAnyWork) {
  test::TempDir dir;
  const std::string rec = synth(dir, "rec", "--duration 1");
  test::spit(dir.file("kept.wav"), "kept");
  ::chmod(dir.file("kept.wav").c_str(), 0444);
  fs::create_directory(dir.file("folder.wav"));
  // A recording too long for a WAV: the size is checked before a byte is written. Sparse, its
  // first record (zeros) is a valid one.
  const std::string huge = dir.file("huge.floraw");
  test::spit(huge, std::string(16388, '\0'));
  // Extends the file to 262200 records. Exported at 16384 bytes a block they need 4295884800
  // bytes, just over the 4294967296 that a 32-bit size can count; 262144 blocks would already
  // reach it. The ll suffix keeps the product from overflowing an int.
  ASSERT_EQ(::truncate(huge.c_str(), 16388ll * 262200), 0);
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  // Exit code 2 goes with a command line that contradicts itself or is incomplete, 1 with a target
  // or recording that rules the export out.
  const Case cases[] = {
      {"--export-iq " + dir.file("folder.wav") + " " + rec, 1, "folder"},
      {"--export-iq " + dir.file("kept.wav") + " " + rec, 1, "read-only"},
      {"--export-iq " + rec + " " + rec, 2, "will not overwrite"},
      {"--export-iq " + dir.file("x.wav") + " --csv " + dir.file("x.wav") + " " + rec, 2,
       "same file"},
      {"--export-iq " + dir.file("big.wav") + " --csv /dev/null " + huge, 1, "larger than 4 GiB"},
      {"--export-iq " + dir.file("two.wav") + " " + rec + " " + rec, 2, "only one"},
      {"--export-iq", 2, "needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolResult r = analyze(dir, c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The first newline must also be the last character, so the message is exactly one line. Empty
    // output would pass here, since both sides wrap to the same value, but the check before it
    // catches that.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // A refused export leaves the existing target's content as it was, and no partial file under
  // either name.
  EXPECT_EQ(slurp(dir.file("kept.wav")), "kept");
  EXPECT_FALSE(fs::exists(dir.file("big.wav")));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

TEST(AnalyzeForeign, LayoutAndRateAreChosenByContentExtensionOrOption) {
  test::TempDir dir;
  // Three full blocks, hence the 3 rows expected of each run that succeeds.
  std::vector<double> left(3 * 2048), right(3 * 2048);
  for (size_t k = 0; k < left.size(); ++k) {
    left[k] = 0.3 * std::cos(0.5 * k);  // 1989 Hz at 25000 samples/s
    right[k] = 0.3 * std::sin(0.5 * k);
  }
  const std::string stereo = test::wav_bytes({1, 2, 16}, left, right);
  test::spit(dir.file("iq.wav"), stereo);
  test::spit(dir.file("iq8k.wav"), test::wav_bytes({1, 2, 16, 8000}, left, right));
  test::spit(dir.file("fast.wav"), test::wav_bytes({1, 2, 16, 192000}, left, right));
  test::spit(dir.file("mono.wav"), test::wav_bytes({3, 1, 32}, left, {}));
  // The samples start 8 bytes into the data chunk, after its id and size. What is left is bare
  // 16-bit pairs with no rate, so the tool has to be told one.
  test::spit(dir.file("iq.cs16"), stereo.substr(test::chunk_offset(stereo, "data") + 8));
  std::string broken = stereo;
  // The channel count follows the chunk's 8-byte head and the 2-byte format code.
  test::put_le16(broken, test::chunk_offset(broken, "fmt ") + 10, 5);  // 5 channels
  test::spit(dir.file("broken.wav"), broken);
  struct Case {
    std::string args;
    int code;
    std::string says;  // in standard error, or the CSV when the run succeeds
    size_t rows;
  };
  // Read as raw-int16, the WAV's header counts as samples too, but it is far too short to fill a
  // fourth block of 8192 bytes, so the rows stay at 3. An explicit rate overrides the header's,
  // which is how the 192000 file gets through.
  const Case cases[] = {
      {dir.file("iq.wav"), 0, "", 3},
      {dir.file("mono.wav"), 0, "", 3},
      {"--input wav-directions " + dir.file("iq.wav"), 0, "", 3},
      {"--input wav-mono " + dir.file("iq.wav"), 1, "2 channels", 0},
      {"--input wav-iq " + dir.file("mono.wav"), 1, "is mono", 0},
      {"--input wav " + dir.file("iq.wav"), 2, "--input must be floraw, wav-iq", 0},
      {dir.file("iq.cs16"), 1, "--samplerate", 0},
      {"--samplerate 25000 " + dir.file("iq.cs16"), 0, "", 3},
      {"--samplerate 25000 --input raw-int16 " + dir.file("iq.wav"), 0, "", 3},
      {dir.file("iq8k.wav"), 0, "lowered from 8000 Hz to 3000 Hz for 8000 Hz", 3},
      {dir.file("fast.wav"), 1, "192000 samples/s; the analysis supports 3000..100000", 0},
      {"--samplerate 48000 " + dir.file("fast.wav"), 0, "", 3},
      {dir.file("broken.wav"), 1, "5 channels", 0},
      {"--swap-iq=1 " + dir.file("iq.wav"), 2, "takes no value", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolResult r = analyze(dir, c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    // Checked for successful runs as well: the lowered limit at 8000 Hz is a notice, not an error.
    if (!c.says.empty()) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    if (c.code != 0) {
      // A refused file is named in quotes; a usage error carries the tool's name instead.
      EXPECT_NE(r.err.find(c.code == 1 ? "\"" : "orvanta-analyze: "), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      continue;
    }
    std::string header;
    EXPECT_EQ(csv_rows(r.out, &header).size(), c.rows) << r.out;
  }
  // The tone is towards the probe: its f-max on the positive side, exchanged on the negative
  // one (what the edge finds on the empty side of a noiseless tone is no mirror quantity).
  const ToolResult plain = analyze(dir, "--evaluation robust " + dir.file("iq.wav"));
  const ToolResult swapped = analyze(dir, "--evaluation robust --swap-iq " + dir.file("iq.wav"));
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_EQ(swapped.exit_code, 0) << swapped.err;
  std::string header;
  const auto p = csv_rows(plain.out, &header);
  const auto s = csv_rows(swapped.out, &header);
  ASSERT_EQ(p.size(), 3u);
  ASSERT_EQ(s.size(), 3u);
  // fmax_forward_hz and fmax_reverse_hz follow the 15 classic columns.
  EXPECT_GT(p[1][15], 1500);
  EXPECT_GT(p[1][15], p[1][16]);
  // One percent is about 20 Hz for a value near the tone's 1989 Hz.
  EXPECT_NEAR(s[1][16], p[1][15], 1e-2 * p[1][15]);
  EXPECT_GT(s[1][16], s[1][15]);
}

TEST(AnalyzeForeign, AFolderBatchTakesWavAndRawBesideBlockRecords) {
  test::TempDir dir;
  // The folder must exist before the synthesiser writes into it.
  fs::create_directory(dir.file("in"));
  synth(dir, "in/a", "--duration 1");
  std::vector<double> left(4 * 2048, 0.1), right(4 * 2048, -0.1);
  // The upper-case extension must be recognised like a lower-case one.
  test::spit(dir.file("in/b.WAV"), test::wav_bytes({3, 2, 32, 12500}, left, right));
  test::spit(dir.file("in/c.txt"), "not a recording");
  const ToolResult r = analyze(dir, dir.file("in"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::stringstream table(r.out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(table, l);) lines.push_back(l);
  // The header and one line for each of the two recordings; the text file is passed over without
  // failing the batch.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_NE(lines[1].find("a.floraw,"), std::string::npos) << lines[1];
  // The 4 is the block count: 4 * 2048 samples a channel.
  EXPECT_NE(lines[2].find("b.WAV,4,"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace orv
#endif
