#pragma once
// Tf_puls: the pulse window ("pulse"). Once per block, just before the block is appended to the
// section window's time course, it analyses the f-max history: the amplitude spectrum of the
// course, a red line at the pulse frequency and "pulse frequency = ... [Hz]". Hidden, it computes
// nothing.
#include "components/autoform.h"
#include "components/diagram_names.h"
#include "run/time_course_section.h"

namespace orv {

struct MeasurementState;
class Tsv;

class Tf_puls : public TFautoform {
  Q_OBJECT
 public:
  Tf_puls(const MeasurementState& st, const TimeCourseSection& section, QWidget* parent = nullptr);
  ~Tf_puls() override;

  // puls_update: nothing while hidden; otherwise the pulse analysis, the plot and the text (a
  // failed analysis leaves the display as it was).
  void puls_update();
  // What the run loop calls.
  PulseFeed& feed() { return feed_; }
  const PulseAnalysis& analysis() const { return analysis_; }
  // Number of analyses run (a hidden window runs none).
  int64_t analyses() const { return analyses_; }

  TDiaxn* pia;
  Tsv* sv_puls;

 private:
  class Feed final : public PulseFeed {
   public:
    explicit Feed(Tf_puls& w) : w_(w) {}
    void update() override { w_.puls_update(); }

   private:
    Tf_puls& w_;
  };

  void plot_update();
  void piaAfterDraw();

  PulseAnalysis analysis_;
  Feed feed_{*this};
  std::string text_, shown_;
  int64_t analyses_ = 0;
  double x_range_hz_ = 0;  // the x range last set from an analysis
};

}  // namespace orv
