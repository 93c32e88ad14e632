/*
 * Makes zeroed pixel buffers, refusing bad sizes before any memory is requested.
 */
#include "platform/bitmap.h"

#include <cstdlib>

namespace plat {

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // Multiplied in 64 bits, since 65536 x 65536 would overflow an int.
  const std::int64_t count = std::int64_t{width} * height;
  if (count > kMaxPixels) return nullptr;
  Pixels pixels(static_cast<Pixel*>(std::calloc(static_cast<std::size_t>(count), sizeof(Pixel))));
  if (!pixels) return nullptr;
  return std::unique_ptr<Bitmap>(new Bitmap(width, height, std::move(pixels)));
}

}  // namespace plat
