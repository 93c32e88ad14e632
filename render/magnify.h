// Pixels magnified by a whole factor, each source pixel a square of
// zoom x zoom target pixels (nearest neighbour), with a grid between the
// squares from kGridZoom on; and the pictures of how two images differ.
//
// Magnification is given in the target's coordinates: source pixel (u, v)
// covers target pixels originX + u x zoom .. originX + (u + 1) x zoom - 1
// (and likewise down). A square's first column and first row are its grid
// line (GridPixel of its colour) when zoom >= kGridZoom. Target pixels
// whose source pixel lies outside the source's `from` rectangle show
// `outside`.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bitmap.h"
#include "platform/types.h"

// The zoom levels of every magnified view: 1 to 16 times.
inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 16;
// From this level on a grid parts the pixels.
inline constexpr int kGridZoom = 6;

// A grid line over a pixel: a quarter of the way to mid-grey
// (plat::BlendColor toward 0x7F7F7F by 64), seen on white and on black.
constexpr plat::Pixel GridPixel(plat::Pixel p) { return plat::BlendColor(p, 0x7F7F7Fu, 64); }

struct Magnification {
  int zoom = 1;                          // kMinZoom..kMaxZoom; other values are brought there
  std::int64_t originX = 0, originY = 0;  // where source pixel (0, 0) begins in the target
  plat::RECT from;                       // the source pixels shown; the rest is `outside`
  plat::Pixel outside = 0xFFFFFF;
};

// Fills `area` of `target` (clipped to it) with `source` magnified.
void Magnify(const plat::Bitmap& source, const Magnification& m, plat::Bitmap& target,
             const plat::RECT& area);
// The same, pixel by pixel from the definition: what Magnify is tested
// against.
void MagnifyReference(const plat::Bitmap& source, const Magnification& m, plat::Bitmap& target,
                      const plat::RECT& area);

// The largest of the three channel differences |a - b|, 0 to 255.
int LargestChannelDifference(plat::Pixel a, plat::Pixel b);

// The difference of two images as an image: each channel |a - b|, so that
// 0 is equal and the mean of every channel over a box is the mae of one
// against the other there. Where the images are grey (the same difference
// in each channel, as black text on white gives) each pixel is grey, its
// level the largest channel difference. The images' common part; null when
// it is empty or cannot be made.
std::unique_ptr<plat::Bitmap> DifferenceImage(const plat::Bitmap& a, const plat::Bitmap& b);

// A pixel of the heat map of a rendering against a reference: white where
// they are equal; toward red (kTooDark) where the rendering is darker (the
// sum of its channels lower), toward blue (kTooLight) where it is lighter,
// by three times the largest channel difference d, so that small errors
// show (a = min(255, 3 d): the whole colour from a third of the range on):
// each channel (255 x (255 - a) + colour x a + 127) / 255.
inline constexpr plat::Pixel kTooDark = 0xD01010;   // 0x00RRGGBB
inline constexpr plat::Pixel kTooLight = 0x1040E0;
plat::Pixel HeatPixel(plat::Pixel rendering, plat::Pixel reference);
// The heat map of `area` of a rendering against a reference (both at
// least as large as it), into `target` at (x, y).
void HeatMap(const plat::Bitmap& rendering, const plat::Bitmap& reference, const plat::RECT& area,
             plat::Bitmap& target, int x, int y);

// What share of the way from the background to the text colour a pixel
// lies, 0 to 255, on the channel where the two differ most (rounded to
// the nearest, held within 0..255); 0 when they are the same colour.
int CoverageOf(plat::Pixel pixel, plat::Pixel back, plat::Pixel text);
