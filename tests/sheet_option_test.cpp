// The sheet of a settings record: its cells' records and keys, the display's
// record, and the sheet that follows changing settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "render/sheet_view.h"
#include "settings/apply_option.h"
#include "settings/live_sheet.h"
#include "settings/sheet_option.h"
#include "strokefont/glyph_set.h"
#include "test_util.h"

namespace {

using testutil::Sjis;

COptionItem Record() {
  COptionItem o;
  o.m_strCaption = std::string("いろAb\r\nsecond line");
  o.m_strFontFace = "IPAGothic";
  o.m_clrText = 0x202020;
  o.m_clrBack = 0xF0FFFF;
  o.m_nAntiType = 1;
  o.m_nAfterDraw = 0;
  o.m_nGraLevel = 6;
  o.m_nOverType = 1;
  return o;
}

bool SamePixels(const plat::Bitmap& a, const plat::Bitmap& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.bits(), a.bits() + a.width() * a.height(), b.bits());
}

// A cell drawn alone: a display of the size a sheet gives it.
std::unique_ptr<CAAStatic> DrawCell(const COptionItem& option, const SheetRow& row, int points) {
  auto display = std::make_unique<CAAStatic>();
  EXPECT_TRUE(display->PreSubclassWindow(140, 40));
  SheetCellApplier(option, WaterProofCaption(option.m_strCaption))(*display, row, points);
  return display;
}

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override { SetGlyphSetPath(SATIN_GLYPH_SET_FILE); }
};

// A key's promise: what it leaves out does not change a pixel. Each setting
// is changed under each row, and the cell drawn again; where the key stays
// the same, so must the pixels, and the settings a row reads change its key.
struct KeyCase {
  const char* setting;
  std::function<void(COptionItem&)> change;
  // The rows whose key the change must reach: p plain, 1 TYPE I, 2 TYPE
  // II, 3 TYPE III, s the stroke font.
  const char* reads;
};

TEST_F(SheetTest, CellKeysLeaveOutOnlyWhatTheCellDoesNotRead) {
  const std::vector<KeyCase> cases = {
      {"threshold", [](COptionItem& o) { o.m_nSikiiLevel = 0x8000; }, "12"},
      {"range", [](COptionItem& o) { o.m_nRangeType = 2; }, "12"},
      {"blend", [](COptionItem& o) { o.m_nGraLevel = 3; }, "12"},
      {"after-draw", [](COptionItem& o) { o.m_nAfterDraw = 1; }, "12"},
      {"line level", [](COptionItem& o) { o.m_nLineLevel = 5; }, "s"},
      {"factor", [](COptionItem& o) { o.m_nOverType = 4; }, ""},  // every row brings its factor
      {"path", [](COptionItem& o) { o.m_nWinOptimize = 1; }, "p123s"},
      {"text colour", [](COptionItem& o) { o.m_clrText = 0x0000C0; }, "p123s"},
      {"caption", [](COptionItem& o) { o.m_strCaption = "Ab"; }, "p123s"},
      {"anti-type", [](COptionItem& o) { o.m_nAntiType = 2; }, ""},  // every row brings its mode
      {"sf-antion", [](COptionItem& o) { o.m_nSfAntion = 0; }, ""},
  };
  const std::vector<SheetRow> rows = ContactSheetRows(true, Record().m_nOverType);
  auto letter = [](const SheetRow& row) {
    if (row.strokeFont) return 's';
    return row.antiType == kModeOff ? 'p' : static_cast<char>('0' + row.antiType);
  };
  for (const KeyCase& c : cases) {
    for (const SheetRow& row : rows) {
      COptionItem changed = Record();
      c.change(changed);
      const COptionItem before = SheetCellOption(Record(), row, 12);
      const COptionItem after = SheetCellOption(changed, row, 12);
      const bool sameKey = SheetCellKey(before) == SheetCellKey(after);
      const bool reads = std::string(c.reads).find(letter(row)) != std::string::npos;
      EXPECT_EQ(sameKey, !reads) << c.setting << ", " << row.label;
      if (sameKey) {
        EXPECT_TRUE(SamePixels(*DrawCell(Record(), row, 12)->backing(),
                               *DrawCell(changed, row, 12)->backing()))
            << c.setting << " changed the pixels of " << row.label;
      }
    }
  }
}

