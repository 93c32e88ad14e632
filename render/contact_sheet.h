// A contact sheet: one line of text under a grid of settings in one image,
// one row per rendering mode and one column per size. Each cell is a text
// display of its own (frame, background and text as the main window shows
// them) under a grey label strip with the cell's mode, size and score
// against the ideal image (render/coverage_score.h) and the em it is drawn
// at; thin grey lines part the cells, and a strip at the top names the
// face. The label's last line keeps room at its right for the times a view
// writes there (DrawSheetTimes).
//
// Cells are rendered one at a time into a display of the cell's size and
// copied into the sheet, so that the sheet itself is the one large
// allocation whatever the oversampling. A cell can be rendered again on its
// own (RenderSheetCell), into a sheet begun with StartContactSheet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/parallel_for.h"
#include "platform/types.h"
#include "render/aa_static.h"
#include "render/coverage_score.h"

struct SheetRow {
  std::string label;        // ASCII
  int antiType = kModeOff;  // the display's mode: kModeOff (plain), 1, 2, 3, 4 or 5
  int overType = 2;         // the oversampling index (TYPE III and the stroke font)
  bool strokeFont = false;  // drawn with the stroke font instead of the face
  friend bool operator==(const SheetRow&, const SheetRow&) = default;
};

// plain, TYPE I, TYPE II, TYPE III at 2x, 4x, 8x, 16x, 32x and 64x, and,
// when withStroke, the stroke font anti-aliased at strokeOverType's factor.
std::vector<SheetRow> ContactSheetRows(bool withStroke, int strokeOverType);
// FreeType's grayscale and LCD subpixel text, which a sheet of a TrueType
// face shows after TYPE III ("FreeType gray", "FreeType LCD").
std::vector<SheetRow> FreeTypeSheetRows();

// The rows of a sheet of the stroke font itself: its own modes, plain (no
// anti-aliasing) and anti-aliased at 2x to 64x. (The filters and TYPE III
// draw the stroke font alike, by the factor only.)
std::vector<SheetRow> StrokeSheetRows();

// The rows a sheet has: of a TrueType face, ContactSheetRows with
// FreeType's rows after TYPE III's, before the stroke font's; of the stroke
// font itself, StrokeSheetRows.
std::vector<SheetRow> SheetRows(bool strokeFace, bool withStroke, int strokeOverType);

// The colours of the lines between the cells, of the labels and of the
// header (greys: the same as COLORREF and as pixels).
inline constexpr plat::COLORREF kSheetGridColour = 0xA0A0A0;
inline constexpr plat::COLORREF kSheetLabelColour = 0xE4E4E4;
inline constexpr plat::COLORREF kSheetHeaderColour = 0xFFFFFF;

// The sizes of a sheet's columns when none are given, in points, and the
// most columns a sheet takes.
inline std::vector<int> DefaultSheetSizes() { return {9, 12, 16, 24, 36}; }
inline constexpr int kMaxSheetSizes = 32;
// The largest sheet made: pixels a side, and in all.
inline constexpr std::int64_t kMaxSheetSide = 16384;
inline constexpr std::int64_t kMaxSheetPixels = plat::Bitmap::kMaxPixels;

struct ContactSheetContent {
  std::string title;       // the header's text, code page 932 (the face's name); drawn as UTF-8
  std::string text;        // one line, UTF-8
  std::string face;        // the face of the rows not drawn with the stroke font (code page 932)
  std::vector<int> sizes;  // in whole points, one column each
  std::vector<SheetRow> rows;
  std::string style;       // the face's style (code page 932) and variation, as a display takes them
  std::string variation;
};

// Where everything goes. A cell is its label strip above its display.
struct ContactSheetLayout {
  static constexpr int kLine = 1;  // the lines between cells and around them
  std::int64_t width = 0, height = 0;
  int headerHeight = 0;  // the strip naming the face, above the first row
  int labelHeight = 0;
  int displayHeight = 0;
  std::vector<int> columnLeft, columnWidth;  // per size
  std::vector<int> rowTop;                   // per row: the top of its label strips
  // How many times the displays are magnified: a display of zoom > 1 shows
  // its cell's pixels as squares of zoom x zoom (render/sheet_view.h).
  int zoom = 1;

  plat::RECT Label(std::size_t row, std::size_t column) const;
  plat::RECT Display(std::size_t row, std::size_t column) const;
  // A label's last line, inside its padding: the em line, and at its right
  // the times.
  plat::RECT LastLabelLine(std::size_t row, std::size_t column) const;
  // The label and the display together.
  plat::RECT Cell(std::size_t row, std::size_t column) const;
  // Within kMaxSheetSide a side and kMaxSheetPixels in all.
  bool Fits() const;

  friend bool operator==(const ContactSheetLayout&, const ContactSheetLayout&) = default;
};

// Measures the text at every size in every row's way of drawing it (and the
// labels) and lays the grid out: a column as wide as its widest cell needs,
// every display as high as the highest line.
ContactSheetLayout LayoutContactSheet(const ContactSheetContent& content);

