/*
 * Counts the ink of two images and their overlap, and makes one such image by drawing a glyph with
 * the stroke font engine into a memory bitmap and reading it back as ink and paper.
 */
#include "strokefont/generator/faithfulness.h"

#include <algorithm>

#include "platform/bitmap.h"
#include "platform/dc.h"
#include "strokefont/stroke_font.h"

InkComparison CompareInk(const BilevelImage& source, const BilevelImage& stroked) {
  InkComparison c;
  const std::size_t n = std::min(source.ink.size(), stroked.ink.size());
  for (std::size_t i = 0; i < n; ++i) {
    c.sourceInk += source.ink[i];
    c.strokeInk += stroked.ink[i];
    c.sharedInk += source.ink[i] & stroked.ink[i];
  }
  // When one image has more pixels, its tail still counts towards its own ink but is never shared.
  for (std::size_t i = n; i < source.ink.size(); ++i) c.sourceInk += source.ink[i];
  for (std::size_t i = n; i < stroked.ink.size(); ++i) c.strokeInk += stroked.ink[i];
  return c;
}

BilevelImage DrawWithEngine(CStrokeFont& font, int code, int margin) {
  const int side = kMeasureCellPixels + 2 * margin;
  BilevelImage image(side, side);
  auto bitmap = plat::Bitmap::Create(side, side);
  if (!bitmap) return image;
  std::fill(bitmap->bits(), bitmap->bits() + static_cast<std::ptrdiff_t>(side) * side,
            plat::Pixel{0xFFFFFF});
  plat::MemoryDC dc;
  dc.SelectBitmap(bitmap.get());
  font.DrawGlyph(&dc, margin, margin, code, kMeasurePointSize, 1, false);
  dc.SelectBitmap(nullptr);
  for (int y = 0; y < side; ++y) {
    const plat::Pixel* row = bitmap->row(y);
    std::uint8_t* ink = image.ink.data() + image.Index(0, y);
    // The white fill reads as paper; a pixel counts as ink at value 0 alone.
    for (int x = 0; x < side; ++x) ink[x] = row[x] == 0;
  }
  return image;
}
