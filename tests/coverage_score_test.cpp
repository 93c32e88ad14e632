// The ideal text and the score of a rendering against it.
#include "render/coverage_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/gamma.h"
#include "render/aa_static.h"
#include "strokefont/glyph_set.h"

namespace {

// A square from (0.25, 0.5) to (2.25, 2.5) pixels (y down) covers, by hand:
// columns 0.75, 1, 0.25 and rows 0.5, 1, 0.5 of their pixels. FreeType
// counts area in 1/256 of a pixel and gives min(255, area x 256).
constexpr int kSquareCoverage[4][4] = {
    {96, 128, 32, 0},   // row 0: 0.5 x (0.75, 1, 0.25)
    {192, 255, 64, 0},  // row 1: 1 x (...), a whole pixel is 255
    {96, 128, 32, 0},   // row 2: as row 0
    {0, 0, 0, 0},
};

// A square of four on-curve corners, in font units (y up).
plat::GlyphOutline Square(int left, int bottom, int right, int top) {
  plat::GlyphOutline g;
  g.points = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
  g.tags = {1, 1, 1, 1};
  g.contourEnds = {3};
  return g;
}

TEST(IdealCoverage, SquareAtAFractionalPosition) {
  struct Case {
    const char* name;
    plat::GlyphOutline outline;
    OutlinePlacement at;
    int times;  // the outline added this many times
  } cases[] = {
      // Font units of 1/64 pixel; the baseline (v = 0) at y = 3 pixels.
      {"64ths", Square(16, 32, 144, 160), {0, 3 * 64, 1, 1, 1}, 1},
      // 2048 units to the em at 16 pixels: a unit is 1/128 pixel.
      {"em 2048 at 16 px", Square(32, 64, 288, 320), {0, 3 * 64, 64 * 16, 64 * 16, 2048}, 1},
      // A whole-pixel square moved by a fractional origin.
      {"moved", Square(0, 0, 128, 128), {16, 160, 1, 1, 1}, 1},
      // Twice over: the coverage adds up, to a whole pixel at most.
      {"twice", Square(16, 32, 144, 160), {0, 3 * 64, 1, 1, 1}, 2},
  };
  for (const Case& c : cases) {
    CoverageMap map(4, 4);
    for (int k = 0; k < c.times; ++k)
      AddOutlineCoverage(map, c.outline, c.at, plat::RECT{0, 0, 4, 4});
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(map.At(x, y), std::min(255, c.times * kSquareCoverage[y][x]))
            << c.name << " at (" << x << ", " << y << ")";
    EXPECT_EQ(map.InkBox(), (plat::RECT{0, 0, 3, 3})) << c.name;
  }
}

TEST(IdealCoverage, ClipKeepsCoverageInside) {
  CoverageMap map(4, 4);
  AddOutlineCoverage(map, Square(16, 32, 144, 160), {0, 3 * 64, 1, 1, 1}, plat::RECT{1, 1, 4, 4});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(map.At(x, y), x >= 1 && y >= 1 ? kSquareCoverage[y][x] : 0) << x << ", " << y;
}

// The score's rules on a uniform image with a few pixels changed.
TEST(CoverageScoreRule, ChannelErrorsAndTheTenPercentRule) {
  auto ideal = plat::Bitmap::Create(10, 10);
  auto rendering = plat::Bitmap::Create(10, 10);
  std::fill(ideal->bits(), ideal->bits() + 100, 0x808080u);
  std::fill(rendering->bits(), rendering->bits() + 100, 0x808080u);
  rendering->row(0)[0] = 0x808080u + (25u << 16);  // red 25 up: not off by more than 10 %
  rendering->row(1)[1] = 0x808080u + 26u;          // blue 26 up: off
  rendering->row(2)[2] = 0x808080u - (30u << 8);   // green 30 down: off
  const CoverageScore all = ScoreAgainst(*rendering, *ideal, plat::RECT{0, 0, 10, 10});
  EXPECT_EQ(all.channelErrorSum, 25 + 26 + 30);
  EXPECT_EQ(all.offPixels, 2);
  EXPECT_EQ(all.ToString(), "mae=0.270 off10=0.0200 pixels=100 box=0,0,10,10");
  // A box reaching outside is clipped to the images; an empty one scores 0.
  EXPECT_EQ(ScoreAgainst(*rendering, *ideal, plat::RECT{1, 1, 20, 2}).ToString(),
            "mae=0.963 off10=0.1111 pixels=9 box=1,1,9,1");
  EXPECT_EQ(ScoreAgainst(*rendering, *ideal, plat::RECT{}).ToString(),
            "mae=0.000 off10=0.0000 pixels=0 box=0,0,0,0");
}

// The fast ink box and score against their plain references, on maps and
// images of every width around the blocks they take at once: sparse and
// dense coverage, differences around the ten per cent line, and the fourth
// byte of a pixel (which neither reads) set at random.
TEST(CoverageScoreRule, FastFormsMatchTheirReferences) {
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int width : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 70}) {
    for (int height : {0, 1, 6}) {
      for (unsigned density : {0u, 1u, 20u, 256u}) {  // of 256 pixels covered
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", density " + std::to_string(density));
        CoverageMap map(width, height);
        for (std::uint8_t& a : map.alpha) a = (next() & 255) < density ? static_cast<std::uint8_t>(1 + next() % 255) : 0;
        EXPECT_EQ(map.InkBox(), map.InkBoxPixelByPixel());
        if (width == 0 || height == 0) continue;
        auto rendering = plat::Bitmap::Create(width, height);
        auto ideal = plat::Bitmap::Create(width, height);
        ASSERT_TRUE(rendering && ideal);
        for (int i = 0; i < width * height; ++i) {
          const std::uint32_t p = next() | (next() << 24);
          ideal->bits()[i] = p;
          // Some channels moved by up to 30 either way, some not at all.
          std::uint32_t q = (p & 0xFFFFFF) | (next() << 24);
          for (int shift = 0; shift <= 16; shift += 8) {
            if ((next() & 255) >= density) continue;
            const int c = static_cast<int>((q >> shift) & 0xFF);
            const int moved = std::clamp(c + static_cast<int>(next() % 61) - 30, 0, 255);
            q = (q & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(moved) << shift);
          }
          rendering->bits()[i] = q;
        }
        const plat::RECT boxes[] = {{0, 0, width, height}, {1, 0, width - 1, height}, {-3, -1, width + 5, height + 2}, {2, 1, 3, 2}};
        for (const plat::RECT& box : boxes) {
          const CoverageScore fast = ScoreAgainst(*rendering, *ideal, box);
          const CoverageScore plain = ScoreAgainstPixelByPixel(*rendering, *ideal, box);
          EXPECT_EQ(fast.ToString(), plain.ToString());
          EXPECT_EQ(fast.channelErrorSum, plain.channelErrorSum);
          EXPECT_EQ(fast.offPixels, plain.offPixels);
        }
      }
    }
  }
}

