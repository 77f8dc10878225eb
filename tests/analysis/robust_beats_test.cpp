// The beat analysis for real recordings on f-max courses made here: the pulse must not lock onto
// a harmonic of a waveform with several peaks per cycle, each direction's indices must be its
// own, a flow that stops must give f_dia = 0 and RI = 1, and the analysis must say when it
// cannot tell (no pulse, too coarse a step, an unsettled pulse).
#include "analysis/robust_beats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;

// Uniform values from a fixed generator (no std:: distributions, so the series is the same
// everywhere).
class Noise {
 public:
  explicit Noise(uint64_t seed = 12345) : state_(seed) {}
  double uniform() {  // 0..1
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }
  double next(double sd) { return (uniform() - 0.5) * sd * std::sqrt(12.0); }

 private:
  uint64_t state_;
};

// A smooth bump 0..1..0 over phase a..b (raised cosine), 0 elsewhere.
double bump(double phase, double a, double b) {
  if (phase <= a || phase >= b) return 0;
  return 0.5 * (1 - std::cos(2 * pi * (phase - a) / (b - a)));
}

// The synthesiser's cycle: a quick systolic rise, a fall to a quarter with a small dicrotic
// wave, the diastolic run-off to the end-diastolic level. 0..1.
double arterial(double phase) {
  if (phase < 0.1) return 0.5 * (1 - std::cos(pi * phase / 0.1));
  if (phase < 0.3) return 0.25 + 0.375 * (1 + std::cos(pi * (phase - 0.1) / 0.2));
  const double u = (phase - 0.3) / 0.7;
  double s = 0.25 * (1 - u) * (1 - u);
  if (u < 0.3) s += 0.08 * std::sin(pi * u / 0.3);
  return s;
}

// Three peaks per cycle (systole, a dicrotic wave, a late third wave) about a third of the cycle
// apart: the amplitude spectrum of this course is largest at its third harmonic.
double three_peaks(double phase) {
  return bump(phase, 0.0, 0.22) + 0.65 * bump(phase, 0.36, 0.52) + 0.5 * bump(phase, 0.70, 0.82);
}
// A dicrotic wave nearly as tall as the systole: the second harmonic is the largest.
double two_peaks(double phase) {
  return bump(phase, 0.0, 0.25) + 0.75 * bump(phase, 0.45, 0.7);
}

using Shape = std::function<double(double)>;

struct Course {
  std::vector<double> forward, reverse;
  std::vector<double> stronger;  // the side with more power at each point; empty: not known
  double step_s = 0.005;
};

// A course of duration_s at step_s: value(phase) per direction, heart rate hz whose beats vary
// by +-jitter (a share of the period, beat by beat), plus noise of sd (Hz) on the points with
// flow. The noise is the mean of noise_points white values (a trace made from overlapping
// windows jitters slower than its step), scaled back to sd.
struct CourseSpec {
  double hz = 1.2;
  double duration_s = 10;
  double step_s = 0.005;
  double jitter = 0;
  double noise_sd = 0;
  int32_t noise_points = 1;
  Shape forward, reverse;
  Shape stronger;  // > 0 where the side towards the probe holds more power, < 0 away; or none
  uint64_t seed = 7;
};

