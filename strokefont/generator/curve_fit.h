// Fitting a stroke's centre line with straight lines and cubic Béziers
// within a tolerance: corners split the line, each piece is a straight line
// when one fits, else least-squares cubics (Schneider's method) split where
// the error is largest until every piece fits.
#pragma once

#include <cstddef>
#include <vector>

#include "strokefont/generator/geometry.h"

// A line runs from p0 to p3; a curve has the controls c1, c2.
struct FitSegment {
  bool curve = false;
  PointF p0, c1, c2, p3;
};

struct FitRules {
  double tolerance = 2.0;            // largest distance of a point from the fit, pixels
  double cornerReach = 8.0;          // the bend at a point is measured this far either side
  double cornerAngleDegrees = 45.0;  // a bend at least this sharp is a corner
  int smoothingPasses = 2;           // [1 2 1] smoothing of each piece before fitting
};

// The point of a segment at t in [0, 1].
PointF SegmentPoint(const FitSegment& segment, double t);
// Distance from p to the segment (sampled finely for a curve).
double DistanceToFit(PointF p, const FitSegment& segment);

// Indices of the corners of a centre line: points where it bends by at least
// the corner angle, measured over cornerReach either side, sharper than
// their neighbours within that reach. Ends of an open line are not corners.
std::vector<std::size_t> FindCorners(const std::vector<PointF>& points, bool closed,
                                     const FitRules& rules);

// The segments of a centre line, in order, end to start; a closed line ends
// where it starts. A single point gives one line of length 0.
std::vector<FitSegment> FitCentreLine(const std::vector<PointF>& points, bool closed,
                                      const FitRules& rules);