struct Shown {
  std::string face;  // UTF-8
  int size;          // tenths of a point
  std::string text;  // UTF-8
};

// A display of 480 x 80 with the text drawn in one mode: background and
// text colours as satin's defaults.
void Draw(CAAStatic& display, const Shown& s, int mode, int overType, int winOptimize = 0) {
  display.PreSubclassWindow(480, 80);
  display.SetDrawText(s.text);
  display.SetDrawFont(plat::cp932::FromUtf8(s.face), s.size);
  display.m_clrText = 0;
  display.m_clrBack = 0xFFAAAD;
  display.m_nAntiType = mode;
  display.m_nOverType = overType;
  display.m_nWinOptimize = winOptimize;
  display.m_nAfterDraw = 1;
  display.Redraw();
}

TEST(IdealImage, ScoresZeroAgainstItselfAndCoversTheText) {
  const Shown shown{"IPAGothic", 120, "いろはAbc"};
  CAAStatic display;
  Draw(display, shown, kModeOff, 0);
  const IdealText ideal = IdealImage(display, 480, 80);
  ASSERT_TRUE(ideal.image);
  const CoverageScore self = ScoreAgainst(*ideal.image, ideal);
  EXPECT_GT(self.pixels, 0);
  EXPECT_EQ(self.channelErrorSum, 0);
  EXPECT_EQ(self.offPixels, 0);
  // The box: the ink grown by the margin, inside the text area's margin.
  const plat::RECT ink = ideal.coverage.InkBox();
  EXPECT_GE(ink.left, 3);
  EXPECT_GE(ink.top, 3);
  EXPECT_EQ(ideal.box, (plat::RECT{ink.left - kScoreMargin, ink.top - kScoreMargin,
                                   ink.right + kScoreMargin, ink.bottom + kScoreMargin}));
  // Outside the text the ideal is the display's own background and frame.
  EXPECT_EQ(ideal.image->row(40)[400], plat::SwapRedBlue(0xFFAAAD));
  EXPECT_EQ(ideal.image->row(0)[10], plat::SwapRedBlue(kFrameColour));
  // A fully covered pixel is the text colour; a partly covered one lies
  // between the two colours by the linear rule.
  bool whole = false, partial = false;
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x) {
      const unsigned a = ideal.coverage.At(x, y);
      const plat::Pixel p = ideal.image->row(y)[x];
      if (a == 255) {
        whole = true;
        EXPECT_EQ(p, 0u);
      } else if (a > 0) {
        partial = true;
        const unsigned blue = 255, expected = (blue * (255 - a) + 127) / 255;
        EXPECT_EQ(p & 0xFF, expected) << "coverage " << a;
      }
    }
  EXPECT_TRUE(whole);
  EXPECT_TRUE(partial);
  // The ideal follows the font the mode draws with: at 12 points (16
  // pixels) the plain text's is its 16-pixel display font, TYPE III's at
  // 64x its 1024-pixel large font over the factor; the same em, but TYPE
  // III's pen moves by that large font's advances.
  EXPECT_EQ(ideal.em, (EmSize{16, 1}));
  CAAStatic typeIII;
  Draw(typeIII, shown, kModeTypeIII, 5);
  const IdealText again = IdealImage(typeIII, 480, 80);
  EXPECT_EQ(again.em, (EmSize{1024, 64}));
  EXPECT_EQ(again.requestedEm, ideal.requestedEm);
  EXPECT_EQ(again.box.top, ideal.box.top);
  EXPECT_EQ(again.box.left, ideal.box.left);
}

