/*
 * Turns a centre line given as a dense row of points into a short chain of straight lines and
 * cubic curves. FitCentreLine drops repeats, cuts the line at the sharp bends FindCorners reports,
 * has SharpenCorner rebuild each of those corners, then smooths each piece and hands it to
 * FitPiece. FitPiece prefers a line, then tries a least-squares cubic, and otherwise splits at the
 * worst point and calls itself on both halves. The tolerance therefore applies to the sharpened
 * and smoothed points, not to the input. SegmentPoint and DistanceToFit evaluate finished
 * segments.
 */
#include "strokefont/generator/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Bernstein basis of a cubic.
double B0(double t) { return (1 - t) * (1 - t) * (1 - t); }
double B1(double t) { return 3 * t * (1 - t) * (1 - t); }
double B2(double t) { return 3 * t * t * (1 - t); }
double B3(double t) { return t * t * t; }

// The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
PointF CubicPoint(const PointF c[4], double t) {
  return c[0] * B0(t) + c[1] * B1(t) + c[2] * B2(t) + c[3] * B3(t);
}

// The control points sit on the ends, so the segment traces the same line even if it is read as a
// cubic.
FitSegment Line(PointF a, PointF b) { return FitSegment{false, a, a, b, b}; }

using Points = std::vector<PointF>;

// Consecutive repeats dropped.
Points WithoutRepeats(const Points& points) {
  // Only neighbours are compared, so a line that returns to a point keeps both visits: A, A, B, A
  // becomes A, B, A.
  Points out;
  for (const PointF& p : points)
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  return out;
}

// [1 2 1] / 4 smoothing of the inner points; the ends stay.
Points Smoothed(Points points, int passes) {
  for (int pass = 0; pass < passes && points.size() > 2; ++pass) {
    // Each pass reads the old positions and writes to a copy, so the result does not depend on the
    // direction of travel. Heights 0, 4, 0 become 0, 2, 0.
    Points next = points;
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
      next[i] = (points[i - 1] + points[i] * 2 + points[i + 1]) * 0.25;
    points = std::move(next);
  }
  return points;
}

bool FitsStraight(const Points& points, std::size_t first, std::size_t last, double tolerance) {
  for (std::size_t i = first + 1; i < last; ++i)
    if (DistanceToSegment(points[i], points[first], points[last]) > tolerance) return false;
  return true;
}

// Chord-length parameters of points[first..last], 0 to 1.
std::vector<double> ChordLengths(const Points& points, std::size_t first, std::size_t last) {
  std::vector<double> u{0};
  for (std::size_t i = first + 1; i <= last; ++i)
    u.push_back(u.back() + Distance(points[i], points[i - 1]));
  const double total = u.back();
  // Steps of 3 and 1 give 0, 0.75, 1. A total of zero leaves all parameters at 0 instead of
  // dividing by it.
  for (double& v : u) v = total > 0 ? v / total : 0;
  return u;
}

// The cubic from points[first] to points[last] leaving and entering along
// the given unit tangents that fits the points at parameters u best in the
// least-squares sense.
void BestCubic(const Points& points, std::size_t first, std::size_t last,
               const std::vector<double>& u, PointF tangent1, PointF tangent2, PointF out[4]) {
  const PointF p0 = points[first], p3 = points[last];
  // The ends and both directions are fixed, so only the two handle lengths are unknown. These sums
  // form the 2 x 2 normal equations for them, solved below by Cramer's rule.
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    const PointF a1 = tangent1 * B1(u[i]), a2 = tangent2 * B2(u[i]);
    c00 += Dot(a1, a1);
    c01 += Dot(a1, a2);
    c11 += Dot(a2, a2);
    // What remains of the point once both handles have length zero, that is, with the inner
    // control points on the ends.
    const PointF rest =
        points[first + i] - (p0 * (B0(u[i]) + B1(u[i])) + p3 * (B2(u[i]) + B3(u[i])));
    x0 += Dot(a1, rest);
    x1 += Dot(a2, rest);
  }
  const double det = c00 * c11 - c01 * c01;
  double alpha1 = det != 0 ? (x0 * c11 - x1 * c01) / det : 0;
  double alpha2 = det != 0 ? (c00 * x1 - c01 * x0) / det : 0;
  const double chord = Distance(p0, p3);
  // A negative or vanishing handle would make the curve leave against its tangent or lose its
  // direction, so both fall back to a third of the chord: 3 each for a chord of 9. A zero
  // determinant comes here too when the chord has length.
  if (alpha1 < chord * 1e-6 || alpha2 < chord * 1e-6) alpha1 = alpha2 = chord / 3;
  out[0] = p0;
  out[1] = p0 + tangent1 * alpha1;
  out[2] = p3 + tangent2 * alpha2;
  out[3] = p3;
}

