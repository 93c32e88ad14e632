#include "render/contact_sheet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/cp932.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "strokefont/stroke_font.h"

namespace {

// The labels' face and size: the main dialog's face, small.
constexpr const char* kLabelFace = "MS UI Gothic";
constexpr int kLabelSize = 90;  // tenths of a point
constexpr int kLabelPadding = 3;
// Room a display keeps around its line: the frame's margin on each side and
// a little more for renderings that come out wider or higher than the
// plain text.
constexpr int kDisplayMargin = 3;
constexpr int kMinDisplayWidth = 40;
// A label's lines: title, score, em (with the times at its right).
constexpr int kLabelLines = 3;
// The room a label's last line keeps: for an em line and for the times at
// its right (wider ones take the room the em line leaves), and between them.
constexpr const char* kRoomForTimes = "99.9 / 99.9 ms";
constexpr const char* kRoomForEm = "em 00.000  -0.00%";
constexpr int kTimeGap = 8;

constexpr plat::COLORREF kGridColour = kSheetGridColour;
constexpr plat::COLORREF kLabelColour = kSheetLabelColour;
constexpr plat::COLORREF kLabelTextColour = 0x202020;
constexpr plat::COLORREF kHeaderColour = kSheetHeaderColour;

// Measuring and drawing both get their font here, which keeps the strips laid out as large as the
// text put into them.
plat::Font LabelFont() {
  plat::Font font;
  font.CreatePointFont(kLabelSize, kLabelFace);
  return font;
}

// What one cell's line needs: its width and height in display pixels.
struct LineExtent {
  std::int64_t width = 0, height = 0;
};

LineExtent MeasureLine(const ContactSheetContent& content, const SheetRow& row, int points,
                       CStrokeFont& strokeFont) {
  LineExtent e;
  const bool stroke = row.strokeFont || content.face == kStrokeFontFace;
  if (stroke) {
    // The unbuffered form's surface is the higher one.
    const int scale =
        row.antiType == kModePlain || row.antiType == kModeOff
            ? 1
            : CDisplaySettings::OversamplingFactor(row.overType);
    CStrokeFont::LineLayout layout;
    if (strokeFont.Layout(content.text, points, scale, false, &layout)) {
      e.width = (layout.surfaceWidth + scale - 1) / scale;
      e.height = layout.Height();
    }
    return e;
  }
  plat::Font font;
  if (!font.CreatePointFont(points * 10, content.face,
                            plat::FaceStyle{plat::cp932::ToUtf8(content.style), plat::ParseVariation(content.variation)}))
    return e;
  const plat::FontInstance* f = font.instance();
  // TYPE III measures a font factor times larger, whose advances and height
  // are a little off factor times the display font's: a quarter em and two
  // pixels more keep its line inside.
  e.width = plat::TextWidth(*f, content.text) + f->pixelHeight() / 4 + 2;
  e.height = f->metrics().tmHeight + 2;
  return e;
}

// Expects the bitmap and font to be selected already. The lines are joined with newlines and drawn
// by one call, whose format 0 leaves out DT_SINGLELINE so that the newlines break the text.
void DrawLines(plat::DC& dc, const plat::RECT& rect, const std::vector<std::string>& lines) {
  dc.SetBkMode(plat::TRANSPARENT);
  dc.SetTextColor(kLabelTextColour);
  plat::RECT r = rect;
  r.left += kLabelPadding;
  r.top += kLabelPadding - 1;
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  dc.DrawText(text, r, 0);
}

}  // namespace

std::vector<SheetRow> ContactSheetRows(bool withStroke, int strokeOverType) {
  std::vector<SheetRow> rows{{"plain", kModeOff, 2, false},
                             {"TYPE I", kModeTypeI, 2, false},
                             {"TYPE II", kModeTypeII, 2, false}};
  auto factor = [](int over) {
    return std::to_string(CDisplaySettings::OversamplingFactor(over)) + "x";
  };
  for (int over = 0; over <= 5; ++over)
    rows.push_back({"TYPE III " + factor(over), kModeTypeIII, over, false});
  if (withStroke)
    rows.push_back({"stroke font " + factor(strokeOverType), kModeTypeIII, strokeOverType, true});
  return rows;
}

