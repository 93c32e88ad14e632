#include "render/antialias.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/gamma.h"
#include "platform/utf8.h"
#include "render/ink_blocks.h"

using plat::COLORREF;
using plat::Pixel;

namespace {

int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// ---------------------------------------------------------------------------
// TYPE III: reduction of factor x factor blocks of a large image.
//
// Coordinates: (x, y) and (ox, oy) are display pixels; i and j index blocks
// of the large image, whose samples are (sx, sy) = (i * factor .., j * factor ..).
// A row counter fills counts[k] with the ink samples of block (first + k, j).

// Surface form: blocks with no ink leave the pixel alone, partial blocks
// blend from the pixel already there. Only the blocks that land on the
// surface are counted.
template <class RowCounter>
int ReduceIntoSurface(CPicture* surface, int x, int y, std::int64_t cx, std::int64_t cy,
                      int factor, Pixel text, const plat::GammaCurve* curve, RowCounter&& countRow) {
  const std::int64_t f = factor;
  const std::int64_t rows = (cy + f - 1) / f, cols = (cx + f - 1) / f;
  const std::int64_t samples = f * f;
  std::vector<std::uint32_t> counts;
  std::vector<COLORREF> colours;
  for (std::int64_t j = 0; j < rows; ++j) {
    const std::int64_t yj = y + j;
    if (yj >= surface->Height()) return -1;  // reached the bottom
    if (yj < 0) continue;                     // above the surface: nothing lands
    const std::int64_t iBegin = std::max<std::int64_t>(0, -std::int64_t{x});
    const std::int64_t iEnd = std::min<std::int64_t>(cols, std::int64_t{surface->Width()} - x);
    if (iBegin >= iEnd) continue;
    counts.assign(static_cast<std::size_t>(iEnd - iBegin), 0);
    countRow(j, iBegin, counts);
    Pixel* row = surface->Row(static_cast<int>(yj));
    for (std::int64_t i = iBegin; i < iEnd; ++i) {
      const auto coverage = static_cast<int>(counts[static_cast<std::size_t>(i - iBegin)] * 100 / samples);
      Pixel& px = row[x + i];
      if (coverage == 0) continue;
      if (coverage == 100) {
        px = text;
      } else if (curve) {
        px = curve->Mix(px, text, static_cast<unsigned>(coverage * 255 / 100));
      } else {
        px = CAntialias::BlendPercent(coverage, px, text);
      }
    }
  }
  return static_cast<int>(cy / f);
}

// Device-context form: every block sets its pixel (a row of them at once), empty ones to the
// background, partial ones blended from the background.
template <class RowCounter>
int ReduceIntoDC(plat::DC* dc, int x, int y, int width, int height, std::int64_t cx,
                 std::int64_t cy, int factor, COLORREF back, COLORREF text,
                 const plat::GammaCurve* curve, RowCounter&& countRow) {
  const std::int64_t f = factor;
  const std::int64_t rows = (cy + f - 1) / f, cols = (cx + f - 1) / f;
  const std::int64_t samples = f * f;
  std::vector<std::uint32_t> counts;
  std::vector<COLORREF> colours;
  for (std::int64_t j = 0; j < rows; ++j) {
    const std::int64_t oy = y + j;
    // The first block column that is not left of the output decides: beyond
    // the width or above the top, the row is skipped; at or below the
    // height, the drawing ends. The limits are output coordinates.
    const std::int64_t iBegin = std::max<std::int64_t>(0, -std::int64_t{x});
    if (iBegin >= cols) continue;
    if (x + iBegin >= width || oy < 0) continue;
    if (oy >= height) return static_cast<int>(cy / f);
    const std::int64_t iEnd = std::min<std::int64_t>(cols, std::int64_t{width} - x);
    counts.assign(static_cast<std::size_t>(iEnd - iBegin), 0);
    countRow(j, iBegin, counts);
    colours.resize(counts.size());
    for (std::int64_t i = iBegin; i < iEnd; ++i) {
      const auto coverage = static_cast<int>(counts[static_cast<std::size_t>(i - iBegin)] * 100 / samples);
      COLORREF c;
      if (coverage == 0) {
        c = back;
      } else if (coverage == 100) {
        c = text;
      } else {
        const int alpha = coverage * 255 / 100;
        c = alpha >= 255 ? text
            : curve      ? curve->Mix(back, text, static_cast<unsigned>(alpha))
                         : CAntialias::BlendColor(back, text, static_cast<std::uint32_t>(alpha));
      }
      colours[static_cast<std::size_t>(i - iBegin)] = c;
    }
    dc->SetPixelsV(static_cast<int>(x + iBegin), static_cast<int>(oy), colours.data(),
                   static_cast<int>(iEnd - iBegin));
  }
  return static_cast<int>(cy / f);
}

// Counts ink in a plain large image: samples exactly 0 inside it.
auto ImageCounter(const CPicture& image, int factor) {
  return [&image, factor](std::int64_t j, std::int64_t first, std::vector<std::uint32_t>& counts) {
    const std::int64_t f = factor;
    const std::int64_t sy0 = j * f, sy1 = std::min<std::int64_t>(sy0 + f, image.Height());
    for (std::size_t k = 0; k < counts.size(); ++k) {
      const std::int64_t sx0 = (first + static_cast<std::int64_t>(k)) * f;
      const std::int64_t sx1 = std::min<std::int64_t>(sx0 + f, image.Width());
      std::uint32_t ink = 0;
      for (std::int64_t sy = sy0; sy < sy1; ++sy)
        for (std::int64_t sx = sx0; sx < sx1; ++sx)
          ink += image.Row(static_cast<int>(sy))[sx] == 0;
      counts[k] = ink;
    }
  };
}

const plat::GammaCurve* GammaOf(const CDisplaySettings* owner) {
  return plat::GammaCurve::For(owner ? owner->m_nGamma : plat::kLinearGamma);
}

auto InkCounter(CInkBlocks& ink) {
  return [&ink](std::int64_t j, std::int64_t first, std::vector<std::uint32_t>& counts) {
    ink.CountRow(j, first, counts);
  };
}

// Steps 1-3 of the surface form: the large font and the line's extent in it.
bool MakeLargeFont(const plat::Font* font, int factor, plat::Font& large) {
  plat::LOGFONT lf;
  if (font && font->GetLogFont(&lf)) {
    // Text beyond the largest size the platform rasterises would come out
    // smaller than asked: that large image cannot be made.
    if (std::llabs(std::int64_t{lf.lfHeight} * factor) > plat::kMaxCharHeight) return false;
    lf.lfHeight = ClampToInt(std::int64_t{lf.lfHeight} * factor);
    return large.CreateFontIndirect(lf, font->Style(), font->rendering());
  } else {
    lf = plat::LOGFONT{};
    lf.lfHeight = ClampToInt(std::int64_t{CAntialias::PointToPixelHeight(14)} * factor);
    lf.lfCharSet = plat::DEFAULT_CHARSET;
    lf.SetFaceName("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E");  // ＭＳ ゴシック
  }
  return large.CreateFontIndirect(lf, font ? font->Style() : plat::FaceStyle{});
}

plat::SIZE Measure(const plat::Font& font, std::string_view text) {
  plat::MemoryDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectFont(font);
  return dc.GetTextExtent(text);
}

// The surface form up to the reduction; `reduce` does the rest.
template <class Reduce>
int OversampleLine(const plat::Font* font, CPicture* surface, int x, int y, std::string_view line,
                   COLORREF colour, int factor, Reduce&& reduce) {
  if (!surface || factor < 1) return 0;
  plat::Font large;
  if (!MakeLargeFont(font, factor, large)) return 0;
  const plat::SIZE ext = Measure(large, line);
  if (factor == 1) {
    surface->DrawText(&large, x, y, line, colour);
    return ext.cy;
  }
  if (ext.cx <= 0 || ext.cy <= 0) return 0;  // no large image of that size
  return reduce(large, ext);
}

template <class Reduce>
int OversampleLineDC(const CDisplaySettings* owner, plat::DC* dc, int size, std::string_view face,
                     int factor, std::string_view line, Reduce&& reduce) {
  if (!dc || factor < 1) return 0;
  const int lines = (owner && owner->m_bMultiLine) ? plat::utf8::CountLines(line) : 1;
  plat::Font large;
  const std::int64_t tenths = std::int64_t{size} * factor;
  if (plat::PointFontCharHeight(tenths) > plat::kMaxCharHeight) return 0;  // beyond the platform's largest text
  if (!large.CreatePointFont(ClampToInt(tenths), face, owner ? owner->FontStyle() : plat::FaceStyle{},
                             owner ? owner->TextRendering() : plat::GlyphRendering{}))
    return 0;
  const plat::SIZE ext = Measure(large, line);
  if (ext.cx <= 0 || ext.cy <= 0) return 0;
  return reduce(large, ext, std::int64_t{ext.cy} * lines);
}

// ---------------------------------------------------------------------------
// TYPE I and II: edge scan and averages, written once over a target that
// reads and writes COLORREF pixels.

struct DCTarget {
  plat::DC* dc;
  COLORREF Read(int x, int y) const { return dc->GetPixel(x, y); }
  void Write(int x, int y, COLORREF c) const { dc->SetPixelV(x, y, c); }
};

struct SurfaceTarget {
  CPicture* pic;
  COLORREF Read(int x, int y) const {
    Pixel p;
    return pic->GetPixel(x, y, p) ? SwapRedBlue(p) : 0xFFFFFFFFu;
  }
  void Write(int x, int y, COLORREF c) const { pic->SetPixel(x, y, SwapRedBlue(c)); }
};

// The average of the samples, rounded up, blended toward the background by
// the level, written at (x, y).
template <class Target>
void Average(const Target& t, bool block, int range, const CDisplaySettings* owner, int x, int y,
             int width, int height, int level) {
  int from, to;
  switch (range) {
    case 0: from = 0, to = 1; break;   // 2x2: x .. x+1
    case 1: from = -1, to = 1; break;  // 3x3: x-1 .. x+1
    case 2: from = -2, to = 2; break;  // 5x5: x-2 .. x+2
    default: return;
  }
  const plat::GammaCurve* curve = plat::GammaCurve::For(owner ? owner->m_nGamma : plat::kLinearGamma);
  unsigned sumR = 0, sumG = 0, sumB = 0, n = 0;
  COLORREF samples[25];
  const int rowFrom = block ? from : 0, rowTo = block ? to : 0;
  for (int dy = rowFrom; dy <= rowTo; ++dy) {
    const std::int64_t r = std::int64_t{y} + dy;
    if (r < 0 || r >= height) continue;  // absolute row against the height
    for (int dx = from; dx <= to; ++dx) {
      const std::int64_t c = std::int64_t{x} + dx;
      if (c < 0 || c >= width) continue;  // absolute column against the width
      const COLORREF s = t.Read(static_cast<int>(c), static_cast<int>(r));
      samples[n] = s;
      sumR += plat::GetRValue(s);
      sumG += plat::GetGValue(s);
      sumB += plat::GetBValue(s);
      ++n;
    }
  }
  if (n == 0) return;
  auto up = [n](unsigned sum) { return std::min(sum / n + (sum % n ? 1u : 0u), 255u); };
  // In light at a gamma: the mean of the decoded samples, encoded.
  const COLORREF avg = curve ? curve->Mean(samples, static_cast<int>(n)) : plat::RGB(up(sumR), up(sumG), up(sumB));
  COLORREF result;
  const std::int64_t percent = std::int64_t{level} * 10;
  if (percent == 100) {
    result = avg;
  } else {
    const std::int64_t alpha = percent * 255 / 100;
    const COLORREF back = owner ? owner->m_clrBack : 0;
    if (alpha >= 255) {
      result = avg;
    } else if (alpha <= 0) {
      result = back;  // level 0, or a negative level from a file
    } else {
      result = curve ? curve->Mix(back, avg, static_cast<unsigned>(alpha))
                     : CAntialias::BlendColor(back, avg, static_cast<std::uint32_t>(alpha));
    }
  }
  t.Write(x, y, result);
}

inline unsigned PairBrightness(COLORREF a, COLORREF b) {
  const unsigned r = plat::GetRValue(a) + plat::GetRValue(b);
  const unsigned g = plat::GetGValue(a) + plat::GetGValue(b);
  const unsigned bl = plat::GetBValue(a) + plat::GetBValue(b);
  return r * r + g * g + bl * bl;
}

// One pixel of the filter. Neighbours row by row, left to right; the first
// bright enough pair sends the pixel to the average. Pixels already visited
// in this scan are read as the filter left them.
template <class Target>
void FilterPixel(const Target& t, bool block, const CDisplaySettings* owner, int left, int top,
                 int width, int height, int threshold, int range, int level, int i, int k) {
  const int px = left + k, py = top + i;
  for (int dy = -1; dy <= 1; ++dy) {
    if (i + dy < 0 || i + dy >= height) continue;
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx == 0 && dy == 0) || k + dx < 0 || k + dx >= width) continue;
      const COLORREF c1 = t.Read(px, py);
      const COLORREF c2 = t.Read(px + dx, py + dy);
      if (static_cast<std::int64_t>(PairBrightness(c1, c2)) > threshold) {
        Average(t, block, range, owner, px, py, width, height, level);
        return;
      }
    }
  }
}

