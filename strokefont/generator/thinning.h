// Centre lines of a glyph's strokes: topology-preserving thinning to a
// one-pixel skeleton and the distance of each ink pixel from the paper
// (half the local stroke width), both with Leptonica; and exact Euclidean
// distances.
#pragma once

#include <cstdint>
#include <vector>

#include "strokefont/generator/bilevel_image.h"

// The 8-connected one-pixel skeleton of the image's ink: every ink
// component keeps its holes and its connections.
BilevelImage ThinToSkeleton(const BilevelImage& image);

// Per pixel, the chessboard distance to the nearest paper pixel (outside the
// image counts as paper): 0 on paper, 1 on the ink's edge.
std::vector<int> DistanceToPaper(const BilevelImage& image);

// Per pixel, the squared Euclidean distance from its centre to the centre of
// the nearest pixel that is ink (toInk) or paper (!toInk). Outside the image
// is paper. Where there is no such pixel, kFarAway.
inline constexpr std::int32_t kFarAway = 1 << 30;
std::vector<std::int32_t> SquaredDistances(const BilevelImage& image, bool toInk);