std::vector<SheetRow> FreeTypeSheetRows() {
  return {{"FreeType gray", kModeFreeTypeGray, 2, false}, {"FreeType LCD", kModeFreeTypeLcd, 2, false}};
}

std::vector<SheetRow> StrokeSheetRows() {
  std::vector<SheetRow> rows{{"stroke font plain", kModeOff, 2, true}};
  for (int over = 0; over <= 5; ++over)
    rows.push_back({"stroke font " + std::to_string(CDisplaySettings::OversamplingFactor(over)) + "x",
                    kModeTypeIII, over, true});
  return rows;
}

std::vector<SheetRow> SheetRows(bool strokeFace, bool withStroke, int strokeOverType) {
  if (strokeFace) return StrokeSheetRows();
  std::vector<SheetRow> rows = ContactSheetRows(withStroke, strokeOverType);
  const std::vector<SheetRow> freetype = FreeTypeSheetRows();
  const auto stroke = std::find_if(rows.begin(), rows.end(), [](const SheetRow& r) { return r.strokeFont; });
  rows.insert(stroke, freetype.begin(), freetype.end());
  return rows;
}

// LayoutContactSheet measures this very string, so a longer title widens its column by itself.
std::string SheetLabelTitle(const SheetRow& row, int points) {
  return row.label + "  " + std::to_string(points) + "pt";
}

// The sample in LayoutContactSheet repeats this format by hand; change both together or the score
// line may outgrow its column.
std::string SheetLabelScore(const CoverageScore& score) {
  return "mae " + score.MaeText() + "  off10 " + score.Off10Text();
}

std::string SheetLabelEm(const CoverageScore& score) {
  const std::optional<std::int64_t> e = EmError(score.em, score.requestedEm);
  if (!e) return {};
  // Per cent with 2 decimals: the error's ten-thousandths.
  const std::int64_t q = *e < 0 ? -*e : *e;
  char percent[64];
  std::snprintf(percent, sizeof percent, "%s%lld.%02lld%%", *e < 0 ? "-" : "+",
                static_cast<long long>(q / 100), static_cast<long long>(q % 100));
  return "em " + score.em.Text() + "  " + percent;
}

std::string SheetLabelTimes(std::int64_t firstMicros, std::int64_t warmMicros) {
  if (firstMicros < 0 || warmMicros < 0) return {};
  auto tenths = [](std::int64_t micros) {
    const std::int64_t t = (micros + 50) / 100;  // tenths of a millisecond
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
  };
  return tenths(firstMicros) + " / " + tenths(warmMicros) + " ms";
}

void DrawSheetTimes(plat::Bitmap& image, const plat::RECT& line, const std::string& em,
                    const std::string& times) {
  if (times.empty()) return;
  const plat::Font labelFont = LabelFont();
  const plat::FontInstance* f = labelFont.instance();
  if (!f) return;
  // Right-aligned, clear of the em line.
  const int emEnd = line.left + (em.empty() ? 0 : plat::TextWidth(*f, em) + kTimeGap);
  const plat::RECT r = plat::RECT{emEnd, line.top, line.right, line.bottom}.Intersect(image.bounds());
  if (r.IsEmpty()) return;
  plat::MemoryDC dc;
  dc.SelectBitmap(&image);
  dc.SelectFont(labelFont);
  dc.FillSolidRect(r, kLabelColour);
  dc.SetBkMode(plat::TRANSPARENT);
  dc.SetTextColor(kLabelTextColour);
  plat::RECT place = r;
  place.left = std::max(r.left, line.right - plat::TextWidth(*f, times));
  dc.SelectClipRgn(&r);
  dc.DrawText(times, place, 0);
  dc.SelectClipRgn(nullptr);
  dc.SelectFont(plat::Font{});
  dc.SelectBitmap(nullptr);
}

plat::RECT ContactSheetLayout::Label(std::size_t row, std::size_t column) const {
  return plat::RECT{columnLeft[column], rowTop[row], columnLeft[column] + columnWidth[column],
                    rowTop[row] + labelHeight};
}

