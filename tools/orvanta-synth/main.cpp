// orvanta-synth: writes a synthetic quadrature Doppler recording in the block format the
// simulation replays, optionally with the true f-max and f-mean of every block.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/spec_array.h"
#include "orvanta_version.h"
#include "recording/block_files.h"
#include "recording/synth.h"

namespace {

using orv::SynthParams;

constexpr const char* usage_text = R"(Usage: orvanta-synth --output FILE [options]

Writes a synthetic quadrature Doppler recording: records of 2048 complex samples (I then Q)
in whole mV, 4097 little-endian 32-bit integers per record, as the simulation replays them.
The spectrum of every 5-10 ms frame follows the flow's velocity profile at that moment
(complex Gaussian noise shaped to it); f-max follows a heart-like pulse or stays constant;
complex white noise is added at the given SNR.

Options (defaults in brackets):
  -o, --output FILE      recording to write (required)
  --truth FILE           also write a CSV with the true values of every block:
                         block, t_start_s, t_centre_s, fmax_hz, fmean_hz (at the block's
                         middle), fmax_min_hz, fmax_max_hz (range over the block), and
                         the waveform's heart-cycle values f_sys_hz, f_dia_hz (largest and
                         smallest f-max of a cycle), cycle_mean_hz (mean f-max over a
                         cycle), ri = |(sys - dia) / sys|, pi = |(sys - dia) / mean|;
                         signed, positive = flow towards the probe; these describe
                         the main flow. Then, per direction (magnitudes >= 0, 0 = no
                         flow that way; fwd = towards the probe, rev = away from it;
                         main flow and jet together): fmax_fwd_hz, fmax_rev_hz (at the
                         block's middle), the cycle values f_sys_fwd_hz, f_dia_fwd_hz,
                         cycle_mean_fwd_hz, ri_fwd, pi_fwd, f_sys_rev_hz, f_dia_rev_hz,
                         cycle_mean_rev_hz, ri_rev, pi_rev (a direction without flow for
                         part of the cycle has f_dia 0 and RI 1); jet_fmax_hz (the jet
                         alone at the block's middle, signed), flow_stopped (1: no
                         frame reaching into the block carries flow either way) and
                         wall_hz (the wall echo's centre at the block's middle, signed)
  --samplerate HZ        sample rate, 1000..200000 (real recordings: 5000..100000)
                         [25000]
  --duration S           length in seconds, rounded up to whole blocks [20]
  --waveform KIND        pulsatile (heart-like f-max) or constant (f-max = --fmax-sys)
                         [pulsatile]
  --heart-rate HZ        heart rate, 0.2..5 Hz [1.2]
  --fmax-sys HZ          systolic (peak) f-max, below half the sample rate [2500]
  --fmax-dia HZ          end-diastolic f-max, 0..systolic [800]
  --reverse HZ           depth of a brief dip of f-max just after systole; deeper than
                         f-max at that moment, the flow briefly reverses [0 = no dip]
  --profile KIND         parabolic (power flat from 0 to f-max, f-mean = f-max/2), plug
                         (narrow band 0.9..1.0 of f-max) or power-law (velocity profile
                         v = v_max (1 - (r/R)^n), see --exponent) [parabolic]
  --exponent N           exponent n of the power-law profile, 2..100: 2 is parabolic,
                         7 a blunt (turbulent-like) profile; f-mean = f-max n/(n+2) [2]
  --dicrotic A           height of the dicrotic wave after systole as a share of the
                         systolic - diastolic difference, 0..0.5; 0 = none [0.08]
  --snr DB               Doppler signal power over white noise power in the whole band,
                         -30..100 dB [20]
  --direction D          1: flow towards the probe (positive frequencies, I = cos and
                         Q = sin of a rising phase); -1: away from it (mirrored) [1]
  --amplitude MV         RMS of the Doppler signal |I + jQ| in mV, noise not included; the
                         device's full scale is +-2500 mV, samples beyond it are clipped
                         [300]
  --frame-ms MS          frame length, 5..10 ms [8]
  --seed N               seed of the generator; equal seeds give equal files [1]
  -h, --help             show this text and exit
  --version              show the version and exit

Features of real recordings (each off by default; the rest of the signal stays sample for
sample as without it; the last three need the pulsatile waveform):
  --wall-db DB           add the echo of the vessel walls: a narrow band (30 Hz wide at
                         half power, most of it a steady line) near 0 Hz, DB = 10..80
                         above the flow's power; real walls give 30..60 dB. Mind the
                         +-2500 mV range and the whole-mV samples: at 60 dB an --amplitude
                         of 1..2 mV keeps the echo unclipped [0 = none]
  --wall-hz HZ           largest shift of the wall echo's centre, which moves with the
                         wall's velocity over the heart cycle (to the main flow's side in
                         the systolic upstroke, slowly back to the other side after it),
                         0..500 Hz and below a quarter of the sample rate [50]
  --noise-colour C       add coloured background noise besides the white noise of --snr:
                         pink (power density falling as 1/|f|, 10 dB per decade) or red
                         (1/f^2, 20 dB per decade), flat below 20 Hz, the same on both
                         sides of 0 Hz; white adds nothing [white]
  --colour-snr DB        Doppler signal power over the coloured noise's power in the
                         whole band, -30..100 dB [10]
  --stop-flow SHARE      the flow stops in the last SHARE (0..0.6) of every cycle: f-max
                         and power fall to 0 over a tenth of a cycle before it and rise
                         with the systolic upstroke, so f_dia = 0 and RI = 1 [0]
  --jet-fmax HZ          a second jet on the other side of 0 Hz (away from the probe when
                         the main flow comes towards it) from 0.35 to 0.85 of each cycle,
                         its f-max rising from 0 to HZ and back (sin^2) with its power
                         (the power density stays the same) [0 = none]
  --jet-db DB            the jet's power at its peak over the main flow's, -30..20 [0]
  --peaks N              f-max peaks per cycle: 1 (the systolic peak, dicrotic wave after
                         it), 2 or 3 (the systolic peak at 0.12 of the cycle and further
                         ones at 0.55, or 0.42 and 0.70; no dicrotic wave) [1]
  --peak-height A        height of the further peaks as a share of the systolic -
                         diastolic difference, 0.1..0.95 [0.6]