// Largest distance of points[first..last] from the cubic at parameters u,
// and where it is.
double MaxError(const Points& points, std::size_t first, const std::vector<double>& u,
                const PointF cubic[4], std::size_t* where) {
  double worst = 0;
  *where = first + u.size() / 2;
  // The ends are skipped because the cubic passes through them. Measuring at the given parameter
  // can only overstate the distance to the curve, so a fit accepted on this error is at least that
  // close at these points.
  for (std::size_t i = 1; i + 1 < u.size(); ++i) {
    const double d = Distance(CubicPoint(cubic, u[i]), points[first + i]);
    if (d > worst) {
      worst = d;
      *where = first + i;
    }
  }
  return worst;
}

// One Newton step towards the parameter of the cubic's point nearest p.
double NewtonStep(const PointF c[4], PointF p, double t) {
  // Control points of the first and second derivatives. The step seeks the t where the vector from
  // p to the curve is perpendicular to the curve's direction, so that their dot product is zero.
  const PointF d1[3] = {(c[1] - c[0]) * 3, (c[2] - c[1]) * 3, (c[3] - c[2]) * 3};
  const PointF d2[2] = {(d1[1] - d1[0]) * 2, (d1[2] - d1[1]) * 2};
  const double s = 1 - t;
  const PointF q = CubicPoint(c, t);
  const PointF q1 = d1[0] * (s * s) + d1[1] * (2 * s * t) + d1[2] * (t * t);
  const PointF q2 = d2[0] * s + d2[1] * t;
  const double numerator = Dot(q - p, q1);
  const double denominator = Dot(q1, q1) + Dot(q - p, q2);
  if (denominator == 0) return t;
  return std::clamp(t - numerator / denominator, 0.0, 1.0);
}

// A unit tangent at an end of points[first..last], looking inwards over
// `reach` pixels.
PointF EndTangent(const Points& points, std::size_t first, std::size_t last, bool atStart,
                  double reach) {
  if (atStart) {
    // Neighbouring points are too close together to give a steady direction, so the first point at
    // least reach away is used. A piece too short for that uses its far end.
    for (std::size_t i = first + 1; i <= last; ++i)
      if (Distance(points[i], points[first]) >= reach) return Normalized(points[i] - points[first]);
    return Normalized(points[last] - points[first]);
  }
  // Starts at last - 1 and includes first. The result points back into the piece, as BestCubic
  // expects when it adds the handle to p3.
  for (std::size_t i = last; i-- > first;)
    if (Distance(points[i], points[last]) >= reach) return Normalized(points[i] - points[last]);
  return Normalized(points[first] - points[last]);
}

