#include "render/antialias.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/font_file.h"
#include "render/glyph_runs.h"
#include "render/ink_blocks.h"
#include "test_util.h"

namespace {

using plat::COLORREF;
using testutil::Sjis;

TEST(Blend, ValuesOfTheBlend) {
  struct Case {
    std::uint32_t from, to, alpha, result;
  } cases[] = {
      {0xFFFFFF, 0x000000, 128, 0x7F7F7F},  // white to black halfway
      {0xFFFFFF, 0x000000, 0, 0xFFFFFF},    // alpha 0: the first colour
      {0x000000, 0xFFFFFF, 255, 0xFEFEFE},  // 255 does not reach the target
      {0x000000, 0x808080, 127, 0x3F3F3F},
      {0xFFAAAD, 0x000000, 191, 0x402B2B},
      {0x123456, 0x123456, 100, 0x123456},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CAntialias::BlendColor(c.from, c.to, c.alpha), c.result)
        << std::hex << c.from << " " << c.to << " " << std::dec << c.alpha;
}

TEST(Blend, PercentOverEveryPercent) {
  // Rule: t = percent * 255 / 100; 0 gives from, above 255 gives to, anything
  // else is BlendColor with t (so 100 stops one short of the target).
  for (int percent = -5; percent <= 110; ++percent) {
    const std::int64_t t = std::int64_t{percent} * 255 / 100;
    const std::uint32_t expected =
        t > 255 ? 0xFFFFFFu
        : t == 0 ? 0u
                 : CAntialias::BlendColor(0, 0xFFFFFF, static_cast<std::uint32_t>(t));
    EXPECT_EQ(CAntialias::BlendPercent(percent, 0, 0xFFFFFF), expected) << percent;
  }
  EXPECT_EQ(CAntialias::BlendPercent(100, 0, 0xFFFFFF), 0xFEFEFEu);
  EXPECT_EQ(CAntialias::BlendPercent(75, 0, 0xFFFFFF), CAntialias::BlendColor(0, 0xFFFFFF, 191));
}

TEST(Oversampling, PointToPixelHeight) {
  EXPECT_EQ(CAntialias::PointToPixelHeight(20), -26);
  EXPECT_EQ(CAntialias::PointToPixelHeight(72), -96);
  EXPECT_EQ(CAntialias::PointToPixelHeight(0), 0);
  EXPECT_EQ(CAntialias::PointToPixelHeight(-20), -26);
  plat::SetScreenDpiY(120);
  EXPECT_EQ(CAntialias::PointToPixelHeight(20), -33);
  plat::SetScreenDpiY(96);
}

struct LineCase {
  std::string line;
  int tenths;
  int factor;
  int x, y;
  int surfaceW, surfaceH;
};

std::string Describe(const LineCase& c) {
  std::ostringstream s;
  s << "'" << plat::cp932::ToUtf8(c.line) << "' size " << c.tenths << " factor " << c.factor
    << " at " << c.x << "," << c.y << " on " << c.surfaceW << "x" << c.surfaceH;
  return s.str();
}

std::vector<LineCase> LineCases() {
  std::vector<LineCase> cases;
  const std::string texts[] = {"The quick brown fox", std::string("いろはにほへと　漢字"), "iIl1|",
                               std::string("ｱｲｳ") + "j,", "A\rB"};
  int k = 0;
  for (const std::string& t : texts)
    for (int factor : {1, 2, 4, 8, 16})
      for (int tenths : {60, 105, 200}) {
        ++k;
        // Positions inside, off the left and top edges, and reaching the
        // right and bottom edges.
        const int x = (k % 4 == 0) ? -7 : (k % 4 == 1 ? 3 : 60);
        const int y = (k % 3 == 0) ? -5 : (k % 3 == 1 ? 2 : 20);
        cases.push_back({t, tenths, factor, x, y, 150, 30});
      }
  return cases;
}

void FillPattern(CPicture& pic, std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < pic.Width() * pic.Height(); ++i) pic.Bits()[i] = rng() & 0xFFFFFF;
}

// The bounded-memory form gives exactly the pixels and the result of the
// plain large-image method.
TEST(Oversampling, SurfaceFormMatchesTheReference) {
  for (const LineCase& c : LineCases()) {
    plat::Font font;
    plat::LOGFONT lf;
    lf.lfHeight = CAntialias::PointToPixelHeight(c.tenths / 10);
    lf.lfCharSet = plat::DEFAULT_CHARSET;
    lf.SetFaceName("IPAPGothic");
    ASSERT_TRUE(font.CreateFontIndirect(lf));
    CPicture a, b;
    ASSERT_TRUE(a.Create(c.surfaceW, c.surfaceH));
    ASSERT_TRUE(b.Create(c.surfaceW, c.surfaceH));
    FillPattern(a, 7);
    FillPattern(b, 7);
    const int ra = CAntialias::DrawOversampledLine(&font, &a, c.x, c.y, c.line, 0x3366CC, c.factor);
    const int rb = CAntialias::DrawOversampledLineReference(&font, &b, c.x, c.y, c.line, 0x3366CC, c.factor);
    ASSERT_EQ(ra, rb) << Describe(c);
    ASSERT_TRUE(std::equal(a.Bits(), a.Bits() + c.surfaceW * c.surfaceH, b.Bits())) << Describe(c);
  }
}

