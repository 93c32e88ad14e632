// A settings record as the values a display draws with, and back: the one
// place where the record's fields meet the display's.
#pragma once

#include <string>

#include "render/aa_static.h"
#include "render/display_settings.h"
#include "settings/option_item.h"

// The values a record stands for: its text, face, size, colours and
// settings; the anti-alias type 99 when ttf-antion is 0; the pen divisor
// 40 - line-level. sf-antion has no value of its own.
DisplayValues DisplayValuesOf(const COptionItem& option);

// The record of what a display draws: its text (tabs already expanded),
// face, size, colours and settings, ttf-antion 0 where its mode is 99, the
// line level its pen divisor stands for. Applied to another display of the
// same size, it draws the same.
COptionItem OptionFromDisplay(const DisplayValues& display);

// The record's values into the display, then Redraw.
void ApplyOptionToDisplay(const COptionItem& option, CAAStatic& display);

// What the WaterProof renderer draws for a record from the start size
// `size` (tenths of a point): the record's values with the font at that
// size.
DisplayValues WaterProofValues(const COptionItem& option, int size);

// What the WaterProof view shows of a caption: its first line, without the
// carriage return before the line feed (a line feed at the very start gives
// an empty text).
std::string WaterProofCaption(const std::string& caption);