// The plain filter: every pixel through the target's reads and writes.
template <class Target>
int Filter(const Target& t, bool block, const CDisplaySettings* owner, int left, int top,
           int width, int height, int threshold, int range, int level) {
  for (int i = 0; i < height; ++i)
    for (int k = 0; k < width; ++k)
      FilterPixel(t, block, owner, left, top, width, height, threshold, range, level, i, k);
  return height;
}

// ---------------------------------------------------------------------------
// The same filter on surface memory, with the same reads and writes in the
// same order. Pixels well inside the area (their neighbours and their whole
// average window readable, no window cut by the area's edges) take the fast
// way: the window's sum comes from per-column sums of the window's rows,
// kept up to date as pixels of the current row are written. All others go
// through FilterPixel on the same memory.

// Surface pixels seen the way the device context and the surface targets
// see them: reads outside `readable` answer 0xFFFFFFFF, writes outside
// `writable` are dropped.
struct MemoryView {
  Pixel* bits = nullptr;
  std::ptrdiff_t stride = 0;  // pixels a row
  plat::RECT readable, writable;
};

// Three channels in 16-bit lanes of one word (blue 0, green 16, red 32 in
// surface order): a window of up to 25 pixels sums without carries.
inline std::uint64_t Lanes(Pixel p) {
  return (p & 0xFFu) | (std::uint64_t{p & 0xFF00u} << 8) | (std::uint64_t{p & 0xFF0000u} << 16);
}

