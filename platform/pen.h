// Pens and brushes: plain values, selected into a device context by copy.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace plat {

// A solid pen. Width in logical units; 0 or 1 device pixel draws a one-pixel
// line, anything wider a stroke with round ends and joins, without
// anti-aliasing.
struct Pen {
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
};

struct Brush {
  COLORREF color = 0xFFFFFF;
};

class Bitmap;

enum class PathKind { kPolyline, kCubics };

// The pixels a pen stroke covers: rows of rect, one bit per pixel, most
// significant bit first, pitch bytes a row.
struct StrokeMask {
  RECT rect;
  int pitch = 0;
  std::vector<std::uint8_t> bits;

  bool Test(int x, int y) const {
    const auto col = static_cast<unsigned>(x - rect.left);
    return (bits[static_cast<std::size_t>(y - rect.top) * pitch + (col >> 3)] & (0x80u >> (col & 7))) != 0;
  }
};

// The largest stroke box rasterised whole, in a frame of its own (2^27
// pixels, 16 MiB of bits): up to that size a stroke covers the same pixels
// whatever the clip, and moved by whole pixels it covers the same pixels
// moved by as much.
constexpr std::int64_t kMaxWholeStrokePixels = std::int64_t{1} << 27;

// Strokes an open path with a round pen of the given diameter in pixels:
// every pixel within clip whose centre the stroke covers. Points are device
// pixel centres in 1/64 pixel. A polyline joins its points with straight
// lines; cubics are a start point followed by control, control and end point
// for each curve. False (and an empty mask) when nothing is covered.
bool RasterizeStroke(const RECT& clip, const POINT* points64, int count, PathKind kind,
                     double widthPixels, StrokeMask& mask);

// RasterizeStroke, setting the covered pixels of target to colour (surface
// order).
void StrokePath(Bitmap& target, const RECT& clip, const POINT* points64, int count,
                PathKind kind, double widthPixels, Pixel colour);

}  // namespace plat
