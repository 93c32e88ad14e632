#include "strokefont/stroke_glyph_cache.h"

#include <list>
#include <map>
#include <mutex>

namespace {

struct Cache {
  using Entry = std::pair<CStrokeGlyphKey, CStrokeGlyphEntry>;
  std::mutex mutex;
  std::list<Entry> recent;                                      // guarded by mutex
  std::map<CStrokeGlyphKey, std::list<Entry>::iterator> index;  // guarded by mutex
  std::size_t bytes = 0;                                        // guarded by mutex

  static std::size_t Size(const CStrokeGlyphEntry& e) {
    return 96 + (e.recording ? e.recording->Bytes() : 0);
  }
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

bool CStrokeGlyphCache::Find(const CStrokeGlyphKey& key, CStrokeGlyphEntry& entry) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  auto it = c.index.find(key);
  if (it == c.index.end()) return false;
  c.recent.splice(c.recent.begin(), c.recent, it->second);
  entry = it->second->second;
  return true;
}

void CStrokeGlyphCache::Keep(const CStrokeGlyphKey& key, const CStrokeGlyphEntry& entry) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  // The first recording stays; a second node for the key would be orphaned from the index.
  if (c.index.count(key)) return;
  c.recent.emplace_front(key, entry);
  c.index[key] = c.recent.begin();
  c.bytes += Cache::Size(entry);
  // The newest entry survives even when it alone exceeds kBytes.
  while (c.bytes > kBytes && c.recent.size() > 1) {
    c.bytes -= Cache::Size(c.recent.back().second);
    // The key is read from the last node, so this must precede pop_back.
    c.index.erase(c.recent.back().first);
    c.recent.pop_back();
  }
}

void CStrokeGlyphCache::Clear() {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  c.index.clear();
  c.recent.clear();
  c.bytes = 0;
}
