#include "strokefont/generator/wide_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "strokefont/generator/thinning.h"

namespace {

std::vector<double> Roots(const std::vector<std::int32_t>& squared) {
  std::vector<double> out(squared.size());
  for (std::size_t i = 0; i < squared.size(); ++i)
    out[i] = std::sqrt(static_cast<double>(squared[i]));
  return out;
}

// Per pixel, its component's number in `components`, or -1 on paper.
std::vector<int> Labels(const BilevelImage& image,
                        const std::vector<std::vector<std::size_t>>& components) {
  std::vector<int> label(image.ink.size(), -1);
  for (std::size_t c = 0; c < components.size(); ++c)
    for (std::size_t i : components[c]) label[i] = static_cast<int>(c);
  return label;
}

// The pixel under a point, or -1 outside the image.
std::ptrdiff_t PixelAt(const BilevelImage& image, PointF p) {
  const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
  return image.Inside(x, y) ? static_cast<std::ptrdiff_t>(image.Index(x, y)) : -1;
}

// An area of `pixels` in discs of `radius`: 1 for a disc, more for
// anything longer.
double InDiscs(std::size_t pixels, double radius) {
  return static_cast<double>(pixels) / (std::numbers::pi * radius * radius);
}

// A shape to draw with closed curves: its pixels and its deepest one.
struct Shape {
  BilevelImage region;
  double deepest = 0;  // distance to the paper
  std::size_t deepestPixel = 0;
  bool figure = false;  // a solid figure: joined to its deepest point, else to a centre line
};

// The distance from p to the nearest point of a line.
double DistanceToNearestPoint(PointF p, const std::vector<PointF>& line) {
  double best = 1e300;
  for (const PointF& q : line) best = std::min(best, Distance(p, q));
  return best;
}

// The nearest pair of points of two lines: (index in a, index in b).
std::pair<std::size_t, std::size_t> NearestPair(const std::vector<PointF>& a,
                                                const std::vector<PointF>& b) {
  std::pair<std::size_t, std::size_t> best{0, 0};
  double nearest = 1e300;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < b.size(); ++k) {
      const double d = Distance(a[i], b[k]);
      if (d < nearest) {
        nearest = d;
        best = {i, k};
      }
    }
  return best;
}