// Large factors, whose glyphs go by outline: text that runs past the right
// and bottom edges, with glyphs whose pen lies inside but whose ink lies
// beyond (left out of the rendering) and glyphs cut by the edges.
TEST(Oversampling, GlyphsPastTheEdgesAtLargeFactorsMatchTheReference) {
  const std::string texts[] = {"Wbro jff", std::string("とい漢。")};
  for (const std::string& text : texts)
    for (int factor : {32, 64})
      for (int tenths : {60, 90})
        for (int x : {-5, 1, 17})
          for (int width : {23, 40}) {
            const LineCase c{text, tenths, factor, x, 1, width, 9};
            plat::Font font;
            plat::LOGFONT lf;
            lf.lfHeight = CAntialias::PointToPixelHeight(c.tenths / 10);
            lf.SetFaceName("IPAPGothic");
            ASSERT_TRUE(font.CreateFontIndirect(lf));
            CPicture a, b;
            ASSERT_TRUE(a.Create(c.surfaceW, c.surfaceH));
            ASSERT_TRUE(b.Create(c.surfaceW, c.surfaceH));
            FillPattern(a, 3);
            FillPattern(b, 3);
            CGlyphRuns::ClearCache();
            const int ra = CAntialias::DrawOversampledLine(&font, &a, c.x, c.y, c.line, 0x3366CC, c.factor);
            const int rb = CAntialias::DrawOversampledLineReference(&font, &b, c.x, c.y, c.line, 0x3366CC, c.factor);
            ASSERT_EQ(ra, rb) << Describe(c);
            ASSERT_TRUE(std::equal(a.Bits(), a.Bits() + c.surfaceW * c.surfaceH, b.Bits())) << Describe(c);
          }
}

TEST(Oversampling, DeviceContextFormMatchesTheReference) {
  CDisplaySettings multi(200), single(200);
  single.m_bMultiLine = false;
  for (const LineCase& c : LineCases()) {
    for (const CDisplaySettings* owner : {&multi, &single}) {
      // A line feed inside the line makes the large image taller when the
      // owner is multi-line: the last block row may read the next line's ink.
      const std::string line = c.line + "\ngy";
      plat::Window wa(c.surfaceW + 10, c.surfaceH + 10), wb(c.surfaceW + 10, c.surfaceH + 10);
      plat::ClientDC da(&wa), db(&wb);
      const int ra = CAntialias::DrawOversampledLineDC(owner, &da, c.tenths, "IPAMincho", c.factor,
                                                       c.x, c.y, c.surfaceW, c.surfaceH, line,
                                                       0xFFAAAD, 0x000080);
      const int rb = CAntialias::DrawOversampledLineDCReference(owner, &db, c.tenths, "IPAMincho",
                                                                c.factor, c.x, c.y, c.surfaceW,
                                                                c.surfaceH, line, 0xFFAAAD, 0x000080);
      ASSERT_EQ(ra, rb) << Describe(c);
      const plat::Bitmap& ba = *wa.backing();
      ASSERT_TRUE(std::equal(ba.bits(), ba.bits() + ba.width() * ba.height(), wb.backing()->bits()))
          << Describe(c) << (owner == &single ? " single" : " multi");
    }
  }
}

