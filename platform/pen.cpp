/*
 * Turns an open path into whole covered pixels. StrokePath limits the clip to the target, has
 * RasterizeStroke build a one-bit mask and writes the colour wherever a bit is set.
 * RasterizeStroke feeds the points, flipped into FreeType's upward y, to a stroker, exports the
 * stroke's border as an outline and scan-converts the part inside the clip. The stroker and the
 * outline live for one call and must be freed on each way out once made; the library object is
 * shared.
 */
#include "platform/pen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/bitmap.h"
#include "platform/freetype.h"

namespace plat {
namespace {

// Outline space has y growing upwards and pixel (x, y) covering [x, x + 1):
// a device pixel centre (x, y) is the outline point (x + 0.5, -(y + 0.5)).
FT_Vector ToOutline(POINT p64) {
  return FT_Vector{p64.x + 32, -(static_cast<FT_Pos>(p64.y) + 32)};
}

}  // namespace

bool RasterizeStroke(const RECT& clip, const POINT* points64, int count, PathKind kind,
                     double widthPixels, StrokeMask& mask) {
  // Cleared before any test can return, so that a mask used for an earlier stroke comes back empty
  // on failure.
  mask.rect = RECT{};
  mask.pitch = 0;
  mask.bits.clear();
  if (!points64 || count < 2 || clip.IsEmpty()) return false;
  if (kind == PathKind::kCubics && (count - 1) % 3 != 0) return false;
  // A path that never leaves its first point covers nothing, as a one-pixel
  // line of length 0 does (FreeType's stroker cannot end such a path).
  if (std::all_of(points64 + 1, points64 + count, [&](const POINT& p) { return p == points64[0]; }))
    return false;
  FT_Library library = SharedFreeTypeLibrary();
  FT_Stroker stroker = nullptr;
  if (!library || FT_Stroker_New(library, &stroker) != 0) return false;
  // Half the width in 1/64 pixel: width 3 gives 96, a radius of 1.5 pixels. Width 0 is raised to
  // the smallest radius, 1.
  const auto radius = static_cast<FT_Fixed>(std::lround(widthPixels * 32.0));
  FT_Stroker_Set(stroker, std::max<FT_Fixed>(radius, 1), FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);

  FT_Vector start = ToOutline(points64[0]);
  // The 1 marks the path as open, so both ends get a round cap.
  FT_Stroker_BeginSubPath(stroker, &start, 1);
  if (kind == PathKind::kPolyline) {
    for (int i = 1; i < count; ++i) {
      FT_Vector to = ToOutline(points64[i]);
      FT_Stroker_LineTo(stroker, &to);
    }
  } else {
    for (int i = 1; i + 2 < count; i += 3) {
      FT_Vector c1 = ToOutline(points64[i]), c2 = ToOutline(points64[i + 1]),
                to = ToOutline(points64[i + 2]);
      FT_Stroker_CubicTo(stroker, &c1, &c2, &to);
    }
  }
  FT_Stroker_EndSubPath(stroker);

  FT_UInt numPoints = 0, numContours = 0;
  FT_Stroker_GetCounts(stroker, &numPoints, &numContours);
  FT_Outline outline{};
  if (numPoints == 0 ||
      FT_Outline_New(library, numPoints, static_cast<FT_Int>(numContours), &outline) != 0) {
    FT_Stroker_Done(stroker);
    return false;
  }
  // FT_Outline_New sets both counts to the full size, while FT_Stroker_Export appends after the
  // points already counted: without the reset it would write past the arrays.
  outline.n_points = 0;
  outline.n_contours = 0;
  FT_Stroker_Export(stroker, &outline);
  FT_Stroker_Done(stroker);

  // Rasterise only the part of the stroke's box that the clip lets through.
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  // Rounds outwards to whole pixels while flipping y: yMax -100 and yMin -200 give top 1 and
  // bottom 4. The clamp keeps the casts and the later width and height within int.
  const RECT strokeRect{static_cast<int>(std::clamp<FT_Pos>(box.xMin >> 6, -0x3FFFFFFF, 0x3FFFFFFF)),
                        static_cast<int>(std::clamp<FT_Pos>(-((box.yMax + 63) >> 6), -0x3FFFFFFF, 0x3FFFFFFF)),
                        static_cast<int>(std::clamp<FT_Pos>((box.xMax + 63) >> 6, -0x3FFFFFFF, 0x3FFFFFFF)),
                        static_cast<int>(std::clamp<FT_Pos>(-(box.yMin >> 6), -0x3FFFFFFF, 0x3FFFFFFF))};
  const RECT r = strokeRect.Intersect(clip);
  bool any = false;
  if (!r.IsEmpty()) {
    const int pitch = (r.Width() + 7) / 8;
    std::vector<std::uint8_t>& bits = mask.bits;
    // FreeType's monochrome raster only sets bits, so the buffer has to start at zero.
    bits.assign(static_cast<std::size_t>(pitch) * r.Height(), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(r.Height());
    bitmap.width = static_cast<unsigned>(r.Width());
    bitmap.pitch = pitch;
    bitmap.buffer = bits.data();
    bitmap.num_grays = 2;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    // The bitmap's lower-left corner is the origin of the outline.
    FT_Outline_Translate(&outline, -static_cast<FT_Pos>(r.left) * 64,
                         static_cast<FT_Pos>(r.bottom) * 64);
    if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) == 0) {
      mask.rect = r;
      mask.pitch = pitch;
      any = true;
    } else {
      bits.clear();
    }
  }
  FT_Outline_Done(library, &outline);
  return any;
}

void StrokePath(Bitmap& target, const RECT& clip, const POINT* points64, int count,
                PathKind kind, double widthPixels, Pixel colour) {
  StrokeMask mask;
  if (!RasterizeStroke(clip.Intersect(target.bounds()), points64, count, kind, widthPixels, mask))
    return;
  const RECT& r = mask.rect;
  for (int row = 0; row < r.Height(); ++row) {
    const std::uint8_t* src = mask.bits.data() + static_cast<std::ptrdiff_t>(row) * mask.pitch;
    Pixel* out = target.row(r.top + row) + r.left;
    for (int col = 0; col < r.Width(); ++col) {
      // Column 10 is bit 0x20 of byte 1.
      if (src[col >> 3] & (0x80u >> (col & 7))) out[col] = colour;
    }
  }
}

}  // namespace plat
