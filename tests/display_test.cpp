#include "render/aa_static.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

#include "render/antialias.h"
#include "render/coverage_score.h"
#include "test_util.h"

namespace {

using plat::RECT;
using testutil::Sjis;

constexpr int kW = 300, kH = 120;

struct Display : CAAStatic {
  Display() {
    EXPECT_TRUE(PreSubclassWindow(kW, kH));
    SetDrawFont("IPAPGothic", 200);
  }
  const plat::Bitmap& Pixels() const { return *backing(); }
  bool Same(const Display& o) const {
    return std::equal(Pixels().bits(), Pixels().bits() + kW * kH, o.Pixels().bits());
  }
  // Only background, the frame and nothing else.
  bool IsBlank() const {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool frame = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
        if (Pixels().row(y)[x] != SwapRedBlue(frame ? kFrameColour : m_clrBack)) return false;
      }
    return true;
  }
};

TEST(Display, EmptyTextShowsBackgroundAndFrameInEveryModeAndPath) {
  for (int mode : {0, 1, 2, 3, 99})
    for (int path : {0, 1}) {
      Display d;
      d.m_nAntiType = mode;
      d.m_nWinOptimize = path;
      d.SetDrawText("");
      d.Redraw();
      EXPECT_TRUE(d.IsBlank()) << mode << " " << path;
    }
}

TEST(Display, DirectAndOffScreenAgreeExceptForTypeIII) {
  const std::string text = std::string("Satin 漢字\r\nかな\tTab");
  for (int mode : {0, 1, 2, 99})
    for (int passes : {0, 1, 2})
      for (int after : {0, 1})
        for (int range : {0, 1, 2}) {
          Display a, b;
          for (Display* d : {&a, &b}) {
            d->m_nAntiType = mode;
            d->m_nAbstRange = passes;
            d->m_nAfterDraw = after;
            d->m_nRangeType = range;
            d->m_nGraLevel = 7;
            d->SetDrawText(text);
          }
          b.m_nWinOptimize = 1;
          a.Redraw();
          b.Redraw();
          ASSERT_TRUE(a.Same(b)) << mode << " " << passes << " " << after << " " << range;
        }
}

// The filter runs once, over the whole text rectangle, in the first pass;
// later passes and after-draw draw the text again on top.
TEST(Display, FilterPassesAndAfterDraw) {
  struct Case {
    int mode, passes, after;
  } cases[] = {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {1, 1, 1}, {2, 3, 1}, {1, 0, 1}, {1, 4, 1}, {2, 5, 0}};
  const std::string text = "Two\r\nlines";
  for (const Case& c : cases) {
    Display d;
    d.m_nAntiType = c.mode;
    d.m_nAbstRange = c.passes;
    d.m_nAfterDraw = c.after;
    d.SetDrawText(text);
    d.Redraw();

    // The same steps by hand on another window.
    plat::Window w(kW, kH);
    plat::ClientDC dc(&w);
    RECT rc{0, 0, kW, kH};
    dc.FillSolidRect(rc, d.m_clrBack);
    dc.Draw3dRect(rc, kFrameColour, kFrameColour);
    rc.Deflate(3);
    dc.SelectFont(d.m_font);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(d.m_clrText);
    for (int p = 0; p < c.passes; ++p) {
      dc.DrawText(text, rc, 0);
      if (p == 0) {
        if (c.mode == 1)
          CAntialias::FilterTypeI(&d, &dc, rc.left, rc.top, rc.Width(), rc.Height(), d.m_nSikiiLevel, 0, 10);
        else
          CAntialias::FilterTypeII(&d, &dc, rc.left, rc.top, rc.Width(), rc.Height(), d.m_nSikiiLevel, 0, 10);
      }
      if (c.after) dc.DrawText(text, rc, 0);
    }
    EXPECT_TRUE(std::equal(w.backing()->bits(), w.backing()->bits() + kW * kH, d.Pixels().bits()))
        << c.mode << " " << c.passes << " " << c.after;
    if (c.passes == 0) {
      EXPECT_TRUE(d.IsBlank());
    }
  }
}