TEST(Oversampling, CoverageAndAlphaOfPartialBlocks) {
  // A factor-2 block with 3 ink samples of 4: coverage 75, alpha 191. Build
  // it from a glyph-free check: a run of text whose large image we can read.
  plat::Font font;
  ASSERT_TRUE(font.CreatePointFont(200, "IPAGothic"));
  CPicture big;
  const std::string text = "H";
  plat::LOGFONT lf;
  font.GetLogFont(&lf);
  lf.lfHeight *= 2;
  plat::Font large;
  ASSERT_TRUE(large.CreateFontIndirect(lf));
  plat::MemoryDC dc;
  dc.SelectFont(large);
  const plat::SIZE ext = dc.GetTextExtent(text);
  ASSERT_TRUE(big.Create(ext.cx, ext.cy));
  big.Fill(0xFFFFFF);
  big.DrawText(&large, 0, 0, text, 0);
  CPicture out;
  ASSERT_TRUE(out.Create(50, 50));
  out.Fill(0xFFFFFF);
  const int h = CAntialias::DrawOversampledLine(&font, &out, 0, 0, text, 0, 2);
  EXPECT_EQ(h, ext.cy / 2);
  // Every output pixel follows the coverage rule from the large image.
  for (int j = 0; j * 2 < ext.cy; ++j)
    for (int i = 0; i * 2 < ext.cx; ++i) {
      int ink = 0;
      for (int sy = 2 * j; sy < std::min(2 * j + 2, ext.cy); ++sy)
        for (int sx = 2 * i; sx < std::min(2 * i + 2, ext.cx); ++sx) ink += big.Row(sy)[sx] == 0;
      const int coverage = ink * 100 / 4;
      const plat::Pixel expected = coverage == 0     ? 0xFFFFFFu
                                   : coverage == 100 ? 0u
                                                     : CAntialias::BlendPercent(coverage, 0xFFFFFF, 0);
      ASSERT_EQ(out.Row(j)[i], expected) << i << "," << j;
      if (ink == 3) {
        EXPECT_EQ(expected, CAntialias::BlendColor(0xFFFFFF, 0, 191));
      }
    }
}

TEST(Oversampling, TheTwoFormsTreatEmptyBlocksDifferently) {
  CDisplaySettings owner(200);
  plat::Window window(80, 40);
  plat::ClientDC dc(&window);
  dc.FillSolidRect(window.GetClientRect(), 0x00FF00);
  CAntialias::DrawOversampledLineDC(&owner, &dc, 200, "IPAGothic", 4, 0, 0, 80, 40, "-", 0xFFAAAD, 0);
  // The device-context form paints empty blocks with the background.
  EXPECT_EQ(dc.GetPixel(0, 0), 0xFFAAADu);
  CPicture pic;
  ASSERT_TRUE(pic.Create(80, 40));
  pic.Fill(0x00FF00);
  plat::Font font;
  font.CreatePointFont(200, "IPAGothic");
  CAntialias::DrawOversampledLine(&font, &pic, 0, 0, "-", 0, 4);
  EXPECT_EQ(pic.Row(0)[0], 0x00FF00u);  // the surface form leaves them alone
}

TEST(Oversampling, ReachingTheBottom) {
  plat::Font font;
  font.CreatePointFont(200, "IPAGothic");
  CPicture pic;
  ASSERT_TRUE(pic.Create(100, 20));
  EXPECT_EQ(CAntialias::DrawOversampledLine(&font, &pic, 0, 5, "Ag", 0, 4), -1);
  EXPECT_EQ(CAntialias::DrawOversampledLine(&font, &pic, 0, 20, "Ag", 0, 4), -1);
  EXPECT_GT(CAntialias::DrawOversampledLine(&font, &pic, 0, -40, "Ag", 0, 4), 0);  // above: no bottom
  EXPECT_EQ(CAntialias::DrawOversampledLine(&font, &pic, 0, 0, "", 0, 4), 0);  // no large image
  EXPECT_EQ(CAntialias::DrawOversampledLine(&font, nullptr, 0, 0, "Ag", 0, 4), 0);
  // The device-context form stops at the height and still answers the height.
  CDisplaySettings owner(200);
  plat::Window window(100, 20);
  plat::ClientDC dc(&window);
  const int h = CAntialias::DrawOversampledLineDC(&owner, &dc, 200, "IPAGothic", 4, 0, 5, 100, 20, "Ag", 0xFFFFFF, 0);
  EXPECT_GT(h, 20);
  EXPECT_EQ(CAntialias::DrawOversampledLineDC(&owner, nullptr, 200, "IPAGothic", 4, 0, 5, 100, 20, "Ag", 0, 0), 0);
}

TEST(Oversampling, TextLinesAdvance) {
  plat::Font font;
  ASSERT_TRUE(font.CreatePointFont(120, "IPAGothic"));
  plat::MemoryDC dc;
  dc.SelectFont(font);
  const int ah = dc.GetTextExtent("a").cy;
  struct Case {
    std::string text;
    int lines;  // line heights advanced
  } cases[] = {
      {"one", 1},
      {"one\n", 1},                        // a last line feed draws no extra line
      {"one\n\n\nfour", 4},                // empty lines advance
      {"\xB1\nb", 2},                      // half-width katakana does not hide the line feed
      {std::string("表") + "\nb", 2},              // nor does a two-byte character ending in 0x5C
  };
  for (const Case& c : cases) {
    CPicture pic;
    ASSERT_TRUE(pic.Create(200, 400));
    pic.Fill(0xFFFFFF);
    const int total = CAntialias::DrawOversampledText(&pic, 0, 0, c.text, 0, &font, 4);
    // The last line adds its own height, the others the height of "a".
    EXPECT_NEAR(total, c.lines * ah, 2) << plat::cp932::ToUtf8(c.text);
  }
  // Lines below the surface are not drawn; the total stops there.
  CPicture small;
  ASSERT_TRUE(small.Create(200, ah + 2));
  EXPECT_EQ(CAntialias::DrawOversampledText(&small, 0, 0, "a\nb\nc", 0, &font, 4), ah);
}

