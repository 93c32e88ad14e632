#include "strokefont/generator/glyph_encoder.h"

#include <algorithm>
#include <cmath>

namespace {

int ToUnit(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, kGridMax); }

std::uint8_t Byte(int v, bool flag) {
  return static_cast<std::uint8_t>((v & 0x7F) | (flag ? 0x80 : 0));
}

// Twice the area of the triangle a, b, c: 0 when they lie on one line.
long long Area2(GridPoint a, GridPoint b, GridPoint c) {
  return static_cast<long long>(b.x - a.x) * (c.y - a.y) -
         static_cast<long long>(b.y - a.y) * (c.x - a.x);
}

bool ControlsOnChord(const GridSegment& s) {
  auto onChord = [&](GridPoint c) {
    if (s.p0 == s.p3) return c == s.p0;
    if (Area2(s.p0, s.p3, c) != 0) return false;
    // Between the ends, so the curve does not run back over itself.
    const long long along = static_cast<long long>(c.x - s.p0.x) * (s.p3.x - s.p0.x) +
                            static_cast<long long>(c.y - s.p0.y) * (s.p3.y - s.p0.y);
    const long long chord = static_cast<long long>(s.p3.x - s.p0.x) * (s.p3.x - s.p0.x) +
                            static_cast<long long>(s.p3.y - s.p0.y) * (s.p3.y - s.p0.y);
    return along >= 0 && along <= chord;
  };
  return onChord(s.c1) && onChord(s.c2);
}

}  // namespace

GridPoint CGridMapping::ToGrid(PointF p) const {
  const double k = kGeneratedEm / static_cast<double>(em_);
  return GridPoint{ToUnit((p.x - margin_) * k), ToUnit((margin_ + em_ - p.y) * k)};
}

std::vector<std::vector<GridSegment>> ToGrid(const std::vector<std::vector<FitSegment>>& strokes,
                                             const CGridMapping& mapping) {
  std::vector<std::vector<GridSegment>> out;
  for (const std::vector<FitSegment>& stroke : strokes) {
    if (stroke.empty()) continue;
    std::vector<GridSegment> grid;
    for (const FitSegment& s : stroke) {
      GridSegment g{s.curve, mapping.ToGrid(s.p0), mapping.ToGrid(s.c1), mapping.ToGrid(s.c2),
                    mapping.ToGrid(s.p3)};
      if (!grid.empty()) g.p0 = grid.back().p3;  // segments stay joined
      if (g.curve && ControlsOnChord(g)) g.curve = false;
      if (!g.curve) g.c1 = g.p0, g.c2 = g.p3;
      if (!g.curve && g.p0 == g.p3) continue;
      grid.push_back(g);
    }
    if (grid.empty()) {
      // A dot: a pen movement of length 0 draws nothing, so one unit long.
      const GridPoint dot = mapping.ToGrid(stroke.front().p0);
      const GridPoint end{dot.x < kGridMax ? dot.x + 1 : dot.x - 1, dot.y};
      grid.push_back(GridSegment{false, dot, dot, end, end});
    }
    out.push_back(std::move(grid));
  }
  return out;
}

std::vector<std::uint8_t> EncodeGlyph(const std::vector<std::vector<GridSegment>>& strokes) {
  std::vector<std::uint8_t> bytes;
  bool havePen = false;
  GridPoint pen;
  std::size_t lastRecord = 0;
  bool lastIsCurve = false;
  for (const std::vector<GridSegment>& stroke : strokes) {
    if (stroke.empty()) continue;
    if (!havePen || !(pen == stroke.front().p0)) {
      bytes.push_back(Byte(stroke.front().p0.x, false));
      bytes.push_back(Byte(stroke.front().p0.y, false));
    }
    for (const GridSegment& s : stroke) {
      lastRecord = bytes.size();
      lastIsCurve = s.curve;
      if (s.curve) {
        bytes.push_back(Byte(s.c1.x, true));
        bytes.push_back(Byte(s.c1.y, false));
        bytes.push_back(Byte(s.c2.x, false));
        bytes.push_back(Byte(s.c2.y, false));
        bytes.push_back(Byte(s.p3.x, false));
        bytes.push_back(Byte(s.p3.y, false));
      } else {
        bytes.push_back(Byte(s.p3.x, false));
        bytes.push_back(Byte(s.p3.y, true));
      }
    }
    pen = stroke.back().p3;
    havePen = true;
  }
  if (bytes.empty()) return bytes;
  if (lastIsCurve)
    bytes[lastRecord + 4] |= 0x80;
  else
    bytes[lastRecord] |= 0x80;
  return bytes;
}
