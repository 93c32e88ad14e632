#include "platform/freetype.h"

#include FT_MODULE_H
#include FT_LCD_FILTER_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace plat {
namespace {

// FreeType's memory, keeping the block of a large glyph bitmap for the next
// one. A factor-64 glyph is megabytes: fresh pages from the system for each
// one, handed back after it, cost more than rasterising it.
class RecyclingMemory {
 public:
  static FT_Memory Get() {
    static FT_MemoryRec_ memory{nullptr, &Alloc, &Free, &Realloc};
    return &memory;
  }

 private:
  static constexpr std::size_t kHeader = 16;  // the capacity, keeping malloc's alignment
  static constexpr std::size_t kKeepMin = std::size_t{1} << 20;
  static constexpr std::size_t kKeepMax = std::size_t{64} << 20;

  static std::size_t& Capacity(void* block) {
    return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader);
  }

  static void* Alloc(FT_Memory, long size) {
    if (size <= 0) return nullptr;
    const auto n = static_cast<std::size_t>(size);
    if (n >= kKeepMin) {
      void* unfit = nullptr;
      {
        std::lock_guard lock(mutex_);
        // The kept block serves when it is large enough and not wastefully
        // so; else it goes, never to be held beside a new one.
        if (spare_ && Capacity(spare_) >= n && Capacity(spare_) / 2 <= n) return std::exchange(spare_, nullptr);
        unfit = std::exchange(spare_, nullptr);
      }
      if (unfit) std::free(static_cast<char*>(unfit) - kHeader);
    }
    // A large block gets room to spare, so that the next glyph, a little
    // larger, fits it too.
    const std::size_t capacity = n >= kKeepMin && n <= kKeepMax ? n + n / 4 : n;
    char* raw = static_cast<char*>(std::malloc(capacity + kHeader));
    if (!raw) return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = capacity;
    return raw + kHeader;
  }

  static void Free(FT_Memory, void* block) {
    if (!block) return;
    const std::size_t capacity = Capacity(block);
    if (capacity >= kKeepMin && capacity <= kKeepMax) {
      std::lock_guard lock(mutex_);
      std::swap(block, spare_);
      if (!block) return;
    }
    std::free(static_cast<char*>(block) - kHeader);
  }

  static void* Realloc(FT_Memory memory, long curSize, long newSize, void* block) {
    if (!block) return Alloc(memory, newSize);
    if (newSize <= 0) {
      Free(memory, block);
      return nullptr;
    }
    if (Capacity(block) >= static_cast<std::size_t>(newSize)) return block;
    void* bigger = Alloc(memory, newSize);
    if (!bigger) return nullptr;  // the old block stays the caller's
    std::memcpy(bigger, block, static_cast<std::size_t>(std::min(curSize, newSize)));
    Free(memory, block);
    return bigger;
  }

  static inline std::mutex mutex_;
  static inline void* spare_ = nullptr;  // guarded by mutex_
};

}  // namespace

std::mutex& FreeTypeFaceLock() {
  static std::mutex lock;
  return lock;
}

FT_Library SharedFreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_New_Library(RecyclingMemory::Get(), &lib) != 0) return static_cast<FT_Library>(nullptr);
    FT_Add_Default_Modules(lib);
    FT_Set_Default_Properties(lib);
    return lib;
  }();
  return library;
}

FT_Library LcdFilterFreeTypeLibrary(int filter) {
  auto make = [](FT_LcdFilter lcdFilter) {
    FT_Library lib = nullptr;
    if (FT_New_Library(RecyclingMemory::Get(), &lib) != 0) return static_cast<FT_Library>(nullptr);
    FT_Add_Default_Modules(lib);
    FT_Set_Default_Properties(lib);
    FT_Library_SetLcdFilter(lib, lcdFilter);
    return lib;
  };
  switch (filter) {
    case 1: {
      static const FT_Library light = make(FT_LCD_FILTER_LIGHT);
      return light;
    }
    case 2: {
      static const FT_Library legacy = make(FT_LCD_FILTER_LEGACY);
      return legacy;
    }
    case 3: {
      static const FT_Library none = make(FT_LCD_FILTER_NONE);
      return none;
    }
    default:
      return SharedFreeTypeLibrary();
  }
}

FT_Library RasterFreeTypeLibrary() {
  static const FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

}  // namespace plat
