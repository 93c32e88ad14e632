// Dialog units: dialog templates place controls in units of the dialog
// font's average character size (a quarter of its width, an eighth of its
// height).
#pragma once

#include <string_view>

#include "platform/types.h"

namespace plat {

struct DialogBaseUnits {
  int cx = 0;  // average width of the Latin letters, rounded
  int cy = 0;  // line height of the font
};

// The base units of a dialog font (face in code page 932, size in tenths of
// a point), measured as the dialog manager does: the width of the 52 Latin
// letters, halved twice with rounding, and the font's line height.
DialogBaseUnits MeasureDialogBaseUnits(std::string_view face, int tenths);

// A rectangle in dialog units to pixels.
RECT DialogUnitsToPixels(const DialogBaseUnits& units, const RECT& dialogUnits);

}  // namespace plat