// Every pixel of the ideal is what lies below it (background and frame)
// blended to the text colour by its coverage: linearly, and in light at a
// gamma, with a text colour whose channels differ.
TEST(IdealImage, EachPixelIsItsCoverageBlendedOverWhatLiesBelow) {
  const Shown shown{"IPAGothic", 240, "いろはAbc"};
  for (const int gamma : {100, 220}) {
    SCOPED_TRACE("gamma " + std::to_string(gamma));
    CAAStatic display;
    Draw(display, shown, kModeOff, 0);
    display.m_clrText = 0x3060C0;
    display.m_nGamma = gamma;
    const IdealText ideal = IdealImage(display, 480, 80);
    ASSERT_TRUE(ideal.image);
    auto below = plat::Bitmap::Create(480, 80);
    plat::MemoryDC dc;
    dc.SelectBitmap(below.get());
    dc.FillSolidRect(below->bounds(), display.m_clrBack);
    dc.Draw3dRect(below->bounds(), kFrameColour, kFrameColour);
    dc.SelectBitmap(nullptr);
    const plat::Pixel text = plat::SwapRedBlue(display.m_clrText) & 0xFFFFFF;
    const plat::GammaCurve* curve = plat::GammaCurve::For(gamma);
    int covered = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 480; ++x) {
        const unsigned a = ideal.coverage.At(x, y);
        const plat::Pixel under = below->row(y)[x];
        plat::Pixel expected = under;
        if (a != 0) {
          ++covered;
          if (curve) {
            expected = curve->Mix(under, text, a);
          } else {
            expected = 0;
            for (int shift = 0; shift <= 16; shift += 8)
              expected |= ((((under >> shift) & 0xFF) * (255 - a) + ((text >> shift) & 0xFF) * a + 127) / 255) << shift;
          }
        }
        ASSERT_EQ(ideal.image->row(y)[x], expected) << "at " << x << ", " << y << ", coverage " << a;
      }
    EXPECT_GT(covered, 100);
  }
}