Course make_course(const CourseSpec& s) {
  Course c;
  c.step_s = s.step_s;
  const int32_t n = static_cast<int32_t>(std::lround(s.duration_s / s.step_s));
  Noise noise(s.seed);
  std::vector<double> white(s.noise_points, 0.0);
  const auto next_noise = [&](size_t i) {
    white[i % white.size()] = noise.next(s.noise_sd);
    double sum = 0;
    for (double w : white) sum += w;
    return sum / std::sqrt(static_cast<double>(white.size()));
  };
  double beat_start = -0.37 / s.hz, period = 1 / s.hz;  // the course starts mid-cycle
  for (int32_t i = 0; i < n; ++i) {
    const double t = i * s.step_s;
    while (t >= beat_start + period) {
      beat_start += period;
      period = (1 + s.jitter * (2 * noise.uniform() - 1)) / s.hz;
    }
    const double phase = (t - beat_start) / period;
    const double jitter = next_noise(i);
    const auto value = [&](const Shape& f) {
      if (!f) return 0.0;
      const double v = f(phase);
      return v > 0 ? std::max(0.0, v + jitter) : 0.0;
    };
    c.forward.push_back(value(s.forward));
    c.reverse.push_back(value(s.reverse));
    if (s.stronger) c.stronger.push_back(s.stronger(phase));
  }
  return c;
}

BeatReport analyse(const Course& c) {
  static const auto ws = std::make_unique<BeatWorkspace>();
  BeatReport r;
  analyse_beats(c.forward.data(), c.reverse.data(),
                c.stronger.empty() ? nullptr : c.stronger.data(),
                static_cast<int32_t>(c.forward.size()), c.step_s, r, *ws);
  return r;
}

// The true values of a shape scaled to level + (top - level) * shape: its extremes and mean.
struct Truth {
  double f_sys, f_dia, mean;
  double ri() const { return (f_sys - f_dia) / f_sys; }
  double pi() const { return (f_sys - f_dia) / mean; }
};
Truth truth_of(const Shape& f) {
  double hi = -1e300, lo = 1e300, sum = 0;
  constexpr int steps = 20000;
  for (int i = 0; i < steps; ++i) {
    const double v = f((i + 0.5) / steps);
    hi = std::max(hi, v);
    lo = std::min(lo, v);
    sum += v;
  }
  return {hi, lo, sum / steps};
}

Shape scaled(double level, double top, double (*shape)(double)) {
  return [=](double phase) { return level + (top - level) * shape(phase); };
}

// The largest line of the course's amplitude spectrum in 0.3..10 Hz (a plain transform).
double spectral_peak_hz(const std::vector<double>& x, double step_s) {
  double mean = 0;
  for (double v : x) mean += v;
  mean /= x.size();
  double best = 0, best_hz = 0;
  const double duration = x.size() * step_s;
  for (double hz = 0.3; hz <= 10; hz += 0.25 / duration) {
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      re += (x[i] - mean) * std::cos(2 * pi * hz * i * step_s);
      im += (x[i] - mean) * std::sin(2 * pi * hz * i * step_s);
    }
    if (re * re + im * im > best) {
      best = re * re + im * im;
      best_hz = hz;
    }
  }
  return best_hz;
}

void expect_indices(const DirectionIndices& d, const Truth& t, double sys_share, double ri_tol,
                    double pi_share) {
  EXPECT_TRUE(d.valid);
  EXPECT_NEAR(d.f_sys, t.f_sys, sys_share * t.f_sys);
  EXPECT_NEAR(d.ri, t.ri(), ri_tol);
  EXPECT_NEAR(d.pi, t.pi(), pi_share * t.pi());
  EXPECT_NEAR(d.ri, (d.f_sys - d.f_dia) / d.f_sys, 1e-12);
}

BeatReport analyse_swapped(const Course& c) {
  Course swapped = c;
  std::swap(swapped.forward, swapped.reverse);
  return analyse(swapped);
}

// Stray values: spikes of one or two points up to three times the systolic f-max, and dropouts
// to 0, at about share of the points.
void add_spikes(std::vector<double>& x, double share, double top, uint64_t seed) {
  Noise noise(seed);
  for (size_t i = 0; i + 1 < x.size(); ++i) {
    const double u = noise.uniform();
    if (u < share / 2) {
      x[i] = top * (1 + 2 * noise.uniform());
      if (noise.uniform() < 0.5) x[i + 1] = x[i];
    } else if (u < share) {
      x[i] = 0;
    }
  }
}