// The record of what a display draws draws it again.
TEST_F(SheetTest, DisplaysRecordDrawsTheSame) {
  struct Case {
    const char* name;
    std::function<void(COptionItem&)> set;
  };
  const std::vector<Case> cases = {
      {"TYPE I", [](COptionItem&) {}},
      {"anti-aliasing off", [](COptionItem& o) { o.m_nTtfAntion = 0; }},
      {"TYPE III 16x, off-screen", [](COptionItem& o) {
         o.m_nAntiType = 3;
         o.m_nOverType = 3;
         o.m_nWinOptimize = 1;
       }},
      {"stroke font, thin", [](COptionItem& o) {
         o.m_strFontFace = kStrokeFontFace;
         o.m_nLineLevel = 30;
       }},
      {"tabs, a line level out of range",
       [](COptionItem& o) {
         o.m_strCaption = "a\tb";
         o.m_nLineLevel = -2147483647 - 1;
       }},
  };
  for (const Case& c : cases) {
    COptionItem option = Record();
    c.set(option);
    CAAStatic shown, again;
    ASSERT_TRUE(shown.PreSubclassWindow(200, 80) && again.PreSubclassWindow(200, 80));
    ApplyOptionToDisplay(option, shown);
    ApplyOptionToDisplay(OptionFromDisplay(shown), again);
    EXPECT_TRUE(SamePixels(*shown.backing(), *again.backing())) << c.name;
    EXPECT_EQ(again.m_nStrokePenDivisor, shown.m_nStrokePenDivisor) << c.name;
    EXPECT_EQ(again.m_nAntiType, shown.m_nAntiType) << c.name;
  }
}

// The sheet as RenderContactSheet makes it afresh.
struct FreshSheet {
  std::unique_ptr<plat::Bitmap> image;
  std::vector<std::string> scores;
};
FreshSheet Fresh(const CLiveSheet::Request& request) {
  const ContactSheetContent content = SheetContent(request.option, request.sizes);
  FreshSheet fresh;
  fresh.image = RenderContactSheet(content, LayoutContactSheet(content),
                                   SheetCellApplier(request.option, content.text),
                                   [&](int, int, const SheetCell& cell) { fresh.scores.push_back(cell.score.ToString()); });
  return fresh;
}