TEST(Display, TypeIIIPassesAndPaths) {
  // Direct: passes draw nothing more after the first, and 0 passes nothing.
  Display one, two, none, offNone;
  for (Display* d : {&one, &two, &none, &offNone}) {
    d->m_nAntiType = 3;
    d->SetDrawText("Ag\r\nBb");
  }
  two.m_nAbstRange = 2;
  none.m_nAbstRange = 0;
  offNone.m_nAbstRange = 0;
  offNone.m_nWinOptimize = 1;
  for (Display* d : {&one, &two, &none, &offNone}) d->Redraw();
  EXPECT_TRUE(one.Same(two));
  EXPECT_TRUE(none.IsBlank());
  EXPECT_FALSE(offNone.IsBlank());  // the off-screen path does not use passes
  // The frame survives the off-screen paint.
  EXPECT_EQ(offNone.Pixels().row(0)[0], SwapRedBlue(kFrameColour));
  EXPECT_EQ(offNone.Pixels().row(kH - 1)[kW - 1], SwapRedBlue(kFrameColour));
}

TEST(Display, TypeIIILinesBelowTheBottomAreNotDrawn) {
  for (int path : {0, 1}) {
    Display d;
    d.m_nAntiType = 3;
    d.m_nWinOptimize = path;
    d.SetDrawText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    d.Redraw();
    // Directly, lines stop at the text rectangle and the frame stays whole;
    // off screen they stop at the surface's bottom, which the frame's last
    // row is part of. The left column of the frame is never reached.
    for (int y = 0; y < kH; ++y) ASSERT_EQ(d.Pixels().row(y)[0], SwapRedBlue(kFrameColour));
    if (path == 0) {
      for (int x = 0; x < kW; ++x) ASSERT_EQ(d.Pixels().row(kH - 1)[x], SwapRedBlue(kFrameColour));
    }
  }
}

TEST(Display, SingleLineModeCentresPlainText) {
  Display multi, single;
  single.m_bMultiLine = false;
  for (Display* d : {&multi, &single}) {
    d->m_nAntiType = 99;
    d->SetDrawText("Ag\nBb");
    d->Redraw();
  }
  const RECT a = testutil::InkBox(multi.Pixels(), SwapRedBlue(multi.m_clrBack));
  const RECT b = testutil::InkBox(single.Pixels(), SwapRedBlue(single.m_clrBack));
  // The frame is part of both boxes; compare the text rows only.
  plat::MemoryDC dc;
  dc.SelectFont(single.m_font);
  const int lh = dc.GetTextExtent("").cy;
  EXPECT_EQ(a, (RECT{0, 0, kW, kH}));
  EXPECT_EQ(b, (RECT{0, 0, kW, kH}));
  // Single line: the text starts at x = 0 (no margin) and is centred.
  bool inkAtCentre = false;
  for (int x = 0; x < kW; ++x) inkAtCentre |= single.Pixels().row((kH - lh) / 2 + lh / 2)[x] == 0;
  EXPECT_TRUE(inkAtCentre);
}

TEST(Display, TextLayoutHelpers) {
  struct Case {
    std::string text;
    int lineFeed;  // FindLineFeed from 0
    int lines;
  } cases[] = {
      {"", -1, 1},
      {"abc", -1, 1},
      {"a\nb", 1, 2},
      {"a\r\nb\r\n", 2, 3},
      {"\x82\n\n", 2, 2},  // the system's scanners step over the byte after a lead byte
      {"\xFD\nx", -1, 1},  // 0xFD..0xFF are lead bytes to them too
      {"\xB1\n", 1, 2},    // half-width katakana is one byte
      {"\x82", -1, 1},     // lone lead byte at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDisplaySettings::FindLineFeed(c.text, 0), c.lineFeed) << c.text;
    EXPECT_EQ(CDisplaySettings::CountTextLines(c.text), c.lines) << c.text;
  }
  EXPECT_EQ(CDisplaySettings::FindLineFeed("a\nb\nc", 2), 3);
  EXPECT_EQ(CDisplaySettings::FindLineFeed(std::string_view(), 0), -1);
  EXPECT_EQ(CDisplaySettings::CountTextLines(std::string_view()), 0);

  CDisplaySettings s(200);
  EXPECT_EQ(s.ExpandTabs("a\tb"), "a" + std::string(8, ' ') + "b");
  EXPECT_EQ(s.ExpandTabs("\x82\t"), "\x82\t");  // a tab as second byte stays
  s.m_nTabWidth = 2;
  EXPECT_EQ(s.ExpandTabs("\t\t"), "    ");
  s.SetDrawText("x\ty");
  EXPECT_EQ(s.m_strText, "x  y");
  s.SetDrawText(std::string_view());
  EXPECT_EQ(s.m_strText, "x  y");
}

