// A glyph's bitmap as runs of set pixels, row by row, and a cache of them
// shared by every redraw.
//
// The oversampling renderer counts the ink of text rasterised at up to 64
// times its size. Rendering those glyphs again at every redraw is most of a
// redraw's work, so each glyph is kept, as runs (a few per row instead of a
// bit per sample), in a cache of bounded size keyed by font instance and
// character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/font.h"

struct CGlyphRuns {
  int left = 0;   // offset of the bitmap's left column from the pen position
  int top = 0;    // rows of the bitmap above the baseline
  int width = 0;  // bitmap columns
  int rows = 0;
  std::vector<std::uint32_t> rowStart;  // rows + 1 indices into runs
  std::vector<std::int32_t> runs;       // begin, end pairs of columns, left to right

  // The runs of a one-bit bitmap (most significant bit first).
  explicit CGlyphRuns(const plat::FontInstance::Glyph& glyph);
  // The runs of the one-bit bitmap at `bits`, of the glyph's size and
  // pitch, whose rows it leaves zero (plat::TakeRowRuns).
  CGlyphRuns(const plat::FontInstance::Glyph& glyph, std::uint8_t* bits);
  std::size_t Bytes() const;

  // The glyph of c in font, from the cache or rendered now; null for a
  // glyph without pixels.
  static std::shared_ptr<const CGlyphRuns> Get(const plat::FontInstance& font, char32_t c);
  // The glyphs of several characters: those not in the cache are rendered
  // together, large ones (plat::OutlineGlyph) on as many threads as cores,
  // at most kMaxThreads, each with a bitmap of the largest one's size, all
  // of those within kBitmapBytes (but at least one). A large glyph that
  // `wanted` (given the character's index and the glyph's place and size)
  // says is not needed is not rendered: null in its place.
  // `windows`, when given, holds for each character where its glyph is
  // drawn, from the pen position on the baseline (x right, y down): a glyph
  // too large to be drawn whole (plat::FontInstance::DrawnWhole) is rendered
  // there only, in bands of at most kPartBandBytes, and not kept; without
  // windows it has no pixels.
  using Wanted = std::function<bool(std::size_t index, const plat::FontInstance::Glyph& placement)>;
  static std::vector<std::shared_ptr<const CGlyphRuns>> GetAll(const plat::FontInstance& font,
                                                               const std::vector<char32_t>& characters,
                                                               const Wanted& wanted = {},
                                                               const std::vector<plat::RECT>& windows = {});
  static constexpr std::size_t kMaxThreads = 8;
  static constexpr std::size_t kBitmapBytes = 10u << 20;
  static constexpr std::size_t kPartBandBytes = 4u << 20;
  // The cache keeps glyphs up to this many bytes of runs in all, the most
  // recently used first.
  static constexpr std::size_t kCacheBytes = 16u << 20;
  static void ClearCache();
};