TEST(Oversampling, RedTextIsRedOnScreen) {
  plat::Font font;
  ASSERT_TRUE(font.CreatePointFont(400, "IPAGothic"));
  CPicture pic;
  ASSERT_TRUE(pic.Create(100, 80));
  pic.Fill(0xFFFFFF);
  CAntialias::DrawOversampledLine(&font, &pic, 0, 0, "I", plat::RGB(255, 0, 0), 2);
  bool sawRed = false;
  for (int i = 0; i < 100 * 80; ++i) sawRed |= pic.Bits()[i] == 0xFF0000u;
  EXPECT_TRUE(sawRed);
}

// Factor 64 at 72 points: a line that would need gigabytes as a 32-bit image
// is still drawn.
TEST(Oversampling, Factor64LongLineIsDrawn) {
  plat::LOGFONT lf;
  lf.lfHeight = CAntialias::PointToPixelHeight(72);
  lf.SetFaceName("IPAPGothic");
  plat::Font font;
  ASSERT_TRUE(font.CreateFontIndirect(lf));
  CPicture pic;
  ASSERT_TRUE(pic.Create(400, 200));
  pic.Fill(0xFFFFFF);
  const std::string line = "The quick brown fox jumps over the dog!!";
  const int h = CAntialias::DrawOversampledLine(&font, &pic, 3, 3, line, 0, 64);
  EXPECT_GT(h, 90);
  EXPECT_FALSE(testutil::InkBox(*pic.BitmapHandle(), 0xFFFFFF).IsEmpty());
  EXPECT_EQ(CAntialias::DrawOversampledLineReference(&font, &pic, 3, 3, line, 0, 64), 0);
}

// ---------------------------------------------------------------------------
// Filters

// A small image, one character per pixel: '#' black, '.' white, digits grey.
struct Image {
  int w, h;
  std::vector<COLORREF> px;
};

Image Parse(std::initializer_list<const char*> rows) {
  Image img{static_cast<int>(std::strlen(*rows.begin())), static_cast<int>(rows.size()), {}};
  for (const char* r : rows)
    for (const char* p = r; *p; ++p) img.px.push_back(*p == '#' ? 0u : 0xFFFFFFu);
  return img;
}

void ToPicture(const Image& img, CPicture& pic) {
  pic.Create(img.w, img.h);
  for (int i = 0; i < img.w * img.h; ++i) pic.Bits()[i] = SwapRedBlue(img.px[static_cast<std::size_t>(i)]);
}

unsigned Grey(const CPicture& pic, int x, int y) { return pic.Row(y)[x] & 0xFF; }

TEST(Filters, HandWorkedResults) {
  CDisplaySettings owner(200);
  owner.m_clrBack = 0;
  struct Case {
    const char* what;
    std::initializer_list<const char*> rows;
    bool typeI;
    int left, top, width, height, threshold, range, level;
    std::vector<unsigned> expectedRow0;
  } cases[] = {
      // Black next to white passes; the average of 0 and 255 rounds up.
      {"edge", {"#.."}, false, 0, 0, 3, 1, 0x1000 * 47, 0, 10, {128, 255, 255}},
      // In place: pixel 2 averages pixel 1 as already replaced (a frozen copy
      // would give 128).
      {"in place", {"##."}, false, 0, 0, 3, 1, 0x1000, 1, 10, {0, 85, 170}},
      // Samples are tested with absolute columns against the width: for a
      // rectangle at x = 2 of width 3, pixel 4 has no sample at all.
      {"absolute limits", {"..#..."}, false, 2, 0, 3, 1, 0x1000, 1, 10, {255, 255, 128, 128, 255, 255}},
      // Two black pixels never pass.
      {"black pair", {"##"}, false, 0, 0, 2, 1, 0, 0, 10, {0, 0}},
      // A rectangle of one pixel has no neighbour to test.
      {"one pixel", {"#."}, true, 0, 0, 1, 1, 0, 0, 10, {0, 255}},
      // Level 5 blends the average 128 with the background 0 by 127/256.
      {"level 5", {"#.."}, false, 0, 0, 3, 1, 0x1000 * 47, 0, 5, {63, 126, 126}},
      // Level 0 paints the background.
      {"level 0", {"#."}, false, 0, 0, 2, 1, 0x1000 * 47, 0, 0, {0, 0}},
      // Unknown range: the average does nothing.
      {"range 3", {"#."}, true, 0, 0, 2, 1, 0, 3, 10, {0, 255}},
      // TYPE I 2x2 at the right edge uses only the columns below the width.
      {"2x2 right edge", {"#.", ".."}, true, 0, 0, 2, 2, 0x1000 * 47, 0, 10, {192, 255}},
  };
  for (const Case& c : cases) {
    const Image img = Parse(c.rows);
    CPicture pic;
    ToPicture(img, pic);
    const int r = c.typeI ? CAntialias::FilterTypeI(&owner, &pic, c.left, c.top, c.width, c.height,
                                                    c.threshold, c.range, c.level)
                          : CAntialias::FilterTypeII(&owner, &pic, c.left, c.top, c.width, c.height,
                                                     c.threshold, c.range, c.level);
    EXPECT_EQ(r, c.height) << c.what;
    std::vector<unsigned> row0;
    for (int x = 0; x < img.w; ++x) row0.push_back(Grey(pic, x, 0));
    EXPECT_EQ(row0, c.expectedRow0) << c.what;
  }
}

