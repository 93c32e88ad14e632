// The glyph-set generator's steps on small fixtures, and a run on a handful
// of characters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "strokefont/generator/curve_fit.h"
#include "strokefont/generator/faithfulness.h"
#include "strokefont/generator/generator.h"
#include "strokefont/generator/glyph_encoder.h"
#include "strokefont/generator/glyph_set_layout.h"
#include "strokefont/generator/skeleton_graph.h"
#include "strokefont/generator/thinning.h"
#include "strokefont/generator/wide_shapes.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_font.h"

namespace {

namespace fs = std::filesystem;

struct Box {
  int left, top, right, bottom;  // inclusive
};

BilevelImage Shape(int w, int h, std::initializer_list<Box> boxes) {
  BilevelImage image(w, h);
  for (const Box& b : boxes)
    for (int y = b.top; y <= b.bottom; ++y)
      for (int x = b.left; x <= b.right; ++x) image.Set(x, y, true);
  return image;
}

// Strokes 9 pixels thick in an 80 x 80 image.
const BilevelImage kBar = Shape(80, 30, {{10, 11, 69, 19}});
const BilevelImage kEll = Shape(80, 80, {{15, 10, 23, 69}, {15, 61, 69, 69}});
const BilevelImage kTee = Shape(80, 80, {{10, 10, 69, 18}, {36, 10, 44, 69}});
const BilevelImage kCross = Shape(80, 80, {{10, 36, 69, 44}, {36, 10, 44, 69}});

CSkeletonGraph CleanGraph(const BilevelImage& image) {
  CSkeletonGraph graph = CSkeletonGraph::Trace(ThinToSkeleton(image), DistanceToPaper(image));
  graph.Clean(RulesFor(256, kDefaultTolerance).skeleton);
  return graph;
}

int CountNodes(const CSkeletonGraph& g, bool (*pick)(int degree)) {
  int n = 0;
  for (std::size_t i = 0; i < g.nodes().size(); ++i)
    if (!g.nodes()[i].removed && pick(g.Degree(static_cast<int>(i)))) ++n;
  return n;
}
int FreeEnds(const CSkeletonGraph& g) {
  return CountNodes(g, [](int d) { return d == 1; });
}
int Junctions(const CSkeletonGraph& g) {
  return CountNodes(g, [](int d) { return d >= 3; });
}

TEST(Thinning, ABarThinsToItsCentreLine) {
  const BilevelImage skeleton = ThinToSkeleton(kBar);
  int minX = 80, maxX = -1;
  for (int y = 0; y < skeleton.height; ++y)
    for (int x = 0; x < skeleton.width; ++x) {
      if (!skeleton.At(x, y)) continue;
      EXPECT_EQ(y, 15) << "at x " << x;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  EXPECT_LE(minX, 16);
  EXPECT_GE(maxX, 63);
  EXPECT_EQ(FreeEnds(CleanGraph(kBar)), 2);
}

struct TopologyCase {
  const char* name;
  const BilevelImage* image;
  int freeEnds, junctions, edges;
};

class Topology : public ::testing::TestWithParam<TopologyCase> {};

TEST_P(Topology, ThinningKeepsTheShapesBranches) {
  const TopologyCase& c = GetParam();
  const BilevelImage skeleton = ThinToSkeleton(*c.image);
  for (std::size_t i = 0; i < skeleton.ink.size(); ++i)
    if (skeleton.ink[i]) {
      EXPECT_TRUE(c.image->ink[i]) << "skeleton outside the ink";
    }
  const CSkeletonGraph graph = CleanGraph(*c.image);
  EXPECT_EQ(FreeEnds(graph), c.freeEnds);
  EXPECT_EQ(Junctions(graph), c.junctions);
  EXPECT_EQ(graph.LiveEdgeCount(), c.edges);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Topology,
                         ::testing::Values(TopologyCase{"Ell", &kEll, 2, 0, 1},
                                           TopologyCase{"Tee", &kTee, 3, 1, 3},
                                           TopologyCase{"Cross", &kCross, 4, 1, 4}),
                         [](const ::testing::TestParamInfo<TopologyCase>& shape) {
                           return std::string(shape.param.name);
                         });

// A one-pixel skeleton: a line along y = 50 from x = 5 to 60 and a branch
// from (40, 50) of `length` pixels (at most 35) up and to the left, with
// the ink's distance to the paper 8 along the line and falling to `tip` at
// the branch's end.
struct SpurFixture {
  BilevelImage skeleton{70, 60};
  std::vector<int> distance;
  SpurFixture(int length, int tip) : distance(70 * 60, 0) {
    for (int x = 5; x <= 60; ++x) {
      skeleton.Set(x, 50, true);
      for (int y = 42; y <= 58; ++y) distance[skeleton.Index(x, y)] = 8 - std::abs(y - 50) / 2;
    }
    for (int k = 1; k <= length; ++k) {
      skeleton.Set(40 - k, 50 - k, true);
      distance[skeleton.Index(40 - k, 50 - k)] = 8 - (8 - tip) * k / length;
    }
  }
};

TEST(SpurPruning, BranchesIntoCornersGoShortStrokesStay) {
  struct Case {
    int length, tip;
    bool kept;
  } cases[] = {
      {6, 1, false},   // into a corner: a spur
      {10, 1, false},  // a longer one still
      {12, 8, true},   // a blunt stroke that reaches out of the line's ink
      {30, 1, true},   // a long narrowing stroke
  };
  for (const Case& c : cases) {
    SpurFixture f(c.length, c.tip);
    CSkeletonGraph graph = CSkeletonGraph::Trace(f.skeleton, f.distance);
    EXPECT_EQ(Junctions(graph), 1);
    graph.PruneSpurs(SkeletonRules{});
    EXPECT_EQ(Junctions(graph), c.kept ? 1 : 0) << "branch " << c.length;
    EXPECT_EQ(FreeEnds(graph), c.kept ? 3 : 2) << "branch " << c.length;
    EXPECT_EQ(graph.LiveEdgeCount(), c.kept ? 3 : 1) << "branch " << c.length;
  }
}

TEST(StrokeTracing, CrossingStrokesRunStraightThrough) {
  const GlyphRules rules = RulesFor(256, kDefaultTolerance);
  const std::vector<StrokePath> strokes = CleanGraph(kCross).Strokes(rules.skeleton);
  ASSERT_EQ(strokes.size(), 2u);
  for (const StrokePath& s : strokes) {
    const PointF a = s.points.front(), b = s.points.back();
    // One stroke from left to right, the other from top to bottom, each
    // straight through the centre.
    EXPECT_GT(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)), 40);
    EXPECT_LT(std::min(std::abs(a.x - b.x), std::abs(a.y - b.y)), 3);
    for (const PointF& p : s.points) EXPECT_LT(DistanceToSegment(p, a, b), 2.0);
  }
}

