#include "batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "analysis/quality_flags.h"
#include "analyze_files.h"
#include "analyze_output.h"
#include "recording/block_files.h"
#include "recording/recording_layout.h"
#include "recording/recording_source.h"
#include "repeated_blocks.h"
#include "run/offline_analysis.h"
#include "spectrogram_picture.h"

namespace orv::analyze {

namespace {

namespace fs = std::filesystem;
constexpr const char* tool = "orvanta-analyze";

// Follows links, so a link to a folder counts as one. A missing path gives false and is treated as
// a recording, whose failure to open is reported by its job.
bool is_directory(const std::string& path) {
  struct stat sb;
  return ::stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// A recording in a folder: *.floraw, *.wav and raw I/Q in any case (a FAT stick may show
// RUN1.FLORAW).
bool is_recording_name(const fs::path& p) {
  return has_recording_extension(p.string());
}

// Why the output folder could not be made, in plain words.
std::string out_dir_problem(const std::string& dir, const std::error_code& ec) {
  std::error_code e;
  if (fs::is_symlink(dir, e) && !fs::exists(dir, e))
    return "it is a link to \"" + fs::read_symlink(dir, e).string() +
           "\", which does not exist; create that folder or give another --out-dir";
  if (fs::exists(dir, e) && !fs::is_directory(dir, e))
    return "a file of that name is in the way; give another --out-dir";
  return ec ? ec.message() : std::string("not a folder");
}

// One recording of the batch and what became of it.
struct Job {
  std::string path;
  std::string csv_path, png_path;  // empty: not written
  bool ok = false;
  bool partial = false;  // it ends in part of a block; its whole blocks were analysed
  std::string problem;   // why it was not analysed, or not all of it: the table's column
  OfflineSummary summary;
  std::string messages;  // lines for standard error, shown after the batch in input order
};

// Needs no lock, because a job belongs to a single worker until the threads are joined.
void note(Job& job, const std::string& text) {
  job.messages += std::string(tool) + ": " + text + "\n";
}

// The recording could not be analysed: the reason is reported and goes into its table row.
void fail_job(Job& job, const std::string& text) {
  if (job.problem.empty()) job.problem = text;
  note(job, text);
}

void analyse_job(const Options& opts, Job& job, std::atomic<int64_t>& blocks_done) {
  RecordingSource reader;
  std::string error;
  if (!reader.open(job.path, opts.request, error))
    return fail_job(job,
                    error + (needs_rate_option(reader, opts.request) ? " (--samplerate HZ)" : ""));
  if (!reader.leftover().empty()) {
    job.partial = ends_in_partial_record(reader);
    if (job.partial)
      job.problem = "ends in " + reader.leftover() + "; its " +
                    std::to_string(reader.block_count()) + " whole blocks analysed";
    note(job,
         "\"" + job.path + "\" ends in " + reader.leftover() + "; analysing its " +
             std::to_string(reader.block_count()) + " whole blocks" +
             (job.partial && !opts.allow_partial ? " (exit status 3; --allow-partial accepts it)"
                                                 : ""));
  }
  double lowered_from_hz = 0;
  const int32_t rate = reader.sample_rate() ? reader.sample_rate() : opts.setup.samplerate;
  const OfflineSetup setup = setup_at_rate(opts, rate, lowered_from_hz);
  if (lowered_from_hz > 0 && rate != opts.setup.samplerate)
    note(job, "\"" + job.path + "\": evaluation limit lowered from " +
                  std::to_string(static_cast<int>(lowered_from_hz)) + " Hz to " +
                  std::to_string(static_cast<int>(setup.params.noise_start_hz)) + " Hz for " +
                  std::to_string(rate) + " Hz");

  // As for a single recording: the outputs are opened before the work and removed when it
  // stops half way, so nothing incomplete is left in the folder.
  OutputFile csv, png;
  auto give_up = [&](const std::string& message) {
    csv.discard(message);
    png.discard(message);
    job.problem.clear();
    fail_job(job, message);
  };
  RepeatedBlocks repeats;
  {
    std::vector<std::string> notes;
    repeats.load(job.path, reader.block_count(), notes);
    for (const std::string& n : notes) note(job, n);
  }
  std::vector<char> csv_buffer;
  if (!job.csv_path.empty()) {
    if (!csv.open(job.csv_path, error)) return fail_job(job, error);
    csv_buffer.resize(1 << 16);
    std::setvbuf(csv.stream(), csv_buffer.data(), _IOFBF, csv_buffer.size());
    if (!csv.write_now(csv_header_for(setup.params, opts.columns, repeats.present()), error))
      return give_up(error);
  }
  if (!job.png_path.empty() && !png.open(job.png_path, error)) return give_up(error);

  OfflineAnalysis analysis(setup);
  analysis.reset();
  std::unique_ptr<SpectrogramPicture> picture;
  if (!job.png_path.empty()) picture = picture_for(opts.picture, analysis, reader.block_count());

  int64_t unreported = 0;
  for (int64_t i = 0; i < reader.block_count(); ++i) {
    if (!reader.read(i, analysis.block_buffer(), error)) {
      blocks_done.fetch_add(unreported, std::memory_order_relaxed);
      return give_up(error);
    }
    const bool repeat = repeats.is_repeat(i);
    const OfflineRow& row = repeat ? analysis.skip_block() : analysis.analyse_block();
    if (csv.stream() && !write_csv_row(csv.stream(), row, opts.setup.params.robust_beats,
                                       repeats.present() ? int{repeat} : -1)) {
      blocks_done.fetch_add(unreported, std::memory_order_relaxed);
      return give_up("cannot write " + csv.name() + ": " + std::strerror(errno));
    }
    if (picture) picture->add_block(analysis.state().spec_raw, row.fmean_hz, row.fmax_hz);
    if (++unreported == 64) {
      blocks_done.fetch_add(unreported, std::memory_order_relaxed);
      unreported = 0;
    }
  }
  blocks_done.fetch_add(unreported, std::memory_order_relaxed);
  if (csv.stream() && !csv.finish(error)) return give_up(error);
  if (picture &&
      (!write_png(png.stream(), png.name(), picture->render(), error) || !png.finish(error))) {
    png.discard(error);
    job.problem.clear();
    return fail_job(job, error);  // the CSV is complete and stays
  }
  job.summary = analysis.summary();
  job.ok = true;
}

// Recordings done, blocks per second and the time left, redrawn in place on a terminal.
class ProgressBar {
 public:
  // The total is at least 1, which keeps the division in draw defined when no blocks were counted.
  ProgressBar(size_t recordings, int64_t total_blocks)
      : on_(::isatty(STDERR_FILENO) == 1),
        recordings_(recordings),
        total_(std::max<int64_t>(total_blocks, 1)),
        start_(std::chrono::steady_clock::now()) {}

  void draw(size_t done, int64_t blocks) {
    if (!on_) return;
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = s > 0 ? blocks / s : 0;
    // Capped, because the total counts regular files only and the blocks done can exceed it. With
    // 50 of 200 blocks the part is 0.25, and 7 of the 30 places are filled.
    const double part = std::min(1.0, static_cast<double>(blocks) / total_);
    constexpr int bar = 30;
    const int filled = static_cast<int>(part * bar);
    char line[200];
    if (rate > 0) {
      // 1000 blocks left at 8 per second are 125 seconds, shown as 2:05.
      const long left = std::lround(std::max<int64_t>(0, total_ - blocks) / rate);
      std::snprintf(
          line, sizeof line, "\r[%.*s%.*s] %zu/%zu recordings, %.0f blocks/s, %ld:%02ld left ",
          filled, "##############################", bar - filled, "------------------------------",
          done, recordings_, rate, left / 60, left % 60);
    } else {
      std::snprintf(line, sizeof line, "\r[%.*s] %zu/%zu recordings ", bar,
                    "------------------------------", done, recordings_);
    }
    // Padded, so that a shorter line leaves nothing of the one before.
    std::fprintf(stderr, "%-78s", line);
    std::fflush(stderr);
    drawn_ = true;
  }
  void finish() {
    if (on_ && drawn_) std::fputc('\n', stderr);
  }

 private:
  bool on_;
  size_t recordings_;
  int64_t total_;
  std::chrono::steady_clock::time_point start_;
  bool drawn_ = false;
};

// A CSV cell: quoted when it holds a separator, a quote or a line break.
std::string csv_cell(const std::string& s) {
  // Inner quotes are doubled: a"b,c becomes "a""b,c".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

void add_value(std::string& line, double v, bool present = true) {
  line += ',';
  if (!present || !std::isfinite(v)) return;  // an empty cell, like null in the summary
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  line += buf;
}

}  // namespace

bool is_batch(const Options& opts) {
  return opts.inputs.size() > 1 || !opts.out_dir.empty() || !opts.table_path.empty() ||
         opts.jobs_given || opts.pictures ||
         (opts.inputs.size() == 1 && is_directory(opts.inputs[0]));
}

std::vector<std::string> expand_inputs(const std::vector<std::string>& inputs,
                                       std::vector<std::string>& problems) {
  std::vector<std::string> out;
  for (const std::string& in : inputs) {
    if (!is_directory(in)) {
      out.push_back(in);
      continue;
    }
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(in, ec), end; !ec && it != end; it.increment(ec))
      if (is_recording_name(it->path())) names.push_back(it->path().filename().string());
    if (ec) {
      problems.push_back("cannot list the folder \"" + in + "\": " + ec.message());
      continue;
    }
    if (names.empty()) problems.push_back("the folder \"" + in + "\" holds no *.floraw recording");
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out.push_back((fs::path(in) / n).string());
  }
  return out;
}

// Drops the folder and the last extension only: a/x.y.floraw gives x.y.
std::string output_stem(const std::string& recording) {
  return fs::path(recording).stem().string();
}

int run_batch(const Options& opts) {
  auto fail = [](const std::string& message, int code) {
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return code;
  };
  if (!opts.csv_path.empty() || !opts.summary_path.empty() || !opts.png_path.empty() ||
      !opts.audio_path.empty() || !opts.export_iq_path.empty())
    return fail(
        "--csv, --summary, --png, --audio and --export-iq are for a single recording; a batch "
        "writes into --out-dir and --table (see --help)",
        2);

  std::vector<std::string> problems;
  const std::vector<std::string> recordings = expand_inputs(opts.inputs, problems);

  // Every output name once, before any work: two recordings of one name would overwrite.
  std::vector<Job> jobs(recordings.size());
  std::map<std::string, std::string> owner;
  for (size_t i = 0; i < recordings.size(); ++i) {
    Job& job = jobs[i];
    job.path = recordings[i];
    if (opts.out_dir.empty()) continue;
    const std::string stem = output_stem(job.path);
    const auto [it, fresh] = owner.emplace(stem, job.path);
    if (!fresh)
      return fail("\"" + it->second + "\" and \"" + job.path + "\" would both write \"" +
                      (fs::path(opts.out_dir) / (stem + ".csv")).string() + "\"",
                  2);
    job.csv_path = (fs::path(opts.out_dir) / (stem + ".csv")).string();
    if (opts.pictures) job.png_path = (fs::path(opts.out_dir) / (stem + ".png")).string();
  }
  // No output over a recording or over another output (the table over a recording's CSV,
  // say), before any work.
  OutputClaims claims(recordings);
  for (const Job& job : jobs) {
    std::string error;
    if (!claims.claim("the CSV of \"" + job.path + "\"", job.csv_path, error) ||
        !claims.claim("the picture of \"" + job.path + "\"", job.png_path, error))
      return fail(error, 2);
  }
  if (std::string error; !claims.claim("the table", opts.table_path, error)) return fail(error, 2);
  if (!opts.out_dir.empty()) {
    std::error_code ec;
    fs::create_directories(opts.out_dir, ec);
    if (ec || !is_directory(opts.out_dir))
      return fail(
          "cannot create the folder \"" + opts.out_dir + "\": " + out_dir_problem(opts.out_dir, ec),
          1);
  }

  // The table is opened before the work, so an unusable one fails now, not after the batch.
  OutputFile table_file;
  if (!opts.table_path.empty()) {
    std::string error;
    if (!table_file.open(opts.table_path, error)) return fail(error, 1);
  }

  int64_t total_blocks = 0;
  for (const Job& job : jobs) {
    struct stat sb;
    if (::stat(job.path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode))
      total_blocks += sb.st_size / block_record_bytes;
  }

  // Workers take the next recording until none is left; the main thread draws the progress.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t workers =
      std::min<size_t>(opts.jobs > 0 ? static_cast<size_t>(opts.jobs) : cores, jobs.size());
  std::atomic<size_t> next{0};
  std::atomic<int64_t> blocks_done{0};
  std::mutex m;
  std::condition_variable changed;
  size_t finished = 0;
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
        analyse_job(opts, jobs[i], blocks_done);
        std::lock_guard lock(m);
        ++finished;
        changed.notify_all();
      }
    });
  }
  ProgressBar progress(jobs.size(), total_blocks);
  {
    std::unique_lock lock(m);
    while (finished < jobs.size()) {
      changed.wait_for(lock, std::chrono::milliseconds(250));
      progress.draw(finished, blocks_done.load(std::memory_order_relaxed));
    }
  }
  for (std::thread& t : threads) t.join();
  progress.finish();

  bool failed = !problems.empty(), partial = false, analysed = false;
  for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", tool, p.c_str());
  for (const Job& job : jobs) {
    std::fputs(job.messages.c_str(), stderr);
    failed = failed || !job.ok;
    partial = partial || job.partial;
    analysed = analysed || job.ok;
  }
  if (!analysed) {
    // No table at all, not even its header: there is nothing to show.
    table_file.discard("");
    return 1;
  }

  // The table: one row per recording in input order; the robust evaluation adds the values per
  // direction and the flags (their names separated by blanks). With the names with units a
  // recording that could not be read has its row too, with empty values and the reason in
  // problem; the legacy table has rows of the analysed recordings only, as earlier builds.
  const bool directions = opts.setup.params.robust_beats;
  const bool with_units = opts.columns == ColumnNames::with_units;
  std::string table = table_csv_header(opts.columns, directions);
  for (const Job& job : jobs) {
    if (!job.ok) {
      if (!with_units) continue;
      // file, blocks, the eleven values, the directions' eight and the flags, pulse_note.
      const int empty_cells = 12 + (directions ? 9 : 0) + 1;
      table +=
          csv_cell(job.path) + std::string(empty_cells, ',') + "," + csv_cell(job.problem) + "\n";
      continue;
    }
    const OfflineSummary& s = job.summary;
    std::string line = csv_cell(job.path) + "," + std::to_string(s.blocks);
    add_value(line, s.f_sys);
    add_value(line, s.f_dia);
    add_value(line, s.ri);
    add_value(line, s.pi);
    add_value(line, s.fmax_cycle_mean);
    add_value(line, s.pulse_hz, s.has_pulse);
    add_value(line, s.med_fmax);
    add_value(line, s.med_fmean);
    add_value(line, s.med_intensity);
    add_value(line, s.speed_cm_s);
    add_value(line, s.flow_l_min);
    if (directions) {
      for (const DirectionIndices* d : {&s.forward, &s.reverse})
        for (double v : {d->f_sys, d->f_dia, d->ri, d->pi}) add_value(line, v, d->valid);
      std::string flags;
      write_flag_names(s.flags, " ", flags);
      line += "," + flags;
    }
    if (with_units)
      line += "," + csv_cell(s.has_pulse ? "" : pulse_missing_note) + "," + csv_cell(job.problem);
    table += line + "\n";
  }
  if (table_file.stream()) {
    std::string error;
    if (!table_file.write_now(table, error) || !table_file.finish(error)) {
      std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
      failed = true;
    }
  } else if (opts.out_dir.empty()) {
    const bool ok = std::fwrite(table.data(), 1, table.size(), stdout) == table.size() &&
                    std::fflush(stdout) == 0;
    if (!ok) {
      std::fprintf(stderr, "%s: cannot write the table to standard output: %s\n", tool,
                   std::strerror(errno));
      failed = true;
    }
  }
  return failed ? 1 : partial && !opts.allow_partial ? 3 : 0;
}

}  // namespace orv::analyze