// The lanes of the rows a window spans, per column, and their sums. Rows
// below the current one are untouched until their turn, so a row's lanes
// are made once, when it first enters a window, and kept up to date while
// it is the current row; the current row's column sums follow its writes.
struct ColumnSums {
  int row = -1;      // the image row being filtered, -1 when not followed
  int first = 0;     // image column of sums[0]
  std::vector<std::uint64_t> sums;
  int slots = 1;                  // rows a window spans
  std::vector<std::uint64_t> lanes;  // slots rows of sums.size() columns
  std::vector<int> rowOf;         // the image row each slot holds, or -1

  std::uint64_t* Slot(int r) {
    return lanes.data() + static_cast<std::size_t>(((r % slots) + slots) % slots) * sums.size();
  }
  int& SlotRow(int r) { return rowOf[static_cast<std::size_t>(((r % slots) + slots) % slots)]; }
  // Pixel (x, row) becomes n.
  void Written(int x, Pixel n) {
    const std::size_t c = static_cast<std::size_t>(x - first);
    std::uint64_t& lane = Slot(row)[c];
    const std::uint64_t now = Lanes(n);
    sums[c] += now - lane;
    lane = now;
  }
};

struct MemTarget {
  const MemoryView& v;
  ColumnSums& cols;
  COLORREF Read(int x, int y) const {
    if (!v.readable.Contains(x, y)) return 0xFFFFFFFFu;
    return SwapRedBlue(v.bits[y * v.stride + x]);
  }
  void Write(int x, int y, COLORREF c) const {
    if (!v.writable.Contains(x, y)) return;
    const Pixel n = SwapRedBlue(c);
    if (y == cols.row && x >= cols.first && x < cols.first + static_cast<int>(cols.sums.size()))
      cols.Written(x, n);
    v.bits[y * v.stride + x] = n;
  }
};

