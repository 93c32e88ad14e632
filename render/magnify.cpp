#include "render/magnify.h"

#include <algorithm>

namespace {

// floor(a / b), b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

int Channel(plat::Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

}  // namespace

void Magnify(const plat::Bitmap& source, const Magnification& m, plat::Bitmap& target,
             const plat::RECT& area) {
  const plat::RECT a = area.Intersect(target.bounds());
  if (a.IsEmpty()) return;
  const std::int64_t zoom = std::clamp(m.zoom, kMinZoom, kMaxZoom);
  const bool grid = zoom >= kGridZoom;
  const plat::RECT from = m.from.Intersect(source.bounds());
  for (int y = a.top; y < a.bottom; ++y) {
    plat::Pixel* out = target.row(y);
    const std::int64_t dy = y - m.originY;
    const std::int64_t v = FloorDiv(dy, zoom);
    const bool gridRow = grid && dy - v * zoom == 0;
    const bool rowInside = v >= from.top && v < from.bottom;
    const plat::Pixel* in = rowInside ? source.row(static_cast<int>(v)) : nullptr;
    // Runs of one source pixel at a time.
    int x = a.left;
    while (x < a.right) {
      const std::int64_t dx = x - m.originX;
      const std::int64_t u = FloorDiv(dx, zoom);
      const std::int64_t runEnd = std::min<std::int64_t>(a.right, m.originX + (u + 1) * zoom);
      const bool inside = rowInside && u >= from.left && u < from.right;
      const plat::Pixel p = inside ? in[u] : m.outside;
      const plat::Pixel line = GridPixel(p);
      const bool firstColumn = dx - u * zoom == 0;
      if (gridRow) {
        std::fill(out + x, out + runEnd, line);
      } else {
        int begin = x;
        if (grid && firstColumn) out[begin++] = line;
        std::fill(out + begin, out + runEnd, p);
      }
      x = static_cast<int>(runEnd);
    }
  }
}

void MagnifyReference(const plat::Bitmap& source, const Magnification& m, plat::Bitmap& target,
                      const plat::RECT& area) {
  const plat::RECT a = area.Intersect(target.bounds());
  const std::int64_t zoom = std::clamp(m.zoom, kMinZoom, kMaxZoom);
  const plat::RECT from = m.from.Intersect(source.bounds());
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      const std::int64_t u = FloorDiv(x - m.originX, zoom), v = FloorDiv(y - m.originY, zoom);
      const bool inside = u >= from.left && u < from.right && v >= from.top && v < from.bottom;
      plat::Pixel p = inside ? source.row(static_cast<int>(v))[u] : m.outside;
      const bool line = (x - m.originX) % zoom == 0 || (y - m.originY) % zoom == 0;
      if (zoom >= kGridZoom && line) p = GridPixel(p);
      target.row(y)[x] = p;
    }
}

int LargestChannelDifference(plat::Pixel a, plat::Pixel b) {
  int largest = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    largest = std::max(largest, std::abs(Channel(a, shift) - Channel(b, shift)));
  return largest;
}

std::unique_ptr<plat::Bitmap> DifferenceImage(const plat::Bitmap& a, const plat::Bitmap& b) {
  const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  auto out = plat::Bitmap::Create(w, h);
  if (!out) return out;
  for (int y = 0; y < h; ++y) {
    const plat::Pixel* pa = a.row(y);
    const plat::Pixel* pb = b.row(y);
    plat::Pixel* o = out->row(y);
    for (int x = 0; x < w; ++x) {
      plat::Pixel d = 0;
      for (int shift = 0; shift <= 16; shift += 8)
        d |= static_cast<plat::Pixel>(std::abs(Channel(pa[x], shift) - Channel(pb[x], shift)))
             << shift;
      o[x] = d;
    }
  }
  return out;
}

plat::Pixel HeatPixel(plat::Pixel rendering, plat::Pixel reference) {
  const int d = LargestChannelDifference(rendering, reference);
  if (d == 0) return 0xFFFFFF;
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    sum += Channel(rendering, shift) - Channel(reference, shift);
  const plat::Pixel colour = sum < 0 ? kTooDark : kTooLight;
  const int a = std::min(255, 3 * d);
  plat::Pixel out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = Channel(colour, shift);
    out |= static_cast<plat::Pixel>((255 * (255 - a) + c * a + 127) / 255) << shift;
  }
  return out;
}

void HeatMap(const plat::Bitmap& rendering, const plat::Bitmap& reference, const plat::RECT& area,
             plat::Bitmap& target, int x, int y) {
  const plat::RECT a = area.Intersect(rendering.bounds()).Intersect(reference.bounds());
  for (int row = a.top; row < a.bottom; ++row) {
    const int ty = y + row - area.top;
    if (ty < 0 || ty >= target.height()) continue;
    const plat::Pixel* r = rendering.row(row);
    const plat::Pixel* f = reference.row(row);
    plat::Pixel* t = target.row(ty);
    for (int col = a.left; col < a.right; ++col) {
      const int tx = x + col - area.left;
      if (tx >= 0 && tx < target.width()) t[tx] = HeatPixel(r[col], f[col]);
    }
  }
}

int CoverageOf(plat::Pixel pixel, plat::Pixel back, plat::Pixel text) {
  int best = 0, span = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int s = Channel(text, shift) - Channel(back, shift);
    if (std::abs(s) > std::abs(span)) span = s, best = shift;
  }
  if (span == 0) return 0;
  const int moved = Channel(pixel, best) - Channel(back, best);
  // 255 x moved / span, rounded half up where both have the same sign (the
  // quotient of two negatives is that of their magnitudes).
  return std::clamp((2 * 255 * moved + span) / (2 * span), 0, 255);
}
