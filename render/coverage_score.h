// How far a rendering of the text display is from the ideal image of its
// text, and the ideal image itself.
//
// The ideal: every pixel's exact share covered by the glyph outlines (as
// FreeType's anti-aliasing rasteriser computes it, 0 to 255), blended
// linearly between the background and the text colour:
//   channel = (back x (255 - a) + text x a + 127) / 255   (integer division),
// or, at a gamma other than 100 (the display's m_nGamma), the same mix in
// light (platform/gamma.h), as the display then blends its own pixels.
//
// Which outlines, and where:
// - TrueType text: the lines are the plain text's (DrawText's box and
//   format, each line's top and left edge in whole pixels, clipped as
//   DrawText clips). Within a line the text is as the face designs it at the
//   exact size, points x dpi / 72 pixels per em (the display font rounds it
//   to whole pixels): every glyph's outline unhinted (FreeType's
//   FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, scaled here), the pen moved by
//   the unhinted advances, the baseline at the face's ascent (the one the
//   text metrics are made from) below the line's top. What hinting does to
//   the bilevel text -- its shapes, and its whole-pixel size, advances and
//   ascent -- is thus the plain text's error (and the filters'), and TYPE
//   III, which lays its line out in a font factor times larger, is scored
//   for how far that large font's whole pixels are from the exact layout,
//   which shrinks as the factor grows. With the hinted pen positions of the
//   plain text instead, TYPE III's scores followed where its large font's
//   rounded advances and ascent happened to fall rather than its coverage
//   (at 16 points, 21.33 pixels drawn with a 21-pixel display font, TYPE III
//   scored worse than the bilevel text at every factor).
// - The stroke font: its glyph set is made from a TrueType face (IPA Gothic,
//   the face "ＭＳ ゴシック" resolves to, which the stroke font also measures
//   its lines with), and the ideal is that face's outline of each glyph,
//   drawn where the stroke font draws the glyph: the em square, from the
//   face's descent to its ascent, on the stroke glyph's cell (its size and
//   oversampling scale included), at the stroke font's pen positions and
//   line heights; a one-byte character is its full-width glyph compressed
//   as the stroke font compresses it (0.55 of the width, 0.65 with curves).
//   A glyph set made from another face is still measured against that face.
//
// Where two glyphs overlap, their coverages add up to at most 255, as
// FreeType adds the contours of one glyph.
//
// The score is taken over the text's box: the pixels the ideal text covers
// at all, grown by kScoreMargin pixels on every side (what the filters and
// a shifted rendering reach), within the frame. Per pixel, d is the largest
// of the three channel differences |rendering - ideal|:
//   mae   = sum of all channel differences / (3 x pixels), 0..255;
//   off10 = share of pixels with 10 x d > 255 (some channel off by more than
//           10 % of its range, that is by 26 or more).
// Both are printed from integers, rounded half up to 3 and 4 decimals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/types.h"
#include "render/display_settings.h"

// How far the scored box reaches beyond the ideal text's ink.
inline constexpr int kScoreMargin = 2;

// Coverage of each pixel of an area: 0 (none) to 255 (whole).
struct CoverageMap {
  CoverageMap() = default;
  CoverageMap(int w, int h)
      : width(w), height(h), alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  std::uint8_t At(int x, int y) const {
    return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  }
  // The smallest rectangle holding every pixel with coverage; empty if none.
  plat::RECT InkBox() const;

  int width = 0, height = 0;
  std::vector<std::uint8_t> alpha;  // row by row, top row first
};

// Where an outline lands: a point (u, v) in font units (y up) goes to
//   x = originX + round(u x xScale / scaleDen),
//   y = originY - round(v x yScale / scaleDen)
// in 1/64 pixel, y down, rounded half up.
struct OutlinePlacement {
  std::int64_t originX = 0, originY = 0;
  std::int64_t xScale = 64, yScale = 64, scaleDen = 1;
};

// Adds the coverage of an outline, placed, to the map within `clip` (map
// pixels), saturating at 255. Nothing for an empty outline.
void AddOutlineCoverage(CoverageMap& map, const plat::GlyphOutline& outline,
                        const OutlinePlacement& at, const plat::RECT& clip);

// The ideal image of what a display of this client size shows with these
// settings: background, frame and ideal text.
struct IdealText {
  std::unique_ptr<plat::Bitmap> image;
  CoverageMap coverage;
  plat::RECT box;  // the text's box, where renderings are scored; empty without text
};
// Null image when the size cannot be made. Moves the stroke font's cursor.
IdealText IdealImage(CDisplaySettings& settings, int width, int height);

struct CoverageScore {
  plat::RECT box;
  std::int64_t pixels = 0;
  std::int64_t channelErrorSum = 0;  // sum of |difference| over the box's channels
  std::int64_t offPixels = 0;        // pixels some channel of which is off by more than 10 %
  double Mae() const;
  double Off10() const;
  std::string MaeText() const;    // 3 decimals, "0.000" for an empty box
  std::string Off10Text() const;  // 4 decimals
  // "mae=3.214 off10=0.0412 pixels=12345 box=x,y,w,h"
  std::string ToString() const;
};

// The score of a rendering against the ideal image over a box (clipped to
// both images).
CoverageScore ScoreAgainst(const plat::Bitmap& rendering, const plat::Bitmap& ideal,
                           const plat::RECT& box);
// The score of a rendering of these settings.
CoverageScore ScoreAgainst(const plat::Bitmap& rendering, const IdealText& ideal);
