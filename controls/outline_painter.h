// The ideal glyphs' outlines drawn over magnified pixels: each contour as
// its lines and curves (quadratic and cubic, as FreeType's tags make
// them), with its points: on the curve a filled square, off it a hollow
// circle joined to its neighbours on the curve by thin lines.
#pragma once

#include <QTransform>
#include <vector>

#include "render/coverage_score.h"

class QPainter;

// `toWidget` maps an outline's pixels (its 1/64 units divided by 64) to the
// painter's coordinates. Points are drawn only where they lie at least 3
// of the painter's units apart, so that a small view shows the lines alone.
void PaintOutlines(QPainter& painter, const std::vector<PlacedOutline>& outlines,
                   const QTransform& toWidget);