void FitPiece(const Points& points, std::size_t first, std::size_t last, PointF tangent1,
              PointF tangent2, const FitRules& rules, std::vector<FitSegment>& out, int depth) {
  // The depth limit ends the recursion with a line even where the tolerance is not met.
  if (FitsStraight(points, first, last, rules.tolerance) || last - first < 2 || depth > 24) {
    out.push_back(Line(points[first], points[last]));
    return;
  }
  std::vector<double> u = ChordLengths(points, first, last);
  PointF cubic[4];
  BestCubic(points, first, last, u, tangent1, tangent2, cubic);
  std::size_t split = 0;
  double error = MaxError(points, first, u, cubic, &split);
  // Only near misses are worth refining: with a tolerance of 0.5, errors above 0.5 and below 2 get
  // up to six rounds of moving the parameters and refitting. Larger ones go straight to the split.
  for (int iteration = 0; iteration < 6 && error > rules.tolerance && error < 4 * rules.tolerance;
       ++iteration) {
    for (std::size_t i = 1; i + 1 < u.size(); ++i)
      u[i] = NewtonStep(cubic, points[first + i], u[i]);
    BestCubic(points, first, last, u, tangent1, tangent2, cubic);
    error = MaxError(points, first, u, cubic, &split);
  }
  if (error <= rules.tolerance) {
    out.push_back(FitSegment{true, cubic[0], cubic[1], cubic[2], cubic[3]});
    return;
  }
  // Keeps the split off both ends, so that each half is shorter than the whole and points[split -
  // 1] and points[split + 1] lie within the piece.
  split = std::clamp(split, first + 1, last - 1);
  // Points backwards, as the end tangent of the first half must; the second half gets its
  // negative. Two cubics meeting here thus share one direction and join without a kink.
  const PointF centre = Normalized(points[split - 1] - points[split + 1]);
  FitPiece(points, first, split, tangent1, centre, rules, out, depth + 1);
  FitPiece(points, split, last, centre * -1.0, tangent2, rules, out, depth + 1);
}

// The bend at points[i] over `reach` either side, in radians; 0 where the
// reach runs off an open line.
double BendAt(const Points& points, std::size_t i, bool closed, double reach) {
  const std::size_t n = points.size();
  auto step = [&](std::size_t k, int dir) -> std::ptrdiff_t {
    const auto next = static_cast<std::ptrdiff_t>(k) + dir;
    if (closed) return (next + static_cast<std::ptrdiff_t>(n)) % static_cast<std::ptrdiff_t>(n);
    return next < 0 || next >= static_cast<std::ptrdiff_t>(n) ? -1 : next;
  };
  // Walks to the first point at least reach away in a straight line. The guard stops it after n
  // steps, as a small closed line may have no such point.
  auto reachFrom = [&](int dir) -> std::ptrdiff_t {
    std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
    for (std::size_t guard = 0; guard < n; ++guard) {
      const std::ptrdiff_t next = step(static_cast<std::size_t>(k), dir);
      if (next < 0) return -1;
      k = next;
      if (Distance(points[static_cast<std::size_t>(k)], points[i]) >= reach) return k;
    }
    return -1;
  };
  const std::ptrdiff_t before = reachFrom(-1), after = reachFrom(1);
  if (before < 0 || after < 0) return 0;
  const PointF in = Normalized(points[i] - points[static_cast<std::size_t>(before)]);
  const PointF out = Normalized(points[static_cast<std::size_t>(after)] - points[i]);
  // Straight on gives 0 and a right angle pi / 2. Rounding can push the dot product just past 1,
  // where acos would return NaN, hence the clamp.
  return std::acos(std::clamp(Dot(in, out), -1.0, 1.0));
}

// A line along the centre line leading away from a corner (points run
// from the corner outwards): through the points cornerReach and
// 2.5 x cornerReach from it, past the stretch thinning rounds off.
bool LineFromCorner(const Points& outwards, const FitRules& rules, PointF* near, PointF* far) {
  const PointF corner = outwards.front();
  const PointF* a = nullptr;
  const PointF* b = nullptr;
  for (const PointF& p : outwards) {
    const double d = Distance(p, corner);
    // With a cornerReach of 4, a is the first point at distance 4 or more and b the first at 10 or
    // more; a line that ends sooner uses its last point for b.
    if (!a && d >= rules.cornerReach) a = &p;
    if (d >= 2.5 * rules.cornerReach) {
      b = &p;
      break;
    }
  }
  if (!a) return false;
  if (!b) b = &outwards.back();
  // Two points this close together give no dependable direction, so the corner is left as it was.
  if (Distance(*a, *b) < rules.cornerReach / 2) return false;
  *near = *a;
  *far = *b;
  return true;
}