Exit status: 0 on success, 2 for bad options, 1 when a file cannot be written.
)";

struct CliError {
  std::string message;
};

double parse_double(std::string_view opt, std::string_view text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw CliError{std::string(opt) + " needs a number, not \"" + std::string(text) + "\""};
  }
  return v;
}

template <typename Int>
Int parse_int(std::string_view opt, std::string_view text) {
  Int v = 0;
  const char* begin = text.data();
  if (!text.empty() && text[0] == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || begin == text.data() + text.size()) {
    throw CliError{std::string(opt) + " needs a whole number, not \"" + std::string(text) + "\""};
  }
  return v;
}

struct Options {
  SynthParams params;
  std::string output, truth;
  bool help = false;
  bool version = false;
};

Options parse(int argc, char** argv) {
  Options o;
  SynthParams& p = o.params;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      continue;
    }
    if (arg == "--version") {
      o.version = true;
      continue;
    }
    std::string name(arg), value;
    bool inline_value = false;
    if (arg.starts_with("--")) {
      auto eq = arg.find('=');
      if (eq != std::string_view::npos) {
        name = std::string(arg.substr(0, eq));
        value = std::string(arg.substr(eq + 1));
        inline_value = true;
      }
    } else if (arg != "-o") {
      throw CliError{"unexpected argument \"" + std::string(arg) + "\""};
    }
    auto take = [&]() -> std::string {
      if (inline_value) return value;
      if (i + 1 >= argc) throw CliError{name + " needs a value"};
      return argv[++i];
    };
    if (name == "-o" || name == "--output") {
      o.output = take();
      if (o.output.empty()) throw CliError{name + " needs a file name"};
    } else if (name == "--truth") {
      o.truth = take();
      if (o.truth.empty()) throw CliError{"--truth needs a file name"};
    } else if (name == "--samplerate" || name == "--sample-rate") {
      p.samplerate = parse_int<int32_t>(name, take());
    } else if (name == "--duration") {
      p.duration_s = parse_double(name, take());
    } else if (name == "--waveform") {
      std::string v = take();
      if (v == "pulsatile") {
        p.waveform = orv::FlowWaveform::pulsatile;
      } else if (v == "constant") {
        p.waveform = orv::FlowWaveform::constant;
      } else {
        throw CliError{"--waveform must be pulsatile or constant, not \"" + v + "\""};
      }
    } else if (name == "--heart-rate") {
      p.heart_rate_hz = parse_double(name, take());
    } else if (name == "--fmax-sys") {
      p.fmax_sys_hz = parse_double(name, take());
    } else if (name == "--fmax-dia") {
      p.fmax_dia_hz = parse_double(name, take());
    } else if (name == "--reverse") {
      p.reverse_hz = parse_double(name, take());
    } else if (name == "--profile") {
      std::string v = take();
      if (v == "parabolic") {
        p.profile = orv::FlowProfile::parabolic;
      } else if (v == "plug") {
        p.profile = orv::FlowProfile::plug;
      } else if (v == "power-law") {
        p.profile = orv::FlowProfile::power_law;
      } else {
        throw CliError{"--profile must be parabolic, plug or power-law, not \"" + v + "\""};
      }
    } else if (name == "--exponent") {
      p.exponent = parse_double(name, take());
    } else if (name == "--dicrotic") {
      p.dicrotic = parse_double(name, take());
    } else if (name == "--snr") {
      p.snr_db = parse_double(name, take());
    } else if (name == "--direction") {
      p.direction = parse_int<int32_t>(name, take());
    } else if (name == "--amplitude") {
      p.amplitude_mv = parse_double(name, take());
    } else if (name == "--frame-ms") {
      p.frame_ms = parse_double(name, take());
    } else if (name == "--wall-db") {
      p.wall_db = parse_double(name, take());
    } else if (name == "--wall-hz") {
      p.wall_hz = parse_double(name, take());
    } else if (name == "--noise-colour") {
      std::string v = take();
      if (v == "white") {
        p.noise_colour = orv::NoiseColour::white;
      } else if (v == "pink") {
        p.noise_colour = orv::NoiseColour::pink;
      } else if (v == "red") {
        p.noise_colour = orv::NoiseColour::red;
      } else {
        throw CliError{"--noise-colour must be white, pink or red, not \"" + v + "\""};
      }
    } else if (name == "--colour-snr") {
      p.colour_snr_db = parse_double(name, take());
    } else if (name == "--stop-flow") {
      p.stop_share = parse_double(name, take());
    } else if (name == "--jet-fmax") {
      p.jet_fmax_hz = parse_double(name, take());
    } else if (name == "--jet-db") {
      p.jet_db = parse_double(name, take());
    } else if (name == "--peaks") {
      p.peaks = parse_int<int32_t>(name, take());
    } else if (name == "--peak-height") {
      p.peak_height = parse_double(name, take());
    } else if (name == "--seed") {
      p.seed = parse_int<uint64_t>(name, take());
    } else {
      throw CliError{"unknown option \"" + name + "\""};
    }
  }
  if (o.help || o.version) return o;
  if (o.output.empty()) throw CliError{"no output file given (--output FILE)"};
  if (!o.truth.empty() && o.truth == o.output) {
    throw CliError{"--truth and --output name the same file"};
  }
  std::string invalid = orv::validate_synth_params(p);
  if (!invalid.empty()) throw CliError{invalid};
  return o;
}

