// The contact sheet: its rows, its grid and its cells.
#include "render/contact_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/font.h"

namespace {

TEST(ContactSheet, RowsAreTheModesInOrder) {
  std::vector<std::string> labels;
  for (const SheetRow& row : ContactSheetRows(true, 3)) labels.push_back(row.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"plain", "TYPE I", "TYPE II", "TYPE III 2x",
                                              "TYPE III 4x", "TYPE III 8x", "TYPE III 16x",
                                              "TYPE III 32x", "TYPE III 64x", "stroke font 16x"}));
  const std::vector<SheetRow> rows = ContactSheetRows(false, 2);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].antiType, kModeOff);
  EXPECT_EQ(rows[8].antiType, kModeTypeIII);
  EXPECT_EQ(rows[8].overType, 5);
  EXPECT_EQ(SheetLabelTitle(rows[5], 16), "TYPE III 8x  16pt");
  CoverageScore score;
  score.pixels = 3;
  score.channelErrorSum = 10;
  score.offPixels = 1;
  EXPECT_EQ(SheetLabelScore(score), "mae 1.111  off10 0.3333");
}

// Each cell as the sheet's caller sets it up: the row's mode at a size.
void ApplyCell(CAAStatic& display, const SheetRow& row, int points) {
  display.SetDrawText(std::string("いろはAbc"));
  display.SetDrawFont("IPAGothic", points * 10);
  display.m_clrText = 0x202020;
  display.m_clrBack = 0xF0FFFF;
  display.m_nAntiType = row.antiType;
  display.m_nOverType = row.overType;
  display.m_nAfterDraw = 1;
  display.Redraw();
}

TEST(ContactSheet, GridLabelsAndCells) {
  ContactSheetContent content;
  content.title = "IPAGothic";
  content.text = std::string("いろはAbc");
  content.face = "IPAGothic";
  content.sizes = {9, 16};
  content.rows = ContactSheetRows(false, 2);
  const ContactSheetLayout layout = LayoutContactSheet(content);

  // The grid: columns and rows one line apart, a line around them all.
  constexpr int kLine = ContactSheetLayout::kLine;
  ASSERT_EQ(layout.columnLeft.size(), 2u);
  ASSERT_EQ(layout.rowTop.size(), 9u);
  EXPECT_EQ(layout.columnLeft[0], kLine);
  EXPECT_EQ(layout.columnLeft[1], layout.columnLeft[0] + layout.columnWidth[0] + kLine);
  EXPECT_EQ(layout.width, layout.columnLeft[1] + layout.columnWidth[1] + kLine);
  EXPECT_EQ(layout.rowTop[0], kLine + layout.headerHeight + kLine);
  for (std::size_t r = 1; r < layout.rowTop.size(); ++r)
    EXPECT_EQ(layout.rowTop[r],
              layout.rowTop[r - 1] + layout.labelHeight + layout.displayHeight + kLine);
  EXPECT_EQ(layout.height,
            layout.rowTop.back() + layout.labelHeight + layout.displayHeight + kLine);
  // Every cell holds its line: the plain text's width and height and the
  // display's margins at least.
  for (std::size_t c = 0; c < content.sizes.size(); ++c) {
    plat::Font font;
    ASSERT_TRUE(font.CreatePointFont(content.sizes[c] * 10, content.face));
    EXPECT_GE(layout.columnWidth[c], plat::TextWidth(*font.instance(), content.text) + 6);
    EXPECT_GE(layout.displayHeight, font.instance()->metrics().tmHeight + 6);
  }

  std::vector<SheetCell> cells;
  int calls = 0;
  const auto sheet = RenderContactSheet(content, layout, ApplyCell,
                                        [&](int done, int total, const SheetCell& cell) {
                                          EXPECT_EQ(done, ++calls);
                                          EXPECT_EQ(total, 18);
                                          cells.push_back(cell);
                                        });
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->width(), layout.width);
  EXPECT_EQ(sheet->height(), layout.height);
  ASSERT_EQ(cells.size(), 18u);

  const plat::Pixel grid = sheet->row(0)[0];
  for (const SheetCell& cell : cells) {
    // The display: exactly a display of its own of the cell's size, with
    // the score that display has against its ideal.
    const plat::RECT place = layout.Display(cell.row, cell.column);
    CAAStatic alone;
    ASSERT_TRUE(alone.PreSubclassWindow(place.Width(), place.Height()));
    ApplyCell(alone, content.rows[cell.row], content.sizes[cell.column]);
    for (int y = 0; y < place.Height(); ++y)
      for (int x = 0; x < place.Width(); ++x)
        ASSERT_EQ(sheet->row(place.top + y)[place.left + x], alone.backing()->row(y)[x])
            << content.rows[cell.row].label << " at " << content.sizes[cell.column] << " points, ("
            << x << ", " << y << ")";
    const IdealText ideal = IdealImage(alone, place.Width(), place.Height());
    EXPECT_EQ(cell.score.ToString(), ScoreAgainst(*alone.backing(), ideal).ToString());
    EXPECT_GT(cell.score.pixels, 0);

    // The label strip: grey, with dark text on its left, none near its
    // right end; the grid line right of the cell.
    const plat::RECT label = layout.Label(cell.row, cell.column);
    const plat::Pixel strip = sheet->row(label.bottom - 1)[label.right - 1];
    EXPECT_NE(strip, grid);
    int dark = 0;
    for (int y = label.top; y < label.bottom; ++y)
      for (int x = label.left; x < label.left + label.Width() / 2; ++x)
        dark += (sheet->row(y)[x] & 0xFF) < 0x80;
    EXPECT_GT(dark, 20) << content.rows[cell.row].label;
    EXPECT_EQ(sheet->row(label.top)[label.right], grid);
    EXPECT_EQ(sheet->row(place.bottom)[place.left], grid);
  }
  // Better coverage shows in the scores: 64x beats the plain text.
  EXPECT_LT(cells[8 * 2].score.Mae(), cells[0].score.Mae());
}

// A sheet begun without its cells, the cells' places then filled blank,
// is the sheet begun with them; on the crew's threads too. Sheets of a
// title wider than the columns, of one column and of several.
TEST(ContactSheet, BegunWithoutItsCellsAndFilledIsTheSame) {
  plat::ParallelCrew crew(4);
  for (const std::vector<int>& sizes : {std::vector<int>{9}, std::vector<int>{9, 16, 24}}) {
    for (const char* title : {"IPAGothic", "A title far wider than the columns of this small sheet: IPAGothic"}) {
      ContactSheetContent content;
      content.title = title;
      content.text = plat::cp932::FromUtf8("いろAb");
      content.face = "IPAGothic";
      content.sizes = sizes;
      content.rows = ContactSheetRows(false, 2);
      const ContactSheetLayout layout = LayoutContactSheet(content);
      const auto whole = StartContactSheet(content, layout);
      ASSERT_TRUE(whole);
      for (plat::ParallelCrew* on : {static_cast<plat::ParallelCrew*>(nullptr), &crew}) {
        const auto bare = StartContactSheet(content, layout, on, false);
        ASSERT_TRUE(bare);
        // The cells' places are left: 0.
        const plat::RECT first = layout.Cell(0, 0);
        EXPECT_EQ(bare->row(first.top)[first.left], 0u);
        const std::vector<bool> every(content.rows.size() * sizes.size(), true);
        BlankSheetCells(layout, every, *bare);
        EXPECT_TRUE(std::equal(whole->bits(), whole->bits() + whole->width() * whole->height(), bare->bits()))
            << sizes.size() << " sizes, " << title << (on ? ", on the crew" : "");
      }
    }
  }
}

}  // namespace