TEST(RobustPulse, SteadyPulsatileCoursesGiveThePulseWithinTwoHundredthsOfAHertz) {
  struct Case {
    double hz, duration_s, step_s, noise_sd;
    double (*shape)(double);
  };
  // A sine-like course has no harmonics to tell its period from twice that: the
  // autocorrelation must.
  const auto sine = [](double phase) { return 0.5 * (1 - std::cos(2 * pi * phase)); };
  const Case cases[] = {
      {1.2, 10, 0.005, 0, arterial},   {1.2, 30, 0.005, 0, arterial},
      {0.8, 10, 0.005, 0, arterial},   {2.5, 10, 0.005, 0, arterial},
      {3.7, 10, 0.005, 0, arterial},   {0.35, 30, 0.005, 0, arterial},
      {1.2, 10, 0.00256, 0, arterial}, {1.2, 30, 0.082, 0, arterial},
      {1.33, 20, 0.005, 80, arterial}, {1.05, 10, 0.0205, 40, arterial},
      {1.2, 10, 0.005, 0, sine},       {0.9, 20, 0.005, 80, sine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.hz << " Hz, " << c.duration_s << " s, step " << c.step_s << " s, noise "
                 << c.noise_sd << (c.shape == arterial ? "" : ", sine"));
    CourseSpec s;
    s.hz = c.hz;
    s.duration_s = c.duration_s;
    s.step_s = c.step_s;
    s.noise_sd = c.noise_sd;
    s.forward = scaled(800, 2500, c.shape);
    const BeatReport r = analyse(make_course(s));
    EXPECT_TRUE(r.has_pulse);
    EXPECT_FALSE(r.pulse_uncertain);
    EXPECT_NEAR(r.pulse_hz, c.hz, 0.02);
  }
}