// TYPE III against the ideal at 2x to 64x, over faces and sizes. Steadily:
// in every row off10 never grows and mae never grows by more than 0.25 (of
// 255: TYPE III's coverage comes in whole per cent, which leaves about half
// a level of error at any factor, and where its large font's whole pixels
// fall moves the last digits), 64x has at most a quarter of 2x's mae, and
// the table's mean mae falls at every step.
TEST(IdealImage, TypeIIIImprovesSteadilyWithTheFactor) {
  const std::string kana = "いろはにほへと";
  std::vector<Shown> table;
  for (const char* face : {"IPAGothic", "IPAMincho", "DejaVu Sans"})
    for (int size : {90, 120, 160, 240, 360})
      table.push_back({face, size, std::string(face) == "DejaVu Sans" ? "Satin" : kana});
  std::vector<double> sum(6, 0.0);
  std::string report;
  int rows = 0;
  for (const Shown& s : table) {
    if (!plat::MatchFace(plat::cp932::FromUtf8(s.face)).installed) {
      std::printf("%s is not installed: left out\n", s.face.c_str());
      continue;
    }
    ++rows;
    std::vector<CoverageScore> scores;
    report += s.face + " " + std::to_string(s.size / 10) + "pt, mae/off10 at 2x..64x:";
    for (int over = 0; over <= 5; ++over) {
      CAAStatic display;
      Draw(display, s, kModeTypeIII, over);
      const IdealText ideal = IdealImage(display, 480, 80);
      scores.push_back(ScoreAgainst(*display.backing(), ideal));
      sum[static_cast<std::size_t>(over)] += scores.back().Mae();
      report += " " + scores.back().MaeText() + "/" + scores.back().Off10Text();
    }
    report += "\n";
    for (std::size_t k = 1; k < scores.size(); ++k) {
      EXPECT_LE(scores[k].Off10(), scores[k - 1].Off10()) << "factor " << (2 << k) << "\n"
                                                          << report;
      EXPECT_LE(scores[k].Mae(), scores[k - 1].Mae() + 0.25) << "factor " << (2 << k) << "\n"
                                                             << report;
    }
    EXPECT_LE(scores.back().Mae(), scores.front().Mae() / 4) << report;
  }
  ASSERT_GE(rows, 10) << "IPA Gothic and IPA Mincho are needed";
  for (std::size_t k = 1; k < sum.size(); ++k) EXPECT_LT(sum[k], sum[k - 1]) << report;
}

// The stroke font's ideal is its source face's glyphs where it draws its
// own: with the glyph set the build makes from IPA Gothic, the strokes'
// ink and the ideal's cover the same box, for full- and half-width
// characters, at scale 1 and oversampled, on both paths.
TEST(IdealImage, StrokeFontIdealLiesUnderItsStrokes) {
  std::string error;
  const auto set = CGlyphSet::Load(SATIN_GLYPH_SET_FILE, &error);
  ASSERT_TRUE(set) << error;
  struct Case {
    int mode, overType, winOptimize;
  } cases[] = {{kModeOff, 0, 0}, {kModeTypeIII, 2, 0}, {kModeTypeIII, 3, 1}};
  for (const Case& c : cases) {
    for (const char* text : {"漢字", "Abg"}) {
      CAAStatic display;
      display.PreSubclassWindow(480, 80);
      display.m_strokeFont.FreeFontData();
      display.m_strokeFont.Attach(*set);
      display.SetDrawFont(kStrokeFontFace, 360);
      display.SetDrawText(text);
      display.m_clrText = 0;
      display.m_clrBack = 0xFFFFFF;
      display.m_nAntiType = c.mode;
      display.m_nOverType = c.overType;
      display.m_nWinOptimize = c.winOptimize;
      display.Redraw();
      const IdealText ideal = IdealImage(display, 480, 80);
      // Ink: half covered or more, in the ideal and in the rendering.
      plat::RECT drawn{480, 80, 0, 0};
      for (int y = 1; y < 79; ++y)
        for (int x = 1; x < 479; ++x)
          if ((display.backing()->row(y)[x] & 0xFF) < 128)
            drawn = drawn.Union(plat::RECT{x, y, x + 1, y + 1});
      plat::RECT covered{480, 80, 0, 0};
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 480; ++x)
          if (ideal.coverage.At(x, y) >= 128)
            covered = covered.Union(plat::RECT{x, y, x + 1, y + 1});
      const std::string where = std::string(text) + " mode " + std::to_string(c.mode) + " over " +
                                std::to_string(c.overType) + " path " +
                                std::to_string(c.winOptimize);
      ASSERT_FALSE(covered.IsEmpty()) << where;
      EXPECT_NEAR(drawn.left, covered.left, 2) << where;
      EXPECT_NEAR(drawn.right, covered.right, 2) << where;
      EXPECT_NEAR(drawn.top, covered.top, 2) << where;
      EXPECT_NEAR(drawn.bottom, covered.bottom, 2) << where;
    }
  }
}

}  // namespace

