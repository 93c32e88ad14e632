// A contact sheet as a view shows it: magnified, as heat maps and as
// differences, a region at a time; the stroke font's own rows; the cells'
// times and ideals.
#include "render/sheet_view.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "render/magnify.h"
#include "settings/live_sheet.h"
#include "settings/sheet_option.h"
#include "strokefont/glyph_set.h"

namespace {

COptionItem Option(const char* face = "IPAGothic") {
  COptionItem o;
  o.m_strCaption = std::string("いろはAb");
  o.m_strFontFace = plat::cp932::FromUtf8(face);
  return o;
}

// A sheet drawn once, with its ideals, for the cases below.
class SheetViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    live_ = new CLiveSheet;
    ASSERT_EQ(live_->Render(CLiveSheet::Request{Option(), {9, 12}, false}), CLiveSheet::Result::kDone);
  }
  static void TearDownTestSuite() {
    delete live_;
    live_ = nullptr;
  }
  static SheetPictures Pictures() { return SheetPictures{live_->Sheet(), live_->Ideals(), &live_->Layout(), nullptr}; }
  static CLiveSheet* live_;
};
CLiveSheet* SheetViewTest::live_ = nullptr;

TEST_F(SheetViewTest, AtZoomOneTheRenderingIsTheSheetItself) {
  const auto shown = PresentWholeSheet(Pictures(), SheetView{});
  ASSERT_TRUE(shown);
  const plat::Bitmap& sheet = *live_->Sheet();
  ASSERT_EQ(shown->width(), sheet.width());
  ASSERT_EQ(shown->height(), sheet.height());
  EXPECT_TRUE(std::equal(sheet.bits(), sheet.bits() + sheet.width() * sheet.height(), shown->bits()));
}

// Magnified: every display pixel is a square of its cell's pixel (the grid
// on its first row and column from 6 on); labels and header keep the
// sheet's pixels.
TEST_F(SheetViewTest, MagnifiedDisplaysKeepTheirLabels) {
  const ContactSheetLayout& native = live_->Layout();
  const plat::Bitmap& sheet = *live_->Sheet();
  for (int zoom : {2, 6}) {
    const auto shown = PresentWholeSheet(Pictures(), SheetView{zoom, SheetPicture::kRendering, 0});
    ASSERT_TRUE(shown);
    const ContactSheetLayout layout = ZoomedLayout(native, zoom);
    EXPECT_EQ(shown->width(), layout.width);
    EXPECT_EQ(shown->height(), layout.height);
    for (std::size_t r = 0; r < native.rowTop.size(); ++r)
      for (std::size_t c = 0; c < native.columnWidth.size(); ++c) {
        const plat::RECT from = native.Display(r, c), to = layout.Display(r, c);
        ASSERT_EQ(to.Width(), from.Width() * zoom);
        ASSERT_EQ(to.Height(), from.Height() * zoom);
        for (int y = 0; y < to.Height(); ++y)
          for (int x = 0; x < to.Width(); ++x) {
            plat::Pixel p = sheet.row(from.top + y / zoom)[from.left + x / zoom];
            if (zoom >= kGridZoom && (x % zoom == 0 || y % zoom == 0)) p = GridPixel(p);
            ASSERT_EQ(shown->row(to.top + y)[to.left + x], p) << zoom << ": " << r << "," << c << " " << x << "," << y;
          }
        const plat::RECT a = native.Label(r, c), b = layout.Label(r, c);
        for (int y = 0; y < a.Height(); ++y)
          for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(shown->row(b.top + y)[b.left + x], sheet.row(a.top + y)[a.left + x]);
        EXPECT_EQ(shown->row(b.top)[b.right - 1], plat::SwapRedBlue(kSheetLabelColour));
      }
    EXPECT_EQ(shown->row(3)[4], sheet.row(3)[4]);  // the header's title
  }
}

