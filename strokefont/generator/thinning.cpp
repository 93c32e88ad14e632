#include "strokefont/generator/thinning.h"

#include <leptonica/allheaders.h>

#include <memory>

namespace {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

PixPtr ToPix(const BilevelImage& image) {
  PixPtr pix(pixCreate(image.width, image.height, 1));
  if (!pix) return pix;
  l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  for (int y = 0; y < image.height; ++y) {
    l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y)) SET_DATA_BIT(line, x);
  }
  return pix;
}

BilevelImage FromPix(PIX* pix) {
  const int w = static_cast<int>(pixGetWidth(pix)), h = static_cast<int>(pixGetHeight(pix));
  BilevelImage image(w, h);
  l_uint32* data = pixGetData(pix);
  const l_int32 wpl = pixGetWpl(pix);
  for (int y = 0; y < h; ++y) {
    const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < w; ++x) image.Set(x, y, GET_DATA_BIT(line, x) != 0);
  }
  return image;
}

}  // namespace

BilevelImage ThinToSkeleton(const BilevelImage& image) {
  if (image.width <= 0 || image.height <= 0) return image;
  PixPtr source = ToPix(image);
  if (!source) return BilevelImage(image.width, image.height);
  PixPtr thin(pixThinConnected(source.get(), L_THIN_FG, 8, 0));
  if (!thin) return BilevelImage(image.width, image.height);
  return FromPix(thin.get());
}

std::vector<int> DistanceToPaper(const BilevelImage& image) {
  std::vector<int> distance(image.ink.size(), 0);
  if (image.width <= 0 || image.height <= 0) return distance;
  PixPtr source = ToPix(image);
  if (!source) return distance;
  PixPtr map(pixDistanceFunction(source.get(), 8, 16, L_BOUNDARY_BG));
  if (!map) return distance;
  l_uint32* data = pixGetData(map.get());
  const l_int32 wpl = pixGetWpl(map.get());
  for (int y = 0; y < image.height; ++y) {
    const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < image.width; ++x)
      distance[image.Index(x, y)] = static_cast<int>(GET_DATA_TWO_BYTES(line, x));
  }
  return distance;
}