// Starts where the label ends, with no grid line between: a row top of 20, a label of 30 and a
// display of 40 give a label over 20 to 50 and a display over 50 to 90.
plat::RECT ContactSheetLayout::Display(std::size_t row, std::size_t column) const {
  const plat::RECT label = Label(row, column);
  return plat::RECT{label.left, label.bottom, label.right, label.bottom + displayHeight};
}

plat::RECT ContactSheetLayout::LastLabelLine(std::size_t row, std::size_t column) const {
  const plat::RECT label = Label(row, column);
  const int line = (labelHeight - 2 * kLabelPadding) / kLabelLines;
  const int top = label.top + kLabelPadding - 1 + (kLabelLines - 1) * line;
  return plat::RECT{label.left + kLabelPadding, top, label.right - kLabelPadding,
                    std::min(label.bottom, top + line)};
}

ContactSheetLayout LayoutContactSheet(const ContactSheetContent& content) {
  ContactSheetLayout layout;
  const plat::Font labelFont = LabelFont();
  const plat::FontInstance* lf = labelFont.instance();
  const int labelLine = lf ? lf->metrics().tmHeight : 12;
  layout.labelHeight = kLabelLines * labelLine + 2 * kLabelPadding;
  layout.headerHeight = labelLine + 2 * kLabelPadding;

  // The widest label a column can get: the longest title at that size and
  // the widest score line.
  auto labelWidth = [&](const std::string& text) -> std::int64_t {
    return (lf ? plat::TextWidth(*lf, text) : 8 * static_cast<std::int64_t>(text.size())) +
           2 * kLabelPadding;
  };
  const std::int64_t scoreWidth = labelWidth("mae 255.000  off10 1.0000");
  const std::int64_t emLineWidth =
      labelWidth(kRoomForEm) + kTimeGap + labelWidth(kRoomForTimes) - 2 * kLabelPadding;

  CDisplaySettings probe(120);  // the stroke font with the glyph set the displays get
  std::int64_t displayHeight = 0;
  std::int64_t x = ContactSheetLayout::kLine;
  for (const int points : content.sizes) {
    std::int64_t width = std::max<std::int64_t>({kMinDisplayWidth, scoreWidth, emLineWidth});
    for (const SheetRow& row : content.rows) {
      const LineExtent e = MeasureLine(content, row, points, probe.m_strokeFont);
      width =
          std::max({width, e.width + 2 * kDisplayMargin, labelWidth(SheetLabelTitle(row, points))});
      displayHeight = std::max(displayHeight, e.height + 2 * kDisplayMargin + 2);
    }
    width = std::min<std::int64_t>(width, 1 << 24);
    layout.columnLeft.push_back(static_cast<int>(std::min<std::int64_t>(x, 1 << 30)));
    layout.columnWidth.push_back(static_cast<int>(width));
    x += width + ContactSheetLayout::kLine;
  }
  layout.displayHeight = static_cast<int>(std::min<std::int64_t>(displayHeight, 1 << 24));
  std::int64_t y = ContactSheetLayout::kLine + layout.headerHeight + ContactSheetLayout::kLine;
  for (std::size_t r = 0; r < content.rows.size(); ++r) {
    layout.rowTop.push_back(static_cast<int>(std::min<std::int64_t>(y, 1 << 30)));
    y += layout.labelHeight + layout.displayHeight + ContactSheetLayout::kLine;
  }
  layout.width =
      std::max<std::int64_t>(x, labelWidth(plat::cp932::ToUtf8(content.title)) + 2 * ContactSheetLayout::kLine);
  layout.height = y;
  return layout;
}

plat::RECT ContactSheetLayout::Cell(std::size_t row, std::size_t column) const {
  const plat::RECT label = Label(row, column);
  return plat::RECT{label.left, label.top, label.right, label.bottom + displayHeight};
}

bool ContactSheetLayout::Fits() const {
  // The sides are tested before the product, which therefore cannot exceed 2^28 when it is
  // computed.
  return width > 0 && height > 0 && width <= kMaxSheetSide && height <= kMaxSheetSide &&
         width * height <= kMaxSheetPixels;
}

