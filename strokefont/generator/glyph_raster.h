// The source font: found with fontconfig, opened with FreeType, and its
// glyphs rendered bilevel so that the em square lands on a fixed square of
// the image.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "strokefont/generator/bilevel_image.h"

// An installed font file and the face in it.
struct FontSource {
  std::string path;
  int index = 0;
  std::string family;  // UTF-8, for messages
  // False when fontconfig had to stand another font in for the family
  // asked for.
  bool asked = true;
};

// The fontconfig name of the default source: the Japanese Gothic face.
inline constexpr const char* kDefaultFontName = "sans-serif:lang=ja";

// The font a fontconfig name (or the path of a font file) stands for.
// False with a reason when none is found.
bool ResolveFont(const std::string& name, FontSource* source, std::string* error);

// One face at one size. Renders glyphs so that the font's em square, from
// its descent up to its ascent, covers pixels [margin, margin + em) in both
// directions, the pen at the square's left edge. Not shared between threads:
// each thread opens its own.
class CGlyphRasterizer {
 public:
  static std::unique_ptr<CGlyphRasterizer> Open(const FontSource& source, int emPixels, int margin,
                                                std::string* error);
  ~CGlyphRasterizer();
  CGlyphRasterizer(const CGlyphRasterizer&) = delete;
  CGlyphRasterizer& operator=(const CGlyphRasterizer&) = delete;

  int EmPixels() const { return em_; }
  int Margin() const { return margin_; }
  int ImageSide() const { return em_ + 2 * margin_; }
  // Share of the em below the baseline.
  double DescentShare() const { return descentShare_; }

  bool HasGlyph(char32_t c) const;
  // The glyph of c, ImageSide() square; all paper when the font lacks it.
  BilevelImage Render(char32_t c) const;

 private:
  CGlyphRasterizer() = default;

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int em_ = 0;
  int margin_ = 0;
  double descentShare_ = 0.12;
};
