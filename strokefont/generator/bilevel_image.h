// A black-and-white image: one byte a pixel, 1 for ink, rows top to bottom.
// The generator's glyph renderings, skeletons and comparisons use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BilevelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;  // width * height, 1 = ink

  BilevelImage() = default;
  BilevelImage(int w, int h)
      : width(w), height(h), ink(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Outside the image is paper.
  bool At(int x, int y) const { return Inside(x, y) && ink[Index(x, y)] != 0; }
  void Set(int x, int y, bool value) {
    if (Inside(x, y)) ink[Index(x, y)] = value ? 1 : 0;
  }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
  // The part of the image from (left, top), width x height; outside the
  // image is paper.
  BilevelImage Crop(int left, int top, int w, int h) const {
    BilevelImage part(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) part.Set(x, y, At(left + x, top + y));
    return part;
  }
  std::int64_t InkCount() const {
    std::int64_t n = 0;
    for (std::uint8_t v : ink) n += v;
    return n;
  }
};