TEST(RobustPulse, SeveralPeaksPerCycleDoNotMoveThePulseToAHarmonic) {
  struct Case {
    const char* name;
    double (*shape)(double);
    double hz, jitter, noise_sd;
    double step_s = 0.005;
  };
  const Case cases[] = {
      {"three peaks", three_peaks, 1.25, 0, 0},
      {"three peaks, irregular beats", three_peaks, 1.25, 0.05, 60},
      {"three peaks, fast", three_peaks, 2.2, 0.03, 60},
      {"three peaks, slow", three_peaks, 0.9, 0.03, 60},
      {"two peaks, irregular beats", two_peaks, 1.1, 0.05, 60},
      // Few points per beat: the autocorrelation alone correlates about as well at four times
      // the period; the harmonic sum keeps it.
      {"three peaks, fast, one point per 20.5 ms", three_peaks, 3.1, 0, 0, 0.0205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseSpec s;
    s.hz = c.hz;
    s.duration_s = 20;
    s.jitter = c.jitter;
    s.noise_sd = c.noise_sd;
    s.step_s = c.step_s;
    s.forward = scaled(300, 2000, c.shape);
    const Course course = make_course(s);
    // The case is a hard one: the largest spectral line is a harmonic.
    EXPECT_GT(spectral_peak_hz(course.forward, course.step_s), 1.8 * c.hz);
    const BeatReport r = analyse(course);
    EXPECT_TRUE(r.has_pulse);
    EXPECT_FALSE(r.pulse_uncertain);
    EXPECT_NEAR(r.pulse_hz, c.hz, 0.05 * c.hz);
    EXPECT_TRUE(r.forward.valid);
  }
}

TEST(RobustPulse, BeatsOfOneShapeThreeTimesAPeriodLeaveThePulseUnsettled) {
  // Three nearly equal peaks evenly spaced: the course is nearly periodic at a third of the
  // beat, and irregular beats blur the full period most. Neither answer may pass unflagged.
  CourseSpec s;
  s.hz = 1.25;
  s.duration_s = 20;
  s.jitter = 0.05;
  s.forward = [](double phase) {
    return 300 + 1700 * (bump(phase, 0.0, 0.2) + 0.85 * bump(phase, 0.33, 0.53) +
                         0.75 * bump(phase, 0.66, 0.86));
  };
  const BeatReport r = analyse(make_course(s));
  EXPECT_TRUE(r.has_pulse);
  EXPECT_TRUE(r.pulse_uncertain) << r.pulse_hz;
}

TEST(RobustPulse, CoursesWithoutABeatGiveNoPulseAndNoIndices) {
  // Courses without variation have no pulse at all; noise-like ones may show a weak one, but
  // never a settled pulse or indices that count.
  struct Case {
    const char* name;
    bool without_variation;
    std::function<double(int32_t, Noise&)> value;
  };
  const Case cases[] = {
      {"constant", true, [](int32_t, Noise&) { return 1500.0; }},
      {"no flow", true, [](int32_t, Noise&) { return 0.0; }},
      {"slow drift", true, [](int32_t i, Noise&) { return 1000 + 0.2 * i; }},
      {"constant with jitter", false, [](int32_t, Noise& n) { return 1500 + n.next(60); }},
      {"white noise", false, [](int32_t, Noise& n) { return 3000 * n.uniform(); }},
      // A flow that wanders slowly (a probe held by hand, breathing): noise of a few tenths of a
      // second, on a random walk.
      {"wandering", false,
       [wander = 0.0, walk = 0.0](int32_t, Noise& n) mutable {
         wander = 0.97 * wander + n.next(40);
         walk += n.next(4);
         return 1500 + wander + walk;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const uint64_t seed : {1, 2, 3}) {
      Course course;
      Noise noise(seed);
      auto value = c.value;  // a fresh copy: the wandering course starts again
      for (int32_t i = 0; i < 3000; ++i) {
        course.forward.push_back(value(i, noise));
        course.reverse.push_back(0);
      }
      const BeatReport r = analyse(course);
      if (c.without_variation) {
        EXPECT_FALSE(r.has_pulse);
        EXPECT_EQ(r.pulse_hz, 0);
        EXPECT_FALSE(r.pulse_uncertain);
      }
      EXPECT_FALSE(r.has_pulse && !r.pulse_uncertain) << r.pulse_hz;
      EXPECT_FALSE(r.forward.valid && !r.pulse_uncertain);
      EXPECT_FALSE(r.reverse.valid);
      EXPECT_FALSE(r.bidirectional);
      EXPECT_FALSE(r.too_few_points_per_beat);
    }
  }
}

TEST(RobustBeats, SteadyPulsatileIndicesMatchTheWaveform) {
  struct Case {
    const char* name;
    double step_s, noise_sd;
    int32_t noise_points;
    double jitter, sys_share, ri_tol, pi_share;
    double hz = 1.2;
  };
  const Case cases[] = {
      {"fine trace, clean", 0.005, 0, 1, 0, 0.01, 0.005, 0.02},
      {"fine trace, noisy, irregular beats", 0.005, 60, 2, 0.05, 0.03, 0.02, 0.05},
      // The smallest of the median cycle's 300 points still lies a little below the level.
      {"dense trace, noisy", 0.00256, 80, 4, 0.03, 0.03, 0.03, 0.05},
      {"one point per 41 ms block", 0.041, 0, 1, 0.03, 0.05, 0.03, 0.1},
      // The fewest points a beat that give indices (one per 82 ms block at 60/min); at 10 a
      // beat (72/min) the systolic peak falls between them by 5 % on average (flagged).
      {"82 ms blocks at 60/min, 12 points a beat", 0.082, 0, 1, 0.03, 0.05, 0.03, 0.1, 1.0},
  };
  const Shape shape = scaled(700, 2300, arterial);
  const Truth truth = truth_of(shape);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseSpec s;
    s.hz = c.hz;
    s.duration_s = 15;
    s.step_s = c.step_s;
    s.noise_sd = c.noise_sd;
    s.noise_points = c.noise_points;
    s.jitter = c.jitter;
    s.forward = shape;
    const BeatReport r = analyse(make_course(s));
    EXPECT_EQ(r.dominant, 1);
    EXPECT_FALSE(r.bidirectional);
    EXPECT_FALSE(r.too_few_points_per_beat);
    expect_indices(r.forward, truth, c.sys_share, c.ri_tol, c.pi_share);
    EXPECT_GE(r.forward.cycles, 14);
    EXPECT_FALSE(r.reverse.valid);
  }
}

// Peripheral flow that stops every beat: a systolic jet, then no flow (0) until the next one.
double stopping(double phase) {
  return bump(phase, 0.0, 0.3) + 0.15 * bump(phase, 0.3, 0.45);
}

TEST(RobustBeats, FlowThatStopsGivesNoDiastolicFlowAndRiOne) {
  struct Case {
    const char* name;
    double step_s, noise_sd, jitter;
  };
  const Case cases[] = {
      {"fine trace", 0.005, 0, 0},
      {"fine trace, noisy, irregular beats", 0.005, 80, 0.05},
      {"one point per 41 ms block", 0.041, 40, 0.03},
  };
  const Shape shape = [](double phase) { return 1550 * stopping(phase); };
  const Truth truth = truth_of(shape);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseSpec s;
    s.hz = 1.1;
    s.duration_s = 20;
    s.step_s = c.step_s;
    s.noise_sd = c.noise_sd;
    s.jitter = c.jitter;
    s.forward = shape;
    const BeatReport r = analyse(make_course(s));
    ASSERT_TRUE(r.forward.valid);
    EXPECT_EQ(r.forward.f_dia, 0);
    EXPECT_EQ(r.forward.ri, 1);
    EXPECT_NEAR(r.forward.f_sys, truth.f_sys, 0.05 * truth.f_sys);
    EXPECT_NEAR(r.forward.pi, truth.pi(), 0.1 * truth.pi());
    EXPECT_NEAR(r.pulse_hz, 1.1, 0.02);
    EXPECT_FALSE(r.bidirectional);
  }
}