template <bool kBlock, int kFrom, int kTo>
void FilterMemory(const MemoryView& v, const CDisplaySettings* owner, int left, int top, int width,
                  int height, int threshold, int range, int level) {
  constexpr int kRowFrom = kBlock ? kFrom : 0, kRowTo = kBlock ? kTo : 0;
  constexpr unsigned kCount = (kTo - kFrom + 1) * (kRowTo - kRowFrom + 1);
  const plat::RECT& rd = v.readable;
  // The fast pixels: (px, py) with every neighbour inside the area and
  // readable, a whole window inside [0, width) x [0, height) (absolute, as
  // the averages count) and readable, and a writable pixel.
  const int ix0 = std::max({left + 1, rd.left + 1, -kFrom, rd.left - kFrom, v.writable.left});
  const int ix1 = std::min({left + width - 1, rd.right - 1, width - kTo, rd.right - kTo, v.writable.right});
  const int iy0 = std::max({top + 1, rd.top + 1, -kRowFrom, rd.top - kRowFrom, v.writable.top});
  const int iy1 = std::min({top + height - 1, rd.bottom - 1, height - kRowTo, rd.bottom - kRowTo, v.writable.bottom});

  const std::int64_t percent = std::int64_t{level} * 10;
  const std::int64_t alpha = percent * 255 / 100;
  const Pixel back = SwapRedBlue(owner ? owner->m_clrBack : 0);
  const bool identity = percent == 100 || alpha >= 255;  // the average is written as it is
  auto finish = [&](Pixel avg) -> Pixel {
    if (percent == 100 || alpha >= 255) return avg;
    if (alpha <= 0) return back;
    return plat::BlendColor(back, avg, static_cast<std::uint32_t>(alpha));
  };
  auto bright = [threshold](Pixel a, Pixel b) {
    const unsigned r = ((a >> 16) & 0xFF) + ((b >> 16) & 0xFF);
    const unsigned g = ((a >> 8) & 0xFF) + ((b >> 8) & 0xFF);
    const unsigned bl = (a & 0xFF) + (b & 0xFF);
    return static_cast<std::int64_t>(r * r + g * g + bl * bl) > threshold;
  };

  ColumnSums cols;
  if (ix0 < ix1) {
    cols.first = ix0 + kFrom;
    cols.sums.resize(static_cast<std::size_t>(ix1 - ix0 + kTo - kFrom));
    cols.slots = kRowTo - kRowFrom + 1;
    cols.lanes.resize(cols.sums.size() * static_cast<std::size_t>(cols.slots));
    cols.rowOf.assign(static_cast<std::size_t>(cols.slots), -1);
  }
  const MemTarget t{v, cols};
  for (int i = 0; i < height; ++i) {
    const int py = top + i;
    const bool fastRow = py >= iy0 && py < iy1 && ix0 < ix1;
    if (fastRow) {
      cols.row = py;
      std::fill(cols.sums.begin(), cols.sums.end(), 0);
      for (int r = py + kRowFrom; r <= py + kRowTo; ++r) {
        std::uint64_t* lane = cols.Slot(r);
        if (cols.SlotRow(r) != r) {
          const Pixel* src = v.bits + r * v.stride + cols.first;
          for (std::size_t c = 0; c < cols.sums.size(); ++c) lane[c] = Lanes(src[c]);
          cols.SlotRow(r) = r;
        }
        for (std::size_t c = 0; c < cols.sums.size(); ++c) cols.sums[c] += lane[c];
      }
    } else {
      cols.row = -1;
      // This row changes without its lanes following.
      if (!cols.rowOf.empty() && cols.SlotRow(py) == py) cols.SlotRow(py) = -1;
    }
    for (int k = 0; k < width; ++k) {
      const int px = left + k;
      if (!fastRow || px < ix0 || px >= ix1) {
        FilterPixel(t, kBlock, owner, left, top, width, height, threshold, range, level, i, k);
        continue;
      }
      Pixel* p = v.bits + py * v.stride + px;
      const Pixel c1 = *p;
      const std::uint64_t* col = cols.sums.data() + (px + kFrom - cols.first);
      std::uint64_t sum = 0;
      for (int c = 0; c < kTo - kFrom + 1; ++c) sum += col[c];
      // A window whose sum is n times the pixel averages to the pixel: at
      // full level the pixel stays as it is, whatever the edge test says.
      if (identity && sum == kCount * Lanes(c1)) continue;
      const Pixel* above = p - v.stride;
      const Pixel* below = p + v.stride;
      if (!(bright(c1, above[-1]) || bright(c1, above[0]) || bright(c1, above[1]) || bright(c1, p[-1]) ||
            bright(c1, p[1]) || bright(c1, below[-1]) || bright(c1, below[0]) || bright(c1, below[1])))
        continue;
      // Rounded up: ceil(sum / n) of each lane.
      auto up = [](std::uint64_t lane) { return static_cast<Pixel>((lane + kCount - 1) / kCount); };
      const Pixel avg = up(sum & 0xFFFF) | up((sum >> 16) & 0xFFFF) << 8 | up((sum >> 32) & 0xFFFF) << 16;
      const Pixel n = finish(avg);
      cols.Written(px, n);
      *p = n;
    }
  }
}

