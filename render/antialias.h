// satin's anti-aliasing: the colour blends, TYPE III oversampling and the
// TYPE I and TYPE II neighbourhood filters. A class without data; every
// operation is called on the class.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dc.h"
#include "platform/font.h"
#include "render/display_settings.h"
#include "render/picture.h"

class CAntialias {
 public:
  virtual ~CAntialias() = default;

  // from + (to - from) * alpha / 256 on red and blue together and on green,
  // in 32-bit unsigned arithmetic: the one colour blend of the system. Works
  // in either byte order as long as both colours share it.
  static std::uint32_t BlendColor(std::uint32_t from, std::uint32_t to, std::uint32_t alpha);
  // percent * 255 / 100 as alpha; 0 gives from, above 255 gives to.
  static std::uint32_t BlendPercent(int percent, std::uint32_t from, std::uint32_t to);
  // The (negative) font height of a size in whole points on the screen.
  static int PointToPixelHeight(int points);

  // TYPE III into a surface: one line with its top-left corner at (x, y).
  // Returns the height in display pixels, 0 when nothing could be drawn, -1
  // when the drawing reached the bottom of the surface. The large font is
  // hinted as `font` is; partly covered pixels blend at `gamma`.
  static int DrawOversampledLine(const plat::Font* font, CPicture* surface, int x, int y,
                                 std::string_view line, plat::COLORREF colour, int factor,
                                 int gamma = 100);
  // Every line of a text, one below the other; returns the height advanced.
  static int DrawOversampledText(CPicture* surface, int x, int y, std::string_view text,
                                 plat::COLORREF colour, const plat::Font* font, int factor,
                                 int gamma = 100);
  // TYPE III into a device context, pixel by pixel.
  static int DrawOversampledLineDC(const CDisplaySettings* owner, plat::DC* dc, int size,
                                   std::string_view face, int factor, int x, int y, int width,
                                   int height, std::string_view line, plat::COLORREF back,
                                   plat::COLORREF text);

  // The same two, counting ink in a plain 32-bit large image as large as the
  // whole line: the reference the bounded-memory forms are tested against.
  // They fail (return 0) where that image cannot be made.
  static int DrawOversampledLineReference(const plat::Font* font, CPicture* surface, int x, int y,
                                          std::string_view line, plat::COLORREF colour, int factor,
                                          int gamma = 100);
  static int DrawOversampledLineDCReference(const CDisplaySettings* owner, plat::DC* dc, int size,
                                            std::string_view face, int factor, int x, int y,
                                            int width, int height, std::string_view line,
                                            plat::COLORREF back, plat::COLORREF text);

  // TYPE I and TYPE II over the rectangle (left, top, width, height); return
  // height, or 0 when there is no target.
  static int FilterTypeI(const CDisplaySettings* owner, plat::DC* target, int left, int top,
                         int width, int height, int threshold, int range, int level);
  static int FilterTypeI(const CDisplaySettings* owner, CPicture* target, int left, int top,
                         int width, int height, int threshold, int range, int level);
  static int FilterTypeII(const CDisplaySettings* owner, plat::DC* target, int left, int top,
                          int width, int height, int threshold, int range, int level);
  static int FilterTypeII(const CDisplaySettings* owner, CPicture* target, int left, int top,
                          int width, int height, int threshold, int range, int level);

  // The filters one pixel read and write at a time through the target: the
  // definition the forms above (which work on memory where they can) are
  // tested against. typeI: TYPE I (square blocks), else TYPE II (rows).
  static int FilterReference(bool typeI, const CDisplaySettings* owner, plat::DC* target, int left,
                             int top, int width, int height, int threshold, int range, int level);
  static int FilterReference(bool typeI, const CDisplaySettings* owner, CPicture* target,
                             int left, int top, int width, int height, int threshold, int range,
                             int level);

  // Recompute pixel (x, y) from a square block or a run of its row.
  static void AverageBlock(int range, const CDisplaySettings* owner, plat::DC* target, int x, int y,
                           int width, int height, int level);
  static void AverageBlock(int range, const CDisplaySettings* owner, CPicture* target, int x,
                           int y, int width, int height, int level);
  static void AverageRow(int range, const CDisplaySettings* owner, plat::DC* target, int x, int y,
                         int width, int height, int level);
  static void AverageRow(int range, const CDisplaySettings* owner, CPicture* target, int x, int y,
                         int width, int height, int level);
};
