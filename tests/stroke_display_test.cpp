// The text display drawing with the stroke font.
#include <gtest/gtest.h>

#include "glyph_set_builder.h"
#include "render/aa_static.h"
#include "settings/apply_option.h"
#include "test_util.h"

namespace {

using testutil::Curve;
using testutil::GlyphSetBuilder;
using testutil::Line;
using testutil::Move;
using testutil::Records;
using testutil::Sjis;

constexpr int kW = 320, kH = 120;

// One outline serves all five codes: a square from 10 to 110 and a curve across its middle, so
// each character of the texts leaves both straight and curved ink.
std::unique_ptr<CGlyphSet> Glyphs() {
  GlyphSetBuilder b;
  const auto box = Records({Move(10, 10), Line(110, 10), Line(110, 110), Line(10, 110), Line(10, 10),
                            Move(10, 60), Curve(40, 100, 80, 20, 110, 60, true)});
  for (int code : {0x3441, 0x3B7A, 0x2422, 0x2341, 0x2361}) b.glyphs[code] = box;  // 漢字あＡａ
  return b.Build();
}

struct StrokeDisplay : CAAStatic {
  explicit StrokeDisplay(const CGlyphSet* set) {
    EXPECT_TRUE(PreSubclassWindow(kW, kH));
    // Drops glyph data the font may already hold, so that a null set really means no glyphs and
    // otherwise only the test's own set is drawn.
    m_strokeFont.FreeFontData();
    if (set) m_strokeFont.Attach(*set);
    SetDrawFont(kStrokeFontFace, 200);
  }
  const plat::Bitmap& Pixels() const { return *backing(); }
  int Count(plat::COLORREF c) const {
    // A COLORREF has red in its low byte and a bitmap pixel has blue there, so the two are swapped
    // before comparing.
    const plat::Pixel p = SwapRedBlue(c);
    return static_cast<int>(std::count(Pixels().bits(), Pixels().bits() + kW * kH, p));
  }
  bool Same(const StrokeDisplay& o) const {
    return std::equal(Pixels().bits(), Pixels().bits() + kW * kH, o.Pixels().bits());
  }
  bool FrameDrawn() const {
    // Looks at the top and bottom rows only; the side columns are not checked.
    for (int x = 0; x < kW; ++x)
      if (Pixels().row(0)[x] != SwapRedBlue(kFrameColour) || Pixels().row(kH - 1)[x] != SwapRedBlue(kFrameColour))
        return false;
    return true;
  }
};

TEST(StrokeDisplay, WithoutGlyphsOnlyBackgroundAndFrame) {
  for (int path : {0, 1}) {
    StrokeDisplay d(nullptr);
    d.m_nWinOptimize = path;
    d.SetDrawText(std::string("漢字あ"));
    d.Redraw();
    EXPECT_TRUE(d.FrameDrawn());
    EXPECT_EQ(d.Count(d.m_clrBack) + d.Count(kFrameColour), kW * kH);
  }
}

TEST(StrokeDisplay, ModesAndPaths) {
  auto set = Glyphs();
  struct Case {
    int mode;
    bool blended;
  } cases[] = {{0, false}, {99, false}, {1, true}, {2, true}, {3, true}};
  for (const Case& c : cases) {
    StrokeDisplay direct(set.get()), buffered(set.get());
    for (StrokeDisplay* d : {&direct, &buffered}) {
      d->m_nAntiType = c.mode;
      d->m_nWinOptimize = d == &buffered;
      d->m_bMultiLine = c.mode != 1;  // the margin is 3 pixels either way
      d->SetDrawText(std::string("漢字あAa"));
      d->Redraw();
      EXPECT_TRUE(d->FrameDrawn()) << c.mode;
      // Nothing inside the 3-pixel margin but background.
      for (int y = 1; y < kH - 1; ++y)
        for (int x : {1, 2, kW - 3, kW - 2})
          ASSERT_EQ(d->Pixels().row(y)[x], SwapRedBlue(d->m_clrBack)) << c.mode << " " << x << "," << y;
    }
    // One line: the two loops draw the same pixels.
    EXPECT_TRUE(direct.Same(buffered)) << c.mode;
    const int plain = direct.Count(direct.m_clrBack) + direct.Count(direct.m_clrText) + direct.Count(kFrameColour);
    EXPECT_GT(direct.Count(direct.m_clrText), 0) << c.mode;
    EXPECT_EQ(plain == kW * kH, !c.blended) << c.mode;
  }
}

TEST(StrokeDisplay, LinesMoveDownByTheirHeightPlusTwo) {
  auto set = Glyphs();
  StrokeDisplay one(set.get()), two(set.get());
  one.SetDrawText(std::string("漢"));
  two.SetDrawText(std::string("漢\r\n漢"));
  one.Redraw();
  two.Redraw();
  plat::MemoryDC measure;
  plat::Font font;
  font.CreatePointFont(200, Sjis("ＭＳ ゴシック"));
  measure.SelectFont(font);
  const int lineHeight = static_cast<int>(measure.GetTextExtent(std::string("漢")).cy * 1.2);
  // The second line is the first moved down: compare the lowest ink.
  int lastInkOne = 0, lastInkTwo = 0;
  for (int y = 1; y < kH - 1; ++y)
    for (int x = 1; x < kW - 1; ++x) {
      if (one.Pixels().row(y)[x] != SwapRedBlue(one.m_clrBack)) lastInkOne = y;
      if (two.Pixels().row(y)[x] != SwapRedBlue(two.m_clrBack)) lastInkTwo = y;
    }
  EXPECT_EQ(lastInkTwo - lastInkOne, lineHeight + 2);
}

TEST(StrokeDisplay, LineLevelChangesTheStrokeWidth) {
  auto set = Glyphs();
  int previous = 0;
  for (int level : {1, 8, 20, 32}) {
    StrokeDisplay d(set.get());
    COptionItem option;
    option.m_strFontFace = kStrokeFontFace;
    option.m_strCaption = std::string("漢字");
    option.m_nLineLevel = level;
    ApplyOptionToDisplay(option, d);
    const int ink = kW * kH - d.Count(d.m_clrBack) - d.Count(kFrameColour);
    EXPECT_GT(ink, previous) << level;
    previous = ink;
  }
}

}  // namespace
