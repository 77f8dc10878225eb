// orvanta-analyze on many recordings: one CSV per recording, the table, a broken recording
// reported while the others are analysed, the same files whatever the number of workers, and
// the picture of each recording.
#if defined(ORVANTA_ANALYZE_EXE) && defined(ORVANTA_ANALYZE_LIB)
#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch.h"
#include "recording/block_files.h"
#include "recording/synth.h"
#include "run/offline_analysis.h"
#include "spectrogram_picture.h"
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

void synth(const test::TempDir& dir, const std::string& path, const std::string& args) {
  const ToolResult r = run_tool(dir, ORVANTA_SYNTH_EXE, "--output " + path + " " + args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Every file of a folder by name, with its content.
std::vector<std::pair<std::string, std::string>> folder_content(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::directory_iterator(path))
    files.emplace_back(e.path().filename().string(), slurp(e.path().string()));
  std::sort(files.begin(), files.end());
  return files;
}

class AnalyzeBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "course");
    synth(dir, course("g1.floraw"), "--duration 3 --seed 1");
    synth(dir, course("g2.floraw"), "--duration 2 --seed 2 --direction -1");
    synth(dir, extra(), "--duration 4 --seed 3 --waveform constant --profile plug");
    // Not a recording: shorter than one block.
    std::ofstream(course("g3-broken.floraw"), std::ios::binary) << std::string(100, '\1');
    std::ofstream(course("notes.txt")) << "not analysed";
  }
  std::string course(const std::string& name) const {
    return (dir.path() / "course" / name).string();
  }
  std::string extra() const { return dir.file("extra.floraw"); }

  test::TempDir dir;
};

TEST_F(AnalyzeBatch, ThreeRecordingsAndABrokenOneGiveThreeCsvsATableAndExitOne) {
  const std::string out1 = dir.file("out1"), out8 = dir.file("out8");
  const std::string args = course("") + " " + extra() + " --pngs --palette grey";
  const ToolResult r1 =
      analyze(dir, args + " --jobs 1 --out-dir " + out1 + " --table " + dir.file("t1.csv"));
  const ToolResult r8 =
      analyze(dir, args + " --jobs 8 --out-dir " + out8 + " --table " + dir.file("t8.csv"));

  for (const ToolResult* r : {&r1, &r8}) {
    EXPECT_EQ(r->exit_code, 1) << r->err;
    EXPECT_EQ(r->out, "");
    // The broken recording is named on one line; nothing else is reported off a terminal.
    ASSERT_EQ(lines_of(r->err).size(), 1u) << r->err;
    EXPECT_NE(r->err.find("g3-broken.floraw"), std::string::npos) << r->err;
  }

  // A CSV and a picture per readable recording, nothing for the broken one.
  const auto files1 = folder_content(out1);
  std::vector<std::string> names;
  for (const auto& [name, content] : files1) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"extra.csv", "extra.png", "g1.csv", "g1.png", "g2.csv",
                                             "g2.png"}));
  // Byte for byte the same whatever the number of workers.
  EXPECT_TRUE(files1 == folder_content(out8));
  EXPECT_EQ(slurp(dir.file("t1.csv")), slurp(dir.file("t8.csv")));
  EXPECT_EQ(r1.err, r8.err);

  // Each CSV is what the single-recording form writes for that recording.
  const ToolResult single = analyze(dir, course("g2.floraw"));
  ASSERT_EQ(single.exit_code, 0);
  EXPECT_EQ(slurp((fs::path(out1) / "g2.csv").string()), single.out);

  // The table: one row per recording in input order (the folder sorted by name), the
  // summary's final values, a blank for a missing pulse frequency; the broken recording's row
  // has no values and says why.
  const auto table = lines_of(slurp(dir.file("t1.csv")));
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0],
            "file,blocks,f_sys_hz,f_dia_hz,ri,pi,fmax_cycle_mean_hz,pulse_hz,med_fmax_hz,"
            "med_fmean_hz,med_intensity_mv2_ms,speed_cm_s,flow_l_min,pulse_note,problem");
  EXPECT_EQ(table[1].rfind(course("g1.floraw") + ",37,", 0), 0u) << table[1];
  EXPECT_EQ(table[2].rfind(course("g2.floraw") + ",25,", 0), 0u) << table[2];
  EXPECT_EQ(table[3].rfind(course("g3-broken.floraw") + ",,", 0), 0u) << table[3];
  // The row names the error reported (a CSV cell, its quotes doubled).
  EXPECT_NE(table[3].find(",\"\"\"" + course("g3-broken.floraw") + "\"\" holds no complete block"),
            std::string::npos)
      << table[3];
  EXPECT_NE(r1.err.find("holds no complete block"), std::string::npos) << r1.err;
  EXPECT_EQ(table[4].rfind(extra() + ",49,", 0), 0u) << table[4];
  const ToolResult summary =
      analyze(dir, extra() + " --csv /dev/null --summary " + dir.file("s.json"));
  ASSERT_EQ(summary.exit_code, 0);
  const std::string json = slurp(dir.file("s.json"));
  auto json_value = [&](const std::string& key) {
    const size_t at = json.find("\"" + key + "\": ");
    return json.substr(at + key.size() + 4, json.find_first_of(",\n", at) - at - key.size() - 4);
  };
  std::vector<std::string> cells;
  std::stringstream row(table[4]);
  for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
  cells.resize(13);
  EXPECT_EQ(cells[8], json_value("med_fmax_hz"));
  EXPECT_EQ(cells[12], json_value("flow_l_min"));
  EXPECT_EQ(cells[2], json_value("f_sys_hz"));
}