// The filter on a memory view; false when the range has no window (the
// plain filter then changes nothing either).
bool FilterOnMemory(const MemoryView& v, bool block, const CDisplaySettings* owner, int left,
                    int top, int width, int height, int threshold, int range, int level) {
  if (owner && plat::GammaCurve::For(owner->m_nGamma)) {
    // Averages in light: every pixel the plain filter's way, on the memory.
    if (range < 0 || range > 2) return false;
    ColumnSums none;
    Filter(MemTarget{v, none}, block, owner, left, top, width, height, threshold, range, level);
    return true;
  }
  switch (range * 2 + (block ? 1 : 0)) {
    case 0: FilterMemory<false, 0, 1>(v, owner, left, top, width, height, threshold, range, level); return true;
    case 1: FilterMemory<true, 0, 1>(v, owner, left, top, width, height, threshold, range, level); return true;
    case 2: FilterMemory<false, -1, 1>(v, owner, left, top, width, height, threshold, range, level); return true;
    case 3: FilterMemory<true, -1, 1>(v, owner, left, top, width, height, threshold, range, level); return true;
    case 4: FilterMemory<false, -2, 2>(v, owner, left, top, width, height, threshold, range, level); return true;
    case 5: FilterMemory<true, -2, 2>(v, owner, left, top, width, height, threshold, range, level); return true;
    default: return false;
  }
}