// A region drawn alone is that part of the whole: what a view paints.
TEST_F(SheetViewTest, ARegionIsThatPartOfTheWhole) {
  for (const SheetView& view : {SheetView{1, SheetPicture::kFromIdeal, 0}, SheetView{7, SheetPicture::kFromRow, 3},
                                SheetView{3, SheetPicture::kDifference, 0}}) {
    const auto whole = PresentWholeSheet(Pictures(), view);
    ASSERT_TRUE(whole);
    for (const plat::RECT& region : {plat::RECT{0, 0, 50, 40}, plat::RECT{37, 81, 400, 333},
                                     plat::RECT{whole->width() - 20, whole->height() - 9, whole->width() + 30, whole->height() + 5}}) {
      auto part = plat::Bitmap::Create(region.Width(), region.Height());
      PresentSheet(Pictures(), view, region, *part);
      for (int y = 0; y < region.Height(); ++y)
        for (int x = 0; x < region.Width(); ++x) {
          const int wx = region.left + x, wy = region.top + y;
          const plat::Pixel expected = wx < whole->width() && wy < whole->height() ? whole->row(wy)[wx]
                                                                                     : plat::SwapRedBlue(kSheetGridColour);
          ASSERT_EQ(part->row(y)[x], expected) << region.left << "," << region.top << " at " << x << "," << y;
        }
    }
  }
}

// The pictures: the heat map against the ideal and against another row,
// the difference's channels; a cell not yet drawn is shown as it is.
TEST_F(SheetViewTest, EachPictureIsItsDefinition) {
  const ContactSheetLayout& layout = live_->Layout();
  const plat::Bitmap& sheet = *live_->Sheet();
  const plat::Bitmap& ideals = *live_->Ideals();
  const std::size_t reference = 8;  // TYPE III 64x
  for (std::size_t r = 0; r < layout.rowTop.size(); ++r)
    for (std::size_t c = 0; c < layout.columnWidth.size(); ++c) {
      const plat::RECT d = layout.Display(r, c), e = layout.Display(reference, c);
      const auto heat = CellPicture(Pictures(), SheetView{1, SheetPicture::kFromIdeal, 0}, r, c);
      const auto rows = CellPicture(Pictures(), SheetView{1, SheetPicture::kFromRow, reference}, r, c);
      const auto diff = CellPicture(Pictures(), SheetView{1, SheetPicture::kDifference, 0}, r, c);
      ASSERT_TRUE(heat && rows && diff);
      for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
          const plat::Pixel s = sheet.row(d.top + y)[d.left + x], i = ideals.row(d.top + y)[d.left + x];
          ASSERT_EQ(heat->row(y)[x], HeatPixel(s, i));
          ASSERT_EQ(rows->row(y)[x], HeatPixel(s, sheet.row(e.top + y)[e.left + x]));
          ASSERT_EQ(LargestChannelDifference(diff->row(y)[x], 0), LargestChannelDifference(s, i));
        }
    }
  // The ideal is each cell's own: its score against it is the cell's.
  const CoverageScore& score = live_->Scores()[5 * 2 + 1];
  const plat::RECT place = layout.Display(5, 1);
  auto rendering = CellPicture(Pictures(), SheetView{}, 5, 1);
  auto ideal = plat::Bitmap::Create(place.Width(), place.Height());
  for (int y = 0; y < place.Height(); ++y)
    for (int x = 0; x < place.Width(); ++x) ideal->row(y)[x] = ideals.row(place.top + y)[place.left + x];
  EXPECT_EQ(ScoreAgainst(*rendering, *ideal, score.box).channelErrorSum, score.channelErrorSum);
  // Not drawn yet: as the sheet has it.
  std::vector<bool> drawn(layout.rowTop.size() * 2, true);
  drawn[5 * 2 + 1] = false;
  SheetPictures partial = Pictures();
  partial.drawn = &drawn;
  const auto shown = CellPicture(partial, SheetView{1, SheetPicture::kFromIdeal, 0}, 5, 1);
  for (int y = 0; y < place.Height(); ++y)
    for (int x = 0; x < place.Width(); ++x) ASSERT_EQ(shown->row(y)[x], rendering->row(y)[x]);
}

TEST_F(SheetViewTest, SpotsMapBackToTheCellsPixels) {
  const ContactSheetLayout layout = ZoomedLayout(live_->Layout(), 5);
  const plat::RECT d = layout.Display(3, 1);
  EXPECT_EQ(SpotAt(layout, d.left, d.top), (SheetSpot{3, 1, 0, 0}));
  EXPECT_EQ(SpotAt(layout, d.left + 14, d.top + 5), (SheetSpot{3, 1, 2, 1}));
  EXPECT_EQ(SpotAt(layout, d.right - 1, d.bottom - 1), (SheetSpot{3, 1, d.Width() / 5 - 1, d.Height() / 5 - 1}));
  EXPECT_FALSE(SpotAt(layout, d.left, d.top - 1));  // the label
  EXPECT_FALSE(SpotAt(layout, 0, 0));
}

