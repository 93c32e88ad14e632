#include "platform/bitmap.h"

#include <cstdlib>

namespace plat {

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::int64_t count = std::int64_t{width} * height;
  if (count > kMaxPixels) return nullptr;
  Pixels pixels(static_cast<Pixel*>(std::calloc(static_cast<std::size_t>(count), sizeof(Pixel))));
  if (!pixels) return nullptr;
  return std::unique_ptr<Bitmap>(new Bitmap(width, height, count, std::move(pixels)));
}

std::unique_ptr<Bitmap> Bitmap::Reuse(std::unique_ptr<Bitmap> storage, int width, int height) {
  if (!storage || width <= 0 || height <= 0 || std::int64_t{width} * height > storage->capacity_) {
    storage.reset();  // given back before a new one is asked for
    return Create(width, height);
  }
  storage->width_ = width;
  storage->height_ = height;
  return storage;
}

}  // namespace plat
