// Pens and brushes: plain values, selected into a device context by copy.
#pragma once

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

// Strokes an open path with a round pen of the given diameter in pixels and
// sets every pixel whose centre the stroke covers, within clip, to colour
// (surface order). Points are device pixel centres in 1/64 pixel. A polyline
// joins its points with straight lines; cubics are a start point followed by
// control, control and end point for each curve.
void StrokePath(Bitmap& target, const RECT& clip, const POINT* points64, int count,
                PathKind kind, double widthPixels, Pixel colour);

}  // namespace plat