// The filter through a device context: on its bitmap's memory when it maps
// logical to device pixels one to one, else call by call.
int FilterDC(plat::DC* dc, bool block, const CDisplaySettings* owner, int left, int top,
             int width, int height, int threshold, int range, int level) {
  plat::Bitmap* bm = dc->GetBitmap();
  if (!bm || !dc->IsIdentityMapping() || range < 0 || range > 2)
    return Filter(DCTarget{dc}, block, owner, left, top, width, height, threshold, range, level);
  const plat::RECT clip = dc->DeviceClipRect();
  const MemoryView v{bm->bits(), bm->width(), clip, clip};
  FilterOnMemory(v, block, owner, left, top, width, height, threshold, range, level);
  if (width > 0 && height > 0)
    dc->MarkChanged(plat::RECT{left, top, ClampToInt(std::int64_t{left} + width), ClampToInt(std::int64_t{top} + height)}.Intersect(clip));
  return height;
}

int FilterSurface(CPicture* pic, bool block, const CDisplaySettings* owner, int left, int top,
                  int width, int height, int threshold, int range, int level) {
  if (!pic->IsValid() || range < 0 || range > 2)
    return Filter(SurfaceTarget{pic}, block, owner, left, top, width, height, threshold, range, level);
  const plat::RECT bounds{0, 0, pic->Width(), pic->Height()};
  const MemoryView v{pic->Bits(), pic->Width(), bounds, pic->ClipRect().Intersect(bounds)};
  FilterOnMemory(v, block, owner, left, top, width, height, threshold, range, level);
  return height;
}

}  // namespace

