// The benchmarks' baseline: FreeType's own anti-aliased rendering of a
// glyph blended into a 32-bit buffer, the work every satin redraw is
// measured against in the same run.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

// Renders c with face's current size, its pen at (penX, baseline), darkening
// the buffer (width x height pixels) by the glyph's coverage; returns the
// pen's advance in pixels.
inline int BlendFreeTypeGlyph(FT_Face face, char32_t c, int penX, int baseline,
                              std::vector<std::uint32_t>& buffer, plat::SIZE size) {
  FT_Load_Char(face, c, FT_LOAD_RENDER);  // FT_RENDER_MODE_NORMAL
  const FT_Bitmap& bm = face->glyph->bitmap;
  const int gx = penX + face->glyph->bitmap_left, gy = baseline - face->glyph->bitmap_top;
  for (unsigned r = 0; r < bm.rows; ++r) {
    const int y = gy + static_cast<int>(r);
    if (y < 0 || y >= size.cy) continue;
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = gx + static_cast<int>(col);
      if (x < 0 || x >= size.cx) continue;
      const unsigned a = bm.buffer[r * static_cast<unsigned>(bm.pitch) + col];
      std::uint32_t& px = buffer[static_cast<std::size_t>(y) * size.cx + static_cast<std::size_t>(x)];
      const unsigned back = px & 0xFF;
      const unsigned v = back * (255 - a) / 255;
      px = v | (v << 8) | (v << 16);
    }
  }
  return static_cast<int>(face->glyph->advance.x >> 6);
}
