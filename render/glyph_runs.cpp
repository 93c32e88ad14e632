#include "render/glyph_runs.h"

#include <algorithm>
#include <cstring>
#include <bit>
#include <list>
#include <map>
#include <mutex>
#include <utility>

namespace {

// First column at or after x (below width) whose bit is `set`; width when
// there is none. Bit 63 of words[k] is column 64 k; bits beyond width are 0.
int NextColumn(const std::vector<std::uint64_t>& words, int x, int width, bool set) {
  std::size_t k = static_cast<std::size_t>(x) >> 6;
  std::uint64_t m = (set ? words[k] : ~words[k]) & (~std::uint64_t{0} >> (x & 63));
  while (m == 0) {
    if (++k >= words.size()) return width;
    m = set ? words[k] : ~words[k];
  }
  return std::min(static_cast<int>(k * 64) + std::countl_zero(m), width);
}

}  // namespace

CGlyphRuns::CGlyphRuns(const plat::FontInstance::Glyph& g)
    : left(g.left), top(g.top), width(g.width), rows(g.rows) {
  rowStart.reserve(static_cast<std::size_t>(rows) + 1);
  const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::uint64_t> words((bytes + 7) / 8);
  for (int r = 0; r < rows; ++r) {
    rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
    const std::uint8_t* bits = g.bits + static_cast<std::ptrdiff_t>(r) * g.pitch;
    // Eight bytes at a time, most significant first; the last word takes
    // what is left.
    const std::size_t whole = bytes / 8;
    for (std::size_t k = 0; k < whole; ++k) {
      std::uint64_t w;
      std::memcpy(&w, bits + 8 * k, 8);
      words[k] = __builtin_bswap64(w);
    }
    if (bytes % 8) {
      std::uint64_t w = 0;
      for (std::size_t i = whole * 8; i < bytes; ++i) w |= std::uint64_t{bits[i]} << (56 - 8 * (i & 7));
      words[whole] = w;
    }
    if (width > 0) words[static_cast<std::size_t>(width - 1) >> 6] &= ~std::uint64_t{0} << (63 - ((width - 1) & 63));
    for (int x = NextColumn(words, 0, width, true); x < width; x = NextColumn(words, x, width, true)) {
      const int end = NextColumn(words, x, width, false);
      runs.push_back(x);
      runs.push_back(end);
      x = end;
      if (x >= width) break;
    }
  }
  rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
}

std::size_t CGlyphRuns::Bytes() const {
  return sizeof(*this) + rowStart.size() * sizeof(std::uint32_t) + runs.size() * sizeof(std::int32_t);
}

namespace {

class RunCache {
 public:
  std::shared_ptr<const CGlyphRuns> Get(const plat::FontInstance& font, char32_t c) {
    const Key key{font.id(), c};
    {
      std::lock_guard lock(mutex_);
      if (auto it = index_.find(key); it != index_.end()) {
        recent_.splice(recent_.begin(), recent_, it->second);
        return it->second->second;
      }
    }
    const plat::FontInstance::Glyph g = font.Render(c);
    std::shared_ptr<const CGlyphRuns> glyph;
    if (g.bits && g.width > 0 && g.rows > 0) glyph = std::make_shared<const CGlyphRuns>(g);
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
  std::list<Entry> recent_;
  std::map<Key, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;
};

RunCache& Cache() {
  static RunCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const CGlyphRuns> CGlyphRuns::Get(const plat::FontInstance& font, char32_t c) {
  return Cache().Get(font, c);
}

void CGlyphRuns::ClearCache() { Cache().Clear(); }