// Changes one after another, each drawing again only the cells it reaches;
// every sheet is the one drawn afresh for its settings.
TEST_F(SheetTest, LiveSheetRedrawsOnlyTheCellsAChangeReaches) {
  struct Step {
    const char* change;
    std::function<void(CLiveSheet::Request&)> apply;
    int drawn;   // cells drawn again; -1: all
    bool fresh;  // a new grid
  };
  const int sizes = 2;  // until "another size"
  const std::vector<Step> steps = {
      {"first sheet", [](CLiveSheet::Request&) {}, -1, true},
      {"nothing", [](CLiveSheet::Request&) {}, 0, false},
      {"blend level", [](CLiveSheet::Request& r) { r.option.m_nGraLevel = 2; }, 2 * sizes, false},
      {"line level", [](CLiveSheet::Request& r) { r.option.m_nLineLevel = 8; }, 1 * sizes, false},
      {"factor: the stroke font's", [](CLiveSheet::Request& r) { r.option.m_nOverType = 3; }, 1 * sizes, false},
      {"anti-aliasing off in the dialog", [](CLiveSheet::Request& r) { r.option.m_nTtfAntion = 0; }, 0, false},
      {"background", [](CLiveSheet::Request& r) { r.option.m_clrBack = 0xFFFFFF; }, -1, false},
      {"the second line", [](CLiveSheet::Request& r) { r.option.m_strCaption = std::string("いろAb\r\nother"); }, 0, false},
      // Cells as wide and high as before: the grid stays.
      {"the first line", [](CLiveSheet::Request& r) { r.option.m_strCaption = std::string("いろAbc"); }, -1, false},
      {"one size", [](CLiveSheet::Request& r) { r.sizes = {10, 14}; }, 12, false},
      {"a longer first line", [](CLiveSheet::Request& r) { r.option.m_strCaption = std::string("いろはにほへと ちりぬるを Abc"); }, -1, true},
      {"another size", [](CLiveSheet::Request& r) { r.sizes = {10, 14, 20}; }, -1, true},
      {"stroke font face", [](CLiveSheet::Request& r) { r.option.m_strFontFace = kStrokeFontFace; }, -1, true},
      // A column added whose cells are no higher: a new grid, the other
      // columns' cells moved into it as they were.
      {"a size added", [](CLiveSheet::Request& r) { r.sizes = {10, 12, 14, 20}; }, 7, true},
      {"that size taken away", [](CLiveSheet::Request& r) { r.sizes = {10, 14, 20}; }, 0, true},
      {"the face again", [](CLiveSheet::Request& r) { r.option.m_strFontFace = "IPAGothic"; }, -1, true},
      {"sizes in another order", [](CLiveSheet::Request& r) { r.sizes = {20, 10, 14}; }, 0, true},
      {"a row's cells in a column as wide", [](CLiveSheet::Request& r) { r.sizes = {20, 10, 14, 9}; }, 12, true},
  };
  CLiveSheet live;
  CLiveSheet::Request request{Record(), {9, 14}};
  for (const Step& step : steps) {
    step.apply(request);
    ASSERT_EQ(live.Render(request), CLiveSheet::Result::kDone) << step.change;
    const int cells = static_cast<int>(live.Content().rows.size() * live.Content().sizes.size());
    EXPECT_EQ(live.CellsDrawn(), step.drawn < 0 ? cells : step.drawn) << step.change;
    EXPECT_EQ(live.Fresh(), step.fresh) << step.change;
    const FreshSheet fresh = Fresh(request);
    ASSERT_TRUE(fresh.image && live.Sheet());
    EXPECT_TRUE(SamePixels(*live.Sheet(), *fresh.image)) << step.change;
    std::vector<std::string> scores;
    for (const CoverageScore& s : live.Scores()) scores.push_back(s.ToString());
    EXPECT_EQ(scores, fresh.scores) << step.change;
    EXPECT_TRUE(SamePixels(*live.CopySheet(), *live.Sheet()));
  }
}

// Stopped part way, the sheet takes up where it stopped.
TEST_F(SheetTest, LiveSheetStoppedBetweenCellsGoesOnFromThere) {
  CLiveSheet live;
  CLiveSheet::Request request{Record(), {9, 14}};
  ASSERT_EQ(live.Render(request), CLiveSheet::Result::kDone);
  request.option.m_clrText = 0x800000;
  int asked = 0;
  std::vector<int> progress;
  EXPECT_EQ(live.Render(request, [&] { return ++asked > 5; },
                        [&](int done, int total) { progress.push_back(done * 100 + total); }),
            CLiveSheet::Result::kCancelled);
  EXPECT_EQ(live.CellsDrawn(), 5);
  for (std::size_t i = 0; i < live.Scores().size(); ++i) EXPECT_TRUE(live.Drawn(i)) << i;  // before or now
  EXPECT_EQ(progress, (std::vector<int>{24, 124, 224, 324, 424, 524}));
  ASSERT_EQ(live.Render(request), CLiveSheet::Result::kDone);
  EXPECT_EQ(live.CellsDrawn(), 19);
  EXPECT_TRUE(SamePixels(*live.Sheet(), *Fresh(request).image));

  // A new grid stopped: the cells it did not reach are not drawn.
  request.sizes = {9, 14, 20};
  asked = 0;
  EXPECT_EQ(live.Render(request, [&] { return ++asked > 3; }), CLiveSheet::Result::kCancelled);
  EXPECT_TRUE(live.Fresh());
  for (std::size_t i = 0; i < live.Scores().size(); ++i) EXPECT_EQ(live.Drawn(i), i < 3) << i;
  ASSERT_EQ(live.Render(request), CLiveSheet::Result::kDone);
  EXPECT_EQ(live.CellsDrawn(), 33);
  EXPECT_TRUE(SamePixels(*live.Sheet(), *Fresh(request).image));
}