TEST(StrokeTracing, AStrokeEndingOnAnotherMeetsIt) {
  const GlyphRules rules = RulesFor(256, kDefaultTolerance);
  std::vector<StrokePath> strokes = CleanGraph(kTee).Strokes(rules.skeleton);
  ASSERT_EQ(strokes.size(), 2u);
  auto bar = std::find_if(strokes.begin(), strokes.end(), [](const StrokePath& s) {
    return std::abs(s.points.front().y - s.points.back().y) < 3;
  });
  ASSERT_NE(bar, strokes.end());
  EXPECT_TRUE(bar->freeStart && bar->freeEnd);
  const StrokePath& stem = bar == strokes.begin() ? strokes[1] : strokes[0];
  // The stem's junction end lies on the bar: no gap between them.
  const PointF joint = stem.freeStart ? stem.points.back() : stem.points.front();
  double gap = 1e9;
  for (std::size_t i = 1; i < bar->points.size(); ++i)
    gap = std::min(gap, DistanceToSegment(joint, bar->points[i - 1], bar->points[i]));
  EXPECT_LT(gap, 1.0);
}

TEST(StrokeTracing, StrokeEndsReachTheEndOfTheInk) {
  GlyphRules rules = RulesFor(256, kDefaultTolerance);
  const std::vector<StrokePath> strokes = TraceStrokes(kBar, rules);
  ASSERT_EQ(strokes.size(), 1u);
  const double left = std::min(strokes[0].points.front().x, strokes[0].points.back().x);
  const double right = std::max(strokes[0].points.front().x, strokes[0].points.back().x);
  // The pen's round end stops at the bar's ends (10 and 70).
  EXPECT_NEAR(left - rules.penRadius, 10, 1.5);
  EXPECT_NEAR(right + rules.penRadius, 70, 1.5);
}

