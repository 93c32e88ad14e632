#include "strokefont/stroke_coverage.h"

#include <algorithm>

#include "platform/bit_row.h"

CStrokeCoverage::CStrokeCoverage(std::int64_t width, std::int64_t height)
    : width_(std::max<std::int64_t>(width, 0)), height_(std::max<std::int64_t>(height, 0)) {}

void CStrokeCoverage::FillRect(const plat::RECT& rect, plat::Pixel colour) {
  if (rect.IsEmpty()) return;
  const bool ink = colour == 0;
  // A pen one pixel wide arrives pixel by pixel: a pixel right of the last
  // one on the same row, of the same colour, widens it.
  if (!ops_.empty()) {
    Op& last = ops_.back();
    if (last.rowStart == ~0u && last.ink == ink && last.top == rect.top &&
        last.bottom == rect.bottom && last.right == rect.left) {
      last.right = rect.right;
      return;
    }
  }
  ops_.push_back(Op{rect.top, rect.bottom, ink, rect.left, rect.right, ~0u});
}

void CStrokeCoverage::FillMask(const plat::StrokeMask& mask, plat::Pixel colour) {
  const plat::RECT& r = mask.rect;
  if (r.IsEmpty()) return;
  const std::uint32_t first = static_cast<std::uint32_t>(rowRuns_.size());
  for (int row = 0; row < r.Height(); ++row) {
    rowRuns_.push_back(static_cast<std::uint32_t>(runs_.size()));
    const std::uint8_t* bits = mask.bits.data() + static_cast<std::size_t>(row) * mask.pitch;
    const int w = r.Width();
    int x = 0;
    while (x < w) {
      if ((x & 7) == 0 && bits[x >> 3] == 0) {  // a whole byte of paper
        x += 8;
        continue;
      }
      if (!(bits[x >> 3] & (0x80u >> (x & 7)))) {
        ++x;
        continue;
      }
      const int begin = x;
      while (x < w && (bits[x >> 3] & (0x80u >> (x & 7)))) {
        x += ((x & 7) == 0 && bits[x >> 3] == 0xFF) ? 8 : 1;  // a whole byte of ink
      }
      x = std::min(x, w);
      runs_.push_back(r.left + begin);
      runs_.push_back(r.left + x);
    }
  }
  rowRuns_.push_back(static_cast<std::uint32_t>(runs_.size()));
  ops_.push_back(Op{r.top, r.bottom, colour == 0, r.left, r.right, first});
}

void CStrokeCoverage::CountRow(std::int64_t row, std::int64_t firstColumn, int factor,
                               std::vector<std::uint32_t>& counts) {
  std::fill(counts.begin(), counts.end(), 0u);
  if (counts.empty() || row < 0 || firstColumn < 0 || factor < 1) return;
  const std::int64_t f = factor;
  const std::int64_t x0 = firstColumn * f;
  const std::int64_t x1 =
      std::min<std::int64_t>((firstColumn + static_cast<std::int64_t>(counts.size())) * f, width_);
  const std::int64_t y0 = row * f;
  const std::int64_t y1 = std::min<std::int64_t>(y0 + f, height_);
  if (x0 >= x1 || y0 >= y1) return;
  const std::int64_t span = x1 - x0;
  rowBits_.resize(static_cast<std::size_t>((span + 63) / 64));

  for (std::int64_t y = y0; y < y1; ++y) {
    std::fill(rowBits_.begin(), rowBits_.end(), 0);
    bool any = false;
    for (const Op& op : ops_) {
      if (y < op.top || y >= op.bottom || op.right <= x0 || op.left >= x1) continue;
      if (op.rowStart == ~0u) {
        if (!op.ink && !any) continue;  // white on white
        plat::SetBitRange(rowBits_.data(), std::max<std::int64_t>(op.left, x0) - x0,
                          std::min<std::int64_t>(op.right, x1) - x0, op.ink);
        any |= op.ink;
        continue;
      }
      if (!op.ink && !any) continue;
      const std::size_t r = op.rowStart + static_cast<std::size_t>(y - op.top);
      for (std::uint32_t k = rowRuns_[r]; k < rowRuns_[r + 1]; k += 2) {
        const std::int64_t a = std::max<std::int64_t>(runs_[k], x0) - x0;
        const std::int64_t b = std::min<std::int64_t>(runs_[k + 1], x1) - x0;
        if (a >= b) continue;
        plat::SetBitRange(rowBits_.data(), a, b, op.ink);
        any |= op.ink;
      }
    }
    if (any) plat::AddBlockCounts(rowBits_.data(), span, f, counts.data(), counts.size());
  }
}
