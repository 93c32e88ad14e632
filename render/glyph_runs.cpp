#include "render/glyph_runs.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "platform/bit_row.h"
#include "platform/parallel_for.h"

CGlyphRuns::CGlyphRuns(const plat::FontInstance::Glyph& g)
    : left(g.left), top(g.top), width(g.width), rows(g.rows) {
  rowStart.reserve(static_cast<std::size_t>(rows) + 1);
  for (int r = 0; r < rows; ++r) {
    rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
    plat::AppendRowRuns(g.bits + static_cast<std::ptrdiff_t>(r) * g.pitch, width, 0, runs);
  }
  rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
}

CGlyphRuns::CGlyphRuns(const plat::FontInstance::Glyph& g, std::uint8_t* bits)
    : left(g.left), top(g.top), width(g.width), rows(g.rows) {
  rowStart.reserve(static_cast<std::size_t>(rows) + 1);
  for (int r = 0; r < rows; ++r) {
    rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
    plat::TakeRowRuns(bits + static_cast<std::ptrdiff_t>(r) * g.pitch, width, 0, runs);
  }
  rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
}

std::size_t CGlyphRuns::Bytes() const {
  return sizeof(*this) + rowStart.size() * sizeof(std::uint32_t) + runs.size() * sizeof(std::int32_t);
}

namespace {

// Bitmaps for large glyphs, kept between redraws: each is megabytes, and
// fresh pages from the system for every redraw cost more than rasterising
// into them. A render takes bitmaps out (its lock is held only to take and
// to give back), renders into them and gives them back: renders on two
// threads at once (the dialog's, and the comparison view's sheet at a lower
// priority) never wait for each other's glyphs; the later one takes what
// the pool has left and makes bitmaps of its own for the rest.
class BitmapPool {
 public:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bits;  // null when there was no memory for it
    std::size_t bytes = 0;
  };

  // `count` bitmaps, each of at least `bytes` bytes and all zero: the
  // pool's own where they fit, new ones for the rest. A bitmap more than
  // twice too large (left by a larger glyph) is given back for a new one;
  // the pool's others stay in it for the next render (one of fewer glyphs
  // takes fewer, and the next of more finds them there).
  std::vector<Block> Take(std::size_t count, std::size_t bytes) {
    std::vector<Block> taken;
    taken.reserve(count);
    std::vector<Block> unfit;
    {
      const std::lock_guard lock(mutex_);
      for (auto it = blocks_.begin(); it != blocks_.end() && taken.size() < count;) {
        if (it->bytes >= bytes && it->bytes / 2 <= bytes) {
          taken.push_back(std::move(*it));
          it = blocks_.erase(it);
        } else if (it->bytes < bytes) {
          ++it;
        } else {
          unfit.push_back(std::move(*it));
          it = blocks_.erase(it);
        }
      }
    }
    unfit.clear();
    while (taken.size() < count) {
      Block block;
      block.bits.reset(new (std::nothrow) std::uint8_t[bytes]());
      block.bytes = block.bits ? bytes : 0;
      taken.push_back(std::move(block));
    }
    return taken;
  }

  // Bitmaps taken and left zero, back to the pool, which keeps at most
  // CGlyphRuns::kMaxThreads of them and kKeptBytes in all, the latest first.
  void GiveBack(std::vector<Block> blocks) {
    std::vector<Block> surplus;
    const std::lock_guard lock(mutex_);
    std::vector<Block> kept;
    kept.reserve(blocks.size() + blocks_.size());
    for (Block& block : blocks) {
      if (block.bits) kept.push_back(std::move(block));
    }
    for (Block& block : blocks_) kept.push_back(std::move(block));
    blocks_.clear();
    std::size_t total = 0;
    for (Block& block : kept) {
      if (blocks_.size() < CGlyphRuns::kMaxThreads && total + block.bytes <= kKeptBytes) {
        total += block.bytes;
        blocks_.push_back(std::move(block));
      } else {
        surplus.push_back(std::move(block));
      }
    }
  }

  // Twice what one render's bitmaps take (CGlyphRuns::kBitmapBytes, each
  // bitmap up to twice its glyph's size).
  static constexpr std::size_t kKeptBytes = 2 * CGlyphRuns::kBitmapBytes;

 private:
  std::mutex mutex_;
  std::vector<Block> blocks_;  // guarded by mutex_
};

