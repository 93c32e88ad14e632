#include "render/ink_blocks.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/bit_row.h"
#include "platform/text_layout.h"

CInkBlocks::CInkBlocks(const plat::FontInstance& font, std::string_view text, std::int64_t width,
                       std::int64_t height, int factor, std::int64_t columns, std::int64_t rows)
    : width_(std::max<std::int64_t>(width, 0)),
      height_(std::max<std::int64_t>(height, 0)),
      factor_(std::max(factor, 1)) {
  // Lay the text out exactly as DrawText into (0, 0, width, height) does;
  // the distinct characters' glyphs are then found (or rendered) together.
  struct Pen {
    char32_t c;
    std::int64_t x, top;  // top: the line's, less the glyph's rise
  };
  std::vector<Pen> pens;
  std::unordered_map<char32_t, std::size_t> byCharacter;
  std::vector<char32_t> characters;
  const int ascent = font.metrics().tmAscent;
  const auto imageW = static_cast<int>(std::min<std::int64_t>(width_, 0x3FFFFFFF));
  const auto imageH = static_cast<int>(std::min<std::int64_t>(height_, 0x3FFFFFFF));
  const std::int64_t neededX = std::min<std::int64_t>(imageW, std::max<std::int64_t>(columns, 0) * factor_);
  const std::int64_t neededY = std::min<std::int64_t>(imageH, std::max<std::int64_t>(rows, 0) * factor_);
  const plat::RECT box{0, 0, imageW, imageH};
  plat::ForEachTextLine(font, text, box, 0, static_cast<int>(neededY), [&](std::string_view line, int left, int top) {
    plat::ForEachCharacter(font, line, left, neededX, [&](char32_t c, std::int64_t pen, int rise) {
      if (byCharacter.emplace(c, characters.size()).second) characters.push_back(c);
      pens.push_back(Pen{c, pen, std::int64_t{top} - rise});
    });
  });
  // A large glyph whose bitmap lies outside the blocks that will be asked
  // for wherever it is placed (as one that starts just before the edge
  // with its ink beyond it) is not rendered.
  auto wanted = [&](std::size_t index, const plat::FontInstance::Glyph& g) {
    for (const Pen& p : pens) {
      if (p.c != characters[index]) continue;
      const std::int64_t x = p.x + g.left, y = p.top + ascent - g.top;
      if (x < neededX && x + g.width > 0 && y < neededY && y + g.rows > 0) return true;
    }
    return false;
  };
  // Where each character's glyph is counted, from its pens: the blocks
  // asked for, as seen from each pen on the baseline, all in one box.
  std::vector<plat::RECT> windows(characters.size());
  auto toInt = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
  for (const Pen& p : pens) {
    const std::int64_t baseline = p.top + ascent;
    const plat::RECT seen{toInt(-p.x), toInt(-baseline), toInt(neededX - p.x), toInt(neededY - baseline)};
    plat::RECT& w = windows[byCharacter[p.c]];
    w = w.Union(seen);
  }
  glyphs_ = CGlyphRuns::GetAll(font, characters, wanted, windows);
  for (const Pen& p : pens) {
    if (const CGlyphRuns* glyph = glyphs_[byCharacter[p.c]].get())
      placed_.push_back(Placed{glyph, p.x + glyph->left, p.top + ascent - glyph->top});
  }
}

CInkBlocks::~CInkBlocks() = default;

bool CInkBlocks::Samples(std::int64_t row, std::int64_t firstColumn, std::size_t columns,
                         std::int64_t& x0, std::int64_t& x1, std::int64_t& y0, std::int64_t& y1) const {
  if (columns == 0 || row < 0 || firstColumn < 0) return false;
  const std::int64_t f = factor_;
  x0 = firstColumn * f;
  x1 = std::min<std::int64_t>((firstColumn + static_cast<std::int64_t>(columns)) * f, width_);
  y0 = row * f;
  y1 = std::min<std::int64_t>(y0 + f, height_);
  return x0 < x1 && y0 < y1;
}