namespace {

// TYPE III at every size from 9 to 18 points: laid at the em and the pen
// positions its large font draws, the ideal scores its coverage alone, as
// evenly at sizes of fractional pixels (10 points: 13.33) as at whole ones
// (12 points: 16). At the exact size 8x scored 2.4 at 9 points and 22.8 at
// 10, and 64x 0.8 and 3.6.
TEST(IdealImage, TypeIIIScoresEvenlyAtEverySize) {
  const Shown base{"IPAGothic", 0, "Hamburgefonstiv 0123"};
  std::string report;
  for (int points = 9; points <= 18; ++points) {
    Shown s = base;
    s.size = points * 10;
    report += std::to_string(points) + "pt:";
    double mae[2] = {};
    for (int k = 0; k < 2; ++k) {
      CAAStatic display;
      Draw(display, s, kModeTypeIII, k == 0 ? 2 : 5);
      const IdealText ideal = IdealImage(display, 480, 80);
      const CoverageScore score = ScoreAgainst(*display.backing(), ideal);
      mae[k] = score.Mae();
      report += " " + score.MaeText();
    }
    report += "\n";
    EXPECT_LE(mae[0], 4.0) << "8x\n" << report;
    EXPECT_LE(mae[1], 1.5) << "64x\n" << report;
  }
}

// Each glyph of the ideal starts where the mode's font puts its pen: the
// display font's whole pixels for the plain text, TYPE III's large font's
// over the factor.
TEST(IdealImage, GlyphsSitAtTheModesPenPositions) {
  const Shown s{"IPAGothic", 100, "HHH"};
  struct Case {
    int mode, overType, winOptimize;
    int tenths;  // the font the mode lays out with
    int divisor;
  } cases[] = {{kModeOff, 0, 0, 100, 1}, {kModeTypeIII, 2, 0, 800, 8}, {kModeTypeIII, 5, 0, 6400, 64}};
  for (const Case& c : cases) {
    CAAStatic display;
    Draw(display, s, c.mode, c.overType, c.winOptimize);
    const IdealText ideal = IdealImage(display, 480, 80);
    ASSERT_EQ(ideal.outlines.size(), 3u) << c.mode;
    plat::Font font;
    ASSERT_TRUE(font.CreatePointFont(c.tenths, "IPAGothic"));
    const std::int64_t advance = font.instance()->Advance(U'H');
    EXPECT_EQ(ideal.em, (EmSize{font.instance()->pixelHeight(), c.divisor}));
    // Every H has the same outline: the same points, moved by the advance.
    for (std::size_t g = 1; g < 3; ++g) {
      const auto& first = ideal.outlines[0].points;
      const auto& here = ideal.outlines[g].points;
      ASSERT_EQ(first.size(), here.size());
      const std::int64_t pen = static_cast<std::int64_t>(g) * advance * 64;
      const std::int64_t moved = (2 * pen + c.divisor) / (2 * c.divisor);  // rounded half up
      for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(here[i].x - first[i].x, moved) << "mode " << c.mode << " glyph " << g;
        EXPECT_EQ(here[i].y, first[i].y);
      }
    }
  }
}

// The size error: the drawn em over the one asked for, less one, rounded
// half away from zero to 4 decimals.
TEST(EmError, SignedFourDecimals) {
  struct Case {
    EmSize drawn, asked;
    const char* text;
  } cases[] = {
      {{13, 1}, {40, 3}, "-0.0250"},        // 10 points: 13 pixels for 13.33
      {{107, 8}, {40, 3}, "0.0031"},        // TYPE III 8x at 10 points
      {{16, 1}, {16, 1}, "0.0000"},
      {{1, 1}, {3, 1}, "-0.6667"},
      {{200001, 100000}, {2, 1}, "0.0000"},  // 0.000005: rounds to 0, no sign
      {{0, 1}, {2, 1}, ""},                  // unknown
  };
  for (const Case& c : cases) EXPECT_EQ(EmErrorText(c.drawn, c.asked), c.text) << c.text;
  EXPECT_EQ((EmSize{853, 64}).Text(), "13.328");
}

}  // namespace