// Solid shapes were once filled with rows of strokes, which fell apart
// into stripes with a thinner pen (Ｗ into 71 pieces at line level 4).
TEST(StrokeTracing, ADiscIsDrawnAsClosedCurvesInsideIt) {
  const GlyphRules rules = RulesFor(256, kDefaultTolerance);
  BilevelImage disc(120, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x)
      disc.Set(x, y, (x - 60) * (x - 60) + (y - 60) * (y - 60) <= 40 * 40);
  WideShapeCount count;
  const std::vector<StrokePath> strokes = TraceStrokes(disc, rules, &count);
  EXPECT_EQ(count.figures, 1);
  // Concentric circles at most a pen width apart, the outermost a pen's
  // radius inside the edge, and the lines joining them.
  std::vector<double> radii;
  for (const StrokePath& s : strokes) {
    for (const PointF& p : s.points) EXPECT_LE(Distance(p, {60, 60}), 40.5 - rules.penRadius);
    if (!s.closed) continue;
    double low = 1e9, high = 0;
    for (const PointF& p : s.points) {
      low = std::min(low, Distance(p, {60, 60}));
      high = std::max(high, Distance(p, {60, 60}));
    }
    EXPECT_LT(high - low, 2.0);
    radii.push_back(low);
  }
  ASSERT_GE(radii.size(), 2u);
  std::sort(radii.begin(), radii.end());
  EXPECT_GT(radii.back(), 39 - 2 * rules.penRadius);
  for (std::size_t i = 1; i < radii.size(); ++i)
    EXPECT_LT(radii[i] - radii[i - 1], 2.2 * rules.penRadius);
  EXPECT_EQ(strokes.size(), 2 * radii.size());
  // A bar as thick as a stroke is traced alone.
  count = {};
  EXPECT_EQ(TraceStrokes(kBar, rules, &count).size(), 1u);
  EXPECT_EQ(count.figures + count.bars + count.joins, 0);
}

TEST(Distances, ExactEuclideanToInkAndToPaper) {
  BilevelImage dot(5, 3);
  dot.Set(1, 1, true);
  const std::vector<std::int32_t> toInk = SquaredDistances(dot, true);
  EXPECT_EQ(toInk[dot.Index(1, 1)], 0);
  EXPECT_EQ(toInk[dot.Index(4, 2)], 3 * 3 + 1 * 1);
  EXPECT_EQ(toInk[dot.Index(0, 0)], 2);
  // Outside the image is paper.
  BilevelImage full = Shape(7, 5, {{0, 0, 6, 4}});
  const std::vector<std::int32_t> toPaper = SquaredDistances(full, false);
  EXPECT_EQ(toPaper[full.Index(0, 0)], 1);
  EXPECT_EQ(toPaper[full.Index(3, 2)], 3 * 3);
  EXPECT_EQ(SquaredDistances(BilevelImage(4, 4), true)[0], kFarAway);
}

TEST(Distances, LevelLinesOfADiscAndARing) {
  struct Case {
    const char* name;
    int inner;  // radius of the hole, 0 for none
    double level;
    std::size_t lines;
    double radius;  // of the outer line
  } cases[] = {{"disc", 0, 10, 1, 30}, {"ring", 20, 3, 2, 37}};
  for (const Case& c : cases) {
    BilevelImage image(120, 120);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const int r2 = (x - 60) * (x - 60) + (y - 60) * (y - 60);
        image.Set(x, y, r2 <= 40 * 40 && r2 >= c.inner * c.inner);
      }
    const std::vector<std::vector<PointF>> lines =
        LevelLines(image, DistancesToPaper(image), c.level);
    ASSERT_EQ(lines.size(), c.lines) << c.name;
    double outer = 0;
    for (const std::vector<PointF>& line : lines) {
      EXPECT_GT(line.size(), 20u) << c.name;
      double low = 1e9, high = 0;
      for (const PointF& p : line) {
        low = std::min(low, Distance(p, {60, 60}));
        high = std::max(high, Distance(p, {60, 60}));
      }
      EXPECT_LT(high - low, 2.5) << c.name;
      outer = std::max(outer, low);
      // Closed: the last point lies next to the first.
      EXPECT_LT(Distance(line.front(), line.back()), 1.5) << c.name;
    }
    EXPECT_NEAR(outer, c.radius, 1.0) << c.name;
  }
}

// Shapes in em units (u rightwards, v downwards from the em square's top).
bool BigDisc(double u, double v) { return (u - .5) * (u - .5) + (v - .5) * (v - .5) <= .3 * .3; }
bool Dot(double u, double v) { return (u - .5) * (u - .5) + (v - .7) * (v - .7) <= .07 * .07; }
bool SmallDot(double u, double v) {
  return (u - .5) * (u - .5) + (v - .7) * (v - .7) <= .035 * .035;
}
bool HeavyBar(double u, double v) { return u >= .1 && u <= .9 && v >= .44 && v <= .56; }
bool ThickVee(double u, double v) {
  return DistanceToSegment({u, v}, {.25, .15}, {.5, .85}) <= .045 ||
         DistanceToSegment({u, v}, {.75, .15}, {.5, .85}) <= .045;
}
// The dot of ！ and ？: a square a pen width and a half across. The middle
// its one curve left out once showed as a hole at the default pen.
bool SquareDot(double u, double v) {
  return u >= .4375 && u <= .5625 && v >= .625 && v <= .75;
}
// A square dot with a tail tapering from its lower edge to a tip, as the
// comma of ； is drawn: a lone pixel of the tail just deeper than the
// outermost curve's level once made a second outline, and the figure was
// left unshaped.
bool SquareComma(double u, double v) {
  if (u >= .44 && u <= .56 && v >= .44 && v <= .56) return true;
  const double t = (v - .56) / .14;  // 0 at the square, 1 at the tip (.46, .70)
  return t >= 0 && t <= 1 && u >= .49 - .03 * t && u <= .56 - .10 * t;
}
bool Note(double u, double v) {
  const double du = (u - .35) / .13, dv = (v - .75) / .09;
  return du * du + dv * dv <= 1 || (u >= .44 && u <= .49 && v >= .05 && v <= .75);
}

