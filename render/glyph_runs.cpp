#include "render/glyph_runs.h"

#include <algorithm>
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "platform/bit_row.h"

CGlyphRuns::CGlyphRuns(const plat::FontInstance::Glyph& g)
    : left(g.left), top(g.top), width(g.width), rows(g.rows) {
  rowStart.reserve(static_cast<std::size_t>(rows) + 1);
  for (int r = 0; r < rows; ++r) {
    rowStart.push_back(static_cast<std::uint32_t>(runs.size()));
    plat::AppendRowRuns(g.bits + static_cast<std::ptrdiff_t>(r) * g.pitch, width, 0, runs);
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