// Coordinates: x0 .. x1 and y0 .. y1 are image samples; runs are kept
// relative to x0, the left edge of the first block counted.
void CInkBlocks::CountRow(std::int64_t row, std::int64_t firstColumn,
                          std::vector<std::uint32_t>& counts) {
  std::fill(counts.begin(), counts.end(), 0u);
  const std::int64_t f = factor_;
  std::int64_t x0, x1, y0, y1;
  if (!Samples(row, firstColumn, counts.size(), x0, x1, y0, y1)) return;

  active_.clear();
  for (const Placed& p : placed_) {
    if (p.y < y1 && p.y + p.glyph->rows > y0 && p.x < x1 && p.x + p.glyph->width > x0) active_.push_back(&p);
  }
  if (active_.empty()) return;

  std::uint32_t* out = counts.data();
  // Adds the samples of [a, b) to the blocks they fall in.
  auto add = [out, f](std::int64_t a, std::int64_t b) {
    const std::int64_t i0 = a / f, i1 = (b - 1) / f;
    if (i0 == i1) {
      out[i0] += static_cast<std::uint32_t>(b - a);
      return;
    }
    out[i0] += static_cast<std::uint32_t>((i0 + 1) * f - a);
    for (std::int64_t i = i0 + 1; i < i1; ++i) out[i] += static_cast<std::uint32_t>(f);
    out[i1] += static_cast<std::uint32_t>(b - i1 * f);
  };

  // Glyphs whose columns here overlap no other's cannot share a sample with
  // another: each adds its own runs, row after row of it. The others, in
  // groups whose columns overlap, are counted sample row by sample row.
  order_.assign(active_.begin(), active_.end());
  const auto left = [x0](const Placed* p) { return std::max(p->x, x0); };
  const auto right = [x1](const Placed* p) { return std::min(p->x + p->glyph->width, x1); };
  std::sort(order_.begin(), order_.end(), [&](const Placed* a, const Placed* b) { return left(a) < left(b); });
  const auto alone = [&](const Placed* p) {
    const std::int32_t* runs = p->glyph->runs.data();
    const std::int64_t r0 = std::max<std::int64_t>(y0 - p->y, 0);
    const std::int64_t r1 = std::min<std::int64_t>(y1 - p->y, p->glyph->rows);
    for (std::int64_t r = r0; r < r1; ++r)
      for (std::uint32_t k = p->glyph->rowStart[static_cast<std::size_t>(r)];
           k < p->glyph->rowStart[static_cast<std::size_t>(r) + 1]; k += 2) {
        const std::int64_t a = std::max(p->x + runs[k], x0) - x0;
        const std::int64_t b = std::min(p->x + runs[k + 1], x1) - x0;
        if (a < b) add(a, b);
      }
  };
  const auto together = [&](const Placed* const* group, std::size_t count) {
    for (std::int64_t y = y0; y < y1; ++y) {
      // The runs of the group's glyphs on this sample row, merged so that
      // no sample counts twice.
      runs_.clear();
      for (std::size_t g = 0; g < count; ++g) {
        const Placed* p = group[g];
        const std::int64_t r = y - p->y;
        if (r < 0 || r >= p->glyph->rows) continue;
        const std::int32_t* runs = p->glyph->runs.data();
        for (std::uint32_t k = p->glyph->rowStart[static_cast<std::size_t>(r)];
             k < p->glyph->rowStart[static_cast<std::size_t>(r) + 1]; k += 2) {
          const std::int64_t a = std::max(p->x + runs[k], x0) - x0;
          const std::int64_t b = std::min(p->x + runs[k + 1], x1) - x0;
          if (a < b) runs_.emplace_back(a, b);
        }
      }
      std::sort(runs_.begin(), runs_.end());
      std::size_t n = 0;
      for (const auto& run : runs_) {
        if (n > 0 && run.first <= runs_[n - 1].second) {
          runs_[n - 1].second = std::max(runs_[n - 1].second, run.second);
        } else {
          runs_[n++] = run;
        }
      }
      runs_.resize(n);
      for (const auto& [a, b] : runs_) add(a, b);
    }
  };
  for (std::size_t i = 0; i < order_.size();) {
    std::size_t j = i + 1;
    for (std::int64_t end = right(order_[i]); j < order_.size() && left(order_[j]) < end; ++j)
      end = std::max(end, right(order_[j]));
    if (j - i == 1) {
      alone(order_[i]);
    } else {
      together(order_.data() + i, j - i);
    }
    i = j;
  }
}

void CInkBlocks::CountRowReference(std::int64_t row, std::int64_t firstColumn,
                                   std::vector<std::uint32_t>& counts) {
  std::fill(counts.begin(), counts.end(), 0u);
  const std::int64_t f = factor_;
  std::int64_t x0, x1, y0, y1;
  if (!Samples(row, firstColumn, counts.size(), x0, x1, y0, y1)) return;
  const std::int64_t span = x1 - x0;
  rowBits_.assign(static_cast<std::size_t>((span + 63) / 64), 0);

  for (std::int64_t y = y0; y < y1; ++y) {
    // The union of every glyph's runs on this sample row, as bits.
    std::fill(rowBits_.begin(), rowBits_.end(), 0);
    bool any = false;
    for (const Placed& p : placed_) {
      const std::int64_t r = y - p.y;
      if (r < 0 || r >= p.glyph->rows) continue;
      const auto* runs = p.glyph->runs.data();
      for (std::uint32_t k = p.glyph->rowStart[static_cast<std::size_t>(r)];
           k < p.glyph->rowStart[static_cast<std::size_t>(r) + 1]; k += 2) {
        const std::int64_t a = std::max(p.x + runs[k], x0) - x0;
        const std::int64_t b = std::min(p.x + runs[k + 1], x1) - x0;
        if (a >= b) continue;
        any = true;
        plat::SetBitRange(rowBits_.data(), a, b);
      }
    }
    if (!any) continue;
    plat::AddBlockCounts(rowBits_.data(), span, f, counts.data(), counts.size());
  }
}
