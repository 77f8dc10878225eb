#include "run/time_course_csv.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "run/review_ring.h"
#include "shell/output_file.h"

namespace orv {

const char* const block_row_csv_header =
    "block,intensity,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity,med_fmax,med_fmean,"
    "speed_cm_s,flow_l_min,f_sys,f_dia,ri,pi\n";

const char* const block_row_direction_csv_header =
    "block,intensity,fmax_hz,fmean_hz,noise_mean,noise_sdev,med_intensity,med_fmax,med_fmean,"
    "speed_cm_s,flow_l_min,f_sys,f_dia,ri,pi,fmax_forward_hz,fmax_reverse_hz,flow,"
    "forward_f_sys,forward_f_dia,forward_ri,forward_pi,reverse_f_sys,reverse_f_dia,reverse_ri,"
    "reverse_pi\n";

namespace {

// printf("%.17g") in the "C" locale, without the process locale.
char* put_number(char* at, char* end, double v) {
  return std::to_chars(at, end, v, std::chars_format::general, 17).ptr;
}

// A block's time in seconds to the microsecond, without trailing zeros: 24.91584, not the
// 24.915840000000003 that block * block time gives in binary.
char* put_time(char* at, char* end, double seconds) {
  char* p = std::to_chars(at, end, seconds, std::chars_format::fixed, 6).ptr;
  while (p > at + 1 && p[-1] == '0') --p;
  if (p > at && p[-1] == '.') --p;
  return p;
}

}  // namespace

size_t format_block_row(char* out, const OfflineRow& r) {
  char* end = out + block_row_csv_chars - 2;
  char* p = std::to_chars(out, end, static_cast<long long>(r.block)).ptr;
  for (double v :
       {r.intensity, r.fmax_hz, r.fmean_hz, r.noise_mean, r.noise_sdev, r.med_intensity, r.med_fmax,
        r.med_fmean, r.speed_cm_s, r.flow_l_min, r.f_sys, r.f_dia, r.ri, r.pi}) {
    *p++ = ',';
    p = put_number(p, end, v);
  }
  *p++ = '\n';
  *p = '\0';
  return static_cast<size_t>(p - out);
}

size_t format_block_row_with_directions(char* out, const OfflineRow& r) {
  // The row without its line end, then the columns of the directions.
  char* p = out + format_block_row(out, r) - 1;
  char* end = out + block_row_direction_csv_chars - 2;
  const auto put = [&](double v) {
    *p++ = ',';
    p = put_number(p, end, v);
  };
  put(r.fmax_forward_hz);
  put(r.fmax_reverse_hz);
  *p++ = ',';
  *p++ = r.flow ? '1' : '0';
  for (const DirectionIndices* d : {&r.forward, &r.reverse})
    for (double v : {d->f_sys, d->f_dia, d->ri, d->pi}) put(v);
  *p++ = '\n';
  *p = '\0';
  return static_cast<size_t>(p - out);
}

bool write_time_course_csv(const std::string& path, const ReviewRing& ring, std::string& error,
                           bool directions) {
  // Through a temporary file: what stood at the path stays until the export is complete.
  OutputFile out;
  if (!out.open(path, error)) {
    error = "cannot create " + path + ": " + out.reason();
    return false;
  }
  std::FILE* f = out.stream();
  bool ok = std::fputs("time_s,", f) >= 0 &&
            std::fputs(directions ? block_row_direction_csv_header : block_row_csv_header, f) >= 0;
  char line[block_row_direction_csv_chars + 32];
  for (int32_t i = 0; ok && i < ring.size(); ++i) {
    const ReviewEntry& e = ring.entry(i);
    char* p = put_time(line, line + 32, e.time_s);
    *p++ = ',';
    const size_t n =
        static_cast<size_t>(p - line) +
        (directions ? format_block_row_with_directions(p, e.row) : format_block_row(p, e.row));
    ok = std::fwrite(line, 1, n, f) == n;
  }
  if (!ok) {
    error = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
    out.discard("");
    return false;
  }
  if (!out.finish(error)) {
    error = "cannot write " + path + ": " + out.reason();
    return false;
  }
  return true;
}

}  // namespace orv
