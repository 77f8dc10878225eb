// orvanta-analyze: the numbers of a recording without replaying it in real time. Every whole
// block is evaluated once, in file order, through the same block evaluation as a measurement.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analyze_audio.h"
#include "analyze_files.h"
#include "analyze_options.h"
#include "analyze_output.h"
#include "analyze_report.h"
#include "batch.h"
#include "orvanta_version.h"
#include "recording/block_files.h"
#include "recording/iq_wav.h"
#include "recording/recording_source.h"
#include "repeated_blocks.h"
#include "run/offline_analysis.h"
#include "spectrogram_picture.h"

namespace {

constexpr const char* tool = "orvanta-analyze";
// Recordings longer than this (in block time) show a progress line on a terminal.
constexpr double progress_min_seconds = 5;

int fail(const std::string& message, int code) {
  std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
  return code;
}

class Progress {
 public:
  Progress(int64_t total, double blocktime_ms)
      : total_(total),
        on_(total > 0 && ::isatty(STDERR_FILENO) &&
            total * blocktime_ms / 1000 > progress_min_seconds) {}
  void update(int64_t done) {
    if (!on_) return;
    const int pct = static_cast<int>(done * 100 / total_);
    if (pct == last_pct_ && done != total_) return;
    last_pct_ = pct;
    std::fprintf(stderr, "\r%s: block %lld of %lld (%d %%)", tool, static_cast<long long>(done),
                 static_cast<long long>(total_), pct);
    if (done == total_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  void abort() {
    if (on_ && last_pct_ >= 0) std::fputc('\n', stderr);
  }

 private:
  int64_t total_;
  bool on_;
  int last_pct_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace orv;
  analyze::Options opts;
  std::string error;
  if (!analyze::parse_options(argc, argv, opts, error)) return fail(error + " (see --help)", 2);
  if (opts.help) {
    std::fputs(analyze::usage_text().c_str(), stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("%s %s\n", tool, ORVANTA_PRODUCT_VERSION);
    return 0;
  }

  auto note_lowered_limit = [](double lowered_from_hz, const OfflineSetup& setup) {
    if (lowered_from_hz > 0)
      std::fprintf(stderr, "%s: evaluation limit lowered from %.0f Hz to %.0f Hz for %d Hz\n", tool,
                   lowered_from_hz, setup.params.noise_start_hz, setup.samplerate);
  };
  if (!opts.report_path.empty() && analyze::is_batch(opts))
    return fail("--report writes the report of one recording; leave it out of a batch", 2);
  if (!opts.report_path.empty() && !analyze::report_available())
    return fail("--report needs the program's Qt libraries; this build was made without them", 2);
  if (analyze::is_batch(opts)) {
    note_lowered_limit(opts.noise_start_lowered_from_hz, opts.setup);
    return analyze::run_batch(opts);
  }

  RecordingSource reader;
  if (!reader.open(opts.recording, opts.request, error))
    return fail(
        error + (analyze::needs_rate_option(reader, opts.request) ? " (--samplerate HZ)" : ""), 1);
  // A WAV is analysed at the rate of its header.
  double lowered_from_hz = 0;
  const OfflineSetup setup = analyze::setup_at_rate(
      opts, reader.sample_rate() ? reader.sample_rate() : opts.setup.samplerate, lowered_from_hz);
  note_lowered_limit(lowered_from_hz, setup);
  analyze::OutputClaims claims({opts.recording});
  if (!(opts.csv_path.empty() ? claims.claim_standard_output("the CSV", error)
                              : claims.claim("the CSV", opts.csv_path, error)) ||
      !claims.claim("the summary", opts.summary_path, error) ||
      !claims.claim("the picture", opts.png_path, error) ||
      !claims.claim("the audio", opts.audio_path, error) ||
      !claims.claim("the I/Q WAV", opts.export_iq_path, error) ||
      !claims.claim("the report", opts.report_path, error))
    return fail(error, 2);
  OfflineAnalysis analysis(setup);
  analysis.reset();
  if (!opts.audio_path.empty() && !analyze::audio_fits(reader.block_count(), setup.samplerate,
                                                       analysis.state().blocklen, error))
    return fail(error, 1);
  const bool with_iq = !opts.export_iq_path.empty();
  const int32_t blocklen = analysis.state().blocklen;
  if (with_iq && reader.block_count() > iq_wav_max_frames / blocklen)
    return fail("cannot write \"" + opts.export_iq_path + "\": the " +
                    std::to_string(reader.block_count()) +
                    " blocks would make a WAV larger than 4 GiB",
                1);
  // As the program refuses to play such a file, it is not passed over in silence: the whole
  // blocks are analysed, and the exit status says that the file was not whole.
  const bool partial = analyze::ends_in_partial_record(reader);
  if (!reader.leftover().empty())
    std::fprintf(
        stderr, "%s: \"%s\" ends in %s; analysing its %lld whole blocks%s\n", tool,
        opts.recording.c_str(), reader.leftover().c_str(),
        static_cast<long long>(reader.block_count()),
        partial && !opts.allow_partial ? " (exit status 3; --allow-partial accepts it)" : "");

  // Every output is opened before the work, so a bad one fails now; when the work stops half
  // way all are discarded, so nothing half-written looks like a result.
  analyze::OutputFile csv, summary, png, iq;
  analyze::AudioOutput audio;
  const bool with_audio = !opts.audio_path.empty();
  auto give_up = [&](const std::string& message) {
    csv.discard(message);
    summary.discard(message);
    png.discard(message);
    iq.discard("");
    if (with_audio) audio.discard();
    return fail(message, 1);
  };
  if (!csv.open(opts.csv_path, error)) return fail(error, 1);
  if (!opts.summary_path.empty() && !summary.open(opts.summary_path, error)) return give_up(error);
  if (!opts.png_path.empty() && !png.open(opts.png_path, error)) return give_up(error);
  if (with_audio && !audio.open(opts.audio_path, setup.samplerate, blocklen, error))
    return give_up(error);
  std::vector<uint8_t> iq_frames;
  if (with_iq) {
    if (!iq.open(opts.export_iq_path, error)) return give_up(error);
    const IqWavHeader header = iq_wav_header(reader.block_count() * blocklen, setup.samplerate);
    iq_frames.resize(static_cast<size_t>(blocklen) * 8);
    if (std::fwrite(header.data(), 1, header.size(), iq.stream()) != header.size())
      return give_up("cannot write " + iq.name() + ": " + std::strerror(errno));
  }
  static char csv_buffer[1 << 16];
  std::setvbuf(csv.stream(), csv_buffer, _IOFBF, sizeof csv_buffer);
  analyze::RepeatedBlocks repeats;
  {
    std::vector<std::string> notes;
    repeats.load(opts.recording, reader.block_count(), notes);
    for (const std::string& n : notes) std::fprintf(stderr, "%s: %s\n", tool, n.c_str());
  }
  if (!csv.write_now(analyze::csv_header_for(setup.params, opts.columns, repeats.present()), error))
    return give_up(error);
  const bool directions = opts.setup.params.robust_beats;

  std::string audio_error;  // set when the audio failed; the other outputs go on
  std::unique_ptr<analyze::SpectrogramPicture> picture;
  if (!opts.png_path.empty())
    picture = analyze::picture_for(opts.picture, analysis, reader.block_count());
  Progress progress(reader.block_count(), analysis.state().blocktime_ms);
  for (int64_t i = 0; i < reader.block_count(); ++i) {
    if (!reader.read(i, analysis.block_buffer(), error)) {
      progress.abort();
      return give_up(error);
    }
    // The audio failing (a full disk, say) does not stop the analysis: its other outputs are
    // still completed.
    if (with_audio && audio_error.empty() && !audio.add(analysis.block_buffer(), audio_error))
      audio.discard();
    if (with_iq) {
      // Before the analysis: its wall filter works on the block in place.
      iq_wav_frames(analysis.block_buffer(), blocklen, blocklen, iq_frames.data());
      if (std::fwrite(iq_frames.data(), 1, iq_frames.size(), iq.stream()) != iq_frames.size()) {
        progress.abort();
        return give_up("cannot write " + iq.name() + ": " + std::strerror(errno));
      }
    }
    const bool repeat = repeats.is_repeat(i);
    const OfflineRow& row = repeat ? analysis.skip_block() : analysis.analyse_block();
    if (!analyze::write_csv_row(csv.stream(), row, directions,
                                repeats.present() ? int{repeat} : -1)) {
      progress.abort();
      return give_up("cannot write " + csv.name() + ": " + std::strerror(errno));
    }
    if (picture) picture->add_block(analysis.state().spec_raw, row.fmean_hz, row.fmax_hz);
    progress.update(i + 1);
  }
  if (!csv.finish(error)) {
    progress.abort();
    return give_up(error);
  }
  // The analysis is complete: each remaining output stands on its own, and one that fails
  // does not take the others with it.
  int status = 0;
  auto failed = [&](const std::string& message) { status = fail(message, 1); };
  if (with_iq && !iq.finish(error)) failed(error);
  if (with_audio && audio_error.empty() && !audio.close(audio_error)) audio.discard();
  if (!audio_error.empty()) failed(audio_error);
  if (!opts.summary_path.empty() &&
      (!summary.write_now(analyze::summary_json(analysis.summary(), opts.columns,
                                                repeats.present() ? &repeats.blocks() : nullptr),
                          error) ||
       !summary.finish(error))) {
    summary.discard(error);
    failed(error);
  }
  if (!opts.report_path.empty() &&
      !analyze::write_recording_report(opts.report_path, opts.recording, analysis,
                                       reader.block_count(), error))
    failed(error);
  if (picture && (!analyze::write_png(png.stream(), png.name(), picture->render(), error) ||
                  !png.finish(error))) {
    png.discard(error);
    failed(error);
  }
  return status == 0 && partial && !opts.allow_partial ? 3 : status;
}