TEST_F(AnalyzeBatch, FolderAloneGivesTheTableOnStandardOutput) {
  fs::remove(course("g3-broken.floraw"));
  const ToolResult r = analyze(dir, course(""));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto table = lines_of(r.out);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_NE(table[1].find("g1.floraw"), std::string::npos);
  EXPECT_NE(table[2].find("g2.floraw"), std::string::npos);
}

// A folder copied from a FAT stick may name its recordings in upper case: they are analysed.
TEST_F(AnalyzeBatch, RecordingsNamedInUpperCaseAreTaken) {
  fs::remove(course("g3-broken.floraw"));
  fs::copy_file(extra(), course("G4.FLORAW"));
  fs::copy_file(extra(), course("g5.Floraw"));
  const ToolResult r = analyze(dir, course(""));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto table = lines_of(r.out);
  ASSERT_EQ(table.size(), 5u) << r.out;
  EXPECT_EQ(table[1].rfind(course("G4.FLORAW") + ",49,", 0), 0u) << table[1];
  EXPECT_EQ(table[4].rfind(course("g5.Floraw") + ",49,", 0), 0u) << table[4];
}

TEST_F(AnalyzeBatch, CommandLinesThatCannotWorkAreRefusedBeforeAnyWork) {
  fs::create_directories(dir.path() / "other");
  fs::copy_file(course("g1.floraw"), dir.path() / "other" / "g1.floraw");
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {"--out-dir " + dir.file("o") + " " + course("g1.floraw") + " " +
           (dir.path() / "other" / "g1.floraw").string(),
       2, "would both write"},
      {"--out-dir " + dir.file("o") + " --csv " + dir.file("x.csv") + " " + extra(), 2,
       "single recording"},
      {"--pngs " + extra(), 2, "--pngs needs --out-dir"},
      {"--jobs 0 " + extra(), 2, "--jobs"},
      {"--palette sepia " + extra(), 2, "--palette"},
      {"--table " + extra() + " " + course("g1.floraw") + " " + extra(), 2, "will not overwrite"},
      {"--out-dir " + extra() + " " + course("g1.floraw"), 1, "cannot create the folder"},
      {dir.file("empty-folder") + " " + extra(), 1, "holds no"},
      // The output folder's problem in plain words, not "File exists".
      {"--out-dir " + dir.file("dangling") + " " + extra(), 1,
       "cannot create the folder \"" + dir.file("dangling") + "\": it is a link to \"" +
           dir.file("nowhere") + "\", which does not exist"},
      {"--out-dir " + course("notes.txt") + " " + extra(), 1, "a file of that name is in the way"},
  };
  fs::create_directories(dir.path() / "empty-folder");
  fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
  for (const Case& c : cases) {
    const ToolResult r = analyze(dir, c.args);
    EXPECT_EQ(r.exit_code, c.code) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.file("o")));
}