TEST(RobustBeats, TwoJetsAreBidirectionalWithEachDirectionsOwnIndices) {
  // Towards the probe in systole, away from it in diastole, each stopping in between; the
  // weaker jet reaches 40 % or 60 % of the stronger.
  for (const double share : {0.4, 0.6}) {
    for (const int32_t stronger : {1, -1}) {
      SCOPED_TRACE(::testing::Message() << "share " << share << ", stronger " << stronger);
      const double top_f = stronger > 0 ? 3000 : 3000 * share;
      const double top_r = stronger > 0 ? 3000 * share : 3000;
      const Shape jet_f = [=](double phase) { return top_f * bump(phase, 0.0, 0.3); };
      const Shape jet_r = [=](double phase) {
        return top_r * (bump(phase, 0.42, 0.62) + 0.7 * bump(phase, 0.7, 0.85));
      };
      CourseSpec s;
      s.hz = 1.25;
      s.duration_s = 15;
      s.jitter = 0.03;
      s.noise_sd = 50;
      s.forward = jet_f;
      s.reverse = jet_r;
      const Course course = make_course(s);
      const BeatReport r = analyse(course);
      EXPECT_TRUE(r.bidirectional);
      EXPECT_EQ(r.dominant, stronger);
      EXPECT_NEAR(r.pulse_hz, 1.25, 0.03);
      for (const auto& [d, top] : {std::pair{r.forward, top_f}, std::pair{r.reverse, top_r}}) {
        EXPECT_TRUE(d.valid);
        EXPECT_NEAR(d.f_sys, top, 0.05 * top);
        EXPECT_EQ(d.f_dia, 0);  // no flow either way between the jets: never RI above 1
        EXPECT_EQ(d.ri, 1);
      }
    }
  }
}

