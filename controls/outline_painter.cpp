#include "controls/outline_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QColor kLineColour(0, 150, 220);
constexpr QColor kOnColour(230, 40, 40);
constexpr QColor kOffColour(20, 150, 60);

bool OnCurve(std::uint8_t tag) { return (tag & 1) != 0; }
bool Cubic(std::uint8_t tag) { return (tag & 2) != 0; }

// One contour as a path, by FreeType's rules: between two points on the
// curve a line; one quadratic control point between them a conic arc; two
// quadratic ones in a row stand for the point on the curve midway between
// them; two cubic control points a cubic arc. A contour may begin off the
// curve: it then starts on its last point, or midway between its last and
// first.
QPainterPath ContourPath(const std::vector<QPointF>& p, const std::vector<std::uint8_t>& tags) {
  QPainterPath path;
  const std::size_t n = p.size();
  if (n == 0) return path;
  std::size_t first = 0;
  QPointF start;
  if (OnCurve(tags[0])) {
    start = p[0];
    first = 1;
  } else if (OnCurve(tags[n - 1])) {
    start = p[n - 1];
  } else {
    start = (p[0] + p[n - 1]) / 2;
  }
  path.moveTo(start);
  std::vector<std::size_t> pending;  // control points since the last on-curve point
  auto flushTo = [&](const QPointF& to) {
    if (pending.empty()) {
      path.lineTo(to);
    } else if (pending.size() == 1) {
      path.quadTo(p[pending[0]], to);
    } else {
      path.cubicTo(p[pending[0]], p[pending[1]], to);
    }
    pending.clear();
  };
  const std::size_t end = OnCurve(tags[0]) || !OnCurve(tags[n - 1]) ? n : n - 1;
  for (std::size_t k = first; k < end; ++k) {
    if (OnCurve(tags[k])) {
      flushTo(p[k]);
      continue;
    }
    if (!Cubic(tags[k]) && !pending.empty() && !Cubic(tags[pending.back()])) {
      // Two quadratic control points: the curve passes midway.
      const QPointF mid = (p[pending.back()] + p[k]) / 2;
      path.quadTo(p[pending.back()], mid);
      pending.clear();
    }
    pending.push_back(k);
    if (pending.size() > 2) pending.erase(pending.begin());
  }
  flushTo(start);
  path.closeSubpath();
  return path;
}

}  // namespace

void PaintOutlines(QPainter& painter, const std::vector<PlacedOutline>& outlines,
                   const QTransform& toWidget) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // Whether the points are far enough apart to be told apart.
  const QLineF unit = toWidget.map(QLineF(0, 0, 1, 0));
  const bool points = unit.length() >= 3.0;
  for (const PlacedOutline& o : outlines) {
    std::vector<QPointF> all;
    all.reserve(o.points.size());
    for (const PlacedOutline::Point& q : o.points)
      all.push_back(toWidget.map(QPointF(static_cast<double>(q.x) / 64.0, static_cast<double>(q.y) / 64.0)));
    std::size_t begin = 0;
    for (int endIndex : o.contourEnds) {
      const std::size_t end = std::min(all.size(), static_cast<std::size_t>(endIndex) + 1);
      if (end <= begin) continue;
      const std::vector<QPointF> p(all.begin() + static_cast<std::ptrdiff_t>(begin),
                                   all.begin() + static_cast<std::ptrdiff_t>(end));
      const std::vector<std::uint8_t> tags(o.tags.begin() + static_cast<std::ptrdiff_t>(begin),
                                           o.tags.begin() + static_cast<std::ptrdiff_t>(end));
      painter.setPen(QPen(kLineColour, 1.2));
      painter.drawPath(ContourPath(p, tags));
      if (points) {
        const std::size_t n = p.size();
        // The control points' handles, to their neighbours on the curve.
        painter.setPen(QPen(kOffColour, 0.8, Qt::DotLine));
        for (std::size_t k = 0; k < n; ++k) {
          if (OnCurve(tags[k])) continue;
          for (std::size_t side : {(k + n - 1) % n, (k + 1) % n})
            if (OnCurve(tags[side])) painter.drawLine(p[k], p[side]);
        }
        for (std::size_t k = 0; k < n; ++k) {
          if (OnCurve(tags[k])) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kOnColour);
            painter.drawRect(QRectF(p[k] - QPointF(2, 2), QSizeF(4, 4)));
          } else {
            painter.setPen(QPen(kOffColour, 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(p[k], 2.5, 2.5);
          }
        }
        painter.setBrush(Qt::NoBrush);
      }
      begin = end;
    }
  }
  painter.restore();
}
