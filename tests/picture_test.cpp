/*
 * Checks the pixel surface and its buffered-paint companion by drawing and then reading the result
 * back as raw pixels. Each test makes its own surface, because the clip rectangle is state that
 * outlives a call: Create resets it and Release does not. Two colour orders meet here. Surface
 * pixels hold red in the high byte (0xFF0000), while colours handed to DrawText or a device
 * context hold it in the low byte (0x0000FF). Rectangles leave out their right and bottom edges.
 */
#include "render/picture.h"

#include <gtest/gtest.h>

#include <set>

#include "test_util.h"

namespace {

using plat::RECT;

TEST(Picture, CreateFillsWithZeroAndClipsToTheSurface) {
  CPicture pic;
  ASSERT_TRUE(pic.Create(400, 300));
  EXPECT_EQ(pic.Width(), 400);
  EXPECT_EQ(pic.Height(), 300);
  // Four bytes a pixel and no padding: 400 * 4 = 1600.
  EXPECT_EQ(pic.Stride(), 1600);
  EXPECT_EQ(pic.BitCount(), 32);
  // A negative height marks a top-down bitmap, so row 0 is the top one.
  EXPECT_EQ(pic.Info().biHeight, -300);
  EXPECT_EQ(pic.ClipRect(), (RECT{0, 0, 400, 300}));
  // Starts non-zero, so the zero read below must have come from the surface.
  plat::Pixel p = 1;
  EXPECT_TRUE(pic.GetPixel(399, 299, p));
  EXPECT_EQ(p, 0u);
}

TEST(Picture, EmptySurfaceRefusesEverything) {
  // Zero, negative, and 65536 x 65536, whose 2^32 pixels overflow a 32-bit count.
  for (auto [w, h] : {std::pair{0, 10}, {-1, 5}, {1 << 16, 1 << 16}}) {
    CPicture pic;
    // A good surface comes first: the failed Create must also discard it, not just decline the new
    // size.
    ASSERT_TRUE(pic.Create(10, 10));
    EXPECT_FALSE(pic.Create(w, h)) << w << "x" << h;
    EXPECT_FALSE(pic.IsValid());
    EXPECT_EQ(pic.Width(), 0);
    EXPECT_EQ(pic.BitCount(), 0);
    EXPECT_FALSE(pic.Fill(0));
    EXPECT_FALSE(pic.SetPixel(0, 0, 1));
    EXPECT_FALSE(pic.DrawLine(0, 0, 3, 3, 1));
    EXPECT_FALSE(pic.FillRect(1, 0, 0, 3, 3));
    EXPECT_FALSE(pic.SetClipRect(0, 0, 3, 3));
    plat::Pixel p = 0;
    EXPECT_FALSE(pic.GetPixel(0, 0, p));
    EXPECT_EQ(p, 0xFFFFFFFFu);
    // The device context gets a real bitmap, so the copy can fail only for want of a source. The
    // bitmap is declared first and so outlives the context that selects it.
    auto bm = plat::Bitmap::Create(5, 5);
    plat::MemoryDC dc;
    dc.SelectBitmap(bm.get());
    EXPECT_FALSE(BitBltTo(&pic, &dc, 0, 0, 5, 5));
  }
}

TEST(Picture, GetPixelOutsideAnswersAllOnes) {
  CPicture pic;
  ASSERT_TRUE(pic.Create(4, 4));
  // One step past each edge: right, top, left, bottom.
  for (auto [x, y] : {std::pair{4, 0}, {0, -1}, {-1, 0}, {0, 4}}) {
    plat::Pixel p = 0;
    EXPECT_FALSE(pic.GetPixel(x, y, p));
    EXPECT_EQ(p, 0xFFFFFFFFu);
  }
}

TEST(Picture, ClipRectangle) {
  CPicture pic;
  ASSERT_TRUE(pic.Create(400, 300));
  // Too large a right or bottom is trimmed to the surface, whereas the negative left further down
  // is refused and leaves the clip as it was.
  EXPECT_TRUE(pic.SetClipRect(3, 3, 500, 500));
  EXPECT_EQ(pic.ClipRect(), (RECT{3, 3, 400, 300}));
  EXPECT_FALSE(pic.SetPixel(2, 10, 7));  // inside the surface, outside the clip
  EXPECT_TRUE(pic.SetPixel(3, 10, 7));
  EXPECT_FALSE(pic.SetClipRect(-1, 0, 10, 10));
  EXPECT_EQ(pic.ClipRect(), (RECT{3, 3, 400, 300}));
  EXPECT_TRUE(pic.SetClipRect(10, 10, 5, 5));  // inverted: empty
  EXPECT_EQ(pic.ClipRect(), (RECT{10, 10, 10, 10}));
  EXPECT_FALSE(pic.SetPixel(10, 10, 1));
  // Release keeps the clip rectangle; Create resets it.
  pic.Release();
  EXPECT_EQ(pic.ClipRect(), (RECT{10, 10, 10, 10}));
  ASSERT_TRUE(pic.Create(8, 8));
  EXPECT_EQ(pic.ClipRect(), (RECT{0, 0, 8, 8}));
}

TEST(Picture, DrawLineFollowsTheMidpointRule) {
  // One pixel per step along the longer axis, both ends included. An exact half moves towards the
  // end point: from (5,5) to (1,3), x = 4 gives y = 4.5 and draws 4.
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;
  } cases[] = {
      {5, 5, 1, 3, {{5, 5}, {4, 4}, {3, 4}, {2, 3}, {1, 3}}},
      {2, 2, 2, 2, {{2, 2}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {1, 0, 2, 4, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}}},
      {0, 6, 3, 3, {{0, 6}, {1, 5}, {2, 4}, {3, 3}}},
  };
  for (const Case& c : cases) {
    CPicture pic;
    ASSERT_TRUE(pic.Create(8, 8));
    EXPECT_TRUE(pic.DrawLine(c.x1, c.y1, c.x2, c.y2, 9));
    std::set<std::pair<int, int>> got;
    // The whole surface is scanned, so a stray pixel fails the test as a missing one does.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (pic.Row(y)[x] == 9) got.emplace(x, y);
    const std::set<std::pair<int, int>> expected(c.pixels.begin(), c.pixels.end());
    EXPECT_EQ(got, expected)
        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST(Picture, FillRectColoursEveryPixelThroughTheClip) {
  CPicture pic;
  ASSERT_TRUE(pic.Create(6, 5));
  EXPECT_TRUE(pic.FillRect(0xABCDEF, 0, 0, 6, 5));  // column 6 falls outside
  // 6 * 5 = 30 pixels, read as one run because rows have no padding.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(pic.Bits()[i], 0xABCDEFu);
  ASSERT_TRUE(pic.Fill(0));
  pic.SetClipRect(1, 1, 3, 3);
  pic.FillRect(5, 0, 0, 6, 5);
  EXPECT_EQ(testutil::InkBox(*pic.BitmapHandle(), 0), (RECT{1, 1, 3, 3}));
}

TEST(Picture, DrawTextConvertsTheColour) {
  CPicture pic;
  ASSERT_TRUE(pic.Create(120, 40));
  pic.Fill(0xFFFFFF);
  plat::Font font;
  ASSERT_TRUE(font.CreatePointFont(200, "IPAPGothic"));
  EXPECT_TRUE(pic.DrawText(&font, 2, 2, "Hi", plat::RGB(255, 0, 0)));
  std::set<plat::Pixel> seen(pic.Bits(), pic.Bits() + 120 * 40);
  // Exactly two colours: the glyph edges are not blended with the background.
  EXPECT_EQ(seen, (std::set<plat::Pixel>{0xFF0000, 0xFFFFFF}));  // pure red, red on screen
  EXPECT_FALSE(pic.DrawText(nullptr, 0, 0, "Hi", 0));
  EXPECT_FALSE(pic.DrawText(&font, 0, 0, std::string_view(), 0));
  // Drawing ignores the clip rectangle, which only SetPixel and DrawLine use.
  pic.Fill(0xFFFFFF);
  pic.SetClipRect(0, 0, 1, 1);
  pic.DrawText(&font, 2, 2, "Hi", 0);
  EXPECT_GT(testutil::InkBox(*pic.BitmapHandle(), 0xFFFFFF).Width(), 10);
}

TEST(Picture, SwapRedBlue) {
  EXPECT_EQ(SwapRedBlue(0x0000FF), 0xFF0000u);
  // The outer bytes 0x12 and 0x56 trade places and 0x34 stays.
  EXPECT_EQ(SwapRedBlue(0x123456), 0x563412u);
  EXPECT_EQ(SwapRedBlue(0xFF00FF00u), 0x00FF00u);  // the top byte is dropped
  // Swapping twice restores only values whose top byte is zero, as these are.
  for (std::uint32_t v : {0u, 0xFFFFFFu, 0xA1B2C3u}) EXPECT_EQ(SwapRedBlue(SwapRedBlue(v)), v);
}

TEST(Picture, BitBltToCopiesAtMostTheSurface) {
  CPicture pic;
  ASSERT_TRUE(pic.Create(3, 2));
  pic.Fill(0x112233);
  plat::Window window(10, 10);
  plat::ClientDC dc(&window);
  dc.SetMapMode(plat::MM_ISOTROPIC);  // reset to MM_TEXT by the copy
  // The width of 100 is cut to the surface's 3 and the height of 1 stands, so the ink spans x 1 to
  // 4 and y 1 to 2.
  EXPECT_TRUE(BitBltTo(&pic, &dc, 1, 1, 100, 1));
  EXPECT_EQ(dc.GetMapMode(), plat::MM_TEXT);
  EXPECT_EQ(testutil::InkBox(*window.backing(), 0), (RECT{1, 1, 4, 2}));
  EXPECT_FALSE(BitBltTo(nullptr, &dc, 0, 0, 1, 1));
  EXPECT_FALSE(BitBltTo(&pic, nullptr, 0, 0, 1, 1));
}

TEST(MemDCEx, PaintsOnceIntoTheTargetsClipBox) {
  plat::Window window(20, 10);
  int invalidations = 0;
  window.SetInvalidateHandler([&](const RECT&) { ++invalidations; });
  {
    plat::ClientDC target(&window);
    const RECT region{5, 2, 15, 8};
    target.SelectClipRgn(&region);
    target.SetBkColor(0x0000FF);
    {
      // The inner scope matters: the buffer is copied to the target when this object is destroyed,
      // while the target still exists.
      CMemDCEx mem(&target);
      EXPECT_TRUE(mem.IsMemDC());
      EXPECT_EQ(mem.Rect(), region);
      // Nothing reaches the window before the paint ends.
      mem.SetPixelV(6, 3, 0x00FF00);
      EXPECT_EQ(window.backing()->row(3)[6], 0u);
      EXPECT_EQ(mem.GetPixel(6, 3), 0x00FF00u);  // in the target's coordinates
    }
    // Green sits in the middle byte, so it reads the same in both colour orders.
    EXPECT_EQ(window.backing()->row(3)[6], 0x00FF00u);
    EXPECT_EQ(window.backing()->row(2)[5], 0xFF0000u);  // the background, as a pixel
    EXPECT_EQ(window.backing()->row(0)[0], 0u);         // outside the clip box
  }
  // Counted after both contexts are gone: the background and the pixel arrive as one update.
  EXPECT_EQ(invalidations, 1);
}

}  // namespace
