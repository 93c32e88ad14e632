// Hands a settings record to the text display and renders it.
#pragma once

#include "app/option_item.h"
#include "render/aa_static.h"

// The face of the main dialog's font, and the display control's size in
// dialog units (its client area: the control has no border).
inline constexpr const char* kDialogFontFace = "MS UI Gothic";
inline constexpr int kDialogFontSize = 90;  // tenths of a point
inline constexpr int kDisplayWidthDu = 272;
inline constexpr int kDisplayHeightDu = 149;

// Text, colours, font, then the remaining fields in the dialog's order
// (the anti-alias type is 99 when ttf-antion is 0; the pen divisor is
// 40 - line-level), then Redraw. sf-antion is not passed.
void ApplyOptionToDisplay(const COptionItem& option, CAAStatic& display);
