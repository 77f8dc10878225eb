#pragma once
// Solid polylines straight into a 32-bit pixel buffer: the diagram's line pass draws up to
// 16384 points per series per block, and a general-purpose painter spends most of its time on
// set-up and wide-pen stroking there. Segments are clipped to the buffer first, then walked
// pixel by pixel (Bresenham); a pen wider than one pixel paints a run of `width` pixels across
// the main direction at each step. No Qt in here.
#include <cstdint>

namespace orv {

struct RasterPoint {
  int32_t x = 0, y = 0;
  RasterPoint() = default;
  RasterPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
};

struct PixelBuffer {
  uint32_t* bits = nullptr;
  int32_t stride = 0;  // pixels per row
  int32_t width = 0, height = 0;
};

void raster_line(const PixelBuffer& buf, RasterPoint a, RasterPoint b, uint32_t pixel,
                 int32_t width);
void raster_polyline(const PixelBuffer& buf, const RasterPoint* pts, int32_t n, uint32_t pixel,
                     int32_t width);

}  // namespace orv
