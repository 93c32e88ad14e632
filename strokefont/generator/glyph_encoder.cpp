#include "strokefont/generator/glyph_encoder.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

namespace {

// A joined end within this many units of another stroke's line is left
// where it is: the thinnest pen, two units wide, draws them touching.
constexpr double kJoinedDistance = 1.0;

PointF ToPoint(GridPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// The line a stroke draws, as a polyline: curves sampled finely.
std::vector<PointF> DrawnLine(const std::vector<GridSegment>& stroke) {
  constexpr int kSteps = 24;
  std::vector<PointF> line;
  for (const GridSegment& s : stroke) {
    if (line.empty()) line.push_back(ToPoint(s.p0));
    if (!s.curve) {
      line.push_back(ToPoint(s.p3));
      continue;
    }
    const FitSegment f{true, ToPoint(s.p0), ToPoint(s.c1), ToPoint(s.c2), ToPoint(s.p3)};
    for (int k = 1; k <= kSteps; ++k)
      line.push_back(SegmentPoint(f, static_cast<double>(k) / kSteps));
  }
  return line;
}

// The distance from p to a polyline, and the polyline's point nearest p.
double DistanceToLine(PointF p, const std::vector<PointF>& line, PointF* nearest) {
  double best = Distance(p, line.front());
  *nearest = line.front();
  for (std::size_t i = 1; i < line.size(); ++i) {
    const PointF ab = line[i] - line[i - 1];
    const double len2 = Dot(ab, ab);
    double t = len2 > 0 ? Dot(p - line[i - 1], ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const PointF q = line[i - 1] + ab * t;
    if (Distance(p, q) < best) {
      best = Distance(p, q);
      *nearest = q;
    }
  }
  return best;
}

// Where the line through p along the unit direction first crosses the
// polyline, within `reach` either way.
std::optional<PointF> Crossing(PointF p, PointF direction, const std::vector<PointF>& line,
                               double reach) {
  std::optional<PointF> found;
  if (direction == PointF{}) return found;
  double nearest = reach;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const PointF ab = line[i] - line[i - 1];
    const double denominator = Cross(direction, ab);
    if (std::abs(denominator) < 1e-12) continue;
    const PointF ap = line[i - 1] - p;
    const double t = Cross(ap, ab) / denominator;         // along the direction
    const double u = Cross(ap, direction) / denominator;  // along the segment
    if (u < 0 || u > 1 || std::abs(t) > nearest) continue;
    nearest = std::abs(t);
    found = p + direction * t;
  }
  return found;
}

}  // namespace

void JoinStrokeEnds(std::vector<std::vector<GridSegment>>& strokes,
                    const std::vector<JoinedEnds>& joined, double reach) {
  std::vector<std::vector<PointF>> lines;
  for (const std::vector<GridSegment>& stroke : strokes) lines.push_back(DrawnLine(stroke));
  for (std::size_t i = 0; i < strokes.size() && i < joined.size(); ++i) {
    std::vector<GridSegment>& stroke = strokes[i];
    if (stroke.empty()) continue;
    for (const bool atStart : {true, false}) {
      if (!(atStart ? joined[i].start : joined[i].end)) continue;
      const GridPoint end = atStart ? stroke.front().p0 : stroke.back().p3;
      // The nearest other line.
      double best = reach;
      std::size_t target = strokes.size();
      PointF onLine;
      for (std::size_t j = 0; j < strokes.size(); ++j) {
        if (j == i || lines[j].empty()) continue;
        PointF q;
        const double d = DistanceToLine(ToPoint(end), lines[j], &q);
        if (d < best || (d == best && target == strokes.size())) {
          best = d;
          target = j;
          onLine = q;
        }
      }
      if (target == strokes.size() || best <= kJoinedDistance) continue;
      // Where the stroke, going on or drawn back along its direction at
      // the end, crosses that line; else the line's point nearest the end.
      GridSegment& s = atStart ? stroke.front() : stroke.back();
      const GridPoint inner = s.curve ? (atStart ? s.c1 : s.c2) : (atStart ? s.p3 : s.p0);
      const PointF aim =
          Crossing(ToPoint(end), Normalized(ToPoint(end) - ToPoint(inner)), lines[target], reach)
              .value_or(onLine);
      // The grid point nearest that among those close to the line: on it
      // within half a unit, or failing that within three quarters.
      GridPoint snapped = end;
      for (const double within : {0.5, 0.75}) {
        double off = 1e9;
        for (int x = static_cast<int>(std::ceil(aim.x - 1.5)); x <= aim.x + 1.5; ++x)
          for (int y = static_cast<int>(std::ceil(aim.y - 1.5)); y <= aim.y + 1.5; ++y) {
            if (x < 0 || y < 0 || x > kGridMax || y > kGridMax) continue;
            PointF unused;
            if (DistanceToLine(ToPoint({x, y}), lines[target], &unused) > within) continue;
            const double d = Distance(ToPoint({x, y}), aim);
            if (d < off) {
              off = d;
              snapped = GridPoint{x, y};
            }
          }
        if (!(snapped == end)) break;
      }
      if (snapped == end) continue;
      const GridPoint other = atStart ? s.p3 : s.p0;
      if (stroke.size() == 1 && snapped == other) continue;
      const int dx = snapped.x - end.x, dy = snapped.y - end.y;
      GridPoint& control = atStart ? s.c1 : s.c2;
      if (s.curve)
        control = GridPoint{std::clamp(control.x + dx, 0, kGridMax),
                            std::clamp(control.y + dy, 0, kGridMax)};
      (atStart ? s.p0 : s.p3) = snapped;
      if (!s.curve) s.c1 = s.p0, s.c2 = s.p3;
      // A line that the move left empty goes; its neighbour ends there.
      if (!s.curve && s.p0 == s.p3 && stroke.size() > 1)
        stroke.erase(atStart ? stroke.begin() : stroke.end() - 1);
      lines[i] = DrawnLine(stroke);
    }
  }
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