std::unique_ptr<plat::Bitmap> StartContactSheet(const ContactSheetContent& content,
                                                const ContactSheetLayout& layout,
                                                plat::ParallelCrew* crew, bool cells,
                                                std::unique_ptr<plat::Bitmap> storage) {
  if (layout.width > INT32_MAX || layout.height > INT32_MAX) return nullptr;
  auto sheet = plat::Bitmap::Reuse(std::move(storage), static_cast<int>(layout.width),
                                   static_cast<int>(layout.height));
  if (!sheet) return nullptr;
  // Which rows of the image cross a row of cells.
  std::vector<bool> acrossCells(static_cast<std::size_t>(cells ? 0 : sheet->height()));
  for (std::size_t r = 0; r < layout.rowTop.size() && !cells; ++r)
    for (int y = std::max(0, layout.rowTop[r]);
         y < std::min(sheet->height(), layout.rowTop[r] + layout.labelHeight + layout.displayHeight); ++y)
      acrossCells[static_cast<std::size_t>(y)] = true;
  // The grid's colour everywhere (but in the cells' places when they are
  // left), in bands of about a megabyte.
  const int bandRows = std::max(1, (1 << 18) / sheet->width());
  const std::size_t bands = static_cast<std::size_t>((sheet->height() + bandRows - 1) / bandRows);
  const auto fill = [&](std::size_t, std::size_t band) {
    const int top = static_cast<int>(band) * bandRows, bottom = std::min(sheet->height(), top + bandRows);
    plat::MemoryDC dc;
    dc.SelectBitmap(sheet.get());
    for (int y = top; y < bottom;) {
      int end = y + 1;
      const bool across = !cells && acrossCells[static_cast<std::size_t>(y)];
      while (end < bottom && !cells && acrossCells[static_cast<std::size_t>(end)] == across) ++end;
      if (!across) {
        dc.FillSolidRect(plat::RECT{0, y, sheet->width(), end}, kGridColour);
      } else {
        // Between the columns, and beside them.
        int x = 0;
        for (std::size_t c = 0; c < layout.columnLeft.size(); ++c) {
          dc.FillSolidRect(plat::RECT{x, y, layout.columnLeft[c], end}, kGridColour);
          x = layout.columnLeft[c] + layout.columnWidth[c];
        }
        dc.FillSolidRect(plat::RECT{x, y, sheet->width(), end}, kGridColour);
      }
      y = end;
    }
    dc.SelectBitmap(nullptr);
  };
  if (crew) {
    crew->For(bands, fill);
  } else {
    for (std::size_t band = 0; band < bands; ++band) fill(0, band);
  }
  const plat::Font labelFont = LabelFont();
  plat::MemoryDC dc;
  dc.SelectBitmap(sheet.get());
  const plat::RECT header{ContactSheetLayout::kLine, ContactSheetLayout::kLine,
                          static_cast<int>(layout.width) - ContactSheetLayout::kLine,
                          ContactSheetLayout::kLine + layout.headerHeight};
  dc.FillSolidRect(header, kHeaderColour);
  dc.SelectFont(labelFont);
  DrawLines(dc, header, {plat::cp932::ToUtf8(content.title)});
  dc.SelectFont(plat::Font{});
  dc.SelectBitmap(nullptr);
  return sheet;
}

void BlankSheetCells(const ContactSheetLayout& layout, const std::vector<bool>& blank, plat::Bitmap& sheet) {
  const std::size_t columns = layout.columnLeft.size();
  plat::MemoryDC dc;
  dc.SelectBitmap(&sheet);
  for (std::size_t i = 0; i < blank.size() && columns > 0; ++i)
    if (blank[i] && i / columns < layout.rowTop.size()) dc.FillSolidRect(layout.Cell(i / columns, i % columns), kGridColour);
  dc.SelectBitmap(nullptr);
}