// Thinning rounds a corner off: the pieces on either side of it (before
// ends at the corner, after starts there) are made to meet where the lines
// of their centre lines cross, when that lies within cornerReach of the
// corner; the rounded stretch goes.
void SharpenCorner(Points& before, Points& after, const FitRules& rules) {
  if (before.size() < 2 || after.size() < 2) return;
  // A copy, because after.front() is removed further down while the distances still refer to the
  // old corner.
  const PointF corner = after.front();
  const Points backwards(before.rbegin(), before.rend());
  PointF nearIn, farIn, nearOut, farOut;
  if (!LineFromCorner(backwards, rules, &nearIn, &farIn) ||
      !LineFromCorner(after, rules, &nearOut, &farOut))
    return;
  const PointF in = nearIn - farIn, out = farOut - nearOut;
  const double turn = Cross(in, out);
  // Nearly parallel lines have no usable crossing. The limit scales with both lengths, so the size
  // of the drawing does not matter.
  if (std::abs(turn) < 1e-9 * Length(in) * Length(out)) return;
  // Taking the cross product with out removes the unknown along the second line. With farIn (0,
  // 0), in (6, 0), nearOut (10, 4) and out (0, 6), the factor is 60 / 36 and the lines meet at
  // (10, 0).
  const PointF meet = farIn + in * (Cross(nearOut - farIn, out) / turn);
  if (Distance(meet, corner) > rules.cornerReach) return;
  auto rounded = [&](const PointF& p) { return Distance(p, corner) < rules.cornerReach; };
  while (before.size() > 1 && rounded(before.back())) before.pop_back();
  // One old point is left in each piece, so both still have two points, and both receive the same
  // meeting point and stay joined.
  before.push_back(meet);
  std::size_t skip = 0;
  while (skip + 1 < after.size() && rounded(after[skip])) ++skip;
  after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(skip));
  after.insert(after.begin(), meet);
}

}  // namespace

PointF SegmentPoint(const FitSegment& segment, double t) {
  if (!segment.curve) return segment.p0 + (segment.p3 - segment.p0) * t;
  const PointF c[4] = {segment.p0, segment.c1, segment.c2, segment.p3};
  return CubicPoint(c, t);
}

// A curve is measured as 64 chords, so the result is a close approximation; a straight segment is
// measured exactly, up to rounding.
double DistanceToFit(PointF p, const FitSegment& segment) {
  if (!segment.curve) return DistanceToSegment(p, segment.p0, segment.p3);
  constexpr int kSteps = 64;
  double best = Distance(p, segment.p0);
  PointF previous = segment.p0;
  for (int k = 1; k <= kSteps; ++k) {
    const PointF q = SegmentPoint(segment, static_cast<double>(k) / kSteps);
    best = std::min(best, DistanceToSegment(p, previous, q));
    previous = q;
  }
  return best;
}