// The closed curves of a shape at levels a pen width apart from a pen's
// radius inside its edge to a pen's radius from its middle, each curve
// joined to the nearest one around it. A solid figure's innermost curve is
// joined to its deepest point, and the figure needs a single outermost
// curve; other shapes join each curve with none inside it to the nearest of
// their centre lines. False when that cannot be done.
bool AddCurves(const Shape& shape, const std::vector<double>& distance, const WideShapeRules& rules,
               const std::vector<StrokePath>& centreLines, std::vector<StrokePath>& added) {
  // The outermost curve keeps the pen inside the ink's edge, which lies half
  // a pixel nearer than the paper's pixel centres the distances reach.
  const double first = rules.penRadius * 1.05 + 0.5;
  if (shape.deepest <= first) return false;
  // The innermost curve lies within a pen's radius of the deepest point,
  // so that the pen drawing it and the stroke joining the middle leave no
  // hole there.
  const double step = 2 * rules.penRadius * rules.spacing;
  const double innermost = std::max(first, shape.deepest - rules.penRadius);
  const int count = 1 + static_cast<int>(std::ceil((innermost - first) / step - 1e-9));
  const double gap = count > 1 ? (innermost - first) / (count - 1) : 0;

  struct Curve {
    std::vector<PointF> points;
    int level;
  };
  std::vector<Curve> curves;
  for (int k = 0; k < count; ++k)
    for (std::vector<PointF>& line : LevelLines(shape.region, distance, first + k * gap))
      if (line.size() >= 3) curves.push_back(Curve{std::move(line), k});
  // A curve lying wholly within a pen's radius of a longer one of its level
  // (around a lone pixel just deeper than the level, past the end of the
  // curve in a tapering tail) holds no ink the pen drawing the longer one
  // leaves out: it is dropped, not counted as a figure's second outline.
  std::vector<std::uint8_t> beside(curves.size(), 0);
  for (std::size_t c = 0; c < curves.size(); ++c)
    for (const Curve& o : curves)
      if (o.level == curves[c].level && o.points.size() > curves[c].points.size() &&
          std::all_of(curves[c].points.begin(), curves[c].points.end(), [&](PointF p) {
            return DistanceToNearestPoint(p, o.points) <= rules.penRadius;
          }))
        beside[c] = 1;
  for (std::size_t c = curves.size(); c-- > 0;)
    if (beside[c]) curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(c));
  const auto outermost =
      std::count_if(curves.begin(), curves.end(), [](const Curve& c) { return c.level == 0; });
  if (outermost == 0 || (shape.figure && outermost != 1)) return false;

  const auto w = static_cast<std::size_t>(shape.region.width);
  const PointF deepest{static_cast<double>(shape.deepestPixel % w) + 0.5,
                       static_cast<double>(shape.deepestPixel / w) + 0.5};
  auto nearestTo = [](const std::vector<PointF>& points, PointF to) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
      if (Distance(points[i], to) < Distance(points[best], to)) best = i;
    return best;
  };

  // Each curve is joined to the nearest curve of the level around it (the
  // curves come level by level, outermost first).
  std::vector<std::size_t> outer(curves.size(), 0);
  std::vector<int> inner(curves.size(), 0);
  for (std::size_t c = 0; c < curves.size(); ++c) {
    if (curves[c].level == 0) continue;
    std::vector<std::size_t> around;
    for (std::size_t o = 0; o < curves.size(); ++o)
      if (curves[o].level == curves[c].level - 1) around.push_back(o);
    if (around.empty()) return false;
    outer[c] = around.front();
    double nearest = 1e300;
    for (std::size_t o : around) {
      if (around.size() == 1) break;
      const auto p = NearestPair(curves[c].points, curves[o].points);
      const double d = Distance(curves[c].points[p.first], curves[o].points[p.second]);
      if (d < nearest) {
        nearest = d;
        outer[c] = o;
      }
    }
    ++inner[outer[c]];
  }
  // Where each curve is joined from outside: an outermost curve nearest the
  // shape's deepest point, the only curve inside another nearest where that
  // one was joined, so that the joins line up into one spoke.
  std::vector<std::size_t> anchor(curves.size(), 0);
  std::vector<StrokePath> made;
  for (std::size_t c = 0; c < curves.size(); ++c) {
    const std::vector<PointF>& points = curves[c].points;
    made.push_back(StrokePath{points, true, false, false});
    if (curves[c].level == 0) {
      anchor[c] = nearestTo(points, deepest);
      continue;
    }
    const std::size_t o = outer[c];
    std::size_t at = anchor[o];
    if (inner[o] == 1) {
      anchor[c] = nearestTo(points, curves[o].points[at]);
    } else {
      std::tie(anchor[c], at) = NearestPair(points, curves[o].points);
    }
    made.push_back(StrokePath{{points[anchor[c]], curves[o].points[at]}, false, false, false});
  }

  // The curves with none inside them join the middle.
  if (shape.figure) {
    // The deepest level's curve nearest the deepest point joins that point.
    std::size_t last = 0;
    for (std::size_t c = 1; c < curves.size(); ++c)
      if (curves[c].level > curves[last].level ||
          (curves[c].level == curves[last].level &&
           DistanceToNearestPoint(deepest, curves[c].points) <
               DistanceToNearestPoint(deepest, curves[last].points)))
        last = c;
    made.push_back(StrokePath{{curves[last].points[anchor[last]], deepest}, false, false, true});
  } else {
    // Each joins the nearest point of a centre line.
    for (std::size_t c = 0; c < curves.size(); ++c) {
      if (inner[c] > 0) continue;
      const PointF from = curves[c].points[anchor[c]];
      PointF onLine;
      double nearest = 1e300;
      for (const StrokePath& line : centreLines)
        for (const PointF& p : line.points) {
          const std::ptrdiff_t at = PixelAt(shape.region, p);
          if (at < 0 || !shape.region.ink[static_cast<std::size_t>(at)]) continue;
          if (Distance(p, from) < nearest) {
            nearest = Distance(p, from);
            onLine = p;
          }
        }
      if (nearest == 1e300) return false;
      made.push_back(StrokePath{{from, onLine}, false, false, false});
    }
  }
  added.insert(added.end(), made.begin(), made.end());
  return true;
}

}  // namespace

