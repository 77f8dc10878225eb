#include "analyze_options.h"

#include "run/transfer_control.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "analysis/derived_params.h"
#include "analysis/rounding.h"
#include "analysis/sample_rate_range.h"
#include "run/transfer_control.h"

namespace orv::analyze {

namespace {

const char* const usage_head = R"(Usage: orvanta-analyze [OPTIONS] RECORDING
       orvanta-analyze [OPTIONS] [--out-dir DIR] [--table FILE] RECORDING|FOLDER...

Evaluates every whole block of a recording once, in file order, exactly as a measurement
evaluates it (spectrum, f-max, f-mean, median windows, beat analysis), and writes one CSV
row per block:
  block,intensity_mv2_ms,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity_mv2_ms,
  med_fmax_hz,med_fmean_hz,speed_cm_s,flow_l_min,f_sys_hz,f_dia_hz,ri,pi
With --evaluation robust each row goes on with the f-max per direction (magnitudes),
whether the block carries flow (1) or not (0) and each direction's indices, and f_sys..pi
are those of the dominant direction:
  ...,fmax_forward_hz,fmax_reverse_hz,flow,forward_f_sys_hz,forward_f_dia_hz,forward_ri,
  forward_pi,reverse_f_sys_hz,reverse_f_dia_hz,reverse_ri,reverse_pi
("forward": towards the probe, "reverse": away from it). Every name carries its unit;
--columns legacy writes the names of earlier builds (see Columns below).
Blocks listed in RECORDING.repeats (written by the program beside its raw file: the
blocks the device did not deliver, saved as copies of the block before) are left out of
the analysis; their rows repeat the row before, a last column "repeat" marks them (1) and
the summary ends with "repeated_blocks".

Given several recordings or a folder (its *.floraw, *.wav and raw I/Q files, in any case,
sorted by name),
or any of the batch options, it analyses them all, several at a time: one CSV per recording
in --out-dir (named after the recording), and a table with one row per recording (file,
blocks and the final values of the summary; with --evaluation robust also the values per
direction and the flags, separated by blanks) in --table, or on standard output when
neither is given. The table has a row for every recording found, and its column problem
says why one could not be read (its values are then empty); a recording that cannot be
read is also reported on standard error and the others are still analysed. When no
recording at all could be analysed (a folder without recordings, say), nothing is written
to standard output and the exit status is 1.

Recordings: the device's block records (*.floraw), stereo WAV as I/Q (left I, right Q;
16, 24, 32-bit integer or 32-bit float, also WAVE_FORMAT_EXTENSIBLE), mono WAV as Doppler
audio of one direction, and raw interleaved I/Q without a header (*.cs16, *.sc16, *.iq16:
int16; *.cf32, *.fc32, *.cfile: float32; little-endian). A WAV is known by its content,
raw I/Q by its extension, anything else is read as block records. Full scale of a WAV or
raw file is +-2500 mV. Blocks are 2048 samples at the recording's own rate.

Options (defaults in brackets):
  --input L                read every recording as layout L: floraw, wav-iq, wav-directions
                           (stereo Doppler audio: left towards the probe, right away),
                           wav-mono, raw-int16, raw-float32 [by content and extension]
  --swap-iq                exchange I and Q (the two channels) of every recording
  --samplerate HZ          sample rate of the recording, 3000..100000 [25000; a WAV: the
                           rate of its header]; raw I/Q needs it
  --f0 HZ                  transmitter frequency, 1..2147483647 [2000000]
  --fnoise HZ              evaluation limit F (start noise), 3000..25000 [8000]; as in the
                           program, lowered to (rate/2 - 500) rounded down to 1000 Hz
  --minifreq HZ            half-width of the band cut around 0 Hz, 0..1000 [20]
  --smooth N               smoothing half-width in bins, 1..100 [10]
  --method M               f-mean: 0 mean from all, 1 mean from one side,
                           2 maximum from smoothed [1]
  --delete-mirror          remove the mirror image from the smoothed spectrum
  --normfft                norm the spectrum's area to 1
  --intensity-limit X      signal intensity lower limit [1000*V^2/s], 0..1000000 [50]
  --c-acryl M_S            sound speed of the acrylic delay line, 0..10000 m/s [2700]
  --c-liquid M_S           sound speed of the liquid, 0..10000 m/s [1480]
  --angle DEG              incident angle, 0..89 degrees [15]
  --diameter MM            inner tube diameter, 0..100 mm [6.35]
  --window-seconds S       time axis of the beat analysis, 1..3600 s [10]
  --evaluation E           standard (the classic evaluation, unchanged) or robust (for real
                           recordings: a wall filter at 150 Hz against the echo of walls
                           and tissue near 0 Hz, f-max at the band edge against a noise
                           floor per frequency, the fine time course, blocks and points
                           without flow counted as 0, a pulse that ignores harmonics and
                           indices per direction); --fmax-method, --trace and --wall-filter
                           given as well change that part of it [standard]
  --wall-filter HZ         cut-off of the wall (clutter) filter, a high-pass on I/Q before
                           the spectrum: 0 (off) or 25..1000 [0; robust: 150]
  --fmax-method M          f-max: two-line (two lines fitted to the integrated spectrum) or
                           edge (the band edge at half height above the noise, for blunt
                           profiles and any signal-to-noise ratio) [two-line]
  --trace T                time course of the beat analysis and the pulse: block (one value
                           per block) or fine (f-max and f-mean every ~5 ms from ~20 ms
                           windows, so systolic peaks, RI and PI follow the waveform; its
                           points always use the edge method; the history holds at most
                           8192 points, about 42 s); the CSV rows stay one per block
                           [block]
  --csv FILE               write the CSV there [standard output]
  --columns N              names of the columns and summary keys: units (each name with
                           its unit, and pulse_note in the summary and the table, problem
                           in the table) or legacy (the names and bytes of earlier builds)
                           [units]
  --allow-partial          a recording of block records that ends in part of a record:
                           analyse its whole blocks with exit status 0 (see Exit status)
  --summary FILE           also write a JSON summary of the final values, with
                           "evaluation" and "flags": the quality flags that apply, in both
                           evaluations: bidirectional (flow both ways within the cycles),
                           pulse_uncertain (the pulse not told from its harmonics), low_snr
                           (the flow less than 6 dB above the noise in its band), clutter
                           (a strong wall echo near 0 Hz, no wall filter), aliasing (f-max
                           at the evaluation limit F in the systoles),
                           too_few_points_per_beat (too few time-course points per heart
                           cycle for the indices); robust adds forward_ and reverse_ f_sys,
                           f_dia, ri and pi, and takes f_sys, f_dia, ri, pi and pulse_hz
                           from the dominant direction (null: cannot be determined; then
                           "pulse_note" says why)
  --audio FILE             also write the Doppler audio as a 16-bit stereo WAV at 48000 Hz:
                           flow towards the probe on the left, away from it on the right
  --export-iq FILE         also write the recording's samples as a stereo 32-bit float WAV
                           (left I, right Q, 1.0 = 2500 mV) at its sample rate; at most
                           4 GiB
  --report FILE            also write the lab report as PDF, laid out as the program's: the
                           recording and its duration, the parameters, the values, the
                           quality flags and the heart cycles with their mean and spread
  --png FILE               also draw the recording's spectrogram with the f-max and f-mean
                           tracks and the time axis as a PNG picture
  --palette P              colours of the picture: grey or rainbow [rainbow]
  --level L, --width W     colour window of the picture in percent of the scale, 0..100
                           [0, 100]; the scale runs over the levels L..L+W
  --inverted               reverse the colour scale

Batch options:
  --out-dir DIR            write RECORDING-NAME.csv for every recording into DIR (created
                           when missing)
  --pngs                   also draw RECORDING-NAME.png for every recording into DIR
  --table FILE             write the table of all recordings there
  --jobs N                 recordings analysed at once, 1..256 [the number of cores]
  -h, --help               show this text and exit
  --version                show the version and exit

Output files: each is written beside its final name and put in place only when complete, so
a file that stood there is kept when anything fails. A read-only file, a folder, a device
other than a character device, and a FIFO nobody reads from are refused before any work. A
character device such as /dev/null is written in place and never removed; the WAV needs a
file or a device it can seek on (not a pipe or terminal).

A recording of block records that ends in part of a record (a truncated file, which the
program refuses to play) is analysed in its whole blocks with a warning on standard error,
its outputs are written, and the exit status is 3 unless --allow-partial is given. (The
samples of a WAV or raw I/Q file that make no whole block are left out with a note only.)

Exit status: 0 on success, 2 for bad options, 1 when the recording cannot be read or an
output file cannot be written (in a batch: when that happened to any recording), 3 when a
recording of block records ended in part of a record and --allow-partial was not given
(and nothing failed).
A progress bar is shown on a terminal only.
)";