std::vector<std::size_t> FindCorners(const std::vector<PointF>& points, bool closed,
                                     const FitRules& rules) {
  const std::size_t n = points.size();
  std::vector<double> bend(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (closed || (i > 0 && i + 1 < n)) bend[i] = BendAt(points, i, closed, rules.cornerReach);
  const double threshold = rules.cornerAngleDegrees * std::numbers::pi / 180;
  std::vector<std::size_t> corners;
  for (std::size_t i = 0; i < n; ++i) {
    if (bend[i] < threshold) continue;
    // The sharpest point of its neighbourhood (the first of equals).
    bool sharpest = true;
    // Nearness is straight-line distance, not distance along the line, so a sharper bend on
    // another stretch passing close by also wins. Of bends 0.9, 1.2, 1.2 within reach of each
    // other, the second alone is kept. The indices come out ascending, which the cutting in
    // FitCentreLine builds on.
    for (std::size_t k = 0; k < n && sharpest; ++k) {
      if (k == i) continue;
      const bool near = Distance(points[k], points[i]) < rules.cornerReach;
      if (!near) continue;
      if (bend[k] > bend[i] || (bend[k] == bend[i] && k < i)) sharpest = false;
    }
    if (sharpest) corners.push_back(i);
  }
  return corners;
}

std::vector<FitSegment> FitCentreLine(const std::vector<PointF>& input, bool closed,
                                      const FitRules& rules) {
  Points points = WithoutRepeats(input);
  // The index arithmetic for closed lines already leads from the last point to the first, so a
  // repeated start would count twice.
  if (closed && points.size() > 1 && points.front() == points.back()) points.pop_back();
  if (points.empty()) return {};
  // A lone point survives as a line of zero length.
  if (points.size() == 1 || (closed && points.size() < 3))
    return {Line(points.front(), points.front())};

  std::vector<std::size_t> cuts = FindCorners(points, closed, rules);
  // Runs parallel to cuts: 1 marks a real corner to sharpen, 0 a cut made only to divide the line.
  // Each insertion or swap has to be made in both.
  std::vector<std::uint8_t> corner(cuts.size(), 1);
  if (closed) {
    // A closed line is cut open at its corners, or at two far-apart points.
    if (cuts.empty()) {
      cuts.push_back(0);
      corner.push_back(0);
    }
    if (cuts.size() == 1) {
      // A single piece leading back to its own start would have a chord of zero length, so a
      // second cut goes to the point farthest from the first. With a cut at 7 and the farthest
      // point at 2, the cuts become 2, 7 and the flags swap along.
      std::size_t far = cuts[0];
      for (std::size_t i = 0; i < points.size(); ++i)
        if (Distance(points[i], points[cuts[0]]) > Distance(points[far], points[cuts[0]])) far = i;
      cuts.push_back(far);
      corner.push_back(0);
      if (far < cuts[0]) {
        std::swap(cuts[0], cuts[1]);
        std::swap(corner[0], corner[1]);
      }
    }
  } else {
    // The ends of an open line bound its pieces: one corner at 5 among 12 points gives cuts 0, 5,
    // 11 and two pieces.
    cuts.insert(cuts.begin(), 0);
    corner.insert(corner.begin(), 0);
    cuts.push_back(points.size() - 1);
    corner.push_back(0);
  }

  const std::size_t count = closed ? cuts.size() : cuts.size() - 1;
  std::vector<Points> pieces(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t from = cuts[k], to = cuts[(k + 1) % cuts.size()];
    // Both cut points are included, so neighbouring pieces share an end. On a closed line of 10
    // points cut at 2 and 7, the second piece runs 7, 8, 9, 0, 1, 2.
    for (std::size_t i = from;; i = (i + 1) % points.size()) {
      pieces[k].push_back(points[i]);
      if (i == to && pieces[k].size() > 1) break;
    }
  }
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    if (!corner[k]) continue;
    // The corner joins the piece ending at it and the piece starting there.
    Points& before = pieces[(k + count - 1) % count];
    Points& after = pieces[k % count];
    SharpenCorner(before, after, rules);
  }

  std::vector<FitSegment> out;
  for (Points& piece : pieces) {
    // Smoothing waits until the line is cut and sharpened: piece ends do not move, so the corners
    // stay sharp, where smoothing the whole line would round them.
    piece = Smoothed(piece, rules.smoothingPasses);
    const std::size_t last = piece.size() - 1;
    const double reach = rules.cornerReach / 2;
    FitPiece(piece, 0, last, EndTangent(piece, 0, last, true, reach),
             EndTangent(piece, 0, last, false, reach), rules, out, 0);
  }
  return out;
}