std::vector<double> DistancesToPaper(const BilevelImage& image) {
  return Roots(SquaredDistances(image, false));
}

namespace {

// The runs of ink along an image's rows, each pointing towards the first run
// of its 8-connected component.
struct InkRuns {
  struct Run {
    int y, left, right;  // columns left..right
    std::size_t parent;
  };
  std::vector<Run> runs;

  explicit InkRuns(const BilevelImage& image) {
    std::size_t above = 0, aboveEnd = 0;  // the runs of the row above
    for (int y = 0; y < image.height; ++y) {
      const std::size_t rowStart = runs.size();
      const std::uint8_t* row = image.ink.data() + image.Index(0, y);
      for (int x = 0; x < image.width;) {
        if (!row[x]) {
          ++x;
          continue;
        }
        const int left = x;
        while (x < image.width && row[x]) ++x;
        const std::size_t r = runs.size();
        runs.push_back(Run{y, left, x - 1, r});
        // Join the runs above that touch it, diagonally too.
        while (above < aboveEnd && runs[above].right < left - 1) ++above;
        for (std::size_t a = above; a < aboveEnd && runs[a].left <= x; ++a) {
          const std::size_t ra = Root(a), rr = Root(r);
          if (ra != rr) runs[std::max(ra, rr)].parent = std::min(ra, rr);
        }
      }
      above = rowStart;
      aboveEnd = runs.size();
    }
  }
  // The first run of r's component.
  std::size_t Root(std::size_t r) {
    while (runs[r].parent != r) r = runs[r].parent = runs[runs[r].parent].parent;
    return r;
  }
};

}  // namespace

std::vector<std::vector<std::size_t>> InkComponents(const BilevelImage& image) {
  InkRuns ink(image);
  std::vector<std::vector<std::size_t>> components;
  std::vector<std::size_t> componentOf(ink.runs.size());
  for (std::size_t r = 0; r < ink.runs.size(); ++r) {
    const std::size_t first = ink.Root(r);
    if (first == r) {
      componentOf[r] = components.size();
      components.emplace_back();
    }
    const InkRuns::Run& run = ink.runs[r];
    std::vector<std::size_t>& pixels = components[componentOf[first]];
    for (int x = run.left; x <= run.right; ++x) pixels.push_back(image.Index(x, run.y));
  }
  return components;
}

std::size_t InkPieceCount(const BilevelImage& image) {
  InkRuns ink(image);
  std::size_t pieces = 0;
  for (std::size_t r = 0; r < ink.runs.size(); ++r) pieces += ink.Root(r) == r;
  return pieces;
}

