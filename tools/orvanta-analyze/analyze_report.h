#pragma once
// orvanta-analyze --report FILE: the lab report of a recording, laid out by the program's own
// report (windows/review/lab_report.h), so both read alike: the recording and its duration,
// the parameters, the values of the whole recording, the quality flags and the heart cycles of
// the last seconds of the time course. Built only with the program (ORVANTA_GUI).
#include <cstdint>
#include <string>

namespace orv {
class OfflineAnalysis;
}

namespace orv::analyze {

// True when this build can write reports.
bool report_available();

// Writes the report of the recording just analysed (blocks evaluated by `analysis`); false
// with a one-line reason.
bool write_recording_report(const std::string& path, const std::string& recording,
                            const OfflineAnalysis& analysis, int64_t blocks, std::string& error);

}  // namespace orv::analyze
