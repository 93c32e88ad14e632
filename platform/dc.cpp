#include "platform/dc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp932.h"
#include "platform/text_layout.h"

namespace plat {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
std::int64_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  // A zero divisor can occur: SetViewportExt may round an extent down to 0, and DPtoLP divides by
  // it.
  if (c == 0) return 0;
  const std::int64_t num = a * b;
  const bool negative = (num < 0) != (c < 0);
  // Adding half the divisor to the magnitude rounds the half up, and the sign goes back on
  // afterwards: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
  const std::int64_t q = (std::llabs(num) + std::llabs(c) / 2) / std::llabs(c);
  return negative ? -q : q;
}

// The limit is just under 2^30, so the difference of two clamped coordinates still fits in an int.
int ClampInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
}

RECT Normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// The top byte of a COLORREF is dropped, then red and blue trade places: 0x0000FF, red as a
// COLORREF, becomes the pixel 0xFF0000.
Pixel ToPixel(COLORREF c) { return SwapRedBlue(c & 0xFFFFFFu); }

// Per thread, as fonts are.
const Font& DefaultFont() {
  thread_local const Font font = [] {
    Font f;
    f.CreateFontIndirect(LOGFONT{.lfHeight = -kDefaultCharHeight, .lfCharSet = DEFAULT_CHARSET});
    return f;
  }();
  return font;
}

}  // namespace

DC::DC() = default;
DC::~DC() = default;

// The DC only borrows the bitmap, so the caller must keep it alive while it is selected.
Bitmap* DC::SelectBitmap(Bitmap* bitmap) {
  Bitmap* old = bitmap_;
  bitmap_ = bitmap;
  ClipChanged();
  return old;
}

void DC::MappingChanged() {
  // True when mapping changes nothing: no origins, and equal extents whatever their size, since
  // 100 over 100 is also a scale of one.
  identity_ = windowOrg_ == POINT{} && viewportOrg_ == POINT{} &&
              windowExt_ == viewportExt_;
}

// The bounds stand in for a bitmap's size, and count only while no bitmap is selected.
void DC::SelectSink(RasterSink* sink, const RECT& bounds) {
  sink_ = sink;
  sinkBounds_ = sink ? bounds : RECT{};
  ClipChanged();
}

void DC::ClipChanged() {
  RECT bounds;
  if (bitmap_) {
    bounds = bitmap_->bounds();
  } else if (sink_) {
    bounds = sinkBounds_;
  } else {
    // With no target the clip is empty. FillDevice relies on this: it uses sink_ untested once a
    // clipped rectangle is not empty.
    deviceClip_ = RECT{};
    return;
  }
  deviceClip_ = hasClip_ ? bounds.Intersect(clip_) : bounds;
}

Font DC::SelectFont(const Font& font) {
  Font old = font_;
  font_ = font;
  return old;
}

Pen DC::SelectPen(const Pen& pen) {
  Pen old = pen_;
  pen_ = pen;
  return old;
}

Brush DC::SelectBrush(const Brush& brush) {
  Brush old = brush_;
  brush_ = brush;
  return old;
}

COLORREF DC::SetTextColor(COLORREF c) {
  // After the swap the parameter holds the previous colour, which is what the caller gets back.
  std::swap(textColor_, c);
  return c;
}

COLORREF DC::SetBkColor(COLORREF c) {
  std::swap(bkColor_, c);
  return c;
}

int DC::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  std::swap(bkMode_, mode);
  return mode;
}

int DC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return ScreenDpiY();
    default:
      return 0;
  }
}

int DC::SetMapMode(int mode) {
  if (mode != MM_TEXT && mode != MM_ISOTROPIC) return 0;
  std::swap(mapMode_, mode);
  // Text mode is one unit per pixel, so the extents are reset; the origins stay as they were.
  if (mapMode_ == MM_TEXT) {
    windowExt_ = {1, 1};
    viewportExt_ = {1, 1};
  }
  MappingChanged();
  return mode;
}

POINT DC::SetWindowOrg(int x, int y) {
  POINT old = windowOrg_;
  windowOrg_ = {x, y};
  MappingChanged();
  return old;
}