TEST(Filters, DefaultThresholdPassesPlainBackground) {
  // Two pixels of the default background give 346² + 340² + 510², above every
  // threshold of the list; the average of plain background changes nothing.
  CDisplaySettings owner(200);
  CPicture pic;
  ASSERT_TRUE(pic.Create(6, 4));
  pic.Fill(SwapRedBlue(0xFFAAAD));
  CAntialias::FilterTypeI(&owner, &pic, 0, 0, 6, 4, 0x48000, 2, 10);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(pic.Bits()[i], SwapRedBlue(0xFFAAAD));
  EXPECT_EQ(CAntialias::FilterTypeI(&owner, static_cast<CPicture*>(nullptr), 0, 0, 6, 4, 0, 0, 10), 0);
  EXPECT_EQ(CAntialias::FilterTypeII(&owner, static_cast<plat::DC*>(nullptr), 0, 0, 6, 4, 0, 0, 10), 0);
}

// The device-context form and the surface form do the same arithmetic.
TEST(Filters, BothFormsAgree) {
  CDisplaySettings owner(200);
  std::mt19937 rng(99);
  for (int round = 0; round < 60; ++round) {
    const int w = 3 + static_cast<int>(rng() % 12), h = 2 + static_cast<int>(rng() % 8);
    CPicture pic;
    ASSERT_TRUE(pic.Create(w, h));
    plat::Window window(w, h);
    for (int i = 0; i < w * h; ++i) {
      // Mostly black, white and background, like drawn text.
      const std::uint32_t pick = rng() % 4;
      pic.Bits()[i] = pick == 0 ? 0 : pick == 1 ? 0xFFFFFF : pick == 2 ? SwapRedBlue(0xFFAAAD) : rng() & 0xFFFFFF;
      window.backing()->bits()[i] = pic.Bits()[i];
    }
    const int range = round % 3, level = round % 11;
    const int threshold = static_cast<int>(rng() % 0x48000);
    const int left = static_cast<int>(rng() % 2), top = static_cast<int>(rng() % 2);
    plat::ClientDC dc(&window);
    if (round % 2) {
      CAntialias::FilterTypeI(&owner, &pic, left, top, w - left, h - top, threshold, range, level);
      CAntialias::FilterTypeI(&owner, &dc, left, top, w - left, h - top, threshold, range, level);
    } else {
      CAntialias::FilterTypeII(&owner, &pic, left, top, w - left, h - top, threshold, range, level);
      CAntialias::FilterTypeII(&owner, &dc, left, top, w - left, h - top, threshold, range, level);
    }
    ASSERT_TRUE(std::equal(pic.Bits(), pic.Bits() + w * h, window.backing()->bits())) << "round " << round;
  }
}

}  // namespace

namespace {

// A font whose glyphs are wider than their advance and whose lines are
// closer than their glyphs are tall: neighbouring glyphs overlap, the case
// where counting runs must not count a sample twice. With an advance as
// wide as a glyph (13) or wider, the glyphs of a line touch or lie apart.
class OverlappingFont : public plat::FontInstance {
 public:
  explicit OverlappingFont(int advance = 7) : advance_(advance) {
    ppem_ = 12;
    metrics_.tmHeight = 9;
    metrics_.tmAscent = 8;
    std::mt19937 rng(99);
    for (auto& glyph : bits_)
      for (auto& byte : glyph) byte = static_cast<std::uint8_t>(rng());
  }
  int Advance(char32_t c) const override { return c == U' ' ? 3 : advance_; }
  Glyph Render(char32_t c) const override {
    if (c < U'a' || c > U'd') return Glyph{};
    // 13 x 12 pixels, two bytes a row, starting one pixel left of the pen.
    return Glyph{-1, 10, 13, 12, 2, 7, bits_[c - U'a'].data()};
  }