TEST(Display, FontsAndTheStrokeFontEntry) {
  CAAStatic d;
  EXPECT_EQ(d.GetFontFace(), Sjis("TT-JTCウインR4"));  // matched by the platform
  EXPECT_EQ(d.m_nFontSize, 200);
  EXPECT_TRUE(d.SetDrawFont(kStrokeFontFace, 150));
  EXPECT_EQ(d.m_bStrokeFont, 1);
  EXPECT_EQ(d.m_strokeFont.m_nDefaultSize, 150);
  EXPECT_TRUE(d.m_font.IsNull());
  EXPECT_EQ(kStrokeFontFace, Sjis("*ストロークフォント*"));
  EXPECT_TRUE(d.SetDrawFont("IPAGothic", 90));
  EXPECT_EQ(d.m_bStrokeFont, 0);
  EXPECT_EQ(d.m_nFontSize, 90);
}

// Values an option file can hold but no control produces: no crash, no hang,
// bounded work.
TEST(Display, OutOfRangeSettingsAreSafe) {
  struct Case {
    int overType, range, level, size, passes;
  } cases[] = {
      {40, 0, 10, 200, 1}, {-40, 0, 10, 200, 1}, {-1, 7, -3, 200, 1}, {5, -1, 1000, 200, 1},
      {2, 0, 10, 0, 1},    {2, 0, 10, -200, 1},  {5, 0, 10, 100000, 1}, {2, 0, 10, 200, -5},
      {5, 2, 10, 720, 3},
  };
  for (const Case& c : cases)
    for (int mode : {1, 2, 3})
      for (int path : {0, 1}) {
        Display d;
        d.m_nAntiType = mode;
        d.m_nWinOptimize = path;
        d.m_nOverType = c.overType;
        d.m_nRangeType = c.range;
        d.m_nGraLevel = c.level;
        d.m_nAbstRange = c.passes;
        d.SetDrawFont("IPAGothic", c.size);
        d.SetDrawText("W");
        d.Redraw();
      }
  CDisplaySettings s(200);
  for (auto [index, factor] : {std::pair{-40, 1}, {-1, 1}, {0, 2}, {2, 8}, {5, 64}, {40, 64}}) {
    s.m_nOverType = index;
    EXPECT_EQ(s.OversamplingFactor(), factor) << index;
  }
}

TEST(Display, DrawMagnifiedStretchesWithoutSmoothing) {
  Display d;
  d.SetDrawText("W");
  d.m_nAntiType = 3;
  d.Redraw();
  plat::Window zoom(80, 200);
  plat::ClientDC src(&d);
  CAAStatic::DrawMagnified(&zoom, &src, 3, 3, 11, 23);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(zoom.backing()->row(y)[x], d.Pixels().row(3 + y / 10)[3 + x / 10]) << x << "," << y;
  CAAStatic::DrawMagnified(&zoom, nullptr, 0, 0, 1, 1);
}

// The magnified view kept the previous image where its source reached below
// the display: every pixel without a source now shows white.
TEST(Display, DrawMagnifiedShowsWhiteOutsideTheSource) {
  Display d;
  d.SetDrawText("W");
  d.Redraw();
  plat::Window zoom(80, 200);
  {
    plat::ClientDC stale(&zoom);
    stale.FillSolidRect(zoom.GetClientRect(), 0x123456);
  }
  plat::ClientDC src(&d);
  const int top = kH - 8;  // rows kH - 8 .. kH - 1 exist, 12 more do not
  CAAStatic::DrawMagnified(&zoom, &src, 3, top, 11, top + 20);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 80; ++x) {
      const int sy = top + y / 10;
      const plat::Pixel expected = sy < kH ? d.Pixels().row(sy)[3 + x / 10] : plat::Pixel{0xFFFFFF};
      ASSERT_EQ(zoom.backing()->row(y)[x], expected) << x << "," << y;
    }
}

// An option file's "abst-range" of 2147483647 made every redraw run that many
// passes. From the third on a pass repeats the second (FilterPassesAndAfterDraw
// draws three by hand), so any number above 2 gives the picture of 2 at once.
TEST(Display, PassesBeyondTheSecondChangeNothing) {
  for (int mode : {1, 2, 3, 99})
    for (int path : {0, 1})
      for (int after : {0, 1}) {
        Display two, most;
        for (Display* d : {&two, &most}) {
          d->m_nAntiType = mode;
          d->m_nWinOptimize = path;
          d->m_nAfterDraw = after;
          d->SetDrawText("Ag\r\nBb");
        }
        two.m_nAbstRange = 2;
        most.m_nAbstRange = INT_MAX;
        two.Redraw();
        most.Redraw();
        EXPECT_TRUE(two.Same(most)) << mode << " " << path << " " << after;
      }
}

}  // namespace

