// A glyph's fitted strokes as stroke records on the 0..127 design grid.
#pragma once

#include <cstdint>
#include <vector>

#include "strokefont/generator/curve_fit.h"

// The design grid: 0..127 both ways, x rightwards, y upwards from the bottom
// of the design square.
inline constexpr int kGridMax = 127;
// The em of a generated set: the design square is 128 grid units, so every
// y of the grid is drawn inside the glyph's cell.
inline constexpr int kGeneratedEm = 128;

struct GridPoint {
  int x = 0, y = 0;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// Image pixels to grid units: the em square at pixels [margin, margin + em)
// becomes the grid's 0..128, y turned upwards. Rounded, kept within 0..127.
class CGridMapping {
 public:
  CGridMapping(int emPixels, int margin) : em_(emPixels), margin_(margin) {}
  GridPoint ToGrid(PointF p) const;
  // Pixels per grid unit.
  double PixelsPerUnit() const { return static_cast<double>(em_) / kGeneratedEm; }

 private:
  int em_, margin_;
};

struct GridSegment {
  bool curve = false;
  GridPoint p0, c1, c2, p3;
};

// The strokes on the grid: each fitted segment rounded; lines that rounding
// made empty dropped, curves that rounding made straight turned into lines.
// A stroke that shrinks to one point becomes a dot: a line one unit long.
std::vector<std::vector<GridSegment>> ToGrid(const std::vector<std::vector<FitSegment>>& strokes,
                                             const CGridMapping& mapping);

// Which ends of a stroke meet another stroke: its centre line ends at a
// junction of the glyph's centre lines rather than at the end of the ink.
struct JoinedEnds {
  bool start = false;
  bool end = false;
};

// Fitting and rounding to the grid move each stroke a little, so a stroke
// ending on another may stop short of it, and a thin pen then leaves a gap.
// Each joined end (joined[i] for strokes[i]) lying more than a unit off
// every other stroke's line, but within `reach` units of one, is moved to
// the nearest grid point on that line (within half a unit of it); a curve's
// control point moves with it. A stroke is never moved so that it shrinks
// to a point.
void JoinStrokeEnds(std::vector<std::vector<GridSegment>>& strokes,
                    const std::vector<JoinedEnds>& joined, double reach);

// The records of a glyph: for each stroke a move to its start (left out
// when the pen is there already) and its lines and curves; the last record
// carries the last-record mark. Empty for a glyph without strokes.
std::vector<std::uint8_t> EncodeGlyph(const std::vector<std::vector<GridSegment>>& strokes);
