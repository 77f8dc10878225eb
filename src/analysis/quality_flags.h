#pragma once
// The quality flags of an evaluation: short names for what makes its values doubtful, given in
// both evaluation modes (the JSON summary's "flags", the notes beside RI, PI and pulse). Three
// come from the beat analysis (BeatReport), three from statistics of the blocks collected while
// the recording is evaluated (RecordingQuality):
//   bidirectional            both directions carry pulsatile flow within the cycles
//   pulse_uncertain          the harmonic check could not settle the pulse
//   low_snr                  the flow stands out of the noise by less than low_snr_db in its band
//   clutter                  a strong wall echo near 0 Hz and no wall filter
//   aliasing                 f-max reaches the evaluation limit F in the systoles
//   too_few_points_per_beat  the time course has too few points per heart cycle for indices
#include <array>
#include <cstdint>
#include <string>

namespace orv {

struct AnalysisParams;
struct BlockAnalysis;
struct BeatReport;

enum QualityFlag : uint32_t {
  flag_bidirectional = 1u << 0,
  flag_pulse_uncertain = 1u << 1,
  flag_low_snr = 1u << 2,
  flag_clutter = 1u << 3,
  flag_aliasing = 1u << 4,
  flag_too_few_points_per_beat = 1u << 5,
};
constexpr int32_t quality_flag_count = 6;
// The names in bit order, and what each means in a few words (the notes' tooltips).
extern const std::array<const char*, quality_flag_count> quality_flag_names;
extern const std::array<const char*, quality_flag_count> quality_flag_meanings;

// low_snr: the median band SNR of the blocks with flow below this. The accuracy goals hold from
// 5 dB of the synthesiser's SNR (signal over white noise across the whole sample rate), which
// puts a 2 kHz band at 25 kHz about 11 dB above its noise; below 6 dB in its own band the flow's
// edge is lost in the speckle of the noise.
constexpr double low_snr_limit_db = 6;
// clutter: the median power within clutter_band_hz of 0 Hz (0 Hz included) over the power
// from there to F, at least clutter_limit_db. Through the window's side lobes an echo near 0 Hz
// leaks over the band: 10 dB above the flow already moves the standard evaluation's f_sys by 7 %
// and its RI from 0.68 to 0.83 (synthetic wall echo); flow alone stays near -10 dB, slow flow
// (f-max 600 Hz) near 0 dB.
constexpr double clutter_limit_db = 10;
// Where the echo of walls and tissue lies (the flag's limit was set on this band; the robust
// wall filter's cut-off lies above it so that its skirt also passes a moving echo's remains).
constexpr double clutter_band_hz = 100;
// aliasing: a block's f-max at or beyond this share of F counts as at the limit (so does a band
// whose power goes on up to there, which an f-max estimator may read short); the flag needs
// at least aliasing_min_episodes runs of such blocks and one run for every second heart cycle,
// or a third of the flow blocks at the limit (a flow that stays there runs on as one run).
constexpr double aliasing_limit_share = 0.95;
constexpr int32_t aliasing_min_episodes = 3;
constexpr double aliasing_min_block_share = 1.0 / 3;

// What one block tells about the recording's quality; computed after its evaluation.
struct BlockQuality {
  bool flow = false;              // the block carries flow
  double band_snr_db = 0;         // with flow: the flow band's power over the noise beyond F
  bool clutter_measured = false;  // with the wall filter off (and without norm_fft)
  double clutter_db = 0;          // power within the cut-off over the power from there to F
  bool at_limit = false;  // with flow above low_snr_limit_db: f-max, or the band, at the limit
};

// The block just evaluated in st. A block counts as flow when the flow gating found flow (with
// params.flow_gating), else when it reached the intensity limit with an f-max; its f-max is
// the larger of the two directions' with params.robust_beats, else the block's own. The clutter
// is measured where a wall filter acts, within clutter_band_hz of 0 Hz, while it is off.
BlockQuality block_quality(const BlockAnalysis& st, const AnalysisParams& params);

// The statistics of the blocks of a recording (or of a measurement since its start): medians
// from fixed histograms of 0.25 dB bins, so nothing is allocated and any length fits.
class RecordingQuality {
 public:
  static constexpr double histogram_min_db = -40, histogram_max_db = 100, bin_db = 0.25;
  static constexpr int32_t bins =
      static_cast<int32_t>((histogram_max_db - histogram_min_db) / bin_db);

  void reset();
  // One block of block_ms.
  void add(const BlockQuality& q, double block_ms);

  int64_t blocks() const { return blocks_; }
  int64_t flow_blocks() const { return snr_.total; }
  double seconds() const { return seconds_; }
  // Medians over the blocks with flow (SNR) and over the blocks measured (clutter); NaN with
  // none.
  double median_snr_db() const { return snr_.median(); }
  double median_clutter_db() const { return clutter_.median(); }
  // Flow blocks at the limit, and runs of consecutive ones.
  int64_t limit_blocks() const { return limit_blocks_; }
  int32_t limit_episodes() const { return episodes_; }

 private:
  struct Histogram {
    std::array<int64_t, bins> count{};
    int64_t total = 0;
    void add(double db);
    double median() const;
  };
  Histogram snr_, clutter_;
  int64_t blocks_ = 0;
  double seconds_ = 0;
  int64_t limit_blocks_ = 0;
  int32_t episodes_ = 0;
  bool in_episode_ = false;
};

// The flags of a beat analysis and the recording's statistics. pulse_hz: the pulse the values
// were given with (0: none), which tells how many cycles the recording held for "aliasing".
uint32_t quality_flags(const BeatReport& beats, const RecordingQuality& q, double pulse_hz);

// The names of the flags set, in bit order, joined by separator, into out (cleared first; its
// capacity is made room for every name at the first call, so later calls allocate nothing).
void write_flag_names(uint32_t flags, const char* separator, std::string& out);

// The note the windows show beside RI, PI and pulse: "flags: " and the names, or empty.
void write_quality_note(uint32_t flags, std::string& out);
// One line per flag set: "name: meaning", joined by line ends; empty when none.
std::string quality_flag_explanation(uint32_t flags);

}  // namespace orv