// A shape rendered with the em square on pixels [margin, margin + em).
BilevelImage RenderShape(bool (*shape)(double, double), int em, int margin) {
  BilevelImage image(em + 2 * margin, em + 2 * margin);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.Set(x, y, shape((x + 0.5 - margin) / em, (y + 0.5 - margin) / em));
  return image;
}

// A set holding one glyph, as code 0x2422.
std::unique_ptr<CGlyphSet> OneGlyphSet(const std::vector<std::uint8_t>& records) {
  std::vector<std::vector<std::uint8_t>> glyphs(94 * 94);
  glyphs[3 * 94 + 1] = records;
  GlyphSetTables t;
  std::string error;
  EXPECT_TRUE(LayOutGlyphSet(glyphs, &t, &error)) << error;
  return CGlyphSet::FromBytes(
      CGlyphSet::Serialize(kGeneratedEm, t.codeIndex, t.bankTable, t.strokeData), &error);
}

struct WideCase {
  const char* name;
  bool (*shape)(double, double);
  WideShapeCount count;
  double covered;  // at least, with the default pen
};

class WideShapes : public ::testing::TestWithParam<WideCase> {};

// Every shape stays one piece with the thinnest pen the line levels offer
// (level 1, divisor 39) and with the default pen, and the default pen
// covers it as the kind of shape allows, leaving no hole in it.
TEST_P(WideShapes, DrawnWholeAtEveryPen) {
  const WideCase& c = GetParam();
  WideShapeCount count;
  const std::vector<std::uint8_t> records =
      MakeGlyph(RenderShape(c.shape, 256, 32), CGridMapping(256, 32),
                RulesFor(256, kDefaultTolerance), &count);
  EXPECT_EQ(count.figures, c.count.figures);
  EXPECT_EQ(count.bars, c.count.bars);
  EXPECT_EQ(count.joins, c.count.joins);
  EXPECT_EQ(count.unshaped, 0);
  const auto set = OneGlyphSet(records);
  ASSERT_TRUE(set);
  CStrokeFont font;
  font.Attach(*set);
  const int margin = kMeasureCellPixels / 8;
  for (const int divisor : {39, 20}) {
    font.m_nPenDivisor = divisor;
    const BilevelImage drawn = DrawWithEngine(font, 0x2422, margin);
    EXPECT_EQ(InkComponents(drawn).size(), 1u) << "divisor " << divisor;
    if (divisor != 20) continue;
    const InkComparison ink = CompareInk(RenderShape(c.shape, kMeasureCellPixels, margin), drawn);
    EXPECT_GE(ink.Covered(), c.covered);
    EXPECT_LE(ink.Outside(), 0.03);
  }
  // Given closed curves, the default pen along the traced strokes reaches
  // the ink deeper than its width: no hole in the middle. (Joins keep their
  // centre lines alone.)
  if (c.count.figures + c.count.bars == 0) return;
  const BilevelImage source = RenderShape(c.shape, 256, 32);
  const GlyphRules rules = RulesFor(256, kDefaultTolerance);
  const std::vector<StrokePath> strokes = TraceStrokes(source, rules);
  const std::vector<double> depth = DistancesToPaper(source);
  int unreached = 0;
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      if (depth[source.Index(x, y)] < 2 * rules.penRadius) continue;
      const PointF p{x + 0.5, y + 0.5};
      unreached += std::none_of(strokes.begin(), strokes.end(), [&](const StrokePath& s) {
        for (std::size_t k = 0; k < s.points.size(); ++k) {
          const PointF& to = k + 1 < s.points.size() ? s.points[k + 1] : s.points.front();
          if ((k + 1 < s.points.size() || s.closed) &&
              DistanceToSegment(p, s.points[k], to) <= rules.penRadius + 1)
            return true;
        }
        return s.points.size() == 1 && Distance(p, s.points[0]) <= rules.penRadius + 1;
      });
    }
  EXPECT_EQ(unreached, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WideShapes,
                         ::testing::Values(WideCase{"BigDisc", BigDisc, {1, 0, 0, 0}, 0.9},
                                           WideCase{"Dot", Dot, {1, 0, 0, 0}, 0.85},
                                           WideCase{"SquareDot", SquareDot, {1, 0, 0, 0}, 0.85},
                                           WideCase{"SmallDot", SmallDot, {0, 0, 0, 0}, 0.6},
                                           WideCase{"HeavyBar", HeavyBar, {0, 1, 0, 0}, 0.9},
                                           WideCase{"ThickVee", ThickVee, {0, 0, 1, 0}, 0.4},
                                           WideCase{"Note", Note, {0, 1, 0, 0}, 0.7},
                                           WideCase{"SquareComma", SquareComma, {1, 0, 0, 0}, 0.75}),
                         [](const ::testing::TestParamInfo<WideCase>& shape) {
                           return std::string(shape.param.name);
                         });