namespace {

// A pass count saturated from an option file once meant 2^31 redraws of the
// text; passes now stop when one changes nothing, with the same pixels.
TEST(Display, PassesStopOnceTheyChangeNothing) {
  const std::string text = std::string("Satin 漢字\r\nかな");
  for (int mode : {0, 1, 2, 3, 99})
    for (int path : {0, 1})
      for (int after : {0, 1}) {
        Display few, many;
        for (Display* d : {&few, &many}) {
          d->m_nAntiType = mode;
          d->m_nWinOptimize = path;
          d->m_nAfterDraw = after;
          d->SetDrawText(text);
        }
        few.m_nAbstRange = 3;
        many.m_nAbstRange = INT_MAX;
        few.Redraw();
        many.Redraw();
        EXPECT_TRUE(few.Same(many)) << mode << " " << path << " " << after;
      }
}

// Many lines at the largest size: their height is counted in 64 bits.
TEST(Display, DrawTextHeightOfManyLargeLines) {
  auto bitmap = plat::Bitmap::Create(50, 50);
  plat::MemoryDC dc;
  dc.SelectBitmap(bitmap.get());
  plat::Font font;
  ASSERT_TRUE(font.CreatePointFont(122880, "IPAGothic"));
  dc.SelectFont(font);
  const std::string text(121850, '\n');
  EXPECT_EQ(dc.DrawText(text, plat::RECT{0, 0, 50, 50}, 0), 0x3FFFFFFF);
}

// TYPE III text larger than the platform rasterises is not drawn at a
// smaller size: the line is left out, on both paths.
TEST(Display, OversampledTextBeyondTheLargestSizeIsNotDrawn) {
  for (int path : {0, 1}) {
    Display d;
    d.m_nAntiType = 3;
    d.m_nOverType = 5;
    d.m_nWinOptimize = path;
    d.SetDrawFont("IPAPGothic", 20000);
    d.SetDrawText("a");
    EXPECT_GT(d.OversampledCharHeight(), plat::kMaxCharHeight);
    d.Redraw();
    EXPECT_TRUE(d.IsBlank()) << path;
  }
}

// Displays drawn on two threads at once, as the comparison view draws its
// sheet beside the main display: the threads shared the font layer's
// FreeType faces and caches, so each drew what the other's glyphs left.
// Every drawing, and its ideal, is the one a single thread makes.
TEST(Display, TwoThreadsDrawWhatOneDraws) {
  struct Setting {
    int mode, path, overType, size;
    const char* face;
  };
  const std::vector<Setting> settings = {
      {99, 0, 2, 120, "IPAPGothic"}, {1, 1, 2, 200, "IPAPGothic"}, {3, 0, 3, 200, "IPAPGothic"},
      {3, 1, 2, 160, "IPAGothic"},   {2, 0, 2, 90, "IPAGothic"},   {3, 1, 4, 120, "IPAPGothic"},
  };
  auto draw = [](const Setting& s, std::vector<plat::Pixel>& pixels, std::string& score) {
    Display d;
    d.SetDrawFont(s.face, s.size);
    d.SetDrawText(std::string("Satin いろは 漢字"));
    d.m_nAntiType = s.mode;
    d.m_nWinOptimize = s.path;
    d.m_nOverType = s.overType;
    d.Redraw();
    pixels.assign(d.Pixels().bits(), d.Pixels().bits() + kW * kH);
    score = ScoreAgainst(d.Pixels(), IdealImage(d, kW, kH)).ToString();
  };
  std::vector<std::vector<plat::Pixel>> expected(settings.size());
  std::vector<std::string> expectedScore(settings.size());
  for (std::size_t i = 0; i < settings.size(); ++i) draw(settings[i], expected[i], expectedScore[i]);

  // Each thread goes through the settings in its own order, several times.
  constexpr int kRounds = 3;
  std::vector<std::string> faults[2];
  auto run = [&](int t) {
    std::vector<plat::Pixel> pixels;
    std::string score;
    for (int round = 0; round < kRounds; ++round)
      for (std::size_t k = 0; k < settings.size(); ++k) {
        const std::size_t i = t == 0 ? k : settings.size() - 1 - k;
        draw(settings[i], pixels, score);
        if (pixels != expected[i] || score != expectedScore[i])
          faults[t].push_back("setting " + std::to_string(i) + " in round " + std::to_string(round));
      }
  };
  std::thread other(run, 1);
  run(0);
  other.join();
  EXPECT_TRUE(faults[0].empty()) << faults[0].front();
  EXPECT_TRUE(faults[1].empty()) << faults[1].front();
}

}  // namespace