// The live sheet draws its cells on several threads, shares ideals between
// cells and keeps them from request to request; RenderContactSheet draws
// each cell alone, one after another, with an ideal of its own. For a
// table of settings (every mode's settings, the paths, hinting, gamma, the
// LCD's, a style, the stroke font), after a first sheet of other settings,
// both give the same sheet, ideals, outlines and scores, and so the same
// views of it at every zoom and picture.
TEST_F(SheetTest, LiveSheetIsTheSheetEachCellDrawnAloneMakes) {
  struct Case {
    const char* name;
    std::function<void(COptionItem&)> set;
  };
  const std::vector<Case> cases = {
      {"as recorded", [](COptionItem&) {}},
      {"the other path", [](COptionItem& o) { o.m_nWinOptimize = 1; }},
      {"no hinting, gamma 220", [](COptionItem& o) { o.m_nHinting = 1, o.m_nGamma = 220; }},
      {"LCD in columns, legacy filter, stem darkening", [](COptionItem& o) { o.m_nLcdOrder = 3, o.m_nLcdFilter = 2, o.m_nStemDarkening = 1; }},
      {"TYPE II's settings", [](COptionItem& o) { o.m_nAntiType = 2, o.m_nRangeType = 1, o.m_nSikiiLevel = 0x30000, o.m_nAbstRange = 2; }},
      {"bold, white on blue", [](COptionItem& o) { o.m_strFontStyle = "Bold", o.m_clrText = 0xFFFFFF, o.m_clrBack = 0x800000; }},
      {"a Latin face", [](COptionItem& o) { o.m_strFontFace = "DejaVu Sans", o.m_strCaption = "Hamburgefonstiv"; }},
      {"the stroke font", [](COptionItem& o) { o.m_strFontFace = kStrokeFontFace, o.m_nLineLevel = 6; }},
  };
  CLiveSheet live;
  CLiveSheet::Request first{Record(), {9, 16}};
  first.option.m_clrText = 0x0000C0;
  ASSERT_EQ(live.Render(first), CLiveSheet::Result::kDone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLiveSheet::Request request{Record(), {9, 16}};
    c.set(request.option);
    ASSERT_EQ(live.Render(request), CLiveSheet::Result::kDone);
    const ContactSheetContent content = SheetContent(request.option, request.sizes);
    const ContactSheetLayout layout = LayoutContactSheet(content);
    auto ideals = plat::Bitmap::Create(static_cast<int>(layout.width), static_cast<int>(layout.height));
    ASSERT_TRUE(ideals);
    std::vector<SheetCell> cells;
    const auto alone = RenderContactSheet(content, layout, SheetCellApplier(request.option, content.text),
                                          [&](int, int, const SheetCell& cell) { cells.push_back(cell); }, {},
                                          ideals.get());
    ASSERT_TRUE(alone && live.Sheet() && live.Ideals());
    EXPECT_TRUE(SamePixels(*live.Sheet(), *alone));
    EXPECT_TRUE(SamePixels(*live.Ideals(), *ideals));
    ASSERT_EQ(live.Cells().size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(live.Cells()[i].score.ToString(), cells[i].score.ToString()) << "cell " << i;
      EXPECT_EQ(live.Cells()[i].outlines, cells[i].outlines) << "cell " << i;
      EXPECT_EQ(live.Cells()[i].row, cells[i].row);
      EXPECT_EQ(live.Cells()[i].column, cells[i].column);
    }
    const SheetPictures fast{live.Sheet(), live.Ideals(), &live.Layout(), nullptr};
    const SheetPictures plain{alone.get(), ideals.get(), &layout, nullptr};
    for (const int zoom : {1, 3, 8})
      for (const SheetPicture picture :
           {SheetPicture::kRendering, SheetPicture::kFromIdeal, SheetPicture::kFromRow, SheetPicture::kDifference}) {
        const SheetView view{zoom, picture, 3};
        const auto a = PresentWholeSheet(fast, view), b = PresentWholeSheet(plain, view);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(SamePixels(*a, *b)) << "zoom " << zoom << ", picture " << static_cast<int>(picture);
      }
  }
}