SIZE DC::SetWindowExt(int cx, int cy) {
  SIZE old = windowExt_;
  // Text mode keeps its extents fixed. A zero is refused because the extents are divisors in the
  // mapping.
  if (mapMode_ == MM_TEXT || cx == 0 || cy == 0) return old;
  windowExt_ = {cx, cy};
  MappingChanged();
  return old;
}

POINT DC::SetViewportOrg(int x, int y) {
  POINT old = viewportOrg_;
  viewportOrg_ = {x, y};
  MappingChanged();
  return old;
}

// The window extent must be set first: the adjustment reads it here, and a later SetWindowExt does
// not repeat it.
SIZE DC::SetViewportExt(int cx, int cy) {
  SIZE old = viewportExt_;
  if (mapMode_ == MM_TEXT || cx == 0 || cy == 0) return old;
  // Isotropic: one unit is as long in x as in y, so the axis with the larger
  // scale is brought down to the other's.
  std::int64_t vx = cx, vy = cy;
  const std::int64_t wx = std::llabs(windowExt_.cx), wy = std::llabs(windowExt_.cy);
  // Compares |vx| / wx with |vy| / wy by cross-multiplying, so nothing is lost to division. With a
  // 100 x 100 window, a request for 200 x 100 ends as 100 x 100; each axis keeps its own sign, and
  // so its direction.
  if (std::llabs(vx) * wy > std::llabs(vy) * wx) {
    vx = (vx < 0 ? -1 : 1) * MulDivRound(std::llabs(vy), wx, wy);
  } else if (std::llabs(vx) * wy < std::llabs(vy) * wx) {
    vy = (vy < 0 ? -1 : 1) * MulDivRound(std::llabs(vx), wy, wx);
  }
  viewportExt_ = {ClampInt(vx), ClampInt(vy)};
  MappingChanged();
  return old;
}

POINT DC::MapToDevice(int x, int y) const {
  // The origin is subtracted in 64 bits before scaling. With window origin 10 and extent 100,
  // viewport origin 5 and extent 50, x = 30 maps to 20 * 50 / 100 + 5 = 15.
  return POINT{
      ClampInt(MulDivRound(std::int64_t{x} - windowOrg_.x, viewportExt_.cx, windowExt_.cx) +
               viewportOrg_.x),
      ClampInt(MulDivRound(std::int64_t{y} - windowOrg_.y, viewportExt_.cy, windowExt_.cy) +
               viewportOrg_.y)};
}

// Both corners are mapped as points, so rectangles sharing a logical edge share the device edge
// too. Extents of opposite sign or negative sizes can swap the corners, hence the normalizing.
RECT DC::ToDevice(const RECT& r) const {
  const POINT a = ToDevice(r.left, r.top);
  const POINT b = ToDevice(r.right, r.bottom);
  return Normalized(RECT{a.x, a.y, b.x, b.y});
}

void DC::LPtoDP(POINT* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = ToDevice(points[i].x, points[i].y);
}

// The inverse of LPtoDP up to rounding: where several logical points fall on one pixel, the
// original point cannot be recovered.
void DC::DPtoLP(POINT* points, int count) const {
  for (int i = 0; i < count; ++i) {
    POINT& p = points[i];
    p = POINT{ClampInt(MulDivRound(std::int64_t{p.x} - viewportOrg_.x, windowExt_.cx,
                                   viewportExt_.cx) + windowOrg_.x),
              ClampInt(MulDivRound(std::int64_t{p.y} - viewportOrg_.y, windowExt_.cy,
                                   viewportExt_.cy) + windowOrg_.y)};
  }
}

