// Magnified pixels, the heat map and the difference image.
#include "render/magnify.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"
#include "render/aa_static.h"
#include "render/coverage_score.h"

namespace {

// A bitmap whose every pixel is different: its position in its bits.
std::unique_ptr<plat::Bitmap> Numbered(int w, int h) {
  auto bm = plat::Bitmap::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bm->row(y)[x] = static_cast<plat::Pixel>(0x010203 * (y * w + x + 1)) & 0xFFFFFF;
  return bm;
}

// The fast form against the definition: every zoom, with the source's
// origin inside, left of and above the target, a part of the source shown
// and a part of the target filled.
TEST(Magnify, SameAsThePixelByPixelDefinition) {
  const auto source = Numbered(7, 5);
  struct Case {
    std::int64_t originX, originY;
    plat::RECT from, area;
  } cases[] = {
      {0, 0, {0, 0, 7, 5}, {0, 0, 120, 90}},
      {-13, -7, {0, 0, 7, 5}, {0, 0, 120, 90}},
      {9, 4, {1, 1, 6, 4}, {3, 2, 100, 70}},
      {-200, 0, {0, 0, 7, 5}, {0, 0, 120, 90}},  // nothing of the source lands
      {5, 5, {0, 0, 99, 99}, {-5, -5, 200, 200}},  // from and area reach outside: clipped
  };
  for (int zoom : {0, 1, 2, 5, 6, 7, 16, 40}) {
    for (const Case& c : cases) {
      auto fast = plat::Bitmap::Create(120, 90), slow = plat::Bitmap::Create(120, 90);
      std::fill(fast->bits(), fast->bits() + 120 * 90, 0x123456u);
      std::fill(slow->bits(), slow->bits() + 120 * 90, 0x123456u);
      const Magnification m{zoom, c.originX, c.originY, c.from, 0xFFFFFF};
      Magnify(*source, m, *fast, c.area);
      MagnifyReference(*source, m, *slow, c.area);
      for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
          ASSERT_EQ(fast->row(y)[x], slow->row(y)[x])
              << "zoom " << zoom << " origin " << c.originX << "," << c.originY << " at " << x << "," << y;
    }
  }
}

// What the definition says, on a few pixels: a square per source pixel,
// its first row and column the grid from 6 on, white outside.
TEST(Magnify, SquaresGridAndOutside) {
  const auto source = Numbered(3, 2);
  auto target = plat::Bitmap::Create(40, 30);
  const plat::Pixel p00 = source->row(0)[0], p10 = source->row(0)[1], p01 = source->row(1)[0];
  Magnify(*source, Magnification{4, 2, 3, source->bounds(), 0xFFFFFF}, *target, target->bounds());
  EXPECT_EQ(target->row(3)[2], p00);
  EXPECT_EQ(target->row(6)[5], p00);
  EXPECT_EQ(target->row(3)[6], p10);
  EXPECT_EQ(target->row(7)[2], p01);
  EXPECT_EQ(target->row(2)[2], 0xFFFFFFu);  // above the source
  EXPECT_EQ(target->row(3)[14], 0xFFFFFFu);  // right of it
  Magnify(*source, Magnification{6, 0, 0, source->bounds(), 0xFFFFFF}, *target, target->bounds());
  EXPECT_EQ(target->row(0)[0], GridPixel(p00));
  EXPECT_EQ(target->row(0)[3], GridPixel(p00));
  EXPECT_EQ(target->row(3)[0], GridPixel(p00));
  EXPECT_EQ(target->row(1)[1], p00);
  EXPECT_EQ(target->row(1)[6], GridPixel(p10));
  EXPECT_EQ(target->row(1)[7], p10);
  EXPECT_EQ(GridPixel(0xFFFFFF), 0xDFDFDFu);
  EXPECT_EQ(GridPixel(0x000000), 0x1F1F1Fu);
}

TEST(HeatMap, TooDarkRedTooLightBlueByThreeTimesTheLargestDifference) {
  // White moved toward a colour by a of 255.
  const auto toward = [](plat::Pixel colour, int a) {
    plat::Pixel out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
      out |= static_cast<plat::Pixel>((255 * (255 - a) + static_cast<int>((colour >> shift) & 0xFF) * a + 127) / 255) << shift;
    return out;
  };
  struct Case {
    plat::Pixel rendering, reference, heat;
  } cases[] = {
      {0x808080, 0x808080, 0xFFFFFF},  // equal: white
      {0x000000, 0xFFFFFF, kTooDark},  // as dark as it can be
      {0xFFFFFF, 0x000000, kTooLight},
      {0x4D8080, 0x808080, toward(kTooDark, 153)},  // 51 darker in red alone: three times 51
      {0x2B8080, 0x808080, kTooDark},               // 85 darker: a third of the range, the whole colour
      {0x8A8062, 0x808080, toward(kTooDark, 90)},  // red 10 up, blue 30 down: darker, by 30
      {0x808085, 0x808080, toward(kTooLight, 15)},  // blue 5 up: a little lighter
      {0x7F8081, 0x808080, toward(kTooLight, 3)},   // red down, blue up by one: no darker, so lighter
  };
  for (const Case& c : cases) EXPECT_EQ(HeatPixel(c.rendering, c.reference), c.heat) << std::hex << c.rendering;
}

TEST(CoverageOf, TheShareFromBackgroundToText) {
  struct Case {
    plat::Pixel pixel, back, text;
    int coverage;
  } cases[] = {
      {0xFFFFFF, 0xFFFFFF, 0x000000, 0},
      {0x000000, 0xFFFFFF, 0x000000, 255},
      {0x808080, 0xFFFFFF, 0x000000, 127},  // 127 of 255 down
      {0x7F7F7F, 0xFFFFFF, 0x000000, 128},
      {0x00FF00, 0x000000, 0x00FF00, 255},  // the channel that differs: green
      {0xADAAFF, 0xADAAFF, 0x000000, 0},    // satin's background, blue the widest channel
      {0x000000, 0x000000, 0x000000, 0},    // one colour: nothing to tell
      {0x000000, 0x808080, 0xFFFFFF, 0},    // beyond the background: held at 0
  };
  for (const Case& c : cases) EXPECT_EQ(CoverageOf(c.pixel, c.back, c.text), c.coverage) << std::hex << c.pixel;
}

// The difference image of a rendering in satin's colours against its
// ideal: its mean over the score's box, channel by channel, is the mae, and
// its pixels with a channel above 25 are the off10 pixels.
TEST(DifferenceImage, ItsMeanIsTheMae) {
  for (int mode : {kModeOff, kModeTypeI, kModeTypeIII}) {
    CAAStatic display;
    display.PreSubclassWindow(300, 60);
    display.SetDrawText(std::string("いろはAbc"));
    display.SetDrawFont("IPAGothic", 130);
    display.m_nAntiType = mode;
    display.m_nAfterDraw = 1;
    display.Redraw();
    const IdealText ideal = IdealImage(display, 300, 60);
    ASSERT_TRUE(ideal.image);
    const CoverageScore score = ScoreAgainst(*display.backing(), ideal);
    const auto difference = DifferenceImage(*display.backing(), *ideal.image);
    ASSERT_TRUE(difference);
    std::int64_t sum = 0, off = 0;
    for (int y = score.box.top; y < score.box.bottom; ++y)
      for (int x = score.box.left; x < score.box.right; ++x) {
        const plat::Pixel d = difference->row(y)[x];
        sum += (d & 0xFF) + ((d >> 8) & 0xFF) + ((d >> 16) & 0xFF);
        off += LargestChannelDifference(d, 0) > 25;
      }
    EXPECT_EQ(sum, score.channelErrorSum) << mode;
    EXPECT_EQ(off, score.offPixels) << mode;
    EXPECT_GT(sum, 0) << mode;
  }
}

}  // namespace