// A new grid stopped before its cells are drawn, and a copy taken while it
// is drawn: the cells not drawn are blank, as a sheet begins.
TEST_F(SheetTest, CellsNotDrawnShowBlank) {
  CLiveSheet live;
  CLiveSheet::Request request{Record(), {9, 14}};
  std::unique_ptr<plat::Bitmap> copy;
  std::vector<bool> drawnThen;  // as the copy was taken
  int asked = 0;
  EXPECT_EQ(live.Render(request, [&] { return ++asked > 4; },
                        [&](int done, int total) {
                          if (done != 2) return;
                          copy = live.CopySheet();
                          for (int i = 0; i < total; ++i) drawnThen.push_back(live.Drawn(static_cast<std::size_t>(i)));
                        }),
            CLiveSheet::Result::kCancelled);
  EXPECT_EQ(std::count(drawnThen.begin(), drawnThen.end(), true), 2);
  ASSERT_TRUE(copy && live.Sheet());
  const ContactSheetContent content = SheetContent(request.option, request.sizes);
  const auto blank = StartContactSheet(content, LayoutContactSheet(content));
  ASSERT_TRUE(blank);
  const ContactSheetLayout& layout = live.Layout();
  const std::size_t columns = request.sizes.size();
  for (std::size_t i = 0; i < live.Scores().size(); ++i) {
    const plat::RECT cell = layout.Cell(i / columns, i % columns);
    for (const plat::Bitmap* image : {live.Sheet(), static_cast<const plat::Bitmap*>(copy.get())}) {
      if (image == live.Sheet() && live.Drawn(i)) continue;
      if (image == copy.get() && drawnThen[i]) continue;
      for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
          ASSERT_EQ(image->row(y)[x], blank->row(y)[x]) << "cell " << i << (image == copy.get() ? ", the copy" : "");
    }
  }
  // Outside the cells, the grid and the header.
  for (int y = 0; y < blank->height(); ++y)
    for (int x = 0; x < blank->width(); ++x) {
      bool inCell = false;
      for (std::size_t i = 0; i < live.Scores().size() && !inCell; ++i)
        inCell = layout.Cell(i / columns, i % columns).Contains(x, y);
      if (!inCell) {
        ASSERT_EQ(live.Sheet()->row(y)[x], blank->row(y)[x]) << x << ", " << y;
      }
    }
}

// Copies made in the pixels of other bitmaps (larger, smaller, of other
// pixels) are the sheet and its ideals.
TEST_F(SheetTest, CopiesInOtherPixelsAreTheSheet) {
  CLiveSheet live;
  ASSERT_EQ(live.Render(CLiveSheet::Request{Record(), {9, 14}}), CLiveSheet::Result::kDone);
  const int w = live.Sheet()->width(), h = live.Sheet()->height();
  for (const auto& [sw, sh] : {std::pair{w, h}, std::pair{w + 7, h + 3}, std::pair{w / 2, h}}) {
    for (const bool ideals : {false, true}) {
      auto storage = plat::Bitmap::Create(sw, sh);
      ASSERT_TRUE(storage);
      std::fill(storage->bits(), storage->bits() + std::ptrdiff_t{sw} * sh, 0x123456u);
      const auto copy = ideals ? live.CopyIdeals(std::move(storage)) : live.CopySheet(std::move(storage));
      ASSERT_TRUE(copy);
      EXPECT_TRUE(SamePixels(*copy, ideals ? *live.Ideals() : *live.Sheet())) << sw << "x" << sh << (ideals ? ", ideals" : "");
    }
  }
}

TEST_F(SheetTest, LiveSheetTooLargeHasNoSheet) {
  CLiveSheet live;
  CLiveSheet::Request request{Record(), {9, 14}};
  ASSERT_EQ(live.Render(request), CLiveSheet::Result::kDone);
  request.option.m_strCaption = std::string(400, 'M');
  request.sizes = {72};
  EXPECT_EQ(live.Render(request), CLiveSheet::Result::kTooLarge);
  EXPECT_EQ(live.Sheet(), nullptr);
  EXPECT_FALSE(live.Drawn(0));
  EXPECT_FALSE(live.Layout().Fits());
  EXPECT_GT(live.Layout().width, kMaxSheetSide);
}

}  // namespace