 private:
  int advance_;
  std::array<std::array<std::uint8_t, 24>, 4> bits_{};
};

TEST(Oversampling, RunCountMatchesBitCountWhereGlyphsOverlapTouchOrLieApart) {
  for (const int advance : {7, 13, 16}) {
    for (const char* text : {"abcd", "a a\nbb\ncd", "dcba\n\n abc", "aaaaaaaa"}) {
      for (int factor : {1, 2, 3, 4, 8}) {
        CGlyphRuns::ClearCache();  // the fake fonts' glyphs are alike
        const OverlappingFont font(advance);
        CInkBlocks ink(font, text, 200, 60, factor, 1000, 1000);
        for (std::int64_t row = 0; row * factor < 60; ++row)
          for (std::int64_t first : {0, 1, 3}) {
            std::vector<std::uint32_t> fast(40), plain(40);
            ink.CountRow(row, first, fast);
            ink.CountRowReference(row, first, plain);
            ASSERT_EQ(fast, plain) << text << " advance " << advance << " factor " << factor << " row " << row
                                   << " from " << first;
          }
      }
    }
  }
}

// The font the font-file fuzzer found (tests/data/font_file_oom.ttf): at 16
// pixels its "A" is a bitmap of 21888 x 23888 pixels, too large to be drawn
// whole. Counted within a window that holds it all, it comes in bands of at
// most kPartBandBytes and is not kept. Its runs are those of the bitmap
// FreeType renders whole, but for the rasteriser's rounding of an edge that
// a band's border cuts (a crossing one pixel over, in a row in a thousand
// at most).
TEST(Oversampling, AGlyphTooLargeToDrawWholeHasTheRunsOfItsBitmapBandByBand) {
  CGlyphRuns::ClearCache();
  const std::string path = SATIN_TEST_DATA "/font_file_oom.ttf";
  plat::CheckedFontFile file;
  ASSERT_EQ(plat::AddFontFile(path, &file), plat::FontFileProblem::kNone);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 16), 0);
  ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, U'A'), FT_LOAD_TARGET_MONO | FT_LOAD_RENDER), 0);
  plat::FontInstance::Glyph whole;
  whole.left = face->glyph->bitmap_left;
  whole.top = face->glyph->bitmap_top;
  whole.width = static_cast<int>(face->glyph->bitmap.width);
  whole.rows = static_cast<int>(face->glyph->bitmap.rows);
  whole.pitch = face->glyph->bitmap.pitch;
  whole.bits = face->glyph->bitmap.buffer;
  ASSERT_GT(static_cast<std::size_t>(whole.pitch) * static_cast<std::size_t>(whole.rows), 4 * CGlyphRuns::kPartBandBytes);
  const CGlyphRuns expected(whole);
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  plat::LOGFONT lf;
  lf.lfHeight = -16;
  lf.SetFaceName(file.faces[0].listName);
  plat::Font font;
  ASSERT_TRUE(font.CreateFontIndirect(lf));
  const plat::RECT everything{-40000, -40000, 40000, 40000};
  for (int pass = 0; pass < 2; ++pass) {  // the second finds nothing kept
    const auto glyphs = CGlyphRuns::GetAll(*font.instance(), {U'A'}, {}, {everything});
    ASSERT_EQ(glyphs.size(), 1u);
    ASSERT_NE(glyphs[0], nullptr);
    EXPECT_EQ(std::tie(glyphs[0]->left, glyphs[0]->top, glyphs[0]->width, glyphs[0]->rows),
              std::tie(expected.left, expected.top, expected.width, expected.rows));
    int differing = 0;
    for (int r = 0; r < expected.rows; ++r) {
      auto runsOf = [r](const CGlyphRuns& g) {
        return std::vector<std::int32_t>(g.runs.begin() + g.rowStart[static_cast<std::size_t>(r)],
                                         g.runs.begin() + g.rowStart[static_cast<std::size_t>(r) + 1]);
      };
      const std::vector<std::int32_t> got = runsOf(*glyphs[0]), want = runsOf(expected);
      if (got == want) continue;
      ++differing;
      ASSERT_EQ(got.size(), want.size()) << "row " << r;
      for (std::size_t k = 0; k < got.size(); ++k) EXPECT_LE(std::abs(got[k] - want[k]), 1) << "row " << r;
    }
    EXPECT_LE(differing * 1000, expected.rows);
    EXPECT_EQ(glyphs[0].use_count(), 1) << "kept in the cache";
  }
  // Without a window it is not rendered at all.
  EXPECT_EQ(CGlyphRuns::GetAll(*font.instance(), {U'A'})[0], nullptr);
  plat::ForgetFontFiles();
  CGlyphRuns::ClearCache();
}

