#include "render/ink_blocks.h"

#include <algorithm>
#include <unordered_map>

#include "platform/bit_row.h"
#include "platform/text_layout.h"

// A glyph bitmap as runs [begin, end) of set bits, row by row, with the
// bitmap's offsets from the pen position and the baseline.
struct CInkBlocks::Glyph {
  int left = 0;
  int top = 0;
  int rows = 0;
  std::vector<std::uint32_t> rowStart;  // rows + 1 indices into runs
  std::vector<std::int32_t> runs;       // begin, end pairs

  explicit Glyph(const plat::FontInstance::Glyph& g) : left(g.left), top(g.top), rows(g.rows) {
    rowStart.reserve(static_cast<std::size_t>(rows) + 1);
    for (int r = 0; r < rows; ++r) {
      rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
      const std::uint8_t* bits = g.bits + static_cast<std::ptrdiff_t>(r) * g.pitch;
      auto set = [bits](int x) { return (bits[x >> 3] & (0x80u >> (x & 7))) != 0; };
      int x = 0;
      while (x < g.width) {
        if ((x & 7) == 0 && bits[x >> 3] == 0) {  // a whole byte of paper
          x += 8;
          continue;
        }
        if (!set(x)) {
          ++x;
          continue;
        }
        const int begin = x;
        while (x < g.width && set(x)) {
          x += ((x & 7) == 0 && bits[x >> 3] == 0xFF) ? 8 : 1;  // a whole byte of ink
        }
        x = std::min(x, g.width);
        runs.push_back(begin);
        runs.push_back(x);
      }
    }
    rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
  }
};

CInkBlocks::CInkBlocks(const plat::FontInstance& font, std::string_view text, std::int64_t width,
                       std::int64_t height, int factor, std::int64_t columns, std::int64_t rows)
    : width_(std::max<std::int64_t>(width, 0)),
      height_(std::max<std::int64_t>(height, 0)),
      factor_(std::max(factor, 1)) {
  // Lay the text out exactly as DrawText into (0, 0, width, height) does;
  // each distinct character is rendered once.
  std::unordered_map<char32_t, const Glyph*> byCharacter;
  const int ascent = font.metrics().tmAscent;
  const auto imageW = static_cast<int>(std::min<std::int64_t>(width_, 0x3FFFFFFF));
  const auto imageH = static_cast<int>(std::min<std::int64_t>(height_, 0x3FFFFFFF));
  const std::int64_t neededX = std::min<std::int64_t>(imageW, std::max<std::int64_t>(columns, 0) * factor_);
  const std::int64_t neededY = std::min<std::int64_t>(imageH, std::max<std::int64_t>(rows, 0) * factor_);
  const plat::RECT box{0, 0, imageW, imageH};
  plat::ForEachTextLine(font, text, box, 0, static_cast<int>(neededY), [&](std::string_view line, int left, int top) {
    plat::ForEachCharacter(font, line, left, neededX, [&](char32_t c, std::int64_t pen) {
      auto it = byCharacter.find(c);
      if (it == byCharacter.end()) {
        const plat::FontInstance::Glyph g = font.Render(c);
        const Glyph* glyph = nullptr;
        if (g.bits && g.width > 0 && g.rows > 0) {
          glyphs_.push_back(std::make_unique<Glyph>(g));
          glyph = glyphs_.back().get();
        }
        it = byCharacter.emplace(c, glyph).first;
      }
      if (const Glyph* glyph = it->second)
        placed_.push_back(Placed{glyph, pen + glyph->left, std::int64_t{top} + ascent - glyph->top});
    });
  });
}

CInkBlocks::~CInkBlocks() = default;

void CInkBlocks::CountRow(std::int64_t row, std::int64_t firstColumn,
                          std::vector<std::uint32_t>& counts) {
  std::fill(counts.begin(), counts.end(), 0u);
  if (counts.empty() || row < 0 || firstColumn < 0) return;
  const std::int64_t f = factor_;
  const std::int64_t x0 = firstColumn * f;
  const std::int64_t x1 = std::min<std::int64_t>((firstColumn + static_cast<std::int64_t>(counts.size())) * f, width_);
  const std::int64_t y0 = row * f;
  const std::int64_t y1 = std::min<std::int64_t>(y0 + f, height_);
  if (x0 >= x1 || y0 >= y1) return;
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