const char* const usage_columns_head = R"(
Columns (CSV rows, the table and the summary's keys; the legacy name when it differs):
)";

}  // namespace

std::string usage_text() {
  return std::string(usage_head) + usage_columns_head + columns_help();
}

namespace {

constexpr int32_t min_samplerate = min_analysis_sample_rate_hz;

bool parse_number(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  auto [end, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && end == e && b != e && std::isfinite(out);
}

struct Range {
  double lo, hi;
  bool whole;  // the value must be a whole number
};

// A range's end as a reader writes it: 2147483647, not 2.14748e+09.
std::string bound_text(double v) {
  char buf[40];
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

bool number_option(std::string_view name, std::string_view text, Range r, double& out,
                   std::string& error) {
  if (!parse_number(text, out) || (r.whole && out != std::floor(out))) {
    error = std::string(name) + " needs " + (r.whole ? "a whole number" : "a number") + ", not \"" +
            std::string(text) + "\"";
    return false;
  }
  if (out < r.lo || out > r.hi) {
    error = std::string(name) + " must lie in " + bound_text(r.lo) + ".." + bound_text(r.hi) +
            ", not " + std::string(text);
    return false;
  }
  return true;
}

}  // namespace

bool parse_options(int argc, const char* const* argv, Options& opts, std::string& error) {
  AnalysisParams& p = opts.setup.params;
  double noise_start = p.noise_start_hz;
  bool options_done = false;
  // The single options given beside --evaluation robust change that part of it.
  bool fmax_method_given = false, trace_given = false, wall_filter_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      if (opts.recording.empty()) opts.recording = std::string(arg);
      opts.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::string_view name = arg, inline_value;
    bool has_inline = false;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
      has_inline = true;
    }

    auto flag = [&](bool& target) {
      if (has_inline) {
        error = std::string(name) + " takes no value";
        return false;
      }
      target = true;
      return true;
    };
    if (name == "-h" || name == "--help") {
      if (!flag(opts.help)) return false;
      continue;
    }
    if (name == "--version") {
      if (!flag(opts.version)) return false;
      continue;
    }
    if (name == "--delete-mirror") {
      if (!flag(p.delete_mirror)) return false;
      continue;
    }
    if (name == "--normfft") {
      if (!flag(p.norm_fft)) return false;
      continue;
    }
    if (name == "--inverted") {
      if (!flag(opts.picture.inverted)) return false;
      continue;
    }
    if (name == "--pngs") {
      if (!flag(opts.pictures)) return false;
      continue;
    }
    if (name == "--allow-partial") {
      if (!flag(opts.allow_partial)) return false;
      continue;
    }
    if (name == "--swap-iq") {
      if (!flag(opts.request.swap_iq)) return false;
      continue;
    }

    // Every other option takes a value.
    static constexpr std::string_view valued[] = {"--samplerate",
                                                  "--f0",
                                                  "--fnoise",
                                                  "--minifreq",
                                                  "--smooth",
                                                  "--method",
                                                  "--intensity-limit",
                                                  "--c-acryl",
                                                  "--c-liquid",
                                                  "--angle",
                                                  "--diameter",
                                                  "--window-seconds",
                                                  "--csv",
                                                  "--summary",
                                                  "--fmax-method",
                                                  "--evaluation",
                                                  "--wall-filter",
                                                  "--trace",
                                                  "--png",
                                                  "--report",
                                                  "--palette",
                                                  "--level",
                                                  "--width",
                                                  "--out-dir",
                                                  "--table",
                                                  "--jobs",
                                                  "--audio",
                                                  "--input",
                                                  "--export-iq",
                                                  "--columns"};
    bool known = false;
    for (auto v : valued) known = known || v == name;
    if (!known) {
      error = "unknown option " + std::string(name);
      return false;
    }
    std::string_view value = inline_value;
    if (!has_inline) {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return false;
      }
      value = argv[++i];
    }

