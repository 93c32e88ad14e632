// FreeType's anti-aliased text: the glyphs of the platform's font (its face
// at its pixel size) rendered by FreeType as grayscale or LCD subpixel
// coverage, laid out as the platform's text output lays out its line (the
// same lines and whole-pixel pen positions, from the advances of the
// glyphs so hinted), each pixel blended from what is there toward the text
// colour by its coverage: the one colour blend at gamma 100, else the blend
// in light (platform/gamma.h), per channel for LCD. A glyph drawn alone at
// a whole-pixel origin thus shows FreeType's bitmap of it, level for level.
//
// Two pixel paths, as the display has: into a device context (on its
// bitmap's memory when it maps logical to device pixels one to one, else
// pixel by pixel) and into a surface's memory. Their references read and
// write every pixel through GetPixel and SetPixel(V) and must agree with
// them exactly.
#pragma once

#include <string_view>

#include "platform/dc.h"
#include "platform/font.h"
#include "platform/gamma.h"
#include "platform/types.h"
#include "render/display_settings.h"
#include "render/picture.h"

struct FreeTypeTextStyle {
  // The rendering (kGray, kLcd or kLcdV target; a kMono one draws as kGray).
  plat::GlyphRendering rendering;
  bool blueFirst = false;  // LCD: the first subpixel (left, or top) is blue
  int gamma = 100;         // hundredths
};

// What the FreeType modes of a display draw with: its FreeTypeRendering,
// the LCD order and the gamma.
FreeTypeTextStyle FreeTypeStyleOf(const CDisplaySettings& settings);

// The font the FreeType modes draw `font`'s text with: the same face, size
// and style, rendered as the style asks (a kMono rendering as kGray). Its
// advances place the glyphs, and can differ from the bilevel font's where
// the face's hinting differs between the two.
plat::Font FreeTypeStyledFont(const plat::Font& font, const FreeTypeTextStyle& style);

// The text as DrawText(text, box, format) of a device context with `font`
// selected lays it out (format 0: a line per line feed; DT_SINGLELINE,
// DT_VCENTER and DT_CENTER as there), clipped to the box (and the context's
// clip, or the surface's clip rectangle). `font` gives the face, the size
// and the hinting's description; FreeType's rendering of it comes from the
// style. Returns the height of the text, as DrawText.
int DrawFreeTypeText(plat::DC* dc, const plat::Font& font, std::string_view text, const plat::RECT& box,
                     unsigned format, plat::COLORREF colour, const FreeTypeTextStyle& style);
int DrawFreeTypeText(CPicture* surface, const plat::Font& font, std::string_view text, const plat::RECT& box,
                     unsigned format, plat::COLORREF colour, const FreeTypeTextStyle& style);
int DrawFreeTypeTextReference(plat::DC* dc, const plat::Font& font, std::string_view text,
                              const plat::RECT& box, unsigned format, plat::COLORREF colour,
                              const FreeTypeTextStyle& style);
int DrawFreeTypeTextReference(CPicture* surface, const plat::Font& font, std::string_view text,
                              const plat::RECT& box, unsigned format, plat::COLORREF colour,
                              const FreeTypeTextStyle& style);

// One pixel (surface order, 0x00RRGGBB) blended toward `text` by a glyph's
// coverage: a grayscale coverage for all three channels, or an LCD
// pixel's three subpixels (first, middle, last) for red, green and blue,
// or for blue, green and red when blueFirst.
plat::Pixel BlendGrayCoverage(const plat::GammaCurve* curve, plat::Pixel from, plat::Pixel text, unsigned a);
plat::Pixel BlendLcdCoverage(const plat::GammaCurve* curve, plat::Pixel from, plat::Pixel text, unsigned first,
                             unsigned middle, unsigned last, bool blueFirst);
