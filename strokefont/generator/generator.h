// Making the stroke font's glyph set from an installed font: each character
// of JIS X 0208 is rendered large and bilevel, thinned to the centre lines
// of its strokes, traced into whole strokes, fitted with lines and cubic
// Béziers and put on the 0..127 grid; the glyphs are laid out in banks and
// the file is checked with the loader before it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "strokefont/generator/bilevel_image.h"
#include "strokefont/generator/curve_fit.h"
#include "strokefont/generator/faithfulness.h"
#include "strokefont/generator/glyph_encoder.h"
#include "strokefont/generator/glyph_raster.h"
#include "strokefont/generator/skeleton_graph.h"
#include "strokefont/generator/wide_shapes.h"

inline constexpr int kDefaultRenderSize = 256;
inline constexpr double kDefaultTolerance = 0.75;  // grid units
inline constexpr int kMinRenderSize = 64;
inline constexpr int kMaxRenderSize = 1024;

struct GeneratorOptions {
  FontSource font;
  int renderSize = kDefaultRenderSize;   // pixels per em of the source rendering
  double tolerance = kDefaultTolerance;  // largest fitting error, grid units
  int jobs = 1;                          // threads
  std::vector<int> codes;                // JIS X 0208 codes to make; empty: all
  bool measure = true;                   // compare every glyph with its source
};

struct GeneratorReport {
  int characters = 0;             // characters asked for
  int glyphs = 0;                 // glyphs made
  int missing = 0;                // characters the font has no glyph for
  std::vector<int> missingCodes;  // their JIS X 0208 codes
  int blank = 0;                  // characters without ink (no glyph either)
  // How the glyphs are drawn: with centre lines only; with closed curves
  // for wide shapes too; and those with a wide shape no closed curve could
  // be traced in, which only a fill would cover (see WideShapeCount).
  int centreLinesOnly = 0;
  std::vector<int> curveCodes;
  std::vector<int> needFillCodes;
  int figures = 0, bars = 0, joins = 0;  // wide shapes over all glyphs
  std::size_t strokeDataSize = 0;
  std::size_t fileSize = 0;
  InkComparison ink;  // over every glyph made, at kMeasureCellPixels
  double seconds = 0;
};

// The codes of JIS X 0208 rows 0x21..0x74 that code page 932 maps to a
// character, in code order.
std::vector<int> JisCharacterCodes();
// The Unicode character of a JIS X 0208 code by code page 932, or
// plat::cp932::kInvalid.
char32_t JisToUnicode(int code);

// The rules of each step for a rendering of renderSize pixels per em and a
// fitting tolerance in grid units.
struct GlyphRules {
  SkeletonRules skeleton;
  FitRules fit;
  double penRadius = 0;  // the engine's default pen, pixels of the rendering
  double endReach = 0;   // stroke ends are aimed over this many pixels
  double joinReach = 5;  // grid units a stroke's joined end may move onto another
  WideShapeRules wide;
};
GlyphRules RulesFor(int renderSize, double tolerance);

// The strokes of a rendered glyph, in pixels of the image: the centre lines
// of its strokes and the closed curves of its wide shapes, counted in *wide
// when given.
std::vector<StrokePath> TraceStrokes(const BilevelImage& source, const GlyphRules& rules,
                                     WideShapeCount* wide = nullptr);
// A rendered glyph's records; empty when it has no ink.
std::vector<std::uint8_t> MakeGlyph(const BilevelImage& source, const CGridMapping& mapping,
                                    const GlyphRules& rules, WideShapeCount* wide = nullptr);

// The whole set as file bytes, checked by the loader. False with a reason
// when the font cannot be used or the glyphs do not fit.
bool GenerateGlyphSet(const GeneratorOptions& options, std::vector<std::uint8_t>* file,
                      GeneratorReport* report, std::string* error);
