#include "render/sheet_view.h"

#include <algorithm>
#include <cstring>

#include "render/magnify.h"

namespace {

// Copies `from` of one bitmap to (x, y) of another, clipped to both.
void Copy(const plat::Bitmap& source, const plat::RECT& from, plat::Bitmap& target, int x, int y) {
  const plat::RECT s = from.Intersect(source.bounds());
  for (int row = s.top; row < s.bottom; ++row) {
    const int ty = y + row - from.top;
    if (ty < 0 || ty >= target.height()) continue;
    const int left = std::max(s.left, from.left - x);
    const int right = std::min(s.right, from.left - x + target.width());
    if (left >= right) continue;
    std::memcpy(target.row(ty) + (x + left - from.left), source.row(row) + left,
                static_cast<std::size_t>(right - left) * sizeof(plat::Pixel));
  }
}

void Fill(plat::Bitmap& target, const plat::RECT& r, plat::Pixel p) {
  const plat::RECT c = r.Intersect(target.bounds());
  for (int y = c.top; y < c.bottom; ++y) std::fill(target.row(y) + c.left, target.row(y) + c.right, p);
}

// A rectangle moved by (-dx, -dy): from the shown sheet into the target.
plat::RECT Into(const plat::RECT& r, const plat::RECT& region) {
  return plat::RECT{r.left - region.left, r.top - region.top, r.right - region.left,
                    r.bottom - region.top};
}

bool Drawn(const SheetPictures& p, std::size_t row, std::size_t column) {
  if (!p.drawn) return true;
  const std::size_t i = row * p.layout->columnWidth.size() + column;
  return i < p.drawn->size() && (*p.drawn)[i];
}

}  // namespace

ContactSheetLayout ZoomedLayout(const ContactSheetLayout& sheet, int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == 1) return sheet;
  ContactSheetLayout z = sheet;
  z.zoom = zoom;
  z.displayHeight = sheet.displayHeight * zoom;
  std::int64_t x = ContactSheetLayout::kLine;
  for (std::size_t c = 0; c < sheet.columnWidth.size(); ++c) {
    z.columnLeft[c] = static_cast<int>(std::min<std::int64_t>(x, 1 << 30));
    z.columnWidth[c] = static_cast<int>(std::min<std::int64_t>(std::int64_t{sheet.columnWidth[c]} * zoom, 1 << 28));
    x += z.columnWidth[c] + ContactSheetLayout::kLine;
  }
  std::int64_t y = ContactSheetLayout::kLine + sheet.headerHeight + ContactSheetLayout::kLine;
  for (std::size_t r = 0; r < sheet.rowTop.size(); ++r) {
    z.rowTop[r] = static_cast<int>(std::min<std::int64_t>(y, 1 << 30));
    y += z.labelHeight + z.displayHeight + ContactSheetLayout::kLine;
  }
  z.width = std::max<std::int64_t>(x, sheet.width);
  z.height = y;
  return z;
}

std::unique_ptr<plat::Bitmap> CellPicture(const SheetPictures& p, const SheetView& view,
                                          std::size_t row, std::size_t column) {
  if (!p.sheet || !p.layout || row >= p.layout->rowTop.size() ||
      column >= p.layout->columnWidth.size())
    return nullptr;
  const plat::RECT place = p.layout->Display(row, column);
  auto picture = plat::Bitmap::Create(place.Width(), place.Height());
  if (!picture) return nullptr;
  const plat::RECT local{0, 0, place.Width(), place.Height()};
  Copy(*p.sheet, place, *picture, 0, 0);
  if (!Drawn(p, row, column)) return picture;
  switch (view.picture) {
    case SheetPicture::kRendering:
      break;
    case SheetPicture::kFromIdeal:
    case SheetPicture::kDifference: {
      if (!p.ideals) break;
      auto ideal = plat::Bitmap::Create(place.Width(), place.Height());
      if (!ideal) break;
      Copy(*p.ideals, place, *ideal, 0, 0);
      if (view.picture == SheetPicture::kFromIdeal) {
        auto rendering = std::move(picture);
        picture = plat::Bitmap::Create(place.Width(), place.Height());
        if (picture) HeatMap(*rendering, *ideal, local, *picture, 0, 0);
      } else {
        picture = DifferenceImage(*picture, *ideal);
      }
      break;
    }
    case SheetPicture::kFromRow: {
      if (view.referenceRow >= p.layout->rowTop.size() || !Drawn(p, view.referenceRow, column)) break;
      auto reference = plat::Bitmap::Create(place.Width(), place.Height());
      if (!reference) break;
      Copy(*p.sheet, p.layout->Display(view.referenceRow, column), *reference, 0, 0);
      auto rendering = std::move(picture);
      picture = plat::Bitmap::Create(place.Width(), place.Height());
      if (picture) HeatMap(*rendering, *reference, local, *picture, 0, 0);
      break;
    }
  }
  return picture;
}

