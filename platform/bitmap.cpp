#include "platform/bitmap.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void FillPixels(Pixel* at, std::size_t count, Pixel value) {
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(value));
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i + 4), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i + 8), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i + 12), four);
  }
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), four);
  std::fill_n(at + i, count - i, value);
#else
  std::fill_n(at, count, value);
#endif
}

}  // namespace plat
