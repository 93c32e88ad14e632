/*
 * Measures a dialog font through a memory DC and scales dialog-unit rectangles to pixels by the
 * result.
 */
#include "platform/dialog_units.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/dc.h"

namespace plat {
namespace {

int MulDiv(int a, int b, int c) {
  const long long n = static_cast<long long>(a) * b;
  // Halves round away from zero: 42/4 gives 11, -42/4 gives -11.
  return static_cast<int>((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

}  // namespace

DialogBaseUnits MeasureDialogBaseUnits(std::string_view face, int tenths) {
  return MeasureDialogBaseUnits(face, tenths, ScreenDpiY());
}

DialogBaseUnits MeasureDialogBaseUnits(std::string_view face, int tenths, int dpi) {
  Font font;
  // With 4 by 8, one dialog unit maps to one pixel.
  if (!CreateDialogFont(font, face, tenths, dpi)) return DialogBaseUnits{4, 8};
  MemoryDC dc;
  dc.SelectFont(font);
  const SIZE letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing 52 letters' width by 26 gives twice the average, so the last halving rounds: 338
  // gives 13, then 7.
  return DialogBaseUnits{(letters.cx / 26 + 1) / 2, letters.cy};
}

bool CreateDialogFont(Font& font, std::string_view face, int tenths, int dpi) {
  const std::int64_t height = (std::llabs(tenths) * std::int64_t{dpi} + 360) / 720;
  LOGFONT lf;
  // Negative asks for an em height, not a cell height; 90 tenths at 96 dpi gives -12.
  lf.lfHeight = -static_cast<std::int32_t>(std::min<std::int64_t>(height, kMaxCharHeight));
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.SetFaceName(face);
  return font.CreateFontIndirect(lf);
}

RECT DialogUnitsToPixels(const DialogBaseUnits& units, const RECT& du) {
  return RECT{MulDiv(du.left, units.cx, 4), MulDiv(du.top, units.cy, 8),
              MulDiv(du.right, units.cx, 4), MulDiv(du.bottom, units.cy, 8)};
}

}  // namespace plat