// The table or a picture over a recording's CSV, an output over a recording, and a table that
// cannot be written: each found before the batch, with nothing written and nothing replaced.
TEST_F(AnalyzeBatch, OutputsThatCollideOrCannotBeWrittenAreFoundBeforeTheBatch) {
  const std::string o = dir.file("o"), kept = dir.file("kept");
  fs::create_directories(kept);
  test::spit(kept + "/extra.csv", "before\n");
  fs::create_symlink(o + "/extra.csv", dir.file("link.csv"));  // dangling: o is not there
  fs::create_directories(dir.path() / "in");
  fs::copy_file(extra(), dir.path() / "in" / "r.csv");  // a recording with a CSV's name
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const std::string same = "would be written to the same file";
  const Case cases[] = {
      {"--out-dir " + o + " --table " + o + "/extra.csv " + extra(), 2, same},
      {"--out-dir " + o + " --table " + dir.file("./o/../o/extra.csv") + " " + extra(), 2, same},
      {"--out-dir " + o + " --pngs --table " + o + "/extra.png " + extra(), 2, same},
      {"--out-dir " + o + " --table " + dir.file("link.csv") + " " + extra(), 2, same},
      // The file exists: compared by identity.
      {"--out-dir " + kept + " --table " + kept + "/extra.csv " + extra(), 2, same},
      {"--out-dir " + dir.file("in") + " " + dir.file("in/r.csv"), 2, "will not overwrite"},
      {"--out-dir " + o + " --table " + extra() + " " + extra(), 2, "will not overwrite"},
      // A table that cannot be written fails before the recordings are analysed.
      {"--out-dir " + o + " --table " + dir.file("missing/t.csv") + " " + extra(), 1,
       "cannot write \"" + dir.file("missing/t.csv") + "\""},
      {"--out-dir " + o + " --table " + extra() + "/t.csv " + extra(), 1, "cannot write"},
      {"--out-dir " + o + " --table " + kept + " " + extra(), 1, "folder"},
  };
  const std::string recording = slurp(extra());
  for (const Case& c : cases) {
    const ToolResult r = analyze(dir, c.args);
    EXPECT_EQ(r.exit_code, c.code) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << c.args << ": " << r.err;
    // Nothing analysed: no recording's CSV anywhere.
    EXPECT_TRUE(!fs::exists(o) || fs::is_empty(o)) << c.args;
    EXPECT_EQ(slurp(kept + "/extra.csv"), "before\n") << c.args;
    EXPECT_TRUE(fs::is_symlink(dir.file("link.csv")));
    EXPECT_EQ(slurp(dir.file("in/r.csv")), recording) << c.args;
    EXPECT_EQ(slurp(extra()), recording) << c.args;
  }
}

// Decodes a PNG into RGB rows (8-bit RGB only, as the tool writes them).
bool read_png(const std::string& path, analyze::RgbImage& img) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  img.width = static_cast<int32_t>(image.width);
  img.height = static_cast<int32_t>(image.height);
  img.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, img.rgb.data(), 0, nullptr) != 0;
}

