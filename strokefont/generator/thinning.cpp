/*
 * Turns a bilevel image into a skeleton and into distance maps. Thinning and the chessboard
 * distances go through a 1-bit Leptonica copy made by ToPix, and a failed Leptonica allocation
 * there yields a blank result of the right size instead of an error. SquaredDistances works
 * without Leptonica: a scan of each column finds the vertical distances, then SquaredDistanceRow
 * combines them along each row.
 */
#include "strokefont/generator/thinning.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>

namespace {

struct PixDeleter {
  // pixDestroy takes the pointer's address and nulls it; here that is only the local copy.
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
    // pixCreate hands back cleared pixels, so only ink bits need setting.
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

// The lower envelope of the parabolas (i - q)^2 + f[q] over a row: each
// d[i] becomes min over q of that (Felzenszwalb and Huttenlocher).
void SquaredDistanceRow(const std::vector<std::int64_t>& f, std::vector<std::int64_t>& d, int n,
                        std::vector<int>& v, std::vector<double>& z) {
  // Where the parabolas of q and p cross, for q > p. With f[0] = 0 and f[3] = 4 it is (4 + 9 - 0)
  // / 6, about 2.17: columns 0 to 2 are nearer to 0, column 3 to 3.
  auto meet = [&](int q, int p) {
    return static_cast<double>((f[q] + std::int64_t{q} * q) - (f[p] + std::int64_t{p} * p)) /
           (2.0 * (q - p));
  };
  int k = 0;
  v[0] = 0;
  // Parabola v[k] is lowest from z[k] to z[k + 1]. The huge negative first bound stops the popping
  // below before k can fall under 0.
  z[0] = -1e300;
  z[1] = 1e300;
  for (int q = 1; q < n; ++q) {
    double s = meet(q, v[k]);
    while (s <= z[k]) s = meet(q, v[--k]);
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = 1e300;
  }
  k = 0;
  for (int i = 0; i < n; ++i) {
    while (z[k + 1] < i) ++k;
    d[i] = std::int64_t{i - v[k]} * (i - v[k]) + f[v[k]];
  }
}

}  // namespace

std::vector<std::int32_t> SquaredDistances(const BilevelImage& image, bool toInk) {
  const int w = image.width, h = image.height;
  std::vector<std::int32_t> out(image.ink.size(), kFarAway);
  if (w <= 0 || h <= 0) return out;
  // Far enough never to win, small enough that sums stay exact.
  constexpr std::int64_t kNone = std::int64_t{1} << 40;
  std::vector<std::int64_t> g(image.ink.size());
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = (image.ink[i] != 0) == toInk ? 0 : kNone;
  const int n = std::max(w, h);
  std::vector<std::int64_t> f(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n));
  std::vector<int> v(static_cast<std::size_t>(n));
  // One more than the columns, as z also holds the last parabola's right bound.
  std::vector<double> z(static_cast<std::size_t>(n) + 1);
  // Down the columns: the distance to the nearest target in the column, by
  // a scan each way.
  for (int x = 0; x < w; ++x) {
    std::int64_t run = kNone;
    for (int y = 0; y < h; ++y) {
      std::int64_t& cell = g[image.Index(x, y)];
      run = cell == 0 ? 0 : (run == kNone ? kNone : run + 1);
      cell = run;
    }
    run = kNone;
    for (int y = h - 1; y >= 0; --y) {
      std::int64_t& cell = g[image.Index(x, y)];
      run = cell == 0 ? 0 : (run == kNone ? kNone : run + 1);
      cell = std::min(cell, run);
      // Squared only after both scans have used the cell. kNone stays as it is, since its square
      // would overflow 64 bits.
      if (cell != kNone) cell *= cell;
    }
  }
  // Along the rows: the lower envelope of the columns' parabolas.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) f[x] = g[image.Index(x, y)];
    SquaredDistanceRow(f, d, w, v, z);
    for (int x = 0; x < w; ++x) {
      std::int64_t squared = d[x];
      if (!toInk) {
        // The paper around the image: the nearest pixel beyond an edge.
        const std::int64_t edge = std::min({x + 1, y + 1, w - x, h - y});
        // A pixel in column 0 has edge 1, so its squared distance is at most 1, even if the image
        // is all ink.
        squared = std::min(squared, edge * edge);
      }
      // With no target anywhere the sums stay at kNone or above, and this cap turns them into
      // kFarAway.
      out[image.Index(x, y)] = static_cast<std::int32_t>(std::min<std::int64_t>(squared, kFarAway));
    }
  }
  return out;
}

BilevelImage ThinToSkeleton(const BilevelImage& image) {
  if (image.width <= 0 || image.height <= 0) return image;
  PixPtr source = ToPix(image);
  if (!source) return BilevelImage(image.width, image.height);
  // The final 0 sets no limit on the passes: thinning repeats until nothing changes.
  PixPtr thin(pixThinConnected(source.get(), L_THIN_FG, 8, 0));
  if (!thin) return BilevelImage(image.width, image.height);
  return FromPix(thin.get());
}

std::vector<int> DistanceToPaper(const BilevelImage& image) {
  std::vector<int> distance(image.ink.size(), 0);
  if (image.width <= 0 || image.height <= 0) return distance;
  PixPtr source = ToPix(image);
  if (!source) return distance;
  // 8-connectivity gives chessboard distances, and L_BOUNDARY_BG counts the outside as paper. The
  // 16-bit depth must match the two-byte reads below; 8 bits would cap distances at 255.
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
