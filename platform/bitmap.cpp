#include "platform/bitmap.h"

#include <new>

namespace plat {

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::int64_t count = std::int64_t{width} * height;
  if (count > kMaxPixels) return nullptr;
  std::unique_ptr<Pixel[]> pixels(new (std::nothrow) Pixel[static_cast<std::size_t>(count)]());
  if (!pixels) return nullptr;
  return std::unique_ptr<Bitmap>(new Bitmap(width, height, std::move(pixels)));
}

}  // namespace plat
