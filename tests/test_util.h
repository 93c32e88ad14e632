// Helpers shared by the core tests.
#pragma once

#include <cstdio>
#include <string>

#include "platform/bitmap.h"
#include "platform/cp932.h"
#include "platform/types.h"

namespace testutil {

// Code page 932 bytes of a UTF-8 literal.
inline std::string Sjis(const char* utf8) { return plat::cp932::FromUtf8(utf8); }

// The smallest rectangle holding every pixel that differs from `paper`;
// empty when there is none.
inline plat::RECT InkBox(const plat::Bitmap& bm, plat::Pixel paper) {
  plat::RECT box{bm.width(), bm.height(), 0, 0};
  bool any = false;
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if (bm.row(y)[x] != paper) {
        any = true;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return any ? box : plat::RECT{};
}

// Whether the pixels of `a` in rectangle r equal those of `b` moved by (dx, dy).
inline bool SameShifted(const plat::Bitmap& a, const plat::Bitmap& b, int dx, int dy) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int bx = x + dx, by = y + dy;
      const plat::Pixel pb =
          (bx >= 0 && by >= 0 && bx < b.width() && by < b.height()) ? b.row(by)[bx] : 0xFFFFFF;
      if (a.row(y)[x] != pb) return false;
    }
  return true;
}

// Where two bitmaps first differ, for failure messages.
inline std::string FirstDifference(const plat::Bitmap& a, const plat::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return " (sizes differ)";
  int count = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.row(y)[x] != b.row(y)[x]) {
        if (count++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, " first at (%d, %d): %06X vs %06X", x, y, a.row(y)[x], b.row(y)[x]);
          first = text;
        }
      }
  return count ? first + ", " + std::to_string(count) + " pixels differ" : std::string();
}

}  // namespace testutil