std::vector<std::vector<PointF>> LevelLines(const BilevelImage& region,
                                            const std::vector<double>& distance, double level) {
  const int w = region.width, h = region.height;
  std::vector<std::vector<PointF>> lines;
  if (w <= 0 || h <= 0 || distance.size() != region.ink.size()) return lines;
  auto value = [&](int x, int y) { return region.At(x, y) ? distance[region.Index(x, y)] : 0.0; };
  auto inside = [&](int x, int y) { return value(x, y) >= level; };
  // The box of the pixels inside the line.
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (inside(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return lines;
  // Crossings on the edges of the cells between pixel centres: the edge
  // from pixel (x, y) rightwards (horizontal) or downwards (vertical), over
  // the box and one pixel around it.
  const int stride = right - left + 3;
  auto edgeId = [&](int x, int y, bool vertical) {
    return (static_cast<std::size_t>(y - top + 1) * static_cast<std::size_t>(stride) +
            static_cast<std::size_t>(x - left + 1)) *
               2 +
           (vertical ? 1 : 0);
  };
  const std::size_t edges =
      static_cast<std::size_t>(bottom - top + 3) * static_cast<std::size_t>(stride) * 2;
  std::vector<std::ptrdiff_t> link(edges * 2, -1);
  auto connect = [&](std::size_t a, std::size_t b) {
    link[2 * a + (link[2 * a] < 0 ? 0 : 1)] = static_cast<std::ptrdiff_t>(b);
    link[2 * b + (link[2 * b] < 0 ? 0 : 1)] = static_cast<std::ptrdiff_t>(a);
  };
  for (int y = top - 1; y <= bottom; ++y)
    for (int x = left - 1; x <= right; ++x) {
      // Corners: 1 top left, 2 top right, 4 bottom right, 8 bottom left.
      const int c = (inside(x, y) ? 1 : 0) | (inside(x + 1, y) ? 2 : 0) |
                    (inside(x + 1, y + 1) ? 4 : 0) | (inside(x, y + 1) ? 8 : 0);
      if (c == 0 || c == 15) continue;
      const std::size_t up = edgeId(x, y, false), down = edgeId(x, y + 1, false);
      const std::size_t west = edgeId(x, y, true), east = edgeId(x + 1, y, true);
      const bool middleInside =
          (value(x, y) + value(x + 1, y) + value(x + 1, y + 1) + value(x, y + 1)) / 4 >= level;
      switch (c) {
        case 1:
        case 14:
          connect(west, up);
          break;
        case 2:
        case 13:
          connect(up, east);
          break;
        case 3:
        case 12:
          connect(west, east);
          break;
        case 4:
        case 11:
          connect(east, down);
          break;
        case 6:
        case 9:
          connect(up, down);
          break;
        case 7:
        case 8:
          connect(west, down);
          break;
        case 5:
          if (middleInside)
            connect(up, east), connect(down, west);
          else
            connect(west, up), connect(east, down);
          break;
        case 10:
          if (middleInside)
            connect(west, up), connect(east, down);
          else
            connect(up, east), connect(down, west);
          break;
        default:
          break;
      }
    }
  auto crossing = [&](std::size_t id) {
    const bool vertical = id % 2 == 1;
    const std::size_t cell = id / 2;
    const int x = static_cast<int>(cell % static_cast<std::size_t>(stride)) + left - 1;
    const int y = static_cast<int>(cell / static_cast<std::size_t>(stride)) + top - 1;
    const int x2 = vertical ? x : x + 1, y2 = vertical ? y + 1 : y;
    const double a = value(x, y), b = value(x2, y2);
    const double t = a == b ? 0.5 : std::clamp((a - level) / (a - b), 0.0, 1.0);
    return PointF{x + 0.5 + (x2 - x) * t, y + 0.5 + (y2 - y) * t};
  };
  std::vector<std::uint8_t> seen(edges, 0);
  for (std::size_t start = 0; start < edges; ++start) {
    if (seen[start] || link[2 * start] < 0) continue;
    std::vector<PointF> line;
    std::size_t at = start;
    std::ptrdiff_t from = -1;
    while (!seen[at]) {
      seen[at] = 1;
      line.push_back(crossing(at));
      const std::ptrdiff_t next = link[2 * at] != from ? link[2 * at] : link[2 * at + 1];
      if (next < 0) break;
      from = static_cast<std::ptrdiff_t>(at);
      at = static_cast<std::size_t>(next);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void DrawWideShapes(const BilevelImage& source, const WideShapeRules& rules,
                    std::vector<StrokePath>& strokes, WideShapeCount* count) {
  const std::vector<double> distance = DistancesToPaper(source);
  const std::vector<std::vector<std::size_t>> components = InkComponents(source);
  const std::vector<int> label = Labels(source, components);
  auto componentOf = [&](const StrokePath& stroke) {
    for (const PointF& p : stroke.points) {
      const std::ptrdiff_t at = PixelAt(source, p);
      if (at >= 0 && label[static_cast<std::size_t>(at)] >= 0)
        return label[static_cast<std::size_t>(at)];
    }
    return -1;
  };
  auto deepestOf = [&](const std::vector<std::size_t>& pixels, Shape& shape) {
    for (std::size_t i : pixels)
      if (distance[i] > shape.deepest) {
        shape.deepest = distance[i];
        shape.deepestPixel = i;
      }
  };

  std::vector<StrokePath> added;
  // Solid figures: whole components, their centre lines replaced. One whose
  // curves cannot be joined into one drawing is left to the wide parts
  // below: unshaped unless one of them gains curves.
  std::vector<std::uint8_t> figure(components.size(), 0), unshaped(components.size(), 0);
  for (std::size_t c = 0; c < components.size(); ++c) {
    Shape shape{BilevelImage(), 0, 0, true};
    deepestOf(components[c], shape);
    if (shape.deepest < rules.blobFactor * rules.penRadius ||
        InDiscs(components[c].size(), shape.deepest) > rules.blobArea)
      continue;
    shape.region = BilevelImage(source.width, source.height);
    for (std::size_t i : components[c]) shape.region.ink[i] = 1;
    if (!AddCurves(shape, distance, rules, {}, added)) {
      unshaped[c] = 1;
      continue;
    }
    figure[c] = 1;
    ++count->figures;
  }
  strokes.erase(std::remove_if(strokes.begin(), strokes.end(),
                               [&](const StrokePath& s) {
                                 const int c = componentOf(s);
                                 return c >= 0 && figure[static_cast<std::size_t>(c)];
                               }),
                strokes.end());

  // Wide parts of the other components: where a disc of the wide radius
  // fits, and the ink within that radius of such a disc's centre.
  const double wide = rules.wideFactor * rules.penRadius;
  BilevelImage core(source.width, source.height);
  for (std::size_t i = 0; i < source.ink.size(); ++i)
    core.ink[i] = distance[i] >= wide && !figure[static_cast<std::size_t>(label[i])];
  if (core.InkCount() == 0) {
    strokes.insert(strokes.end(), added.begin(), added.end());
    count->unshaped += static_cast<int>(std::count(unshaped.begin(), unshaped.end(), 1));
    return;
  }
  const std::vector<double> fromCore = Roots(SquaredDistances(core, true));
  BilevelImage parts(source.width, source.height);
  for (std::size_t i = 0; i < source.ink.size(); ++i)
    parts.ink[i] = core.ink[i] || (source.ink[i] && !figure[static_cast<std::size_t>(label[i])] &&
                                   fromCore[i] <= wide);
  for (const std::vector<std::size_t>& part : InkComponents(parts)) {
    Shape shape{BilevelImage(source.width, source.height), 0, 0, false};
    deepestOf(part, shape);
    BilevelImage inPart(source.width, source.height);
    for (std::size_t i : part) inPart.ink[i] = 1;
    // The strokes leaving the part: runs outside it at least the wide
    // radius long next to runs inside.
    int exits = 0;
    for (const StrokePath& stroke : strokes) {
      std::vector<std::pair<bool, double>> runs;  // inside, length
      for (std::size_t k = 0; k < stroke.points.size(); ++k) {
        const std::ptrdiff_t at = PixelAt(source, stroke.points[k]);
        const bool in = at >= 0 && inPart.ink[static_cast<std::size_t>(at)];
        const double step = k > 0 ? Distance(stroke.points[k], stroke.points[k - 1]) : 0;
        if (runs.empty() || runs.back().first != in)
          runs.emplace_back(in, step);
        else
          runs.back().second += step;
      }
      if (runs.size() < 2) continue;
      for (const auto& [in, length] : runs) exits += !in && length >= wide;
    }
    const bool bar = InDiscs(part.size(), shape.deepest) >= rules.barArea;
    const bool head = exits <= 1 && shape.deepest >= rules.headFactor * rules.penRadius;
    if (!bar && !head) {
      ++count->joins;
      continue;
    }
    // The curves follow the ink around the part's wide core, so that they
    // reach into the corners the core's discs leave out.
    BilevelImage partCore(source.width, source.height);
    for (std::size_t i : part) partCore.ink[i] = core.ink[i];
    const std::vector<double> fromPartCore = Roots(SquaredDistances(partCore, true));
    const int component = label[part.front()];
    for (std::size_t i = 0; i < source.ink.size(); ++i)
      shape.region.ink[i] = label[i] == component && fromPartCore[i] <= wide + 2 * rules.penRadius;
    if (!AddCurves(shape, distance, rules, strokes, added)) {
      ++count->unshaped;
      continue;
    }
    ++count->bars;
    unshaped[static_cast<std::size_t>(component)] = 0;
  }
  strokes.insert(strokes.end(), added.begin(), added.end());
  count->unshaped += static_cast<int>(std::count(unshaped.begin(), unshaped.end(), 1));
}