SheetCellDrawing DrawSheetCell(const ContactSheetContent& content, const ContactSheetLayout& layout,
                               std::size_t row, std::size_t column, const ApplySheetCell& apply,
                               bool timed, const SheetIdealSource& source) {
  const plat::RECT place = layout.Display(row, column);
  SheetCellDrawing out;
  out.cell = SheetCell{row, column, CoverageScore{}, {}, -1, -1};
  // One display at a time: what it needs goes with it.
  auto display = std::make_unique<CAAStatic>();
  if (!display->PreSubclassWindow(place.Width(), place.Height())) return out;
  using Clock = std::chrono::steady_clock;
  const auto micros = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  };
  const Clock::time_point start = Clock::now();
  apply(*display, content.rows[row], content.sizes[column]);
  if (timed) {
    // Drawn again at once, its fonts and glyphs made: the same pixels.
    const Clock::time_point again = Clock::now();
    apply(*display, content.rows[row], content.sizes[column]);
    out.cell.firstMicros = micros(again - start);
    out.cell.warmMicros = micros(Clock::now() - again);
  }
  std::shared_ptr<const IdealText> shared = source ? source(*display, place.Width(), place.Height()) : nullptr;
  if (shared) {
    out.cell.outlines = shared->outlines;
  } else {
    auto made = std::make_shared<IdealText>(IdealImage(*display, place.Width(), place.Height()));
    out.cell.outlines = std::move(made->outlines);
    made->outlines.clear();
    made->coverage = CoverageMap{};
    shared = std::move(made);
  }
  out.cell.score = ScoreAgainst(*display->backing(), *shared);
  out.ideal = std::move(shared);
  out.display = std::move(display);
  return out;
}

void PlaceSheetCell(const ContactSheetContent& content, const ContactSheetLayout& layout,
                    const SheetCellDrawing& drawing, plat::Bitmap& sheet, plat::Bitmap* ideals) {
  const std::size_t row = drawing.cell.row, column = drawing.cell.column;
  const plat::RECT label = layout.Label(row, column);
  const plat::RECT place = layout.Display(row, column);
  plat::MemoryDC dc;
  dc.SelectBitmap(&sheet);
  if (!drawing.display) {
    // A display that could not be made: its place blank.
    dc.FillSolidRect(place, kGridColour);
  } else {
    plat::MemoryDC src;
    src.SelectBitmap(drawing.display->backing());
    dc.BitBlt(place.left, place.top, place.Width(), place.Height(), &src, 0, 0);
    src.SelectBitmap(nullptr);
    if (ideals && drawing.ideal && drawing.ideal->image) {
      plat::MemoryDC to, from;
      to.SelectBitmap(ideals);
      from.SelectBitmap(drawing.ideal->image.get());
      to.BitBlt(place.left, place.top, place.Width(), place.Height(), &from, 0, 0);
      to.SelectBitmap(nullptr);
      from.SelectBitmap(nullptr);
    }
  }
  const plat::Font labelFont = LabelFont();
  dc.SelectFont(labelFont);
  dc.FillSolidRect(label, kLabelColour);
  DrawLines(dc, label,
            {SheetLabelTitle(content.rows[row], content.sizes[column]), SheetLabelScore(drawing.cell.score),
             SheetLabelEm(drawing.cell.score)});
  dc.SelectFont(plat::Font{});
  dc.SelectBitmap(nullptr);
}

SheetCell RenderSheetCell(const ContactSheetContent& content, const ContactSheetLayout& layout,
                          std::size_t row, std::size_t column, const ApplySheetCell& apply,
                          plat::Bitmap& sheet, const SheetCellOutput& output) {
  SheetCellDrawing drawing = DrawSheetCell(content, layout, row, column, apply, output.timed);
  PlaceSheetCell(content, layout, drawing, sheet, output.ideals);
  return std::move(drawing.cell);
}

std::unique_ptr<plat::Bitmap> RenderContactSheet(const ContactSheetContent& content,
                                                 const ContactSheetLayout& layout,
                                                 const ApplySheetCell& apply,
                                                 const SheetProgress& progress,
                                                 const std::function<bool()>& cancelled,
                                                 plat::Bitmap* ideals) {
  auto sheet = StartContactSheet(content, layout);
  if (!sheet) return nullptr;
  const int total = static_cast<int>(content.rows.size() * content.sizes.size());
  int done = 0;
  for (std::size_t r = 0; r < content.rows.size(); ++r) {
    for (std::size_t c = 0; c < content.sizes.size(); ++c) {
      if (cancelled && cancelled()) return nullptr;
      const SheetCell cell = RenderSheetCell(content, layout, r, c, apply, *sheet, {ideals, false});
      ++done;
      if (progress) progress(done, total, cell);
    }
  }
  return sheet;
}
