// 3-D edges of the classic look, drawn with the four shades of a palette:
// Light (highlight), Midlight (light), Dark (shadow) and Shadow (dark
// shadow).
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>

class QPainter;

enum EdgeSide : unsigned {
  kEdgeTop = 1,
  kEdgeBottom = 2,
  kEdgeLeft = 4,
  kEdgeRight = 8,
  kEdgeRect = 15,
};

enum class EdgeKind {
  kRaised,  // two pixels: Midlight and Light at top left, Shadow and Dark at bottom right
  kEtched,  // two pixels: a sunken line and a raised one, Dark and Light
};

// One-pixel lines on the chosen sides of r: top and left in topLeft,
// bottom and right in bottomRight. Bottom and right lines cover the whole
// side; top and left lines stop before a corner that a bottom or right line
// takes.
void Draw3dLines(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight,
                 unsigned sides);

// A two-pixel edge inside r on the chosen sides.
void DrawEdge(QPainter& p, QRect r, EdgeKind kind, unsigned sides, const QPalette& palette);
