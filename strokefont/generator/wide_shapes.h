// Shapes a centre line cannot show: ink wide in every direction, far wider
// than the pen. A dot or a solid figure (．, ●, ■, ★, the head of ♪) is
// drawn as closed curves following its outline inwards, each a pen width
// inside the last, joined by short strokes to the next and, at the middle,
// to the centre line or the shape's deepest point: one connected drawing at
// any pen, solid at the default pen. A thick bar (━, 〓) keeps its centre
// line and gains the closed curves around it. Where thick strokes meet (the
// joins of Ｗ or 木) nothing is added: their centre lines are what a reader
// draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "strokefont/generator/bilevel_image.h"
#include "strokefont/generator/geometry.h"
#include "strokefont/generator/skeleton_graph.h"

struct WideShapeRules {
  double penRadius = 5;  // the default pen's radius, pixels
  // An ink component at least blobFactor pen radii thick whose area is at
  // most blobArea x the area of its thickest disc is a solid figure: its
  // centre lines make way for the closed curves.
  double blobFactor = 2.5;
  double blobArea = 2.6;
  // Ink where a disc of wideFactor pen radii fits is wide. A wide part
  // shaped like a bar (area at least barArea x its thickest disc's), or one
  // at least headFactor pen radii thick with at most one stroke leaving it
  // (the head of ♪), gains closed curves. The others are the joins of
  // strokes and the flared ends of wedges (the arms of ＊): a reader draws
  // their centre lines alone.
  double wideFactor = 2.9;
  double barArea = 4.0;
  double headFactor = 4.0;
  // Neighbouring curves lie at most this many pen widths apart.
  double spacing = 1.05;
};

// How a glyph's wide shapes were drawn.
struct WideShapeCount {
  int figures = 0;   // solid figures drawn as closed curves
  int bars = 0;      // wide bars and heads given closed curves
  int joins = 0;     // joins of thick strokes, left to their centre lines
  int unshaped = 0;  // wide shapes no closed curve could be traced in
};

// Per pixel, the Euclidean distance from its centre to the paper's nearest
// pixel centre (outside the image is paper).
std::vector<double> DistancesToPaper(const BilevelImage& image);

// The pixels (indices) of each 8-connected ink component, in row order of
// their first pixel.
std::vector<std::vector<std::size_t>> InkComponents(const BilevelImage& image);
// Their number.
std::size_t InkPieceCount(const BilevelImage& image);

// The closed lines along which a region's distance field (distance[i] on
// the region's pixels, 0 elsewhere) equals `level`, through pixel centres.
// Each is listed once, without repeating its first point at its end.
std::vector<std::vector<PointF>> LevelLines(const BilevelImage& region,
                                            const std::vector<double>& distance, double level);

// Adds the closed curves and their joining strokes of the wide shapes of
// `source` to strokes (its centre lines, free ends already extended), and
// removes the centre lines of solid figures. Joining strokes end on the
// curves and centre lines they join (see JoinedEnds).
void DrawWideShapes(const BilevelImage& source, const WideShapeRules& rules,
                    std::vector<StrokePath>& strokes, WideShapeCount* count);
