// How faithfully stroked glyphs follow their source: the source's ink that
// the stroked glyph covers, and the stroked glyph's ink outside the source,
// both counted in pixels at one size.
#pragma once

#include <cstdint>

#include "strokefont/generator/bilevel_image.h"

class CStrokeFont;

struct InkComparison {
  std::int64_t sourceInk = 0;
  std::int64_t strokeInk = 0;
  std::int64_t sharedInk = 0;  // ink in both

  void Add(const InkComparison& other) {
    sourceInk += other.sourceInk;
    strokeInk += other.strokeInk;
    sharedInk += other.sharedInk;
  }
  // Share of the source's ink that the strokes cover, 0..1.
  double Covered() const {
    return sourceInk > 0 ? static_cast<double>(sharedInk) / static_cast<double>(sourceInk) : 1;
  }
  // Share of the strokes' ink that lies outside the source, 0..1.
  double Outside() const {
    return strokeInk > 0
               ? static_cast<double>(strokeInk - sharedInk) / static_cast<double>(strokeInk)
               : 0;
  }
};

// Pixel counts of two images of the same size.
InkComparison CompareInk(const BilevelImage& source, const BilevelImage& stroked);

// The measuring size: the glyph cell in pixels, and the point size that
// gives that cell with the engine (at oversampling factor 1).
inline constexpr int kMeasureCellPixels = 128;
inline constexpr int kMeasurePointSize = 98;  // trunc(98 x 1.31) = 128

// The glyph of a JIS X 0208 code drawn by the engine with its pen, font
// attached: the cell of kMeasureCellPixels at (margin, margin) of a square
// image of kMeasureCellPixels + 2 x margin. The font's em must equal
// kMeasureCellPixels, so one font unit is one pixel.
BilevelImage DrawWithEngine(CStrokeFont& font, int code, int margin);
