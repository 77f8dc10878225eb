#include "run/section_trace_feed.h"

#include "analysis/fine_trace.h"
#include "analysis/quality_flags.h"

namespace orv {

SectionTraceFeed::SectionTraceFeed() : trace_(std::make_unique<FineTrace>()) {}
SectionTraceFeed::~SectionTraceFeed() = default;

void SectionTraceFeed::reset(const MeasurementState& st, const AnalysisParams& params) {
  fine_ = params.fine_trace;
  robust_ = params.robust_beats;
  trace_->reset(st.samplerate);
}

void SectionTraceFeed::feed(SectionFeed& section, const MeasurementState& st,
                            const AnalysisParams& params) {
  if (params.fine_trace != fine_ || params.robust_beats != robust_) {
    // The time step or the beat analysis changes: the history so far belongs to the other one.
    reset(st, params);
    section.reset();
  }
  if (!fine_) {
    section.add(st.fmean_hz, st.fmax_hz);
    if (robust_) section.add_directions(&st.fmax_forward_hz, &st.fmax_reverse_hz, &st.fmax_hz, 1);
  } else {
    const bool signal = st.intensity >= params.min_intensity && !st.eval_readout.fmax_failed;
    trace_->add_block(st, params, signal);
    section.add_points(trace_->fmean_points(), trace_->fmax_points(), trace_->count());
    if (robust_)
      section.add_directions(trace_->fmax_forward_points(), trace_->fmax_reverse_points(),
                             trace_->fmax_points(), trace_->count());
  }
  section.add_block_quality(block_quality(st, params), st.blocktime_ms);
}

}  // namespace orv
