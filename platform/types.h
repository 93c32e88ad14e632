// Basic value types of the platform layer: colours, points, sizes, rectangles
// and the named constants the drawing code passes around.
#pragma once

#include <algorithm>
#include <cstdint>

namespace plat {

// A colour as the drawing operations take it: 0x00BBGGRR, red in the low byte.
// Surface memory holds pixels the other way round (0x00RRGGBB); convert with
// SwapRedBlue wherever a COLORREF is written into, or read from, raw pixels.
using COLORREF = std::uint32_t;

// A pixel in surface memory: 0x00RRGGBB (bytes blue, green, red, 0 in memory).
using Pixel = std::uint32_t;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFFu; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFFu; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFFu; }

// Exchanges the red and blue bytes: COLORREF <-> surface pixel.
constexpr std::uint32_t SwapRedBlue(std::uint32_t v) {
  return ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16) | (v & 0xFF00u);
}

// Moves from `from` toward `to` by alpha / 256: from + (to - from) * alpha
// / 256 on red and blue together and on green, in 32-bit unsigned
// arithmetic. Works in either byte order as long as both colours share it.
constexpr std::uint32_t BlendColor(std::uint32_t from, std::uint32_t to, std::uint32_t alpha) {
  if (alpha == 0) return from;
  const std::uint32_t rb =
      ((((to & 0xFF00FFu) - (from & 0xFF00FFu)) * alpha >> 8) + (from & 0xFF00FFu)) & 0xFF00FFu;
  const std::uint32_t g =
      ((((to & 0xFF00u) - (from & 0xFF00u)) * alpha >> 8) + (from & 0xFF00u)) & 0xFF00u;
  return rb | g;
}

// What a pixel read answers outside the bitmap or the clip region.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct POINT {
  int x = 0;
  int y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom are exclusive.
struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  constexpr void Deflate(int d) {
    left += d;
    top += d;
    right -= d;
    bottom -= d;
  }
  constexpr RECT Intersect(const RECT& o) const {
    RECT r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    if (r.IsEmpty()) return RECT{};
    return r;
  }
  constexpr RECT Union(const RECT& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return RECT{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
  }
  friend bool operator==(const RECT&, const RECT&) = default;
};

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text formats of DrawText.
constexpr unsigned DT_TOP = 0x00;
constexpr unsigned DT_LEFT = 0x00;
constexpr unsigned DT_CENTER = 0x01;
constexpr unsigned DT_VCENTER = 0x04;
constexpr unsigned DT_SINGLELINE = 0x20;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;

// Raster operation of BitBlt and StretchBlt (the only one there is here).
constexpr std::uint32_t SRCCOPY = 0x00CC0020u;

// Device capability indices.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Clip region results.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// Pen styles.
constexpr int PS_SOLID = 0;

}  // namespace plat