    double v = 0;
    if (name == "--evaluation") {
      if (value == "standard") {
        p.evaluation = evaluation_standard;
      } else if (value == "robust") {
        p.evaluation = evaluation_robust;
      } else {
        error = "--evaluation must be standard or robust, not \"" + std::string(value) + "\"";
        return false;
      }
    } else if (name == "--columns") {
      if (value == "units") {
        opts.columns = ColumnNames::with_units;
      } else if (value == "legacy") {
        opts.columns = ColumnNames::legacy;
      } else {
        error = "--columns must be units or legacy, not \"" + std::string(value) + "\"";
        return false;
      }
    } else if (name == "--wall-filter") {
      if (!number_option(name, value, {0, wall_filter_max_hz, false}, v, error)) return false;
      if (v != 0 && v < wall_filter_min_hz) {
        error = "--wall-filter must be 0 (off) or lie in 25..1000, not " + std::string(value);
        return false;
      }
      p.wall_filter_hz = v;
      wall_filter_given = true;
    } else if (name == "--fmax-method") {
      fmax_method_given = true;
      if (value == "two-line") {
        p.fmax_method = 0;
      } else if (value == "edge") {
        p.fmax_method = 1;
      } else {
        error = "--fmax-method must be two-line or edge, not \"" + std::string(value) + "\"";
        return false;
      }
    } else if (name == "--trace") {
      trace_given = true;
      if (value == "block") {
        p.fine_trace = false;
      } else if (value == "fine") {
        p.fine_trace = true;
      } else {
        error = "--trace must be block or fine, not \"" + std::string(value) + "\"";
        return false;
      }
    } else if (name == "--input") {
      if (!parse_recording_layout(value, opts.request.layout)) {
        error =
            "--input must be floraw, wav-iq, wav-directions, wav-mono, raw-int16 or "
            "raw-float32, not \"" +
            std::string(value) + "\"";
        return false;
      }
    } else if (name == "--csv" || name == "--summary" || name == "--png" || name == "--table" ||
               name == "--out-dir" || name == "--audio" || name == "--export-iq" ||
               name == "--report") {
      if (value.empty()) {
        error =
            std::string(name) + (name == "--out-dir" ? " needs a folder" : " needs a file name");
        return false;
      }
      std::string& target = name == "--csv"         ? opts.csv_path
                            : name == "--summary"   ? opts.summary_path
                            : name == "--png"       ? opts.png_path
                            : name == "--table"     ? opts.table_path
                            : name == "--audio"     ? opts.audio_path
                            : name == "--export-iq" ? opts.export_iq_path
                            : name == "--report"    ? opts.report_path
                                                    : opts.out_dir;
      target = std::string(value);
    } else if (name == "--palette") {
      if (value == "grey" || value == "gray") {
        opts.picture.palette = PictureStyle::grey;
      } else if (value == "rainbow") {
        opts.picture.palette = PictureStyle::rainbow;
      } else {
        error = "--palette is grey or rainbow, not \"" + std::string(value) + "\"";
        return false;
      }
    } else if (name == "--level") {
      if (!number_option(name, value, {0, 100, true}, v, error)) return false;
      opts.picture.level = static_cast<int32_t>(v);
    } else if (name == "--width") {
      if (!number_option(name, value, {0, 100, true}, v, error)) return false;
      opts.picture.width = static_cast<int32_t>(v);
    } else if (name == "--jobs") {
      if (!number_option(name, value, {1, 256, true}, v, error)) return false;
      opts.jobs = static_cast<int>(v);
      opts.jobs_given = true;
    } else if (name == "--samplerate") {
      if (!number_option(name, value, {1, 100000, true}, v, error)) return false;
      if (v < min_samplerate) {
        // Below it the evaluation limit (rate/2 - 500 Hz, rounded down to 1000 Hz) is 0 Hz and
        // every value would come out 0.
        error = "--samplerate must be at least " + std::to_string(min_samplerate) +
                " Hz, the lowest rate the evaluation supports (an evaluation limit of " +
                std::to_string(static_cast<int>(fnoise_limit(min_samplerate))) + " Hz), not " +
                std::string(value);
        return false;
      }
      opts.setup.samplerate = static_cast<int32_t>(v);
      opts.request.sample_rate_hz = opts.setup.samplerate;
    } else if (name == "--f0") {
      if (!number_option(name, value, {1, 2147483647.0, true}, v, error)) return false;
      opts.setup.f0_hz = static_cast<int32_t>(v);
    } else if (name == "--fnoise") {
      if (!number_option(name, value, {3000, 25000, false}, noise_start, error)) return false;
    } else if (name == "--minifreq") {
      if (!number_option(name, value, {0, 1000, false}, p.min_frequency_hz, error)) return false;
    } else if (name == "--smooth") {
      if (!number_option(name, value, {1, 100, false}, p.smoothing_points, error)) return false;
    } else if (name == "--method") {
      if (!number_option(name, value, {0, 2, true}, v, error)) return false;
      p.fmean_method = static_cast<int32_t>(v);
    } else if (name == "--intensity-limit") {
      if (!number_option(name, value, {0, 1000000, false}, p.min_intensity, error)) return false;
    } else if (name == "--c-acryl") {
      if (!number_option(name, value, {0, 10000, false}, p.c_acryl_m_s, error)) return false;
    } else if (name == "--c-liquid") {
      if (!number_option(name, value, {0, 10000, false}, p.c_liquid_m_s, error)) return false;
    } else if (name == "--angle") {
      if (!number_option(name, value, {0, 89, false}, p.incident_angle_deg, error)) return false;
    } else if (name == "--diameter") {
      if (!number_option(name, value, {0, 100, false}, p.diameter_mm, error)) return false;
    } else if (name == "--window-seconds") {
      if (!number_option(name, value, {1, 3600, false}, opts.setup.window_seconds, error))
        return false;
    }
  }
  if (opts.help || opts.version) return true;
  if (opts.recording.empty()) {
    error = "no recording given";
    return false;
  }
  if (opts.pictures && opts.out_dir.empty()) {
    error = "--pngs needs --out-dir";
    return false;
  }
  if (!opts.export_iq_path.empty() && opts.inputs.size() != 1) {
    error = "--export-iq writes one recording; give only one";
    return false;
  }
  // The start-noise edit shows no decimals: it rounds its value; the analysis reads the
  // single-precision copies.
  opts.noise_start_given_hz = static_cast<double>(round_even(noise_start));
  opts.setup = setup_at_rate(opts, opts.setup.samplerate, opts.noise_start_lowered_from_hz);
  if (p.evaluation == evaluation_robust) {
    const AnalysisParams given = p;
    apply_evaluation(p);
    if (fmax_method_given) p.fmax_method = given.fmax_method;
    if (trace_given) p.fine_trace = given.fine_trace;
    if (wall_filter_given) p.wall_filter_hz = given.wall_filter_hz;
  }
  return true;
}

bool ends_in_partial_record(const RecordingSource& source) {
  return !source.leftover().empty() && source.layout() == RecordingLayout::floraw;
}

bool needs_rate_option(const RecordingSource& source, const RecordingRequest& request) {
  return request.sample_rate_hz == 0 && (source.layout() == RecordingLayout::raw_int16 ||
                                         source.layout() == RecordingLayout::raw_float32);
}

OfflineSetup setup_at_rate(const Options& opts, int32_t rate_hz, double& lowered_from_hz) {
  OfflineSetup setup = opts.setup;
  setup.samplerate = rate_hz;
  AnalysisParams& p = setup.params;
  p.noise_start_hz = opts.noise_start_given_hz;
  lowered_from_hz = 0;
  // As in the program, the limit stays below half the sample rate: above it the integrated
  // spectrum beyond the last bin is never normalised and f-max comes out wrong.
  const double limit = fnoise_limit(rate_hz);
  if (p.noise_start_hz > limit) {
    lowered_from_hz = p.noise_start_hz;
    p.noise_start_hz = limit;
  }
  derive_frequency_limits(p);
  return setup;
}

}  // namespace orv::analyze