BitmapPool& Bitmaps() {
  static BitmapPool pool;
  return pool;
}

std::size_t BitmapBytes(const plat::FontInstance::Glyph& g) {
  return static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(g.pitch);
}

// The runs of each outline's glyph, rendered on as many threads as cores
// (within CGlyphRuns' limits), each into a bitmap of the pool's. An outline
// the rasteriser fails on, or that finds no memory, has no pixels, as a
// glyph FreeType fails to render has none.
std::vector<std::shared_ptr<const CGlyphRuns>> RenderOutlines(
    const std::vector<std::unique_ptr<plat::OutlineGlyph>>& outlines) {
  std::vector<std::shared_ptr<const CGlyphRuns>> glyphs(outlines.size());
  if (outlines.empty()) return glyphs;
  std::size_t largest = 1;
  for (const auto& o : outlines) largest = std::max(largest, BitmapBytes(o->glyph()));
  const std::size_t threads = std::max<std::size_t>(
      1, std::min({plat::UsableCores(), outlines.size(), CGlyphRuns::kMaxThreads,
                   CGlyphRuns::kBitmapBytes / largest}));
  std::vector<BitmapPool::Block> bitmaps = Bitmaps().Take(threads, largest);
  // A slot's bitmap is its thread's alone.
  plat::ParallelFor(outlines.size(), threads, [&](std::size_t slot, std::size_t i) {
    std::uint8_t* bits = bitmaps[slot].bits.get();
    const plat::FontInstance::Glyph& g = outlines[i]->glyph();
    if (!bits) return;
    if (!outlines[i]->Render(bits)) {
      std::memset(bits, 0, BitmapBytes(g));
      return;
    }
    // The rasteriser sets bits only inside the glyph's width: reading the
    // runs clears those bytes, leaving the bitmap zero in the same pass.
    glyphs[i] = std::make_shared<const CGlyphRuns>(g, bits);
  });
  // Only after a render that ended normally are the bitmaps known to be
  // zero; after an exception they go with it.
  Bitmaps().GiveBack(std::move(bitmaps));
  return glyphs;
}

class RunCache {
 public:
  std::shared_ptr<const CGlyphRuns> Get(const plat::FontInstance& font, char32_t c) {
    if (auto found = Find(font, c)) return *found;
    const plat::FontInstance::Glyph g = font.Render(c);
    std::shared_ptr<const CGlyphRuns> glyph;
    if (g.bits && g.width > 0 && g.rows > 0) glyph = std::make_shared<const CGlyphRuns>(g);
    return Keep(font, c, std::move(glyph));
  }

  // The glyph of c for drawing within `window` (pen relative): from the
  // cache, or rendered and kept as Get does; a glyph too large to be drawn
  // whole has the runs of its part within the window, rendered band by
  // band, and is not kept.
  std::shared_ptr<const CGlyphRuns> GetWithin(const plat::FontInstance& font, char32_t c, plat::RECT window) {
    if (auto found = Find(font, c)) return *found;
    // A window without rows: a glyph drawn whole comes whole; any other is
    // not rendered.
    const plat::FontInstance::Glyph probe =
        font.RenderWithin(c, plat::RECT{window.left, window.top, window.right, window.top});
    if (!probe.part) {
      std::shared_ptr<const CGlyphRuns> glyph;
      if (probe.bits && probe.width > 0 && probe.rows > 0) glyph = std::make_shared<const CGlyphRuns>(probe);
      return Keep(font, c, std::move(glyph));
    }
    // A bitmap FreeType renders lies within 16-bit coordinates of the pen.
    window = window.Intersect(plat::RECT{-0x8000, -0x7FFF, 0x7FFF, 0x8000});
    if (window.IsEmpty()) return nullptr;
    const std::size_t rowBytes = (static_cast<std::size_t>(window.Width()) + 7) / 8;
    const int band = static_cast<int>(std::clamp<std::size_t>(CGlyphRuns::kPartBandBytes / rowBytes, 1, 0x10000));
    std::shared_ptr<CGlyphRuns> runs;
    for (int y = window.top; y < window.bottom; y = y + std::min(band, window.bottom - y)) {
      const plat::FontInstance::Glyph g =
          font.RenderWithin(c, plat::RECT{window.left, y, window.right, y + std::min(band, window.bottom - y)});
      if (!g.bits || g.width <= 0 || g.rows <= 0) continue;
      if (!runs) {
        runs = std::make_shared<CGlyphRuns>(g);
        continue;
      }
      // The bands' parts are one column range, row after row.
      if (g.left != runs->left || g.width != runs->width || g.top != runs->top - runs->rows) break;
      runs->rowStart.pop_back();
      for (int r = 0; r < g.rows; ++r) {
        runs->rowStart.push_back(static_cast<std::uint32_t>(runs->runs.size()));
        plat::AppendRowRuns(g.bits + static_cast<std::ptrdiff_t>(r) * g.pitch, g.width, 0, runs->runs);
      }
      runs->rowStart.push_back(static_cast<std::uint32_t>(runs->runs.size()));
      runs->rows += g.rows;
    }
    return runs;
  }