// The labels' em line and times.
TEST(SheetLabels, EmLineAndTimes) {
  CoverageScore score;
  EXPECT_EQ(SheetLabelEm(score), "");
  score.em = EmSize{13, 1};
  score.requestedEm = EmSize{40, 3};
  EXPECT_EQ(SheetLabelEm(score), "em 13.000  -2.50%");
  score.em = EmSize{107, 8};
  EXPECT_EQ(SheetLabelEm(score), "em 13.375  +0.31%");
  score.em = score.requestedEm = EmSize{16, 1};
  EXPECT_EQ(SheetLabelEm(score), "em 16.000  +0.00%");
  EXPECT_EQ(SheetLabelTimes(12345, 1049), "12.3 / 1.0 ms");
  EXPECT_EQ(SheetLabelTimes(50, 149), "0.1 / 0.1 ms");
  EXPECT_EQ(SheetLabelTimes(-1, 5), "");
}

// With the stroke font chosen, every row is a mode of its own: no two rows
// of a column draw the same pixels. (The filters' rows and TYPE III 8x
// drew one picture under three names.)
TEST(StrokeSheet, EveryRowIsAModeOfItsOwn) {
  SetGlyphSetPath(SATIN_GLYPH_SET_FILE);
  ASSERT_TRUE(DefaultGlyphSet()) << GlyphSetError();
  const COptionItem option = Option("*ストロークフォント*");
  const ContactSheetContent content = SheetContent(option, {12});
  std::vector<std::string> labels;
  for (const SheetRow& row : content.rows) labels.push_back(row.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"stroke font plain", "stroke font 2x", "stroke font 4x", "stroke font 8x",
                                              "stroke font 16x", "stroke font 32x", "stroke font 64x"}));
  const ContactSheetLayout layout = LayoutContactSheet(content);
  const auto sheet = RenderContactSheet(content, layout, SheetCellApplier(option, content.text));
  ASSERT_TRUE(sheet);
  std::set<std::vector<plat::Pixel>> pictures;
  for (std::size_t r = 0; r < content.rows.size(); ++r) {
    const plat::RECT d = layout.Display(r, 0);
    std::vector<plat::Pixel> pixels;
    for (int y = d.top; y < d.bottom; ++y) pixels.insert(pixels.end(), sheet->row(y) + d.left, sheet->row(y) + d.right);
    pictures.insert(pixels);
  }
  EXPECT_EQ(pictures.size(), content.rows.size());
}

// A timed request times every cell, once drawn and at once again, with the
// same pixels as an untimed one; a timed request after an untimed one
// draws the cells again for their times.
TEST(LiveSheetTimes, TimedCellsDrawTheSamePixels) {
  CLiveSheet plain, timed;
  ASSERT_EQ(plain.Render(CLiveSheet::Request{Option(), {9}, false}), CLiveSheet::Result::kDone);
  ASSERT_EQ(timed.Render(CLiveSheet::Request{Option(), {9}, true}), CLiveSheet::Result::kDone);
  const plat::Bitmap& a = *plain.Sheet();
  const plat::Bitmap& b = *timed.Sheet();
  ASSERT_EQ(a.width() * a.height(), b.width() * b.height());
  EXPECT_TRUE(std::equal(a.bits(), a.bits() + a.width() * a.height(), b.bits()));
  for (const SheetCell& cell : timed.Cells()) {
    EXPECT_GE(cell.firstMicros, 0);
    EXPECT_GE(cell.warmMicros, 0);
    EXPECT_FALSE(cell.outlines.empty());
  }
  for (const SheetCell& cell : plain.Cells()) EXPECT_EQ(cell.firstMicros, -1);
  ASSERT_EQ(plain.Render(CLiveSheet::Request{Option(), {9}, true}), CLiveSheet::Result::kDone);
  EXPECT_EQ(plain.CellsDrawn(), static_cast<int>(plain.Cells().size()));
  ASSERT_EQ(plain.Render(CLiveSheet::Request{Option(), {9}, true}), CLiveSheet::Result::kDone);
  EXPECT_EQ(plain.CellsDrawn(), 0);
}

}  // namespace