// The largest of f over phase -reach..+reach (a share of the cycle), 0 at the least.
double largest_within(const Shape& f, double phase, double reach) {
  double hi = 0;
  for (int k = -20; k <= 20; ++k) hi = std::max(hi, f(phase + reach * k / 20.0));
  return hi;
}

// f at phase, or half its largest value over phase -reach..+reach (reach a share of the
// cycle) where that is more: a point made of windows of that span still reads part of a flow
// that passed within them, the more the longer it lasted.
double with_margins(const Shape& f, double phase, double reach) {
  return std::max(f(phase), 0.5 * largest_within(f, phase, reach));
}

TEST(RobustBeats, ABriefReverseDipCountsBelowZeroForTheDominantFlow) {
  // The synthesiser's waveform with a dip below 0 after systole: the dip reaches a sixth of the
  // systolic f-max the other way, too little for a second jet. The dominant direction's values
  // are those of the signed course, as the standard evaluation reads them.
  const Shape signed_shape = [](double phase) {
    const double d = (phase - 0.32) / 0.025;
    return 800 + 1700 * arterial(phase) - 1600 * std::exp(-d * d);
  };
  const Shape towards = [&](double phase) { return std::max(0.0, signed_shape(phase)); };
  const Shape away = [&](double phase) { return std::max(0.0, -signed_shape(phase)); };
  const Truth truth = truth_of(signed_shape);
  ASSERT_LT(truth.f_dia, -300);
  struct Case {
    const char* name;
    double reach;              // share of the cycle each point's windows span on either side
    bool full_reach = false;   // each side reads the whole of what passed within the windows
    bool power_known = false;  // which side holds more power at each point
  };
  const Case cases[] = {
      {"each point one instant", 0},
      // The trace's 20 ms windows, two of them a quarter window apart and a median over three
      // points: about 15 ms on either side, at 72/min 0.018 of the cycle. The dip lasts about
      // 20 ms below 0, so the points in it still read some of the flow towards the probe.
      {"each point's windows span the crossing", 0.018},
      // At a high SNR the edge of a flow that passed within the windows is found at its whole
      // height on either side: only the power in each side's band tells the dip.
      {"high SNR, the power per side given", 0.018, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseSpec s;
    s.duration_s = 15;
    s.noise_sd = 40;
    s.noise_points = 2;
    const auto side = [&](const Shape& f) -> Shape {
      return [&, f](double phase) {
        return c.full_reach ? largest_within(f, phase, c.reach) : with_margins(f, phase, c.reach);
      };
    };
    s.forward = side(towards);
    s.reverse = side(away);
    if (c.power_known) s.stronger = signed_shape;
    const BeatReport r = analyse(make_course(s));
    EXPECT_FALSE(r.bidirectional);
    EXPECT_EQ(r.dominant, 1);
    expect_indices(r.forward, truth, 0.03, 0.03, 0.1);
    EXPECT_LT(r.forward.f_dia, -250);
    EXPECT_GT(r.forward.ri, 1.1);
    // The dip on its own side: a brief flow each beat that stops again.
    EXPECT_TRUE(r.reverse.valid);
    EXPECT_EQ(r.reverse.f_dia, 0);
  }
}

TEST(RobustBeats, NoiseOnTheOtherSideIsNoSecondDirection) {
  struct Case {
    const char* name;
    std::function<double(double, Noise&)> reverse;  // of phase
    bool reverse_valid;
  };
  const Case cases[] = {
      // Stray points (about 2 %) of up to 40 % of the systolic f-max, at no fixed phase.
      {"stray points",
       [](double, Noise& n) { return n.uniform() < 0.02 ? 1000 * n.uniform() : 0.0; }, false},
      // A residue near 0 Hz that moves with the beat (wall echo past the filter): pulsatile,
      // but far below the flow.
      {"beating residue", [](double phase, Noise&) { return 400 * bump(phase, 0.0, 0.3); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseSpec s;
    s.duration_s = 15;
    s.forward = scaled(700, 2500, arterial);
    Course course = make_course(s);
    Noise noise(99);
    for (size_t i = 0; i < course.reverse.size(); ++i) {
      const double phase = std::fmod(i * s.step_s * s.hz + 1 - 0.37, 1.0);
      course.reverse[i] = c.reverse(phase, noise);
    }
    const BeatReport r = analyse(course);
    EXPECT_FALSE(r.bidirectional);
    EXPECT_EQ(r.dominant, 1);
    EXPECT_TRUE(r.forward.valid);
    EXPECT_NEAR(r.pulse_hz, 1.2, 0.02);
    EXPECT_EQ(r.reverse.valid, c.reverse_valid);
  }
}

TEST(RobustBeats, StraySpikesAndDropoutsMoveNeitherThePulseNorTheIndices) {
  struct Case {
    const char* name;
    double step_s, share;
  };
  const Case cases[] = {
      {"fine trace, 1 % stray points", 0.005, 0.01},
      {"fine trace, 3 % stray points", 0.005, 0.03},
      {"one point per 41 ms block, 2 % stray points", 0.041, 0.02},
  };
  const Shape shape = scaled(700, 2300, arterial);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseSpec s;
    s.duration_s = 20;
    s.step_s = c.step_s;
    s.jitter = 0.03;
    s.noise_sd = 40;
    s.forward = shape;
    Course course = make_course(s);
    const BeatReport clean = analyse(course);
    add_spikes(course.forward, c.share, 2300, 5);
    const BeatReport r = analyse(course);
    ASSERT_TRUE(r.has_pulse);
    EXPECT_FALSE(r.pulse_uncertain);
    EXPECT_NEAR(r.pulse_hz, clean.pulse_hz, 0.02);
    ASSERT_TRUE(r.forward.valid);
    EXPECT_NEAR(r.forward.f_sys, clean.forward.f_sys, 0.03 * clean.forward.f_sys);
    EXPECT_NEAR(r.forward.ri, clean.forward.ri, 0.03);
    EXPECT_NEAR(r.forward.pi, clean.forward.pi, 0.1 * clean.forward.pi);
  }
}

void expect_same(const DirectionIndices& a, const DirectionIndices& b) {
  EXPECT_EQ(a.valid, b.valid);
  EXPECT_EQ(a.f_sys, b.f_sys);
  EXPECT_EQ(a.f_dia, b.f_dia);
  EXPECT_EQ(a.ri, b.ri);
  EXPECT_EQ(a.pi, b.pi);
  EXPECT_EQ(a.cycle_mean, b.cycle_mean);
  EXPECT_EQ(a.cycles, b.cycles);
}

TEST(RobustBeats, SwappingTheDirectionsSwapsTheResultsExactly) {
  const auto two_jets = [] {
    CourseSpec s;
    s.duration_s = 15;
    s.jitter = 0.04;
    s.noise_sd = 60;
    s.forward = [](double phase) { return 2600 * bump(phase, 0.0, 0.3); };
    s.reverse = [](double phase) { return 1300 * bump(phase, 0.4, 0.7); };
    return make_course(s);
  };
  const auto dip = [] {
    CourseSpec s;
    s.duration_s = 12;
    s.noise_sd = 40;
    s.forward = [](double phase) {
      const double d = (phase - 0.32) / 0.025;
      return std::max(0.0, 800 + 1700 * arterial(phase) - 1600 * std::exp(-d * d));
    };
    s.reverse = [](double phase) {
      const double d = (phase - 0.32) / 0.025;
      return std::max(0.0, -(800 + 1700 * arterial(phase) - 1600 * std::exp(-d * d)));
    };
    return make_course(s);
  };
  const auto spiky = [] {
    CourseSpec s;
    s.duration_s = 10;
    s.step_s = 0.0205;
    s.noise_sd = 50;
    s.forward = scaled(500, 2000, three_peaks);
    Course c = make_course(s);
    add_spikes(c.forward, 0.02, 2000, 3);
    add_spikes(c.reverse, 0.02, 800, 4);
    return c;
  };
  const std::pair<const char*, Course> cases[] = {
      {"two jets", two_jets()}, {"reverse dip", dip()}, {"stray points", spiky()}};
  for (const auto& [name, course] : cases) {
    SCOPED_TRACE(name);
    const BeatReport a = analyse(course);
    const BeatReport b = analyse_swapped(course);
    EXPECT_TRUE(a.has_pulse);
    EXPECT_EQ(a.dominant, -b.dominant);
    EXPECT_EQ(a.has_pulse, b.has_pulse);
    EXPECT_EQ(a.pulse_hz, b.pulse_hz);
    EXPECT_EQ(a.pulse_uncertain, b.pulse_uncertain);
    EXPECT_EQ(a.bidirectional, b.bidirectional);
    EXPECT_EQ(a.too_few_points_per_beat, b.too_few_points_per_beat);
    expect_same(a.forward, b.reverse);
    expect_same(a.reverse, b.forward);
  }
}

TEST(RobustBeats, TooCoarseAStepClaimsNoIndices) {
  struct Case {
    const char* name;
    double hz, step_s;
    bool pulse_settled;  // the pulse itself still counts
  };
  const Case cases[] = {
      {"82 ms blocks, 72/min (10 points a beat)", 1.2, 0.082, true},
      {"82 ms blocks, 120/min", 2.0, 0.082, true},
      {"328 ms blocks (2048 samples at 6250 Hz)", 1.2, 0.328, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CourseSpec s;
    s.hz = c.hz;
    s.duration_s = 30;
    s.step_s = c.step_s;
    s.forward = scaled(600, 2000, arterial);
    const BeatReport r = analyse(make_course(s));
    EXPECT_TRUE(r.too_few_points_per_beat);
    EXPECT_FALSE(r.forward.valid);
    EXPECT_FALSE(r.reverse.valid);
    EXPECT_FALSE(r.bidirectional);
    if (c.pulse_settled) {
      EXPECT_TRUE(r.has_pulse);
      EXPECT_FALSE(r.pulse_uncertain);
      EXPECT_NEAR(r.pulse_hz, c.hz, 0.02);
    } else {
      EXPECT_FALSE(r.has_pulse && !r.pulse_uncertain) << r.pulse_hz;
    }
  }
}

TEST(RobustBeats, ValuesOutsideTheRangeCountAsNoFlowAndLongSeriesTheirNewestPoints) {
  CourseSpec s;
  s.duration_s = 50;  // 10000 points
  s.noise_sd = 30;
  s.forward = scaled(700, 2300, arterial);
  const Course course = make_course(s);
  Course newest;
  newest.step_s = course.step_s;
  newest.forward.assign(course.forward.end() - robust_beats_max_points, course.forward.end());
  newest.reverse.assign(newest.forward.size(), 0.0);
  Course odd = newest;  // the same without flow where the values are out of range
  for (size_t i = 0; i < odd.reverse.size(); i += 7)
    odd.reverse[i] = i % 2 ? -5.0 : std::numeric_limits<double>::quiet_NaN();
  odd.reverse[3] = std::numeric_limits<double>::infinity();
  const BeatReport a = analyse(course), b = analyse(newest), c = analyse(odd);
  EXPECT_TRUE(a.forward.valid);
  EXPECT_EQ(a.pulse_hz, b.pulse_hz);
  expect_same(a.forward, b.forward);
  EXPECT_EQ(b.pulse_hz, c.pulse_hz);
  expect_same(b.forward, c.forward);
  expect_same(b.reverse, c.reverse);
}

}  // namespace
}  // namespace orv