int fail_io(const std::string& what, const std::string& path, int err) {
  std::fprintf(stderr, "orvanta-synth: cannot %s \"%s\": %s\n", what.c_str(), path.c_str(),
               err ? std::strerror(err) : "write failed");
  return 1;
}

// Writes to a temporary file beside the target and renames it at the end, so an interrupted
// run never leaves a half-written recording under the real name.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path) : path_(std::move(path)), temp_(path_ + ".part") {
    f_ = std::fopen(temp_.c_str(), "wb");
  }
  ~AtomicFile() {
    if (f_) std::fclose(f_);
    if (!committed_) std::remove(temp_.c_str());
  }
  FILE* get() const { return f_; }
  const std::string& path() const { return path_; }
  bool commit() {
    bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (ok && std::rename(temp_.c_str(), path_.c_str()) != 0) ok = false;
    committed_ = ok;
    return ok;
  }

 private:
  std::string path_, temp_;
  FILE* f_ = nullptr;
  bool committed_ = false;
};

int run(const Options& o) {
  const SynthParams& p = o.params;
  AtomicFile out(o.output);
  if (!out.get()) return fail_io("create", o.output, errno);
  std::unique_ptr<AtomicFile> truth;
  if (!o.truth.empty()) {
    truth = std::make_unique<AtomicFile>(o.truth);
    if (!truth->get()) return fail_io("create", o.truth, errno);
    std::fputs(
        "block,t_start_s,t_centre_s,fmax_hz,fmean_hz,fmax_min_hz,fmax_max_hz,f_sys_hz,f_dia_hz,"
        "cycle_mean_hz,ri,pi,fmax_fwd_hz,fmax_rev_hz,f_sys_fwd_hz,f_dia_fwd_hz,"
        "cycle_mean_fwd_hz,ri_fwd,pi_fwd,f_sys_rev_hz,f_dia_rev_hz,cycle_mean_rev_hz,ri_rev,"
        "pi_rev,jet_fmax_hz,flow_stopped,wall_hz\n",
        truth->get());
  }

  orv::DopplerSynth synth(p);
  auto samples = std::make_unique<orv::SpecArray>();
  orv::BlockRecordBytes record{};
  orv::SynthBlockTruth t;
  const int64_t blocks = orv::synth_block_count(p);
  for (int64_t b = 0; b < blocks; ++b) {
    synth.next_block(*samples, &t);
    orv::encode_block_record(*samples, record);
    if (std::fwrite(record.data(), 1, record.size(), out.get()) != record.size()) {
      return fail_io("write", o.output, errno);
    }
    if (truth) {
      const orv::SynthCycleTruth &fwd = t.direction_cycle.forward, &rev = t.direction_cycle.reverse;
      std::fprintf(truth->get(),
                   "%lld,%.6f,%.6f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.5f,%.5f,"
                   "%.3f,%.3f,%.3f,%.3f,%.3f,%.5f,%.5f,%.3f,%.3f,%.3f,%.5f,%.5f,%.3f,%d,%.3f\n",
                   static_cast<long long>(t.block), t.t_start_s, t.t_centre_s, t.fmax_hz,
                   t.fmean_hz, t.fmax_min_hz, t.fmax_max_hz, t.cycle.f_sys_hz, t.cycle.f_dia_hz,
                   t.cycle.f_mean_hz, t.cycle.ri, t.cycle.pi, t.direction_fmax.forward_hz,
                   t.direction_fmax.reverse_hz, fwd.f_sys_hz, fwd.f_dia_hz, fwd.f_mean_hz, fwd.ri,
                   fwd.pi, rev.f_sys_hz, rev.f_dia_hz, rev.f_mean_hz, rev.ri, rev.pi, t.jet_fmax_hz,
                   t.flow_stopped ? 1 : 0, t.wall_hz);
    }
  }
  if (!out.commit()) return fail_io("write", o.output, errno);
  if (truth && !truth->commit()) return fail_io("write", o.truth, errno);

  std::printf("orvanta-synth: %lld blocks (%.2f s at %d Hz) written to %s\n",
              static_cast<long long>(blocks),
              blocks * static_cast<double>(orv::DopplerSynth::block_samples) / p.samplerate,
              p.samplerate, o.output.c_str());
  if (synth.clipped_samples() > 0) {
    std::fprintf(stderr, "orvanta-synth: warning: %lld samples clipped at +-2500 mV\n",
                 static_cast<long long>(synth.clipped_samples()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = parse(argc, argv);
  } catch (const CliError& e) {
    std::fprintf(stderr, "orvanta-synth: %s (see --help)\n", e.message.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (o.version) {
    std::printf("orvanta-synth %s\n", ORVANTA_PRODUCT_VERSION);
    return 0;
  }
  return run(o);
}