// Glyphs rendered together (large ones from their outlines, on several
// threads) have the runs of the bitmaps FreeType renders one by one: at
// sizes below and above the size from which glyphs go by outline, with
// characters kept from an earlier call among them, repeated ones, and
// characters without pixels.
TEST(Oversampling, GlyphsRenderedTogetherHaveTheRunsOfEachBitmap) {
  const std::vector<char32_t> first = {U'S', U'\u6F22', U' ', U'g'};
  const std::vector<char32_t> then = {U'\u3044', U'S', U'\t', U'\u3044', U'\u5B57', U'W', U'\u9B31'};
  for (const int ppem : {plat::FontInstance::kCacheLimit, 300, 1728, 6144}) {
    CGlyphRuns::ClearCache();
    plat::LOGFONT lf;
    lf.lfHeight = -ppem;
    lf.SetFaceName("IPAPGothic");
    plat::Font font;
    ASSERT_TRUE(font.CreateFontIndirect(lf));
    CGlyphRuns::GetAll(*font.instance(), first);
    const std::vector<std::shared_ptr<const CGlyphRuns>> glyphs = CGlyphRuns::GetAll(*font.instance(), then);
    ASSERT_EQ(glyphs.size(), then.size());
    for (std::size_t i = 0; i < then.size(); ++i) {
      SCOPED_TRACE(testing::Message() << ppem << " U+" << std::hex << static_cast<unsigned>(then[i]));
      const plat::FontInstance::Glyph g = font.instance()->Render(then[i]);
      if (!g.bits) {
        EXPECT_EQ(glyphs[i], nullptr);
        continue;
      }
      ASSERT_NE(glyphs[i], nullptr);
      const CGlyphRuns one(g);
      EXPECT_EQ(std::tie(glyphs[i]->left, glyphs[i]->top, glyphs[i]->width, glyphs[i]->rows),
                std::tie(one.left, one.top, one.width, one.rows));
      EXPECT_EQ(glyphs[i]->rowStart, one.rowStart);
      EXPECT_EQ(glyphs[i]->runs, one.runs);
    }
  }
  CGlyphRuns::ClearCache();
}

// A large font whose outlines call `render` before they set their one
// pixel: a font for renders on two threads at once.
class OutlineFont : public plat::FontInstance {
 public:
  explicit OutlineFont(std::function<void()> render) : render_(std::move(render)) {
    ppem_ = 2 * kCacheLimit;
    metrics_.tmHeight = 16;
    metrics_.tmAscent = 12;
  }
  int Advance(char32_t) const override { return 16; }
  Glyph Render(char32_t) const override { return Glyph{}; }
  std::unique_ptr<plat::OutlineGlyph> RenderOutline(char32_t) const override {
    return std::make_unique<Outline>(render_);
  }

 private:
  class Outline : public plat::OutlineGlyph {
   public:
    explicit Outline(const std::function<void()>& render) : render_(render) {
      glyph_ = Glyph{0, 12, 16, 16, 2, 16, nullptr};
    }
    bool Render(std::uint8_t* bits) const override {
      render_();
      bits[0] = 0x80;
      return true;
    }

   private:
    const std::function<void()>& render_;
  };
  std::function<void()> render_;
};

// Glyphs rendered on one thread while another thread's render is under way
// (the dialog's beside the comparison view's sheet) do not wait for it: no
// lock is held through a render.
TEST(Oversampling, ARenderDoesNotWaitForAnotherThreadsRender) {
  CGlyphRuns::ClearCache();
  std::mutex mutex;
  std::condition_variable changed;
  bool firstRendering = false, secondDone = false;  // guarded by mutex
  std::atomic<bool> firstWaitedInVain{false};
  const OutlineFont held([&] {
    std::unique_lock lock(mutex);
    firstRendering = true;
    changed.notify_all();
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return secondDone; })) firstWaitedInVain = true;
  });
  const OutlineFont quick([] {});
  const std::vector<char32_t> text(12, U'\u6F22');
  std::vector<std::shared_ptr<const CGlyphRuns>> firstGlyphs;
  std::thread first([&] { firstGlyphs = CGlyphRuns::GetAll(held, text); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return firstRendering; });
  }
  const std::vector<std::shared_ptr<const CGlyphRuns>> secondGlyphs = CGlyphRuns::GetAll(quick, text);
  {
    const std::lock_guard lock(mutex);
    secondDone = true;
  }
  changed.notify_all();
  first.join();
  EXPECT_FALSE(firstWaitedInVain) << "the second render waited for the first";
  using Glyphs = std::vector<std::shared_ptr<const CGlyphRuns>>;
  const Glyphs* both[] = {&firstGlyphs, &secondGlyphs};
  for (const Glyphs* glyphs : both) {
    ASSERT_EQ(glyphs->size(), text.size());
    for (const auto& g : *glyphs) {
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->runs, (std::vector<std::int32_t>{0, 1}));
      EXPECT_EQ(g->rowStart.back(), 2u);
    }
  }
  CGlyphRuns::ClearCache();
}

}  // namespace