// Sets a cell's display to a row's mode at a size (in points) and renders
// it; the rest of the settings are the caller's.
using ApplySheetCell = std::function<void(CAAStatic& display, const SheetRow& row, int points)>;

struct SheetCell {
  std::size_t row = 0, column = 0;
  CoverageScore score;
  // The ideal's outlines, in the display's own coordinates.
  std::vector<PlacedOutline> outlines;
  // The time the display took to draw, in microseconds: the first time and
  // at once again (warm); -1 when not timed.
  std::int64_t firstMicros = -1, warmMicros = -1;
};
// What RenderSheetCell gives besides the sheet: the cell's ideal image at
// its place in `ideals` (a bitmap of the sheet's size), and its times.
struct SheetCellOutput {
  plat::Bitmap* ideals = nullptr;
  bool timed = false;
};
// Called after each cell, with the cells done and the cells in all.
using SheetProgress = std::function<void(int done, int total, const SheetCell& cell)>;

// The sheet; null when an image of the layout's size cannot be made, or
// when `cancelled`, asked before each cell, says so.
// With `ideals`, every cell's ideal image is drawn there too (a bitmap of
// the layout's size).
std::unique_ptr<plat::Bitmap> RenderContactSheet(const ContactSheetContent& content,
                                                 const ContactSheetLayout& layout,
                                                 const ApplySheetCell& apply,
                                                 const SheetProgress& progress = {},
                                                 const std::function<bool()>& cancelled = {},
                                                 plat::Bitmap* ideals = nullptr);

// A sheet of the layout's size with its grid and header and no cells yet
// (their places in the grid's colour); null when it cannot be made. With a
// crew, its bands are filled on the crew's threads. With `cells` false the
// cells' places are left as the bitmap came (0), for cells to be drawn
// there or BlankSheetCells to fill. The sheet is made in the pixels of
// `storage` when it holds as many (plat::Bitmap::Reuse): the cells' places
// left then hold what they held.
std::unique_ptr<plat::Bitmap> StartContactSheet(const ContactSheetContent& content,
                                                const ContactSheetLayout& layout,
                                                plat::ParallelCrew* crew = nullptr, bool cells = true,
                                                std::unique_ptr<plat::Bitmap> storage = nullptr);
// Fills the places of the cells that `blank` (row by row) names with the
// grid's colour, as StartContactSheet leaves them.
void BlankSheetCells(const ContactSheetLayout& layout, const std::vector<bool>& blank, plat::Bitmap& sheet);
// Renders one cell, its display and its label, into the sheet: the cell
// drawn (DrawSheetCell) and put in its place (PlaceSheetCell).
SheetCell RenderSheetCell(const ContactSheetContent& content, const ContactSheetLayout& layout,
                          std::size_t row, std::size_t column, const ApplySheetCell& apply,
                          plat::Bitmap& sheet, const SheetCellOutput& output = {});

// The ideal a cell's display is scored against, given its display as
// drawn and its size: one made before for a display that has the same
// ideal (IdealValues), or null to have it made from this one.
using SheetIdealSource =
    std::function<std::shared_ptr<const IdealText>(CAAStatic& display, int width, int height)>;

// A cell drawn on its own, before it goes into a sheet: its display, the
// ideal it was scored against (its coverage map left out) and the cell's
// score, outlines and times. Cells are drawn apart from any sheet, so
// that several can be drawn at once on several threads.
struct SheetCellDrawing {
  std::unique_ptr<CAAStatic> display;  // null when a display of the cell's size cannot be made
  std::shared_ptr<const IdealText> ideal;
  SheetCell cell;
};
SheetCellDrawing DrawSheetCell(const ContactSheetContent& content, const ContactSheetLayout& layout,
                               std::size_t row, std::size_t column, const ApplySheetCell& apply,
                               bool timed, const SheetIdealSource& ideal = {});
// Puts a drawn cell into the sheet: its display (blank when it could not be
// made), its label, and with `ideals` its ideal image there too.
void PlaceSheetCell(const ContactSheetContent& content, const ContactSheetLayout& layout,
                    const SheetCellDrawing& drawing, plat::Bitmap& sheet, plat::Bitmap* ideals = nullptr);

// A cell's label: its first line ("TYPE III 8x 12pt"), its second
// ("mae 3.214 off10 0.0412") and its third ("em 13.375 +0.31%"; empty
// while the em is unknown).
std::string SheetLabelTitle(const SheetRow& row, int points);
std::string SheetLabelScore(const CoverageScore& score);
std::string SheetLabelEm(const CoverageScore& score);
// The times of a cell: "12.3 / 1.1 ms" (first / warm, tenths of a
// millisecond rounded half up); empty when not timed.
std::string SheetLabelTimes(std::int64_t firstMicros, std::int64_t warmMicros);
// Writes the times right-aligned on a label's last line (LastLabelLine) in
// an image, in the labels' face over their colour, clear of the em line
// that is there (`em`, SheetLabelEm): the room the layout keeps for them.
void DrawSheetTimes(plat::Bitmap& image, const plat::RECT& line, const std::string& em,
                    const std::string& times);
