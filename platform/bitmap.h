// A 32-bit top-down pixel bitmap: what device contexts draw on.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/types.h"

namespace plat {

// Pixels are 0x00RRGGBB. Row 0 is the top row; each row is width * 4 bytes
// with nothing in between, so the stride is always positive and equal to
// width * 4: pixel (x, y) lies at bits()[y * width + x].
class Bitmap {
 public:
  // The largest bitmap the layer makes: 2^26 pixels, 256 MiB. Anything larger
  // is refused instead of risking an allocation the machine cannot give.
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

  // A bitmap with every pixel 0, or null for a size that is zero, negative,
  // larger than kMaxPixels, or that cannot be allocated.
  static std::unique_ptr<Bitmap> Create(int width, int height);
  // A bitmap of the size in the pixels of `storage` when it holds as many
  // (they are then as they were, not 0, row by row at the new width); else,
  // or without storage, Create's.
  static std::unique_ptr<Bitmap> Reuse(std::unique_ptr<Bitmap> storage, int width, int height);

  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }
  Pixel* bits() { return pixels_.get(); }
  const Pixel* bits() const { return pixels_.get(); }
  Pixel* row(int y) { return pixels_.get() + static_cast<std::ptrdiff_t>(y) * width_; }
  const Pixel* row(int y) const {
    return pixels_.get() + static_cast<std::ptrdiff_t>(y) * width_;
  }
  RECT bounds() const { return RECT{0, 0, width_, height_}; }
  // How many pixels its storage holds: at least width() * height().
  std::int64_t capacity() const { return capacity_; }

 private:
  // The pixels come zero from calloc: a large bitmap's pages are the
  // system's zero pages until drawn on, and one never drawn on costs none.
  struct Free {
    void operator()(Pixel* p) const { std::free(p); }
  };
  using Pixels = std::unique_ptr<Pixel[], Free>;

  Bitmap(int width, int height, std::int64_t capacity, Pixels pixels)
      : width_(width), height_(height), capacity_(capacity), pixels_(std::move(pixels)) {}

  int width_;
  int height_;
  std::int64_t capacity_;
  Pixels pixels_;
};

// Sets `count` pixels from `at` to `value`: std::fill_n's result, 16 bytes
// at a store where the processor has them.
void FillPixels(Pixel* at, std::size_t count, Pixel value);

}  // namespace plat
