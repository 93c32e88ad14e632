// The contact sheet of a settings record, as satin-render --sheet renders
// it and the comparison view shows it: the record's first line under every
// mode at several sizes, each cell drawn with the record's other settings.
#pragma once

#include <string>
#include <vector>

#include "render/contact_sheet.h"
#include "settings/option_item.h"

// The record's caption's first line at these sizes (points), one row per
// mode, and a row of the stroke font when a glyph set is there; for the
// stroke font itself, a row per mode of its own (StrokeSheetRows). The
// title names the installed font the face resolves to.
ContactSheetContent SheetContent(const COptionItem& option, const std::vector<int>& sizes);

// The record a cell is drawn with: the option's, with the row's mode and
// factor (and the stroke font for its row) at the size, in points. The
// caption is left as it is.
COptionItem SheetCellOption(const COptionItem& option, const SheetRow& row, int points);

// Draws each cell as satin-render draws a display: the window filled with
// the background, then the cell's record (SheetCellOption of `option` with
// the sheet's text) applied.
ApplySheetCell SheetCellApplier(const COptionItem& option, const std::string& text);

// A cell's record with every setting its drawing does not read brought to
// the default: two cells with the same key look the same, pixel for pixel.
// The filters' settings count for TYPE I and II of a TrueType face, the line
// level for the stroke font, the factor for TYPE III and for the stroke font
// in any mode but plain, the hinting for a TrueType face, the LCD order and
// filter for FreeType's LCD text, stem darkening for FreeType's modes, the
// gamma everywhere.
COptionItem SheetCellKey(const COptionItem& cell);
