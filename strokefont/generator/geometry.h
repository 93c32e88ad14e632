// Points and small vector helpers of the generator, in image pixels (x
// rightwards, y downwards; a pixel's centre is at +0.5).
#pragma once

#include <cmath>
#include <vector>

struct PointF {
  double x = 0;
  double y = 0;

  friend PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
  friend PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
  friend PointF operator*(PointF a, double k) { return {a.x * k, a.y * k}; }
  friend PointF operator*(double k, PointF a) { return {a.x * k, a.y * k}; }
  friend bool operator==(PointF a, PointF b) = default;
};

inline double Dot(PointF a, PointF b) { return a.x * b.x + a.y * b.y; }
inline double Cross(PointF a, PointF b) { return a.x * b.y - a.y * b.x; }
inline double Length(PointF a) { return std::sqrt(Dot(a, a)); }
inline double Distance(PointF a, PointF b) { return Length(a - b); }
// The unit vector along a; (0, 0) for (0, 0).
inline PointF Normalized(PointF a) {
  const double n = Length(a);
  return n > 0 ? PointF{a.x / n, a.y / n} : PointF{};
}
// Distance from p to the segment a-b.
inline double DistanceToSegment(PointF p, PointF a, PointF b) {
  const PointF ab = b - a;
  const double len2 = Dot(ab, ab);
  if (len2 == 0) return Distance(p, a);
  double t = Dot(p - a, ab) / len2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return Distance(p, a + ab * t);
}
// Length of a polyline.
inline double PolylineLength(const std::vector<PointF>& points) {
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += Distance(points[i - 1], points[i]);
  return total;
}