TEST(AnalyzePicture, BrightRegionEndsAtTheFmaxTrackAndRepeatsWithThePulse) {
  // A pulsatile recording towards the probe: f-max between 800 and 2500 Hz at 1.2 beats/s.
  SynthParams p;
  p.duration_s = 12;
  p.snr_db = 30;
  DopplerSynth synth(p);
  OfflineAnalysis analysis{OfflineSetup{}};
  analysis.reset();
  analyze::PictureStyle style;
  style.palette = analyze::PictureStyle::grey;
  const int64_t blocks = synth_block_count(p);
  const auto picture = analyze::picture_for(style, analysis, blocks);
  std::vector<double> fmax;
  for (int64_t i = 0; i < blocks; ++i) {
    synth.next_block(analysis.block_buffer());
    const OfflineRow& r = analysis.analyse_block();
    picture->add_block(analysis.state().spec_raw, r.fmean_hz, r.fmax_hz);
    fmax.push_back(r.fmax_hz);
  }
  const analyze::PictureLayout l = picture->layout();
  ASSERT_EQ(picture->columns(), blocks);

  // Through the file: what the tool writes is what a viewer reads.
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(analyze::write_png(dir.file("p.png"), picture->render(), error)) << error;
  analyze::RgbImage img;
  ASSERT_TRUE(read_png(dir.file("p.png"), img));
  EXPECT_EQ(img.width, l.left + l.width + 14);
  EXPECT_EQ(img.height, l.top + l.height + 34);

  // Grey pixels are the spectrogram (the tracks are coloured). The noise level: the grey of
  // the negative half, where nothing flows.
  auto grey_at = [&](int32_t x, int32_t y) {
    const uint8_t* px = img.at(x, y);
    return px[0] == px[1] && px[1] == px[2] ? int{px[0]} : -1;
  };
  const int32_t y_zero = static_cast<int32_t>(std::lround(l.y_of_frequency(0)));
  std::vector<int> noise;
  for (int32_t c = 0; c < blocks; c += 3)
    for (int32_t y = y_zero + 40; y < l.top + l.height; y += 7)
      if (int g = grey_at(l.x_of_column(c), y); g >= 0) noise.push_back(g);
  std::sort(noise.begin(), noise.end());
  const int threshold = noise[noise.size() * 99 / 100] + 12;

  // Per column: the highest frequency whose pixel is clearly brighter than the noise.
  std::vector<double> edge_hz;
  int near_track = 0, columns = 0;
  for (int32_t c = 24; c < blocks; ++c) {
    double top_hz = 0;
    for (int32_t y = l.top; y < y_zero - 3; ++y) {
      // Two bright pixels in a row, so that a single noisy pixel does not count.
      const int g1 = grey_at(l.x_of_column(c), y), g2 = grey_at(l.x_of_column(c), y + 1);
      if (g1 > threshold && g2 > threshold) {
        top_hz = l.f_limit_hz - (y + 0.5 - l.top) * 2 * l.f_limit_hz / l.height;
        break;
      }
    }
    edge_hz.push_back(top_hz);
    ++columns;
    if (std::fabs(top_hz - fmax[static_cast<size_t>(c)]) < 0.2 * fmax[static_cast<size_t>(c)] + 100)
      ++near_track;
  }
  // The bright region ends at the f-max track in nearly every column.
  EXPECT_GE(near_track, columns * 9 / 10) << near_track << " of " << columns;

  // And it repeats with the pulse: the edge's autocorrelation peaks at one beat, 1 / 1.2 s
  // = 10.2 blocks of 81.96 ms.
  double mean = 0;
  for (double e : edge_hz) mean += e / edge_hz.size();
  int best_lag = 0;
  double best = -1e300;
  for (int lag = 5; lag <= 20; ++lag) {
    double acc = 0;
    for (size_t i = 0; i + lag < edge_hz.size(); ++i)
      acc += (edge_hz[i] - mean) * (edge_hz[i + lag] - mean);
    acc /= edge_hz.size() - lag;
    if (acc > best) best = acc, best_lag = lag;
  }
  EXPECT_TRUE(best_lag == 10 || best_lag == 11) << best_lag;

  // The picture of the single-recording form is the same picture.
  const std::string rec = dir.file("p.floraw");
  {
    DopplerSynth again(p);
    auto samples = std::make_unique<SpecArray>();
    BlockRecordBytes record;
    std::ofstream f(rec, std::ios::binary);
    for (int64_t i = 0; i < blocks; ++i) {
      again.next_block(*samples);
      encode_block_record(*samples, record);
      f.write(reinterpret_cast<const char*>(record.data()), record.size());
    }
  }
  const ToolResult r =
      analyze(dir, rec + " --csv /dev/null --palette grey --png " + dir.file("tool.png"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  analyze::RgbImage from_tool;
  ASSERT_TRUE(read_png(dir.file("tool.png"), from_tool));
  EXPECT_EQ(from_tool.width, img.width);
  EXPECT_EQ(from_tool.height, img.height);
}

}  // namespace
}  // namespace orv
#endif
