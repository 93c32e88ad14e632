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
//   DrawText clips). Within a line the text is laid out as the display's
//   mode lays it out, with the platform font the mode draws with (DrawnEm):
//   the display font for the plain text and the filters, TYPE III's large
//   font (made as its path makes it) for TYPE III, whose pixels count
//   1 / factor of a display pixel. That font's em is the ideal's, its
//   advances move the pen and its ascent places the baseline below the
//   line's top; every glyph's outline is unhinted (FreeType's
//   FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, scaled here) at that em, at the
//   pen position. What a mode is scored for is thus how it covers the
//   pixels under its own glyphs: its anti-aliasing, and what hinting does
//   to the glyphs' shapes. The platform's whole-pixel size, advances and
//   ascent are not counted (the size's error is told beside the score, as
//   em-error). With the ideal at the exact size (points x dpi / 72 pixels
//   per em) and the face's unrounded advances, the scores measured that
//   rounding more than anything else: every mode scored up to ten times
//   worse at 10 or 16 points (13.33 and 21.33 pixels, drawn with 13- and
//   21-pixel fonts) than at 9 or 12 (12 and 16 pixels), and TYPE III at 8x
//   drifted by 1/16 pixel a character from the exact advances (its large
//   font's whole pixels at 107 pixels per em), so that neighbouring sizes
//   could not be compared.
// - The stroke font: its glyph set is made from a TrueType face (IPA Gothic,
//   the face "ＭＳ ゴシック" resolves to, which the stroke font also measures
//   its lines with), and the ideal is that face's outline of each glyph,
//   drawn where the stroke font draws the glyph: the em square, from the
//   face's descent to its ascent, on the stroke glyph's cell (its size and
//   oversampling scale included), at the stroke font's pen positions and
//   line heights; a one-byte character is its full-width glyph compressed
//   as the stroke font compresses it (0.55 of the width, 0.65 with curves).
//   A glyph set made from another face is still measured against that face.
//   Its em is the stroke glyph's cell divided by the oversampling scale.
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
//
// Beside them, em is the pixels per em the text is drawn at (DrawnEm) and
// em-error that em over the one asked for (points x dpi / 72), less 1: the
// size's error, which the score leaves out.
//
// The ideal also keeps the outlines it is made of, placed, so that they can
// be drawn over magnified pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
  // Looks at eight pixels at a time; InkBoxPixelByPixel is its plain
  // reference, with the same result.
  plat::RECT InkBox() const;
  plat::RECT InkBoxPixelByPixel() const;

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

// An outline where it lands, in 1/64 pixel of the image, x right and y
// down; tags and contour ends as plat::GlyphOutline's (bit 0 of a tag: on
// the curve; off it, bit 1: a cubic control point, else a quadratic one).
struct PlacedOutline {
  struct Point {
    std::int64_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
  };
  std::vector<Point> points;
  std::vector<std::uint8_t> tags;
  std::vector<int> contourEnds;
  friend bool operator==(const PlacedOutline&, const PlacedOutline&) = default;
};
// The outline placed as AddOutlineCoverage places it.
PlacedOutline PlaceOutline(const plat::GlyphOutline& outline, const OutlinePlacement& at);

// A size in pixels per em: num / den (den > 0; num 0 when unknown).
struct EmSize {
  std::int64_t num = 0, den = 1;
  // 3 decimals, rounded half up: "13.375".
  std::string Text() const;
  friend bool operator==(const EmSize&, const EmSize&) = default;
};
// The em the display draws its text at: the platform font's whole pixels
// (the display font's, or for TYPE III its large font's over the factor;
// 0 without a font), or the stroke font's cell over its scale.
EmSize DrawnEm(const CDisplaySettings& settings);
// The em asked for: |points| x dpi / 72 pixels.
EmSize RequestedEm(const CDisplaySettings& settings);
// drawn / asked - 1 in ten-thousandths, rounded half away from zero; none
// when either is unknown.
std::optional<std::int64_t> EmError(const EmSize& drawn, const EmSize& asked);
// The same with 4 decimals: "0.0031", "-0.0250" (no sign for 0); empty
// when either is unknown.
std::string EmErrorText(const EmSize& drawn, const EmSize& asked);

// The ideal image of what a display of this client size shows with these
// settings: background, frame and ideal text.
struct IdealText {
  std::unique_ptr<plat::Bitmap> image;
  CoverageMap coverage;
  plat::RECT box;  // the text's box, where renderings are scored; empty without text
  EmSize em, requestedEm;  // DrawnEm and RequestedEm of the settings
  // The outlines that reach the image, in the order they were added.
  std::vector<PlacedOutline> outlines;
};
// Null image when the size cannot be made. Moves the stroke font's cursor.
IdealText IdealImage(CDisplaySettings& settings, int width, int height);
// Only the outlines IdealImage would place (no image, no coverage).
std::vector<PlacedOutline> IdealOutlines(CDisplaySettings& settings, int width, int height);
// The values a display's ideal depends on: a display's values with those
// IdealImage never reads of them brought to their defaults (the filters'
// settings, the LCD settings, stem darkening, the stroke font's pen; the
// mode and the factor and path but for TYPE III, whose large font lays
// the ideal out; FreeType's modes keep theirs, with their LCD direction and
// stem darkening, where their font lays the text out otherwise than the
// bilevel font). Two displays made alike (CAAStatic, SetValues) at the same size
// whose IdealValues are equal have the same ideal. The stroke font's
// values are kept whole.
DisplayValues IdealValues(const DisplayValues& values);

struct CoverageScore {
  plat::RECT box;
  std::int64_t pixels = 0;
  std::int64_t channelErrorSum = 0;  // sum of |difference| over the box's channels
  std::int64_t offPixels = 0;        // pixels some channel of which is off by more than 10 %
  EmSize em, requestedEm;            // of the ideal scored against; unknown against a bare image
  double Mae() const;
  double Off10() const;
  std::string MaeText() const;    // 3 decimals, "0.000" for an empty box
  std::string Off10Text() const;  // 4 decimals
  // "mae=3.214 off10=0.0412 pixels=12345 box=x,y,w,h", and when the em is
  // known " em=13.000 em-error=-0.0250".
  std::string ToString() const;
};

// The score of a rendering against the ideal image over a box (clipped to
// both images). Four pixels at a time where the processor can (SSE2);
// ScoreAgainstPixelByPixel is its plain reference, with the same result.
CoverageScore ScoreAgainst(const plat::Bitmap& rendering, const plat::Bitmap& ideal,
                           const plat::RECT& box);
CoverageScore ScoreAgainstPixelByPixel(const plat::Bitmap& rendering, const plat::Bitmap& ideal,
                                       const plat::RECT& box);
// The score of a rendering of these settings.
CoverageScore ScoreAgainst(const plat::Bitmap& rendering, const IdealText& ideal);
