#include "platform/dialog_units.h"

#include "platform/dc.h"
#include "platform/font.h"

namespace plat {
namespace {

int MulDiv(int a, int b, int c) {
  const long long n = static_cast<long long>(a) * b;
  return static_cast<int>((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

}  // namespace

DialogBaseUnits MeasureDialogBaseUnits(std::string_view face, int tenths) {
  Font font;
  if (!font.CreatePointFont(tenths, face)) return DialogBaseUnits{4, 8};
  MemoryDC dc;
  dc.SelectFont(font);
  const SIZE letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return DialogBaseUnits{(letters.cx / 26 + 1) / 2, letters.cy};
}

RECT DialogUnitsToPixels(const DialogBaseUnits& units, const RECT& du) {
  return RECT{MulDiv(du.left, units.cx, 4), MulDiv(du.top, units.cy, 8),
              MulDiv(du.right, units.cx, 4), MulDiv(du.bottom, units.cy, 8)};
}

}  // namespace plat
