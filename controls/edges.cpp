/*
 * Draws bevels from one-pixel lines: DrawEdge calls Draw3dLines twice, the second time on a
 * smaller rectangle with the colours that make the edge look raised or etched.
 */
#include "controls/edges.h"

#include <QPainter>

void Draw3dLines(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight,
                 unsigned sides) {
  if (r.isEmpty()) return;
  // drawLine includes both end points, so the top line ends a pixel early to leave the corner to
  // the right line.
  const int rightOfTop = r.right() - ((sides & kEdgeRight) ? 1 : 0);
  const int bottomOfLeft = r.bottom() - ((sides & kEdgeBottom) ? 1 : 0);
  p.setPen(topLeft);
  if (sides & kEdgeTop) p.drawLine(r.left(), r.top(), rightOfTop, r.top());
  if (sides & kEdgeLeft) p.drawLine(r.left(), r.top(), r.left(), bottomOfLeft);
  p.setPen(bottomRight);
  if (sides & kEdgeBottom) p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  if (sides & kEdgeRight) p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void DrawEdge(QPainter& p, QRect r, EdgeKind kind, unsigned sides, const QPalette& pal) {
  const bool raised = kind == EdgeKind::kRaised;
  // The outer line, then the inner one a pixel further in on the drawn sides.
  Draw3dLines(p, r, raised ? pal.color(QPalette::Midlight) : pal.color(QPalette::Dark),
              raised ? pal.color(QPalette::Shadow) : pal.color(QPalette::Light), sides);
  // A side without a line isn't moved in, so there the inner lines run as far as the outer ones.
  r.adjust((sides & kEdgeLeft) ? 1 : 0, (sides & kEdgeTop) ? 1 : 0, (sides & kEdgeRight) ? -1 : 0,
           (sides & kEdgeBottom) ? -1 : 0);
  Draw3dLines(p, r, pal.color(QPalette::Light), pal.color(QPalette::Dark), sides);
}