std::uint32_t CAntialias::BlendColor(std::uint32_t from, std::uint32_t to, std::uint32_t alpha) {
  return plat::BlendColor(from, to, alpha);
}

std::uint32_t CAntialias::BlendPercent(int percent, std::uint32_t from, std::uint32_t to) {
  const std::int64_t t = std::int64_t{percent} * 255 / 100;
  if (t > 255) return to;
  if (t == 0) return from;
  return BlendColor(from, to, static_cast<std::uint32_t>(t));
}

int CAntialias::PointToPixelHeight(int points) {
  plat::MemoryDC screen;  // the desktop window's device context
  const std::int64_t dpi = screen.GetDeviceCaps(plat::LOGPIXELSY);
  const int p = ClampToInt(std::int64_t{points} * dpi / 72);
  plat::POINT pts[2] = {{0, p}, {0, 0}};
  screen.DPtoLP(pts, 2);
  const std::int64_t diff = std::int64_t{pts[0].y} - pts[1].y;
  return ClampToInt(-(diff < 0 ? -diff : diff));
}

int CAntialias::DrawOversampledLine(const plat::Font* font, CPicture* surface, int x, int y,
                                    std::string_view line, COLORREF colour, int factor, int gamma) {
  return OversampleLine(font, surface, x, y, line, colour, factor,
                        [&](const plat::Font& large, plat::SIZE ext) {
                          // Blocks right of the surface or below it are never counted.
                          const std::int64_t columns = std::int64_t{surface->Width()} - x;
                          const std::int64_t rows = std::int64_t{surface->Height()} - y;
                          CInkBlocks ink(*large.instance(), line, ext.cx, ext.cy, factor, columns, rows);
                          return ReduceIntoSurface(surface, x, y, ext.cx, ext.cy, factor,
                                                   SwapRedBlue(colour), plat::GammaCurve::For(gamma),
                                                   InkCounter(ink));
                        });
}

int CAntialias::DrawOversampledLineReference(const plat::Font* font, CPicture* surface, int x,
                                             int y, std::string_view line, COLORREF colour,
                                             int factor, int gamma) {
  return OversampleLine(font, surface, x, y, line, colour, factor,
                        [&](const plat::Font& large, plat::SIZE ext) {
                          CPicture image;
                          if (!image.Create(ext.cx, ext.cy)) return 0;
                          image.Fill(0xFFFFFF);
                          image.DrawText(&large, 0, 0, line, 0);
                          return ReduceIntoSurface(surface, x, y, ext.cx, ext.cy, factor,
                                                   SwapRedBlue(colour), plat::GammaCurve::For(gamma),
                                                   ImageCounter(image, factor));
                        });
}

int CAntialias::DrawOversampledText(CPicture* surface, int x, int y, std::string_view text,
                                    COLORREF colour, const plat::Font* font, int factor, int gamma) {
  if (!surface) return 0;
  const int limit = surface->Height();
  plat::MemoryDC dc;
  dc.CreateCompatibleDC(nullptr);
  if (font) dc.SelectFont(*font);
  const int ah = dc.GetTextExtent("a").cy;  // the line spacing

  std::size_t start = 0;
  std::int64_t total = 0, cy = y;
  for (std::size_t k; (k = text.find('\n', start)) != std::string_view::npos;) {
    const std::string_view line = text.substr(start, k - start);
    start = k + 1;
    if (cy >= limit) return ClampToInt(total);
    if (!line.empty() &&
        DrawOversampledLine(font, surface, x, ClampToInt(cy), line, colour, factor, gamma) == -1)
      return ClampToInt(total);
    total += ah;
    cy += ah;  // empty lines advance too
  }
  if (start < text.size() && y + total < limit) {
    const int h = DrawOversampledLine(font, surface, x, ClampToInt(y + total), text.substr(start),
                                      colour, factor, gamma);
    if (h != -1) total += h;
  }
  return ClampToInt(total);
}

