// A contact sheet as it is looked at: its displays magnified zoom times
// (render/magnify.h), each showing its rendering, its difference from its
// ideal image, or its difference from the cell of another row in its
// column. The labels and the header stay at their size, each label as wide
// as its magnified display.
//
// What is shown is made from the sheet as drawn (zoom 1, its renderings)
// and a bitmap of the same layout holding every cell's ideal image
// (RenderSheetCell's SheetCellOutput::ideals), a region at a time, so that
// a view magnified 16 times draws only what it shows.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bitmap.h"
#include "render/contact_sheet.h"

enum class SheetPicture {
  kRendering,   // the cell as drawn
  kFromIdeal,   // its heat map against its ideal (HeatPixel)
  kFromRow,     // its heat map against the cell of SheetView::referenceRow in its column
  kDifference,  // its difference from its ideal, each channel |rendering - ideal|
};

struct SheetView {
  int zoom = 1;  // kMinZoom..kMaxZoom
  SheetPicture picture = SheetPicture::kRendering;
  std::size_t referenceRow = 0;
  friend bool operator==(const SheetView&, const SheetView&) = default;
};

// What a sheet is shown from. The ideals are needed for kFromIdeal and
// kDifference (without them those show the renderings); `drawn` (row by
// row, null: every cell) says which cells hold their drawing yet: the
// others are shown as the sheet has them, whatever the picture.
struct SheetPictures {
  const plat::Bitmap* sheet = nullptr;
  const plat::Bitmap* ideals = nullptr;
  const ContactSheetLayout* layout = nullptr;  // the sheet's, zoom 1
  const std::vector<bool>* drawn = nullptr;
};

// The layout of the sheet with its displays magnified: every column zoom
// times as wide as the sheet's, every display zoom times as high; the
// header, the labels' height and the lines between the cells as they are.
// At zoom 1 the sheet's own.
ContactSheetLayout ZoomedLayout(const ContactSheetLayout& sheet, int zoom);

// Draws `region` of the sheet so shown (in the zoomed layout's
// coordinates) into `target` from its (0, 0); what lies outside the sheet
// is the grid's colour. At zoom 1 with kRendering the sheet's own pixels.
void PresentSheet(const SheetPictures& pictures, const SheetView& view, const plat::RECT& region,
                  plat::Bitmap& target);
// The whole sheet so shown; null when its layout does not fit
// (ContactSheetLayout::Fits) or it cannot be made.
std::unique_ptr<plat::Bitmap> PresentWholeSheet(const SheetPictures& pictures, const SheetView& view);

// One cell's display as the picture shows it, at the sheet's size (zoom
// 1); null when the cell is not there.
std::unique_ptr<plat::Bitmap> CellPicture(const SheetPictures& pictures, const SheetView& view,
                                          std::size_t row, std::size_t column);

// A point of a shown sheet over a cell's display: the cell and the pixel of
// its display (at zoom 1) under it.
struct SheetSpot {
  std::size_t row = 0, column = 0;
  int x = 0, y = 0;
  friend bool operator==(const SheetSpot&, const SheetSpot&) = default;
};
std::optional<SheetSpot> SpotAt(const ContactSheetLayout& shown, int x, int y);