double WorstDistance(const std::vector<PointF>& points, const std::vector<FitSegment>& fit) {
  double worst = 0;
  for (const PointF& p : points) {
    double best = 1e9;
    for (const FitSegment& s : fit) best = std::min(best, DistanceToFit(p, s));
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(CurveFitting, ACircleArcFitsWithinTheTolerance) {
  std::vector<PointF> arc;
  for (int k = 0; k <= 150; ++k) {
    const double a = k * (2 * std::numbers::pi / 3) / 150;
    arc.push_back({100 + 60 * std::cos(a), 100 + 60 * std::sin(a)});
  }
  FitRules rules;
  rules.tolerance = 1.0;
  rules.smoothingPasses = 0;
  const std::vector<FitSegment> fit = FitCentreLine(arc, false, rules);
  ASSERT_FALSE(fit.empty());
  EXPECT_LE(fit.size(), 3u);
  EXPECT_TRUE(std::all_of(fit.begin(), fit.end(), [](const FitSegment& s) { return s.curve; }));
  EXPECT_LE(WorstDistance(arc, fit), 1.0 + 0.05);
  EXPECT_EQ(fit.front().p0, arc.front());
  EXPECT_EQ(fit.back().p3, arc.back());
}

TEST(CurveFitting, AStraightLineIsOneLineAndACornerSplitsIt) {
  FitRules rules;
  rules.tolerance = 1.0;
  std::vector<PointF> line;
  for (int k = 0; k <= 80; ++k) line.push_back({10.0 + k, 20.0 + 0.5 * k + (k % 2 ? 0.3 : -0.3)});
  const std::vector<FitSegment> straight = FitCentreLine(line, false, rules);
  ASSERT_EQ(straight.size(), 1u);
  EXPECT_FALSE(straight[0].curve);

  std::vector<PointF> ell;
  for (int k = 0; k <= 40; ++k) ell.push_back({10.0, 10.0 + k});
  for (int k = 1; k <= 40; ++k) ell.push_back({10.0 + k, 50.0});
  const std::vector<FitSegment> corner = FitCentreLine(ell, false, rules);
  ASSERT_EQ(corner.size(), 2u);
  EXPECT_FALSE(corner[0].curve || corner[1].curve);
  EXPECT_EQ(corner[0].p3, (PointF{10, 50}));
  EXPECT_EQ(FindCorners(ell, false, rules), std::vector<std::size_t>{40});
}

TEST(CurveFitting, ARoundedCornerIsMadeSharp) {
  // Down from (10, 10), a quarter circle of radius 6 round (16, 44), then
  // right to (50, 50): the centre lines meet at (10, 50).
  std::vector<PointF> bend;
  for (int k = 0; k <= 34; ++k) bend.push_back({10.0, 10.0 + k});
  for (int k = 1; k < 10; ++k) {
    const double a = std::numbers::pi - k * (std::numbers::pi / 2) / 10;
    bend.push_back({16 + 6 * std::cos(a), 44 + 6 * std::sin(a)});
  }
  for (int k = 0; k <= 34; ++k) bend.push_back({16.0 + k, 50.0});
  FitRules rules;
  rules.tolerance = 1.0;
  const std::vector<FitSegment> fit = FitCentreLine(bend, false, rules);
  ASSERT_EQ(fit.size(), 2u);
  EXPECT_FALSE(fit[0].curve || fit[1].curve);
  EXPECT_LT(Distance(fit[0].p3, {10, 50}), 0.5);
  EXPECT_EQ(fit[1].p0, fit[0].p3);
}

TEST(GlyphEncoding, RecordsOnTheGrid) {
  // One pixel per grid unit, y turned upwards from the bottom of the em.
  const CGridMapping mapping(128, 0);
  const std::vector<std::vector<FitSegment>> strokes = {
      {FitSegment{false, {10, 118}, {}, {}, {50, 118}},
       FitSegment{true, {50, 118}, {60, 100}, {70, 100}, {80, 118}}},
      {FitSegment{false, {80, 118}, {}, {}, {80, 28}}},         // starts where the pen is
      {FitSegment{false, {20.4, 20.4}, {}, {}, {20.2, 20.3}}},  // a dot
  };
  const std::vector<std::uint8_t> bytes = EncodeGlyph(ToGrid(strokes, mapping));
  const std::vector<std::uint8_t> expected = {
      10,        10,                          // move
      50,        10 | 0x80,                   // line
      60 | 0x80, 28,         70, 28, 80, 10,  // curve
      80,        100 | 0x80,                  // line, no move before it
      20,        108,                         // move to the dot
      21 | 0x80, 108 | 0x80,                  // a line one unit long, last
  };
  EXPECT_EQ(bytes, expected);
  // Points outside the grid stay on it.
  EXPECT_EQ(mapping.ToGrid({-5, 300}), (GridPoint{0, 0}));
  EXPECT_EQ(mapping.ToGrid({200, -5}), (GridPoint{127, 127}));
}

// A thin pen left gaps where fitting and rounding stopped a stroke short of
// the stroke it ends on (ィ's stem below its diagonal, 咳's last stroke).
TEST(GlyphEncoding, JoinedEndsAreMovedOntoTheStrokeTheyMeet) {
  struct Case {
    const char* name;
    GridPoint end;     // of a horizontal line from (10, 50) towards x = 40
    bool joined;       // that end meets another stroke
    GridPoint result;  // where the end is afterwards
  } cases[] = {
      {"two units short", {38, 50}, true, {40, 50}},
      {"a unit short: the pens touch", {39, 50}, true, {39, 50}},
      {"past the line", {43, 51}, true, {40, 51}},
      {"beyond reach", {30, 50}, true, {30, 50}},
      {"a free end", {38, 50}, false, {38, 50}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<GridSegment>> strokes = {
        {GridSegment{false, {10, 50}, {10, 50}, c.end, c.end}},
        {GridSegment{false, {40, 10}, {40, 10}, {40, 90}, {40, 90}}},  // the vertical at x = 40
    };
    JoinStrokeEnds(strokes, {JoinedEnds{false, c.joined}, JoinedEnds{}}, 5);
    EXPECT_EQ(strokes[0].back().p3, c.result) << c.name;
    EXPECT_EQ(strokes[0].front().p0, (GridPoint{10, 50})) << c.name;
    EXPECT_EQ(strokes[1].front().p0, (GridPoint{40, 10})) << c.name;
  }
  // A curve's control point moves with its end.
  std::vector<std::vector<GridSegment>> curve = {
      {GridSegment{true, {10, 50}, {20, 60}, {30, 60}, {37, 50}}},
      {GridSegment{false, {40, 10}, {40, 10}, {40, 90}, {40, 90}}},
  };
  JoinStrokeEnds(curve, {JoinedEnds{false, true}, JoinedEnds{}}, 5);
  EXPECT_EQ(curve[0][0].p3, (GridPoint{40, 50}));
  EXPECT_EQ(curve[0][0].c2, (GridPoint{33, 60}));
}

// A glyph of n bytes (n even, at least 4): a move, lines, the last line.
std::vector<std::uint8_t> Glyph(std::size_t n, std::uint8_t x = 20) {
  std::vector<std::uint8_t> g = {x, 20};
  while (g.size() + 2 < n) g.insert(g.end(), {static_cast<std::uint8_t>(x + 1), 0x80 | 30});
  g.insert(g.end(), {static_cast<std::uint8_t>(0x80 | (x + 2)), 0x80 | 40});
  return g;
}

// The first record of a code's glyph as the engine reads it.
STROKEREC FirstRecord(const CGlyphSet& set, int code) {
  CStrokeFont font;
  font.Attach(set);
  STROKEREC rec;
  if (!font.SelectGlyph(code)) return rec;
  font.NextStroke(&rec);
  return rec;
}

std::unique_ptr<CGlyphSet> Load(const GlyphSetTables& t) {
  std::string error;
  auto set = CGlyphSet::FromBytes(
      CGlyphSet::Serialize(kGeneratedEm, t.codeIndex, t.bankTable, t.strokeData), &error);
  EXPECT_TRUE(set) << error;
  return set;
}

unsigned Entry(const std::vector<std::uint8_t>& table, int i) {
  return unsigned{table[2 * i]} << 8 | table[2 * i + 1];
}

TEST(BankLayout, GlyphsStartInsideTheirBankAndNeverAtOffsetZero) {
  struct Case {
    const char* name;
    std::size_t first, second;  // bytes of the glyphs of cells 1 (0x2122) and 2
    unsigned secondOffset, thirdOffset, thirdBankStart;
  } cases[] = {
      // Cell 1 fills bank 0 exactly: cell 2 opens bank 1 after two bytes
      // of padding.
      {"edge", 65536, 10, 2, 12, 2},
      // Cell 2 starts in bank 0 and runs over its end; cell 3 opens bank 1
      // behind it.
      {"overrun", 65530, 20, 65530, 14, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::uint8_t>> glyphs(94 * 94);
    glyphs[1] = Glyph(c.first, 10);
    glyphs[2] = Glyph(c.second, 30);
    glyphs[3] = Glyph(8, 50);
    GlyphSetTables t;
    std::string error;
    ASSERT_TRUE(LayOutGlyphSet(glyphs, &t, &error)) << error;
    EXPECT_EQ(Entry(t.codeIndex, 1), 0u) << c.name;  // 0x2122 may start at 0
    EXPECT_EQ(Entry(t.codeIndex, 2), c.secondOffset) << c.name;
    EXPECT_EQ(Entry(t.codeIndex, 3), c.thirdOffset) << c.name;
    EXPECT_EQ(Entry(t.bankTable, 0), c.thirdBankStart) << c.name;
    EXPECT_EQ(Entry(t.bankTable, 1), 0xFFFFu) << c.name;
    auto set = Load(t);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GlyphCount(), 3) << c.name;
    EXPECT_EQ(FirstRecord(*set, 0x2122).x1, 10) << c.name;
    EXPECT_EQ(FirstRecord(*set, 0x2123).x1, 30) << c.name;
    EXPECT_EQ(FirstRecord(*set, 0x2124).x1, 50) << c.name;
  }
}

TEST(BankLayout, AFirstGlyphOtherThan2122IsPadded) {
  std::vector<std::vector<std::uint8_t>> glyphs(94 * 94);
  glyphs[0] = Glyph(4, 10);  // 0x2121
  glyphs[1] = Glyph(4, 30);  // 0x2122
  GlyphSetTables t;
  std::string error;
  ASSERT_TRUE(LayOutGlyphSet(glyphs, &t, &error)) << error;
  EXPECT_EQ(Entry(t.codeIndex, 0), 2u);
  EXPECT_EQ(Entry(t.codeIndex, 1), 6u);
  auto set = Load(t);
  ASSERT_TRUE(set);
  EXPECT_EQ(FirstRecord(*set, 0x2121).x1, 10);
  EXPECT_EQ(FirstRecord(*set, 0x2122).x1, 30);
}

TEST(BankLayout, Without2122ItsEntryDrawsNothing) {
  std::vector<std::vector<std::uint8_t>> glyphs(94 * 94);
  glyphs[100] = Glyph(6, 10);
  GlyphSetTables t;
  std::string error;
  ASSERT_TRUE(LayOutGlyphSet(glyphs, &t, &error)) << error;
  EXPECT_EQ(Entry(t.codeIndex, 1), 0u);
  EXPECT_NE(Entry(t.codeIndex, 100), 0u);
  auto set = Load(t);
  ASSERT_TRUE(set);
  CStrokeFont font;
  font.Attach(*set);
  EXPECT_EQ(DrawWithEngine(font, 0x2122, 8).InkCount(), 0);
  EXPECT_GT(DrawWithEngine(font, 0x2121 + 100 / 94 * 256 + 100 % 94, 8).InkCount(), 0);
}

TEST(BankLayout, TooMuchDataIsRefused) {
  std::vector<std::vector<std::uint8_t>> glyphs(94 * 94);
  for (int cell = 0; cell < 18; ++cell) glyphs[cell] = Glyph(65530);
  GlyphSetTables t;
  std::string error;
  EXPECT_FALSE(LayOutGlyphSet(glyphs, &t, &error));
  EXPECT_NE(error.find("do not fit"), std::string::npos) << error;
  EXPECT_FALSE(LayOutGlyphSet(std::vector<std::vector<std::uint8_t>>(10), &t, &error));
}

TEST(GlyphSetFile, WrittenWholeOrNotAtAll) {
  const fs::path dir =
      fs::temp_directory_path() / ("satin-strokegen-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "set.ssf").string();
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(path, {1, 2, 3}, &error)) << error;
  ASSERT_TRUE(WriteFileReplacing(path, {4, 5}, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, std::string("\x04\x05"));
  EXPECT_FALSE(WriteFileReplacing((dir / "missing" / "set.ssf").string(), {1}, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
  fs::remove_all(dir);
}

TEST(Generator, CodesAreTheCharactersOfJisX0208) {
  const std::vector<int> codes = JisCharacterCodes();
  // JIS X 0208's 6,879 characters and the 83 that code page 932 adds in row
  // 13 (0x2D21..).
  EXPECT_EQ(codes.size(), 6879u + 83u);
  EXPECT_EQ(codes.front(), 0x2121);
  EXPECT_EQ(codes.back(), 0x7426);
  EXPECT_EQ(JisToUnicode(0x2422), U'\u3042');
  EXPECT_EQ(JisToUnicode(0x3441), U'\u6F22');
  EXPECT_EQ(JisToUnicode(0x2D21), U'\u2460');
  EXPECT_EQ(JisToUnicode(0x222F), plat::cp932::kInvalid);  // unassigned
}

TEST(Generator, AHandfulOfCharactersMakeALoadableSet) {
  GeneratorOptions options;
  std::string error;
  ASSERT_TRUE(ResolveFont("IPAGothic", &options.font, &error)) << error;
  // Space, 、, あ, 漢, Ａ, ・, Ｗ
  options.codes = {0x2121, 0x2122, 0x2422, 0x3441, 0x2341, 0x2126, 0x2357};
  options.jobs = 2;
  std::vector<std::uint8_t> file;
  GeneratorReport report;
  ASSERT_TRUE(GenerateGlyphSet(options, &file, &report, &error)) << error;
  EXPECT_EQ(report.characters, 7);
  EXPECT_EQ(report.glyphs, 6);
  EXPECT_EQ(report.blank, 1);
  EXPECT_EQ(report.missing, 0);
  // ・ is a solid figure; Ｗ's sharp joins keep their centre lines.
  EXPECT_EQ(report.centreLinesOnly, 5);
  EXPECT_EQ(report.curveCodes, std::vector<int>{0x2126});
  EXPECT_TRUE(report.needFillCodes.empty());
  EXPECT_EQ(report.figures, 1);
  EXPECT_EQ(report.bars, 0);
  EXPECT_GE(report.joins, 2);
  EXPECT_EQ(report.fileSize, file.size());
  EXPECT_GT(report.ink.Covered(), 0.5);
  EXPECT_LT(report.ink.Outside(), 0.05);

  auto set = CGlyphSet::FromBytes(file, &error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->Em(), kGeneratedEm);
  EXPECT_EQ(set->GlyphCount(), 6);
  CStrokeFont font;
  font.Attach(*set);
  EXPECT_FALSE(font.SelectGlyph(0x2121));
  EXPECT_FALSE(font.SelectGlyph(0x2423));  // not asked for
  for (int code : {0x2122, 0x2422, 0x3441, 0x2341, 0x2126, 0x2357})
    EXPECT_GT(DrawWithEngine(font, code, 8).InkCount(), 15);

  // The same file whatever the number of threads.
  options.jobs = 1;
  options.measure = false;
  std::vector<std::uint8_t> again;
  ASSERT_TRUE(GenerateGlyphSet(options, &again, &report, &error)) << error;
  EXPECT_EQ(again, file);
}

TEST(Generator, FontsByNameOrFile) {
  FontSource font;
  std::string error;
  ASSERT_TRUE(ResolveFont(kDefaultFontName, &font, &error)) << error;
  EXPECT_TRUE(font.asked);
  ASSERT_TRUE(ResolveFont("IPAGothic", &font, &error)) << error;
  EXPECT_TRUE(font.asked);
  EXPECT_EQ(font.family, "IPAGothic");
  FontSource byPath;
  ASSERT_TRUE(ResolveFont(font.path, &byPath, &error)) << error;
  EXPECT_EQ(byPath.path, font.path);
  ASSERT_TRUE(ResolveFont("No Such Family 12345", &font, &error)) << error;
  EXPECT_FALSE(font.asked);
}

TEST(Generator, RefusesWhatItCannotUse) {
  GeneratorOptions options;
  std::string error;
  EXPECT_FALSE(ResolveFont("/no/such/font.ttf", &options.font, &error));
  options.font = FontSource{"/dev/null", 0, ""};
  std::vector<std::uint8_t> file;
  GeneratorReport report;
  options.codes = {0x2422};
  EXPECT_FALSE(GenerateGlyphSet(options, &file, &report, &error));
  EXPECT_NE(error.find("/dev/null"), std::string::npos) << error;
  ASSERT_TRUE(ResolveFont("IPAGothic", &options.font, &error)) << error;
  options.codes = {0x2422, 0x7F21};
  EXPECT_FALSE(GenerateGlyphSet(options, &file, &report, &error));
}

}  // namespace