namespace {

// The filters on memory give exactly what the plain per-pixel filters give,
// on both forms: areas inside and reaching past the image, clip regions and
// surface clip rectangles, every range and level, thresholds from none to
// all, and images like drawn text or noise.
TEST(Filters, MemoryFormsMatchThePlainFilters) {
  CDisplaySettings owner(200);
  std::mt19937 rng(2024);
  for (int round = 0; round < 400; ++round) {
    const int w = 4 + static_cast<int>(rng() % 40), h = 3 + static_cast<int>(rng() % 24);
    std::vector<plat::Pixel> image(static_cast<std::size_t>(w) * h);
    const bool text = rng() % 3 != 0;
    for (auto& p : image) {
      const std::uint32_t pick = rng() % 4;
      p = !text ? rng() & 0xFFFFFF : pick == 0 ? 0 : pick == 1 ? 0xFFFFFF : pick == 2 ? SwapRedBlue(0xFFAAAD) : rng() & 0xFFFFFF;
    }
    const bool typeI = rng() % 2;
    const int range = static_cast<int>(rng() % 4) - (rng() % 8 == 0 ? 1 : 0);  // -1 .. 3
    const int level = std::array{10, 10, 5, 0, 1, 9, -3, 12}[rng() % 8];
    const int threshold = std::array{0, 0x1000, 0x24000, 0x48000, -1, 0x7FFFFFFF}[rng() % 6];
    const int left = static_cast<int>(rng() % 8) - 2, top = static_cast<int>(rng() % 6) - 2;
    const int width = static_cast<int>(rng() % static_cast<unsigned>(w + 4));
    const int height = static_cast<int>(rng() % static_cast<unsigned>(h + 4));
    owner.m_clrBack = rng() % 4 == 0 ? 0xFF000000u : 0xFFAAAD;
    const testing::Message what = testing::Message()
        << "round " << round << (typeI ? " TYPE I" : " TYPE II") << " " << w << "x" << h << " area "
        << left << "," << top << " " << width << "x" << height << " range " << range << " level " << level
        << " threshold " << threshold;

    // Surfaces, sometimes with a clip rectangle.
    CPicture fast, plain;
    ASSERT_TRUE(fast.Create(w, h));
    ASSERT_TRUE(plain.Create(w, h));
    std::copy(image.begin(), image.end(), fast.Bits());
    std::copy(image.begin(), image.end(), plain.Bits());
    if (rng() % 3 == 0) {
      const int cl = static_cast<int>(rng() % 4), ct = static_cast<int>(rng() % 4);
      fast.SetClipRect(cl, ct, w - static_cast<int>(rng() % 4), h - static_cast<int>(rng() % 4));
      plain.SetClipRect(fast.ClipRect().left, fast.ClipRect().top, fast.ClipRect().right, fast.ClipRect().bottom);
    }
    const int rf = typeI ? CAntialias::FilterTypeI(&owner, &fast, left, top, width, height, threshold, range, level)
                         : CAntialias::FilterTypeII(&owner, &fast, left, top, width, height, threshold, range, level);
    const int rp = CAntialias::FilterReference(typeI, &owner, &plain, left, top, width, height, threshold, range, level);
    ASSERT_EQ(rf, rp) << what;
    ASSERT_TRUE(std::equal(fast.Bits(), fast.Bits() + w * h, plain.Bits())) << what << " surface";

    // Device contexts, sometimes clipped.
    plat::Window wf(w, h), wp(w, h);
    std::copy(image.begin(), image.end(), wf.backing()->bits());
    std::copy(image.begin(), image.end(), wp.backing()->bits());
    plat::ClientDC df(&wf), dp(&wp);
    if (rng() % 3 == 0) {
      const plat::RECT clip{static_cast<int>(rng() % 4), static_cast<int>(rng() % 4), w - static_cast<int>(rng() % 4),
                            h - static_cast<int>(rng() % 4)};
      df.SelectClipRgn(&clip);
      dp.SelectClipRgn(&clip);
    }
    if (typeI) {
      CAntialias::FilterTypeI(&owner, &df, left, top, width, height, threshold, range, level);
    } else {
      CAntialias::FilterTypeII(&owner, &df, left, top, width, height, threshold, range, level);
    }
    CAntialias::FilterReference(typeI, &owner, &dp, left, top, width, height, threshold, range, level);
    ASSERT_TRUE(std::equal(wf.backing()->bits(), wf.backing()->bits() + w * h, wp.backing()->bits()))
        << what << " device context" << testutil::FirstDifference(*wf.backing(), *wp.backing());
  }
}

}  // namespace