  std::vector<std::shared_ptr<const CGlyphRuns>> GetAll(const plat::FontInstance& font,
                                                        const std::vector<char32_t>& characters,
                                                        const CGlyphRuns::Wanted& wanted,
                                                        const std::vector<plat::RECT>& windows) {
    std::vector<std::shared_ptr<const CGlyphRuns>> glyphs(characters.size());
    // Those not kept: large ones as outlines, rendered together below; the
    // rest now (the font renders on this thread only).
    std::vector<std::size_t> outlined;
    std::vector<std::unique_ptr<plat::OutlineGlyph>> outlines;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (auto found = Find(font, characters[i])) {
        glyphs[i] = *found;
      } else if (auto outline = font.RenderOutline(characters[i])) {
        if (wanted && !wanted(i, outline->glyph())) continue;
        outlined.push_back(i);
        outlines.push_back(std::move(outline));
      } else {
        glyphs[i] = i < windows.size() ? GetWithin(font, characters[i], windows[i]) : Get(font, characters[i]);
      }
    }
    std::vector<std::shared_ptr<const CGlyphRuns>> rendered = RenderOutlines(outlines);
    for (std::size_t k = 0; k < outlined.size(); ++k)
      glyphs[outlined[k]] = Keep(font, characters[outlined[k]], std::move(rendered[k]));
    return glyphs;
  }

  // The kept glyph of c in font (null for one without pixels); nothing
  // when none is kept.
  std::optional<std::shared_ptr<const CGlyphRuns>> Find(const plat::FontInstance& font, char32_t c) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(Key{font.id(), c});
    if (it == index_.end()) return std::nullopt;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
  }

  std::shared_ptr<const CGlyphRuns> Keep(const plat::FontInstance& font, char32_t c,
                                         std::shared_ptr<const CGlyphRuns> glyph) {
    const Key key{font.id(), c};
    std::lock_guard lock(mutex_);
    if (index_.count(key)) return glyph;
    recent_.emplace_front(key, glyph);
    index_[key] = recent_.begin();
    bytes_ += Size(glyph);
    while (bytes_ > CGlyphRuns::kCacheBytes && recent_.size() > 1) {
      bytes_ -= Size(recent_.back().second);
      index_.erase(recent_.back().first);
      recent_.pop_back();
    }
    return glyph;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    index_.clear();
    recent_.clear();
    bytes_ = 0;
  }

 private:
  using Key = std::pair<std::uint64_t, char32_t>;
  using Entry = std::pair<Key, std::shared_ptr<const CGlyphRuns>>;
  static std::size_t Size(const std::shared_ptr<const CGlyphRuns>& g) { return 64 + (g ? g->Bytes() : 0); }

  std::mutex mutex_;
  std::list<Entry> recent_;                           // guarded by mutex_
  std::map<Key, std::list<Entry>::iterator> index_;   // guarded by mutex_
  std::size_t bytes_ = 0;                             // guarded by mutex_
};

RunCache& Cache() {
  static RunCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const CGlyphRuns> CGlyphRuns::Get(const plat::FontInstance& font, char32_t c) {
  return Cache().Get(font, c);
}

std::vector<std::shared_ptr<const CGlyphRuns>> CGlyphRuns::GetAll(const plat::FontInstance& font,
                                                                 const std::vector<char32_t>& characters,
                                                                 const Wanted& wanted,
                                                                 const std::vector<plat::RECT>& windows) {
  return Cache().GetAll(font, characters, wanted, windows);
}

void CGlyphRuns::ClearCache() { Cache().Clear(); }
