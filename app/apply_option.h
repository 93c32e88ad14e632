// Hands a settings record to the text display, or to the WaterProof
// renderer, and renders it.
#pragma once

#include <string>

#include "app/option_item.h"
#include "render/aa_static.h"
#include "waterproof/wave_proof.h"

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

// The record of what a display draws: its text (tabs already expanded),
// face, size, colours and settings, ttf-antion 0 where its mode is 99, the
// line level its pen divisor stands for. Applied to another display of the
// same size, it draws the same.
COptionItem OptionFromDisplay(const CDisplaySettings& display);

// The record into the WaterProof renderer with the start size `size`
// (tenths of a point): single line (the stroke font's too), the anti-alias
// type (99 when ttf-antion is 0), colours, font at the start size, the
// remaining fields and the text, then the waterfall at once on a client
// device context.
void ApplyWaterProofOption(CWaveProof& proof, const COptionItem& option, int size);

// What the WaterProof view shows of a caption: its first line, without the
// carriage return before the line feed (a line feed at the very start gives
// an empty text).
std::string WaterProofCaption(const std::string& caption);