int CAntialias::DrawOversampledLineDC(const CDisplaySettings* owner, plat::DC* dc, int size,
                                      std::string_view face, int factor, int x, int y, int width,
                                      int height, std::string_view line, COLORREF back,
                                      COLORREF text) {
  return OversampleLineDC(owner, dc, size, face, factor, line,
                          [&](const plat::Font& large, plat::SIZE ext, std::int64_t imageHeight) {
                            const std::int64_t columns = std::int64_t{width} - x;
                            const std::int64_t rows = std::int64_t{height} - y;
                            CInkBlocks ink(*large.instance(), line, ext.cx, imageHeight, factor,
                                           columns, rows);
                            return ReduceIntoDC(dc, x, y, width, height, ext.cx, ext.cy, factor,
                                                back, text, GammaOf(owner), InkCounter(ink));
                          });
}

int CAntialias::DrawOversampledLineDCReference(const CDisplaySettings* owner, plat::DC* dc,
                                               int size, std::string_view face, int factor, int x,
                                               int y, int width, int height, std::string_view line,
                                               COLORREF back, COLORREF text) {
  return OversampleLineDC(owner, dc, size, face, factor, line,
                          [&](const plat::Font& large, plat::SIZE ext, std::int64_t imageHeight) {
                            CPicture image;
                            if (imageHeight > INT_MAX || !image.Create(ext.cx, static_cast<int>(imageHeight)))
                              return 0;
                            image.Fill(0xFFFFFF);
                            image.DrawText(&large, 0, 0, line, 0);
                            return ReduceIntoDC(dc, x, y, width, height, ext.cx, ext.cy, factor,
                                                back, text, GammaOf(owner), ImageCounter(image, factor));
                          });
}

int CAntialias::FilterTypeI(const CDisplaySettings* owner, plat::DC* target, int left, int top,
                            int width, int height, int threshold, int range, int level) {
  if (!target) return 0;
  return FilterDC(target, true, owner, left, top, width, height, threshold, range, level);
}

int CAntialias::FilterTypeI(const CDisplaySettings* owner, CPicture* target, int left, int top,
                            int width, int height, int threshold, int range, int level) {
  if (!target) return 0;
  return FilterSurface(target, true, owner, left, top, width, height, threshold, range, level);
}

int CAntialias::FilterTypeII(const CDisplaySettings* owner, plat::DC* target, int left, int top,
                             int width, int height, int threshold, int range, int level) {
  if (!target) return 0;
  return FilterDC(target, false, owner, left, top, width, height, threshold, range, level);
}

int CAntialias::FilterTypeII(const CDisplaySettings* owner, CPicture* target, int left, int top,
                             int width, int height, int threshold, int range, int level) {
  if (!target) return 0;
  return FilterSurface(target, false, owner, left, top, width, height, threshold, range, level);
}

void CAntialias::AverageBlock(int range, const CDisplaySettings* owner, plat::DC* target, int x,
                              int y, int width, int height, int level) {
  if (target) Average(DCTarget{target}, true, range, owner, x, y, width, height, level);
}

void CAntialias::AverageBlock(int range, const CDisplaySettings* owner, CPicture* target, int x,
                              int y, int width, int height, int level) {
  if (target) Average(SurfaceTarget{target}, true, range, owner, x, y, width, height, level);
}

void CAntialias::AverageRow(int range, const CDisplaySettings* owner, plat::DC* target, int x,
                            int y, int width, int height, int level) {
  if (target) Average(DCTarget{target}, false, range, owner, x, y, width, height, level);
}

void CAntialias::AverageRow(int range, const CDisplaySettings* owner, CPicture* target, int x,
                            int y, int width, int height, int level) {
  if (target) Average(SurfaceTarget{target}, false, range, owner, x, y, width, height, level);
}

int CAntialias::FilterReference(bool typeI, const CDisplaySettings* owner, plat::DC* target,
                                int left, int top, int width, int height, int threshold, int range,
                                int level) {
  if (!target) return 0;
  return Filter(DCTarget{target}, typeI, owner, left, top, width, height, threshold, range, level);
}

int CAntialias::FilterReference(bool typeI, const CDisplaySettings* owner, CPicture* target,
                                int left, int top, int width, int height, int threshold, int range,
                                int level) {
  if (!target) return 0;
  return Filter(SurfaceTarget{target}, typeI, owner, left, top, width, height, threshold, range,
                level);
}
