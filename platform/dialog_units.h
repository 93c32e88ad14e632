// Dialog units: dialog templates place controls in units of the dialog
// font's average character size (a quarter of its width, an eighth of its
// height).
#pragma once

#include <string_view>

#include "platform/font.h"
#include "platform/types.h"

namespace plat {

struct DialogBaseUnits {
  int cx = 0;  // average width of the Latin letters, rounded
  int cy = 0;  // line height of the font
};

// The resolution a GUI toolkit's logical pixels have: dialogs are laid out
// in them at any scale of the screen, which the toolkit applies itself.
constexpr int kLogicalDpi = 96;

// The base units of a dialog font (face in code page 932, size in tenths of
// a point), measured as the dialog manager does: the width of the 52 Latin
// letters, halved twice with rounding, and the font's line height. At the
// screen's resolution, or at `dpi` dots per inch.
DialogBaseUnits MeasureDialogBaseUnits(std::string_view face, int tenths);
DialogBaseUnits MeasureDialogBaseUnits(std::string_view face, int tenths, int dpi);

// The dialog font itself at `dpi` dots per inch: what CreatePointFont makes
// at a screen of that resolution.
bool CreateDialogFont(Font& font, std::string_view face, int tenths, int dpi);

// A rectangle in dialog units to pixels.
RECT DialogUnitsToPixels(const DialogBaseUnits& units, const RECT& dialogUnits);

}  // namespace plat