// The rectangle is taken in device pixels and is not mapped. Null removes the clip, while an empty
// rectangle stays in force and blocks all drawing; the return value describes the rectangle alone,
// not its overlap with the target.
int DC::SelectClipRgn(const RECT* region) {
  if (!region) {
    hasClip_ = false;
    clip_ = RECT{};
    ClipChanged();
    return SIMPLEREGION;
  }
  hasClip_ = true;
  clip_ = Normalized(*region);
  ClipChanged();
  return clip_.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

int DC::GetClipBox(RECT* rect) const {
  const RECT box = DeviceClip();
  POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
  DPtoLP(corners, 2);
  *rect = Normalized(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
  return box.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

COLORREF DC::GetPixel(int x, int y) const {
  const POINT p = ToDevice(x, y);
  // A sink cannot be read back, so without a bitmap there is no colour to return.
  if (!bitmap_ || !DeviceClip().Contains(p.x, p.y)) return CLR_INVALID;
  return SwapRedBlue(bitmap_->row(p.y)[p.x]);
}

bool DC::SetPixelV(int x, int y, COLORREF c) {
  const POINT p = ToDevice(x, y);
  if (!bitmap_ || !DeviceClip().Contains(p.x, p.y)) return false;
  bitmap_->row(p.y)[p.x] = ToPixel(c);
  MarkChanged(RECT{p.x, p.y, p.x + 1, p.y + 1});
  return true;
}

void DC::SetPixelsV(int x, int y, const COLORREF* colours, int count) {
  if (!identity_) {
    for (int i = 0; i < count; ++i) SetPixelV(static_cast<int>(std::int64_t{x} + i), y, colours[i]);
    return;
  }
  const RECT& clip = DeviceClip();
  if (!bitmap_ || count <= 0 || y < clip.top || y >= clip.bottom) return;
  const std::int64_t from = std::max<std::int64_t>(x, clip.left);
  const std::int64_t to = std::min<std::int64_t>(std::int64_t{x} + count, clip.right);
  if (from >= to) return;
  Pixel* row = bitmap_->row(y);
  for (std::int64_t i = from; i < to; ++i) row[i] = ToPixel(colours[i - x]);
  MarkChanged(RECT{static_cast<int>(from), y, static_cast<int>(to), y + 1});
}

void DC::FillDevice(const RECT& rect, COLORREF c) {
  const RECT r = rect.Intersect(DeviceClip());
  if (r.IsEmpty()) return;
  const Pixel px = ToPixel(c);
  if (!bitmap_) {
    sink_->FillRect(r, px);
    return;
  }
  for (int y = r.top; y < r.bottom; ++y)
    FillPixels(bitmap_->row(y) + r.left, static_cast<std::size_t>(r.right - r.left), px);
  MarkChanged(r);
}

void DC::FillSolidRect(const RECT& rect, COLORREF c) {
  // The background colour stays changed after the fill, so opaque text drawn later uses it too.
  bkColor_ = c;
  FillDevice(ToDevice(rect), c);
}

void DC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  FillSolidRect(RECT{x, y, x + cx, y + cy}, c);
}

bool DC::FillRect(const RECT& rect, const Brush& brush) {
  FillDevice(ToDevice(rect), brush.color);
  return true;
}

void DC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
  const int x = rect.left, y = rect.top, cx = rect.Width(), cy = rect.Height();
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  // The negative sizes reach back inside the rectangle, and ToDevice puts their corners in order.
  // For a 10 x 5 rectangle at 0, 0 this fills column 9 and the next call row 4, so the top-right
  // and bottom-left corners get the bottomRight colour.
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

// Copies without scaling: the size comes from the destination's mapping, and the source's mapping
// only places the starting corner.
bool DC::BitBlt(int x, int y, int width, int height, const DC* src, int sx, int sy,
                std::uint32_t rop) {
  if (!src || rop != SRCCOPY || !bitmap_ || !src->bitmap_) return false;
  const RECT dst = ToDevice(RECT{x, y, x + width, y + height});
  const POINT s = src->ToDevice(sx, sy);
  // Destination pixel (X, Y) takes source pixel (s.x + X - dst.left,
  // s.y + Y - dst.top): the part of the source that exists, in destination
  // coordinates.
  const RECT srcClip = src->DeviceClip();
  // If dst.left is 10 and s.x is -3, a source clip starting at 0 gives 13: the first three columns
  // have no source and are left alone.
  const RECT available{dst.left + (srcClip.left - s.x), dst.top + (srcClip.top - s.y),
                       dst.left + (srcClip.right - s.x), dst.top + (srcClip.bottom - s.y)};
  const RECT r = dst.Intersect(DeviceClip()).Intersect(available);
  if (r.IsEmpty()) return true;
  const int w = r.Width();
  for (int row = r.top; row < r.bottom; ++row) {
    const Pixel* from = src->bitmap_->row(s.y + (row - dst.top)) + s.x + (r.left - dst.left);
    std::memmove(bitmap_->row(row) + r.left, from, static_cast<std::size_t>(w) * sizeof(Pixel));
  }
  MarkChanged(r);
  return true;
}

bool DC::StretchBlt(int x, int y, int width, int height, const DC* src, int sx, int sy, int sw,
                    int sh, std::uint32_t rop) {
  if (!src || rop != SRCCOPY || !bitmap_ || !src->bitmap_) return false;
  // Device rectangles; a negative extent mirrors that axis.
  POINT d0 = ToDevice(x, y), d1 = ToDevice(x + width, y + height);
  POINT s0 = src->ToDevice(sx, sy), s1 = src->ToDevice(sx + sw, sy + sh);
  std::int64_t dw = d1.x - d0.x, dh = d1.y - d0.y, w = s1.x - s0.x, h = s1.y - s0.y;
  // An extent can also become zero through mapping; refusing it here protects the divisions by dw
  // and dh below.
  if (dw == 0 || dh == 0 || w == 0 || h == 0) return false;
  // An axis is mirrored only when exactly one side runs backwards; two negative extents cancel
  // out.
  const bool flipX = (dw < 0) != (w < 0), flipY = (dh < 0) != (h < 0);
  const int dl = std::min(d0.x, d1.x), dt = std::min(d0.y, d1.y);
  const int sl = std::min(s0.x, s1.x), st = std::min(s0.y, s1.y);
  dw = std::llabs(dw), dh = std::llabs(dh), w = std::llabs(w), h = std::llabs(h);
  const RECT r = RECT{dl, dt, ClampInt(dl + dw), ClampInt(dt + dh)}.Intersect(DeviceClip());
  const RECT srcClip = src->DeviceClip();
  for (int row = r.top; row < r.bottom; ++row) {
    // The source sample nearest the centre of this destination pixel.
    std::int64_t j = ((2 * std::int64_t{row - dt} + 1) * h) / (2 * dh);
    if (flipY) j = h - 1 - j;
    const int syRow = ClampInt(st + j);
    for (int col = r.left; col < r.right; ++col) {
      // Doubling everything keeps the pixel centre's half in integers. Stretching 2 pixels to 4
      // takes samples 0, 0, 1, 1; shrinking 4 to 2 takes samples 1 and 3.
      std::int64_t i = ((2 * std::int64_t{col - dl} + 1) * w) / (2 * dw);
      if (flipX) i = w - 1 - i;
      const int sxCol = ClampInt(sl + i);
      // A sample outside the source leaves the destination pixel as it was.
      if (!srcClip.Contains(sxCol, syRow)) continue;
      bitmap_->row(row)[col] = src->bitmap_->row(syRow)[sxCol];
    }
  }
  MarkChanged(r);
  return true;
}

POINT DC::MoveTo(int x, int y) {
  POINT old = position_;
  // Kept in logical units, so a mapping change before the next LineTo moves the starting point as
  // well.
  position_ = {x, y};
  return old;
}

bool DC::LineTo(int x, int y) {
  DrawLine(position_, POINT{x, y});
  position_ = {x, y};
  return true;
}

// Wide enough for a coordinate times an extent times 64.
__extension__ typedef __int128 Wide;

POINT DC::ToDevice64(POINT p) const {
  // Exactly (p - window origin) * viewport / window extent + viewport origin
  // in 1/64 pixel, rounded half away from zero, kept within +-2^24 pixels
  // (far outside any bitmap).
  auto fixed = [](std::int64_t v, std::int64_t org, std::int64_t vext, std::int64_t wext,
                  std::int64_t vorg) {
    // 64 bits would not do: a difference near 2^32 times an extent near 2^30 times 64 reaches
    // 2^68.
    const Wide num = static_cast<Wide>(v - org) * vext * 64;
    const Wide den = wext;
    const Wide mag = ((num < 0 ? -num : num) + (den < 0 ? -den : den) / 2) / (den < 0 ? -den : den);
    const Wide q = ((num < 0) != (den < 0)) ? -mag : mag;
    const Wide d = q + static_cast<Wide>(vorg) * 64;
    // The bound is 2^24 pixels times 64, which is 2^30 and fits in an int.
    return static_cast<int>(d < -1073741824 ? -1073741824 : d > 1073741824 ? 1073741824 : d);
  };
  return POINT{fixed(p.x, windowOrg_.x, viewportExt_.cx, windowExt_.cx, viewportOrg_.x),
               fixed(p.y, windowOrg_.y, viewportExt_.cy, windowExt_.cy, viewportOrg_.y)};
}

double DC::PenWidthPixels() const {
  // Only the x scale is used. A pen of width 0 stays 0 and so takes the one-pixel path in
  // DrawLine.
  return pen_.width * std::abs(static_cast<double>(viewportExt_.cx) / windowExt_.cx);
}

void DC::DrawLine(POINT from, POINT to) {
  if (!bitmap_ && !sink_) return;
  const double width = PenWidthPixels();
  if (width <= 1.0) {
    // A one-pixel line: every pixel from the start, the end excluded.
    const POINT a = ToDevice(from.x, from.y), b = ToDevice(to.x, to.y);
    const RECT clip = DeviceClip();
    const Pixel px = ToPixel(pen_.color);
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // The error term decides which axis steps. From 0, 0 to 3, 1 it starts at 3 - 1 = 2, and the
    // pixels drawn are 0, 0 then 1, 0 then 2, 1.
    int err = dx + dy;
    RECT touched;
    while (x != b.x || y != b.y) {
      // Clipping tests each pixel instead of shortening the line, so the visible part has the same
      // steps whatever the clip.
      if (clip.Contains(x, y)) {
        if (bitmap_) {
          bitmap_->row(y)[x] = px;
        } else {
          sink_->FillRect(RECT{x, y, x + 1, y + 1}, px);
        }
        touched = touched.Union(RECT{x, y, x + 1, y + 1});
      }
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x += sx; }
      if (e2 <= dx) { err += dx; y += sy; }
    }
    MarkChanged(touched);
    return;
  }
  const POINT path[2] = {ToDevice64(from), ToDevice64(to)};
  Stroke(path, 2, PathKind::kPolyline, width);
}

void DC::Stroke(const POINT* path64, int count, PathKind kind, double width) {
  if (bitmap_) {
    StrokePath(*bitmap_, DeviceClip(), path64, count, kind, width, ToPixel(pen_.color));
  } else if (sink_) {
    StrokeMask mask;
    if (RasterizeStroke(DeviceClip(), path64, count, kind, width, mask))
      sink_->FillMask(mask, ToPixel(pen_.color));
  }
  // The stroke's own extent is not worked out here, so the whole clip is marked.
  MarkChanged(DeviceClip());
}

bool DC::PolyBezierTo(const POINT* points, int count) {
  // Each curve takes two control points and an end point, and starts where the previous one ended.
  // Six points make two curves, a path of seven points with the current position in front.
  if (!points || count <= 0 || count % 3 != 0) return false;
  if (!bitmap_ && !sink_) {
    position_ = points[count - 1];
    return true;
  }
  // Curves have no separate one-pixel path, so thinner pens are widened to one pixel.
  const double width = std::max(1.0, PenWidthPixels());
  std::vector<POINT> path;
  path.reserve(static_cast<std::size_t>(count) + 1);
  path.push_back(ToDevice64(position_));
  for (int i = 0; i < count; ++i) path.push_back(ToDevice64(points[i]));
  Stroke(path.data(), static_cast<int>(path.size()), PathKind::kCubics, width);
  position_ = points[count - 1];
  return true;
}

SIZE DC::GetTextExtent(std::string_view text) const {
  const FontInstance* f = (font_ ? font_ : DefaultFont()).instance();
  if (!f) return SIZE{};
  // The size is in the font's own pixels; the mapping is not applied to it.
  return SIZE{TextWidth(*f, text), f->metrics().tmHeight};
}

bool DC::GetTextMetrics(TEXTMETRIC* tm) const {
  const FontInstance* f = (font_ ? font_ : DefaultFont()).instance();
  if (!f || !tm) return false;
  *tm = f->metrics();
  return true;
}

void DC::DrawTextLine(std::string_view line, int x, int top, const RECT& clip) {
  const FontInstance* f = (font_ ? font_ : DefaultFont()).instance();
  if (!f) return;
  const int lineHeight = f->metrics().tmHeight;
  if (bkMode_ == OPAQUE) {
    FillDevice(RECT{x, top, x + TextWidth(*f, line), top + lineHeight}.Intersect(clip), bkColor_);
  }
  if (clip.IsEmpty()) return;
  const int baseline = top + f->metrics().tmAscent;
  const Pixel px = ToPixel(textColor_);
  RECT touched;
  ForEachCharacter(*f, line, x, clip.right, [&](char32_t c, std::int64_t pen, int rise) {
    // The clip from the pen on the baseline: a glyph too large to draw whole
    // is rendered only there.
    auto from = [](std::int64_t edge, std::int64_t origin) {
      return static_cast<int>(std::clamp<std::int64_t>(edge - origin, INT_MIN, INT_MAX));
    };
    const std::int64_t base = std::int64_t{baseline} - rise;
    const FontInstance::Glyph g = f->RenderWithin(
        c, RECT{from(clip.left, pen), from(clip.top, base), from(clip.right, pen), from(clip.bottom, base)});
    // Bilevel glyphs only: coverage is blended by the renderers above.
    if (!g.bits || g.format != GlyphRendering::Target::kMono) return;
    const std::int64_t gx = pen + g.left;
    const std::int64_t gyWide = base - g.top;
    if (gyWide <= INT_MIN / 2 || gyWide >= INT_MAX / 2) return;
    const int gy = static_cast<int>(gyWide);
    const int x0 = static_cast<int>(std::max<std::int64_t>(gx, clip.left));
    const int x1 = static_cast<int>(std::min<std::int64_t>(gx + g.width, clip.right));
    const int y0 = std::max(gy, clip.top), y1 = std::min(gy + g.rows, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* bits = g.bits + static_cast<std::ptrdiff_t>(y - gy) * g.pitch;
      Pixel* out = bitmap_->row(y);
      for (int xx = x0; xx < x1; ++xx) {
        const auto bit = static_cast<unsigned>(xx - gx);
        if (bits[bit >> 3] & (0x80u >> (bit & 7))) out[xx] = px;
      }
    }
    touched = touched.Union(RECT{x0, y0, x1, y1});
  });
  MarkChanged(touched);
}

int DC::DrawText(std::string_view text, const RECT& rect, unsigned format) {
  const FontInstance* f = (font_ ? font_ : DefaultFont()).instance();
  if (!f) return 0;
  const RECT box = ToDevice(rect);
  const RECT clip = box.Intersect(DeviceClip());
  // The lines are walked even without a bitmap, so the height returned does not depend on having
  // one.
  const int lines = ForEachTextLine(*f, text, box, format, clip.bottom,
                                    [&](std::string_view line, int left, int top) {
                                      if (bitmap_) DrawTextLine(line, left, top, clip);
                                    });
  return ClampInt(std::int64_t{lines} * f->metrics().tmHeight);
}

bool DC::TextOut(int x, int y, std::string_view text) {
  const POINT p = ToDevice(x, y);
  // The point is the top left of the line, not its baseline, and the text is drawn as a single
  // line.
  if (bitmap_) DrawTextLine(text, p.x, p.y, DeviceClip());
  return true;
}

bool Window::SetClientSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    backing_.reset();
    // Zero by zero is a valid way to give up the surface; other sizes without area drop it too but
    // report failure.
    return width == 0 && height == 0;
  }
  // The old bitmap is freed with its contents, so a ClientDC opened earlier would keep a pointer
  // to freed memory. Resize first, then open the DC.
  backing_ = Bitmap::Create(width, height);
  return backing_ != nullptr;
}

RECT Window::GetClientRect() const {
  return backing_ ? backing_->bounds() : RECT{};
}

ClientDC::ClientDC(Window* window) : window_(window) {
  // A null window, or one without a surface, leaves the clip empty, so drawing has no effect.
  if (window_) SelectBitmap(window_->backing());
}

ClientDC::~ClientDC() {
  // The window hears of the changes only here, once per DC, so it must outlive the DC.
  if (window_) window_->Invalidate(damage());
}

}  // namespace plat