void PresentSheet(const SheetPictures& p, const SheetView& view, const plat::RECT& region,
                  plat::Bitmap& target) {
  const plat::Pixel grid = plat::SwapRedBlue(kSheetGridColour);
  Fill(target, plat::RECT{0, 0, region.Width(), region.Height()}, grid);
  if (!p.sheet || !p.layout) return;
  const ContactSheetLayout& native = *p.layout;
  const ContactSheetLayout shown = ZoomedLayout(native, view.zoom);
  const int zoom = shown.zoom;
  if (zoom == 1 && view.picture == SheetPicture::kRendering) {
    Copy(*p.sheet, region, target, 0, 0);
    return;
  }
  constexpr int kLine = ContactSheetLayout::kLine;
  // The header: the sheet's, and white on to the shown sheet's edge.
  const plat::RECT header{kLine, kLine, static_cast<int>(shown.width) - kLine, kLine + native.headerHeight};
  if (!header.Intersect(region).IsEmpty()) {
    Fill(target, Into(header, region), plat::SwapRedBlue(kSheetHeaderColour));
    const plat::RECT own{0, 0, static_cast<int>(native.width) - kLine, kLine + native.headerHeight};
    const plat::RECT part = own.Intersect(header).Intersect(region);
    Copy(*p.sheet, part, target, part.left - region.left, part.top - region.top);
  }
  for (std::size_t r = 0; r < shown.rowTop.size(); ++r) {
    for (std::size_t c = 0; c < shown.columnWidth.size(); ++c) {
      const plat::RECT cell = shown.Cell(r, c);
      if (cell.Intersect(region).IsEmpty()) continue;
      // The label: the sheet's, its colour on to the wider column's edge.
      const plat::RECT label = shown.Label(r, c);
      if (!label.Intersect(region).IsEmpty()) {
        Fill(target, Into(label, region), plat::SwapRedBlue(kSheetLabelColour));
        const plat::RECT own = native.Label(r, c);
        const plat::RECT part = own.Intersect(plat::RECT{own.left, own.top, own.left + label.Width(), own.bottom});
        Copy(*p.sheet, part, target, label.left - region.left, label.top - region.top);
      }
      const plat::RECT display = shown.Display(r, c);
      if (display.Intersect(region).IsEmpty()) continue;
      const std::unique_ptr<plat::Bitmap> picture = CellPicture(p, view, r, c);
      if (!picture) continue;
      Magnification m;
      m.zoom = zoom;
      m.originX = display.left - region.left;
      m.originY = display.top - region.top;
      m.from = picture->bounds();
      Magnify(*picture, m, target, Into(display, region).Intersect(target.bounds()));
    }
  }
}

std::unique_ptr<plat::Bitmap> PresentWholeSheet(const SheetPictures& p, const SheetView& view) {
  if (!p.layout) return nullptr;
  const ContactSheetLayout shown = ZoomedLayout(*p.layout, view.zoom);
  if (!shown.Fits()) return nullptr;
  auto image = plat::Bitmap::Create(static_cast<int>(shown.width), static_cast<int>(shown.height));
  if (!image) return nullptr;
  PresentSheet(p, view, image->bounds(), *image);
  return image;
}

std::optional<SheetSpot> SpotAt(const ContactSheetLayout& shown, int x, int y) {
  const int zoom = std::max(1, shown.zoom);
  for (std::size_t r = 0; r < shown.rowTop.size(); ++r)
    for (std::size_t c = 0; c < shown.columnWidth.size(); ++c) {
      const plat::RECT d = shown.Display(r, c);
      if (d.Contains(x, y)) return SheetSpot{r, c, (x - d.left) / zoom, (y - d.top) / zoom};
    }
  return std::nullopt;
}
