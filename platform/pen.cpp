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

// The calling thread's stroker and outline, kept from stroke to stroke: a
// stroke font's glyph is a handful of short strokes, and each made and
// freed a stroker and an outline of its own. FT_Stroker_Set rewinds the
// stroker; the outline grows when a stroke needs more room than it has.
class StrokeTools {
 public:
  StrokeTools() = default;
  StrokeTools(const StrokeTools&) = delete;
  StrokeTools& operator=(const StrokeTools&) = delete;
  ~StrokeTools() {
    if (stroker_) FT_Stroker_Done(stroker_);
    if (library_) FT_Outline_Done(library_, &outline_);
  }

  // A stroker of the library's; null when FreeType cannot make one.
  FT_Stroker Stroker(FT_Library library) {
    if (stroker_ && strokerLibrary_ != library) {
      FT_Stroker_Done(stroker_);
      stroker_ = nullptr;
    }
    if (!stroker_ && FT_Stroker_New(library, &stroker_) != 0) stroker_ = nullptr;
    strokerLibrary_ = library;
    return stroker_;
  }

  // An empty outline with room for `points` points and `contours`
  // contours, as FT_Outline_New makes it; null without memory for it.
  FT_Outline* Outline(FT_Library library, FT_UInt points, FT_UInt contours) {
    if (library_ != library || points > points_ || contours > contours_) {
      if (library_) FT_Outline_Done(library_, &outline_);
      library_ = nullptr;
      outline_ = FT_Outline{};
      if (FT_Outline_New(library, points, static_cast<FT_Int>(contours), &outline_) != 0) {
        outline_ = FT_Outline{};
        return nullptr;
      }
      library_ = library;
      points_ = points;
      contours_ = contours;
    }
    outline_.n_points = 0;
    outline_.n_contours = 0;
    return &outline_;
  }

 private:
  FT_Stroker stroker_ = nullptr;
  FT_Library strokerLibrary_ = nullptr;
  FT_Library library_ = nullptr;  // the outline's, when it has one
  FT_Outline outline_{};
  FT_UInt points_ = 0, contours_ = 0;
};

StrokeTools& ThreadStrokeTools() {
  thread_local StrokeTools tools;
  return tools;
}

}  // namespace

bool RasterizeStroke(const RECT& clip, const POINT* points64, int count, PathKind kind,
                     double widthPixels, StrokeMask& mask) {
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
  if (!library) return false;
  StrokeTools& tools = ThreadStrokeTools();
  FT_Stroker stroker = tools.Stroker(library);
  if (!stroker) return false;
  const auto radius = static_cast<FT_Fixed>(std::lround(widthPixels * 32.0));
  FT_Stroker_Set(stroker, std::max<FT_Fixed>(radius, 1), FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);

  FT_Vector start = ToOutline(points64[0]);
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
  FT_Outline* room = numPoints == 0 ? nullptr : tools.Outline(library, numPoints, numContours);
  if (!room) return false;
  FT_Outline& outline = *room;
  FT_Stroker_Export(stroker, &outline);

  // The stroke is rasterised over its whole box, in a frame of its own, and
  // then cut to the clip: the rasteriser's results near the edges of its
  // bitmap depend on where those edges are (a drop-out beyond an edge moves
  // onto it), so a stroke covers the same pixels whatever the clip. Only a
  // box too large for that (far beyond any glyph) is rasterised within the
  // clip alone.
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const RECT strokeRect{static_cast<int>(std::clamp<FT_Pos>(box.xMin >> 6, -0x3FFFFFFF, 0x3FFFFFFF)),
                        static_cast<int>(std::clamp<FT_Pos>(-((box.yMax + 63) >> 6), -0x3FFFFFFF, 0x3FFFFFFF)),
                        static_cast<int>(std::clamp<FT_Pos>((box.xMax + 63) >> 6, -0x3FFFFFFF, 0x3FFFFFFF)),
                        static_cast<int>(std::clamp<FT_Pos>(-(box.yMin >> 6), -0x3FFFFFFF, 0x3FFFFFFF))};
  const RECT r = strokeRect.Intersect(clip);
  const bool whole = std::int64_t{strokeRect.Width()} * strokeRect.Height() <= kMaxWholeStrokePixels;
  const RECT frame = whole ? strokeRect : r;
  bool any = false;
  if (!r.IsEmpty()) {
    const int pitch = (frame.Width() + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch) * frame.Height(), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(frame.Height());
    bitmap.width = static_cast<unsigned>(frame.Width());
    bitmap.pitch = pitch;
    bitmap.buffer = bits.data();
    bitmap.num_grays = 2;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    // The bitmap's lower-left corner is the origin of the outline.
    FT_Outline_Translate(&outline, -static_cast<FT_Pos>(frame.left) * 64,
                         static_cast<FT_Pos>(frame.bottom) * 64);
    if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) == 0) {
      if (frame == r) {
        mask.bits = std::move(bits);
        mask.pitch = pitch;
      } else {
        // Cut the clipped part out, realigned to its own left edge.
        mask.pitch = (r.Width() + 7) / 8;
        mask.bits.assign(static_cast<std::size_t>(mask.pitch) * r.Height(), 0);
        const int dx = r.left - frame.left;
        for (int row = 0; row < r.Height(); ++row) {
          const std::uint8_t* src = bits.data() + static_cast<std::size_t>(row + r.top - frame.top) * pitch;
          std::uint8_t* dst = mask.bits.data() + static_cast<std::size_t>(row) * mask.pitch;
          for (int col = 0; col < r.Width(); ++col) {
            const int s = col + dx;
            if (src[s >> 3] & (0x80u >> (s & 7))) dst[col >> 3] |= static_cast<std::uint8_t>(0x80u >> (col & 7));
          }
        }
      }
      mask.rect = r;
      any = true;
    }
  }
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
