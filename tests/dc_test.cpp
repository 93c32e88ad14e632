#include "platform/dc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/pen.h"
#include "test_util.h"

namespace {

using plat::Bitmap;
using plat::COLORREF;
using plat::Font;
using plat::MemoryDC;
using plat::RECT;
using testutil::InkBox;
using testutil::Sjis;

constexpr plat::Pixel kWhite = 0xFFFFFF;

// A white bitmap with a memory DC over it, black text, transparent mode.
struct Canvas {
  std::unique_ptr<Bitmap> bitmap;
  MemoryDC dc;
  Font font;

  Canvas(int w, int h, int tenths = 200) : bitmap(Bitmap::Create(w, h)) {
    dc.SelectBitmap(bitmap.get());
    dc.FillSolidRect(RECT{0, 0, w, h}, 0xFFFFFF);
    font.CreatePointFont(tenths, "IPAPGothic");
    dc.SelectFont(font);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(0);
  }
  int LineHeight() const { return dc.GetTextExtent("").cy; }
};

TEST(DrawText, BlackOnWhiteLeavesOnlyBlackAndWhite) {
  for (const char* text : {"The quick brown fox jumps over the lazy dog 0123456789",
                           "いろはにほへと　ちりぬるを", "漢字と仮名の混じった文章。"}) {
    for (int tenths : {60, 90, 200, 720}) {
      Canvas c(900, 120, tenths);
      c.dc.DrawText(text, RECT{2, 2, 900, 120}, 0);
      std::set<plat::Pixel> seen(c.bitmap->bits(), c.bitmap->bits() + 900 * 120);
      EXPECT_EQ(seen, (std::set<plat::Pixel>{0x000000, 0xFFFFFF})) << text << " " << tenths;
    }
  }
}

TEST(DrawText, BreaksLinesOnlyAtLineFeeds) {
  Canvas one(300, 200), two(300, 200);
  one.dc.DrawText("Ag", RECT{0, 0, 300, 200}, 0);
  two.dc.DrawText("Ag\nAg", RECT{0, 0, 300, 200}, 0);
  const int lh = one.LineHeight();
  // The second line is the first, one line height lower.
  Canvas second(300, 200);
  second.dc.DrawText("Ag", RECT{0, lh, 300, 200}, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const plat::Pixel expected =
          (one.bitmap->row(y)[x] == 0 || second.bitmap->row(y)[x] == 0) ? 0 : kWhite;
      ASSERT_EQ(two.bitmap->row(y)[x], expected) << x << "," << y;
    }
  // Carriage return and line feed make one break; a lone carriage return none.
  Canvas crlf(300, 200), cr(300, 200), flat(300, 200);
  crlf.dc.DrawText("Ag\r\nAg", RECT{0, 0, 300, 200}, 0);
  EXPECT_TRUE(testutil::SameShifted(*crlf.bitmap, *two.bitmap, 0, 0));
  cr.dc.DrawText("Ag\rAg", RECT{0, 0, 300, 200}, 0);
  flat.dc.DrawText("AgAg", RECT{0, 0, 300, 200}, 0);
  EXPECT_TRUE(testutil::SameShifted(*cr.bitmap, *flat.bitmap, 0, 0));
  // The second byte of a two-byte character is never a line feed; 0x0A is
  // no second byte, so a lead byte before it leaves the break in place.
  EXPECT_EQ(one.dc.DrawText("a\x82\nb", RECT{0, 0, 300, 200}, 0), 2 * lh);
  EXPECT_EQ(one.dc.DrawText(std::string("表\n示"), RECT{0, 0, 300, 200}, 0), 2 * lh);
}

TEST(DrawText, SingleLineCentring) {
  struct Case {
    unsigned format;
    int width, height;
  } cases[] = {
      {plat::DT_SINGLELINE | plat::DT_VCENTER, 300, 101},
      {plat::DT_SINGLELINE | plat::DT_VCENTER, 300, 20},  // lower than a line: clipped
      {plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_CENTER, 301, 100},
  };
  for (const Case& c : cases) {
    Canvas top(400, 200), centred(400, 200);
    // A line feed in a single line is no break.
    top.dc.DrawText("Satin", RECT{0, 0, 400, 200}, 0);
    const RECT box{50, 50, 50 + c.width, 50 + c.height};
    centred.dc.DrawText("Sa\ntin", box, c.format);
    const int lh = top.LineHeight();
    const int dx = (c.format & plat::DT_CENTER) ? (c.width - top.dc.GetTextExtent("Satin").cx) / 2 : 0;
    const int dy = (c.height - lh) / 2;
    const RECT ink = InkBox(*centred.bitmap, kWhite);
    EXPECT_EQ(ink.Intersect(box), ink) << c.height;
    if (lh <= c.height) {
      EXPECT_TRUE(testutil::SameShifted(*centred.bitmap, *top.bitmap, -50 - dx, -50 - dy))
          << c.format << " " << c.height;
    } else {
      EXPECT_FALSE(ink.IsEmpty());
    }
  }
}

TEST(DrawText, OutputIsClippedToTheRectangle) {
  Canvas c(400, 200);
  const RECT box{10, 10, 60, 30};
  c.dc.DrawText("Clipped text that is far too long\nand has a second line", box, 0);
  const RECT ink = InkBox(*c.bitmap, kWhite);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_EQ(ink.Intersect(box), ink);
  // And to the device context's clip region.
  Canvas r(400, 200);
  const RECT region{0, 0, 30, 200};
  r.dc.SelectClipRgn(&region);
  r.dc.DrawText("Clipped text", RECT{0, 0, 400, 200}, 0);
  EXPECT_LE(InkBox(*r.bitmap, kWhite).right, 30);
}

TEST(DrawText, OpaqueModePaintsTheTextCell) {
  Canvas c(300, 100);
  c.dc.SetBkMode(plat::OPAQUE);
  c.dc.SetBkColor(plat::RGB(255, 0, 0));
  c.dc.DrawText("Hi", RECT{5, 5, 300, 100}, 0);
  const plat::SIZE ext = c.dc.GetTextExtent("Hi");
  EXPECT_EQ(InkBox(*c.bitmap, kWhite), (RECT{5, 5, 5 + ext.cx, 5 + ext.cy}));
  EXPECT_EQ(c.bitmap->row(5)[5], 0xFF0000u);  // red as a surface pixel
}

TEST(DrawText, AnyBytesAreDrawnAndMeasuredSafely) {
  const std::string inputs[] = {
      std::string("\x82"),                  // lone lead byte
      std::string("abc\x82"),               // lone lead byte at the end
      std::string("a\0b\0", 4),             // NUL bytes
      std::string("\xFD\xFE\xFF\x80\xA0"),  // bytes that are no character
      std::string("\x81\x7F\x81\xFD"),      // bad second bytes
      std::string("\xF0\x40\xFC\xFC"),      // user-defined area
      std::string(5000, '\x82'),
  };
  for (const std::string& s : inputs) {
    Canvas c(200, 100);
    // Measure and draw a copy that ends exactly at the end of its allocation.
    auto exact = std::make_unique<char[]>(s.size());
    std::memcpy(exact.get(), s.data(), s.size());
    const std::string_view view(exact.get(), s.size());
    EXPECT_GE(c.dc.GetTextExtent(view).cx, 0);
    c.dc.DrawText(view, RECT{0, 0, 200, 100}, 0);
    c.dc.DrawText(view, RECT{0, 0, 200, 100}, plat::DT_SINGLELINE | plat::DT_VCENTER);
    c.dc.TextOut(0, 0, view);
  }
}

TEST(DeviceContext, PixelsAndColourOrder) {
  auto bm = Bitmap::Create(4, 3);
  MemoryDC dc;
  EXPECT_EQ(dc.GetPixel(0, 0), plat::CLR_INVALID);  // nothing selected
  EXPECT_FALSE(dc.SetPixelV(0, 0, 0));
  dc.SelectBitmap(bm.get());
  EXPECT_TRUE(dc.SetPixelV(1, 2, plat::RGB(255, 0, 0)));
  EXPECT_EQ(bm->row(2)[1], 0xFF0000u);
  EXPECT_EQ(dc.GetPixel(1, 2), plat::RGB(255, 0, 0));
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {0, -1}}) {
    EXPECT_EQ(dc.GetPixel(x, y), plat::CLR_INVALID);
    EXPECT_FALSE(dc.SetPixelV(x, y, 0));
  }
  // A colour with its top byte set is drawn without it.
  dc.SetPixelV(0, 0, 0xFF0000FFu);
  EXPECT_EQ(bm->row(0)[0], 0xFF0000u);
}

TEST(DeviceContext, ClipRegionAndClipBox) {
  auto bm = Bitmap::Create(50, 40);
  MemoryDC dc;
  dc.SelectBitmap(bm.get());
  RECT box;
  dc.GetClipBox(&box);
  EXPECT_EQ(box, (RECT{0, 0, 50, 40}));
  const RECT region{10, 10, 80, 20};
  dc.SelectClipRgn(&region);
  dc.GetClipBox(&box);
  EXPECT_EQ(box, (RECT{10, 10, 50, 20}));
  EXPECT_FALSE(dc.SetPixelV(5, 15, 0x123456));
  EXPECT_EQ(dc.GetPixel(5, 15), plat::CLR_INVALID);
  dc.FillSolidRect(RECT{0, 0, 50, 40}, 0x0000FF);
  EXPECT_EQ(InkBox(*bm, 0), (RECT{10, 10, 50, 20}));
  dc.SelectClipRgn(nullptr);
  EXPECT_TRUE(dc.SetPixelV(5, 15, 0));
}

TEST(DeviceContext, FillSolidRectSetsTheBackgroundColour) {
  auto bm = Bitmap::Create(10, 10);
  MemoryDC dc;
  dc.SelectBitmap(bm.get());
  dc.FillSolidRect(2, 2, 3, 3, 0x00FF00);
  EXPECT_EQ(dc.GetBkColor(), 0x00FF00u);
  EXPECT_EQ(InkBox(*bm, 0), (RECT{2, 2, 5, 5}));
}

TEST(DeviceContext, Draw3dRectFramesTheInsideOfTheRectangle) {
  auto bm = Bitmap::Create(6, 5);
  MemoryDC dc;
  dc.SelectBitmap(bm.get());
  dc.Draw3dRect(RECT{0, 0, 6, 5}, plat::RGB(1, 0, 0), plat::RGB(2, 0, 0));
  const char* expected[] = {
      "111112",
      "1....2",
      "1....2",
      "1....2",
      "222222",
  };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const plat::Pixel p = bm->row(y)[x];
      const char got = p == 0 ? '.' : static_cast<char>('0' + (p >> 16));
      EXPECT_EQ(got, expected[y][x]) << x << "," << y;
    }
}

TEST(DeviceContext, IsotropicMappingKeepsUnitsSquare) {
  MemoryDC dc;
  dc.SetMapMode(plat::MM_ISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  dc.SetViewportExt(100, 50);
  plat::POINT p[2] = {{1000, 1000}, {500, 0}};
  dc.LPtoDP(p, 2);
  EXPECT_EQ(p[0], (plat::POINT{50, 50}));
  EXPECT_EQ(p[1], (plat::POINT{25, 0}));
  dc.DPtoLP(p, 2);
  EXPECT_EQ(p[0], (plat::POINT{1000, 1000}));
  // Back to MM_TEXT: one unit is one pixel again, the origins still apply.
  dc.SetMapMode(plat::MM_TEXT);
  dc.SetWindowOrg(10, 20);
  plat::POINT q{10, 20};
  dc.LPtoDP(&q, 1);
  EXPECT_EQ(q, (plat::POINT{0, 0}));
  EXPECT_EQ(dc.GetDeviceCaps(plat::LOGPIXELSY), 96);
}

TEST(DeviceContext, BitBltAndStretchBlt) {
  auto src = Bitmap::Create(4, 2), dst = Bitmap::Create(8, 8);
  for (int i = 0; i < 8; ++i) src->bits()[i] = static_cast<plat::Pixel>(i + 1);
  MemoryDC s, d;
  s.SelectBitmap(src.get());
  d.SelectBitmap(dst.get());
  // A copy that runs off both bitmaps keeps only what exists.
  EXPECT_TRUE(d.BitBlt(6, 7, 10, 10, &s, 1, 0));
  EXPECT_EQ(dst->row(7)[6], 2u);
  EXPECT_EQ(dst->row(7)[7], 3u);
  EXPECT_EQ(InkBox(*dst, 0), (RECT{6, 7, 8, 8}));
  // Enlarging repeats each source pixel, without smoothing.
  auto big = Bitmap::Create(8, 6);
  MemoryDC b;
  b.SelectBitmap(big.get());
  EXPECT_TRUE(b.StretchBlt(0, 0, 8, 6, &s, 0, 0, 4, 2));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big->row(y)[x], static_cast<plat::Pixel>((y / 3) * 4 + x / 2 + 1));
  // A source rectangle partly outside its bitmap leaves those pixels alone.
  auto part = Bitmap::Create(4, 4);
  MemoryDC pd;
  pd.SelectBitmap(part.get());
  EXPECT_TRUE(pd.StretchBlt(0, 0, 4, 4, &s, 2, 0, 4, 4));
  EXPECT_EQ(part->row(0)[0], 3u);
  EXPECT_EQ(part->row(0)[3], 0u);
  EXPECT_EQ(part->row(3)[0], 0u);
}

TEST(DeviceContext, PensDrawRoundAndWithoutSmoothing) {
  auto bm = Bitmap::Create(60, 60);
  MemoryDC dc;
  dc.SelectBitmap(bm.get());
  dc.FillSolidRect(RECT{0, 0, 60, 60}, 0xFFFFFF);
  dc.SelectPen(plat::Pen{plat::PS_SOLID, 11, 0});
  dc.MoveTo(20, 30);
  dc.LineTo(40, 30);
  std::set<plat::Pixel> seen(bm->bits(), bm->bits() + 3600);
  EXPECT_EQ(seen, (std::set<plat::Pixel>{0, 0xFFFFFF}));
  EXPECT_EQ(dc.GetCurrentPosition(), (plat::POINT{40, 30}));
  // Round ends: the stroke reaches 5 pixels beyond each end on the axis,
  // but not into the corners of a square end.
  EXPECT_EQ(bm->row(30)[15], 0u);
  EXPECT_EQ(bm->row(30)[45], 0u);
  EXPECT_EQ(bm->row(30)[14], 0xFFFFFFu);
  EXPECT_EQ(bm->row(25)[30], 0u);
  EXPECT_EQ(bm->row(35)[30], 0u);
  EXPECT_EQ(bm->row(25)[15], 0xFFFFFFu);
  EXPECT_EQ(bm->row(35)[45], 0xFFFFFFu);

  // A one-pixel pen leaves out the last point.
  auto thin = Bitmap::Create(10, 10);
  MemoryDC t;
  t.SelectBitmap(thin.get());
  t.SelectPen(plat::Pen{plat::PS_SOLID, 1, 0xFFFFFF});
  t.MoveTo(1, 1);
  t.LineTo(5, 1);
  EXPECT_EQ(InkBox(*thin, 0), (RECT{1, 1, 5, 2}));

  // A cubic curve from (10, 50) through to (50, 50) passes above its ends.
  dc.FillSolidRect(RECT{0, 0, 60, 60}, 0xFFFFFF);
  dc.SelectPen(plat::Pen{plat::PS_SOLID, 3, 0});
  dc.MoveTo(10, 50);
  const plat::POINT curve[3] = {{10, 10}, {50, 10}, {50, 50}};
  EXPECT_TRUE(dc.PolyBezierTo(curve, 3));
  EXPECT_EQ(dc.GetCurrentPosition(), (plat::POINT{50, 50}));
  const RECT ink = InkBox(*bm, 0xFFFFFF);
  EXPECT_NEAR(ink.top, 19, 2);  // the curve's top is at y = 20
  EXPECT_NEAR(ink.left, 9, 1);
  EXPECT_NEAR(ink.right, 52, 1);
  EXPECT_FALSE(dc.PolyBezierTo(curve, 2));
}

TEST(DeviceContext, PenStrokesOfLengthZeroDrawNothing) {
  auto bm = Bitmap::Create(20, 20);
  MemoryDC dc;
  dc.SelectBitmap(bm.get());
  dc.FillSolidRect(RECT{0, 0, 20, 20}, kWhite);
  dc.SelectPen(plat::Pen{plat::PS_SOLID, 7, 0});
  dc.MoveTo(10, 10);
  dc.LineTo(10, 10);
  const plat::POINT still[3] = {{10, 10}, {10, 10}, {10, 10}};
  dc.PolyBezierTo(still, 3);
  EXPECT_EQ(InkBox(*bm, kWhite), RECT{});
  // A path that comes back to its start is drawn.
  dc.MoveTo(5, 10);
  const plat::POINT loop[3] = {{15, 4}, {15, 16}, {5, 10}};
  dc.PolyBezierTo(loop, 3);
  EXPECT_FALSE(InkBox(*bm, kWhite).IsEmpty());
}

// A thread keeps its stroker and outline from stroke to stroke: strokes
// drawn one after another, larger and smaller, of either kind, each cover
// what they cover drawn first on a thread of their own.
TEST(DeviceContext, StrokesInARowCoverWhatEachCoversAlone) {
  struct Case {
    std::vector<plat::POINT> points64;
    plat::PathKind kind;
    double width;
  };
  std::vector<plat::POINT> arc;  // many points: more room than the strokes before
  for (int i = 0; i < 48; ++i)
    arc.push_back(plat::POINT{static_cast<int>(std::lround(2560 * std::cos(i * 0.12))),
                              static_cast<int>(std::lround(2560 * std::sin(i * 0.12)))});
  const std::vector<Case> cases = {
      {{{100, 100}, {1300, 900}}, plat::PathKind::kPolyline, 3.0},
      {{{640, 3200}, {640, 640}, {3200, 640}, {3200, 3200}}, plat::PathKind::kCubics, 11.0},
      {arc, plat::PathKind::kPolyline, 2.5},
      {{{10, 10}, {90, 30}}, plat::PathKind::kPolyline, 1.0},
      {{{0, 0}, {64000, 0}, {64000, 64000}, {0, 64000}}, plat::PathKind::kCubics, 40.0},
      {{{33, 17}, {-500, 700}, {900, 40}, {81, 29}, {2000, 2000}, {-64, 300}, {700, 700}}, plat::PathKind::kCubics, 1.5},
  };
  const RECT clip{-2000, -2000, 2000, 2000};
  const auto stroke = [&](const Case& c) {
    plat::StrokeMask mask;
    plat::RasterizeStroke(clip, c.points64.data(), static_cast<int>(c.points64.size()), c.kind, c.width, mask);
    return mask;
  };
  std::vector<plat::StrokeMask> alone(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) std::thread([&] { alone[i] = stroke(cases[i]); }).join();
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const std::size_t i = pass == 0 ? k : cases.size() - 1 - k;
      SCOPED_TRACE(testing::Message() << "pass " << pass << " case " << i);
      const plat::StrokeMask mask = stroke(cases[i]);
      EXPECT_FALSE(mask.rect.IsEmpty());
      EXPECT_EQ(mask.rect, alone[i].rect);
      EXPECT_EQ(mask.pitch, alone[i].pitch);
      EXPECT_EQ(mask.bits, alone[i].bits);
    }
  }
}

TEST(DeviceContext, PenWidthFollowsTheMapping) {
  auto bm = Bitmap::Create(40, 40);
  MemoryDC dc;
  dc.SelectBitmap(bm.get());
  dc.SetMapMode(plat::MM_ISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  dc.SetViewportExt(40, 40);
  dc.SelectPen(plat::Pen{plat::PS_SOLID, 250, 0xFFFFFF});  // 10 pixels
  dc.MoveTo(250, 500);
  dc.LineTo(750, 500);
  const RECT ink = InkBox(*bm, 0);
  EXPECT_NEAR(ink.Height(), 10, 1);
  EXPECT_NEAR(ink.Width(), 30, 1);
}

TEST(ClientDC, TellsItsWindowWhatChanged) {
  plat::Window window(30, 20);
  std::vector<RECT> invalidated;
  window.SetInvalidateHandler([&](const RECT& r) { invalidated.push_back(r); });
  {
    plat::ClientDC dc(&window);
    dc.SetPixelV(3, 4, 0xFFFFFF);
    dc.FillSolidRect(RECT{10, 10, 12, 15}, 0xFFFFFF);
  }
  ASSERT_EQ(invalidated.size(), 1u);
  EXPECT_EQ(invalidated[0], (RECT{3, 4, 12, 15}));
  { plat::ClientDC idle(&window); }
  EXPECT_EQ(invalidated.size(), 1u);
  EXPECT_EQ(window.GetClientRect(), (RECT{0, 0, 30, 20}));
}

TEST(Bitmap, RefusesBadSizes) {
  for (auto [w, h] : {std::pair{0, 10}, {-1, 5}, {10, 0}, {100000, 100000}, {INT32_MAX, INT32_MAX},
                      {1 << 14, 1 << 13}}) {
    EXPECT_EQ(Bitmap::Create(w, h), nullptr) << w << "x" << h;
  }
  auto ok = Bitmap::Create(3, 2);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->stride(), 12);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ok->bits()[i], 0u);
}

}  // namespace

// A bitmap made in another's pixels: in the same storage when it holds as
// many (its rows then at the new width), else a new one, all 0; and none
// for a size Create refuses.
TEST(Bitmap, ReusedStorage) {
  struct Case {
    int width, height;
    bool same;  // made in the storage given
  };
  for (const Case c : {Case{10, 4, true}, Case{4, 10, true}, Case{3, 3, true}, Case{11, 4, false}, Case{7, 7, false}}) {
    auto storage = plat::Bitmap::Create(10, 4);
    ASSERT_TRUE(storage);
    std::memset(storage->bits(), 0xAB, 10 * 4 * sizeof(plat::Pixel));
    const auto made = plat::Bitmap::Reuse(std::move(storage), c.width, c.height);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->width(), c.width);
    EXPECT_EQ(made->height(), c.height);
    EXPECT_EQ(made->capacity(), c.same ? 40 : std::int64_t{c.width} * c.height) << c.width << "x" << c.height;
    EXPECT_EQ(made->row(c.height - 1) - made->bits(), std::ptrdiff_t{c.width} * (c.height - 1));
    for (int y = 0; y < c.height && !c.same; ++y) {
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(made->row(y)[x], 0u);
    }
  }
  EXPECT_TRUE(plat::Bitmap::Reuse(nullptr, 2, 2));
  EXPECT_FALSE(plat::Bitmap::Reuse(plat::Bitmap::Create(4, 4), 0, 4));
  EXPECT_FALSE(plat::Bitmap::Reuse(plat::Bitmap::Create(4, 4), 1 << 14, 1 << 13));
}

// A row of pixels at once is what one pixel after another makes, pixels
// and changed rectangle both: inside, across each edge of the bitmap and of
// a clip region, outside, under another mapping, and with nothing selected.
TEST(DeviceContext, RowOfPixelsIsPixelAfterPixel) {
  struct Seen : MemoryDC {
    using DC::damage;
  };
  struct Case {
    int x, y, count;
    bool clip, origin;  // a clip region; the window's origin moved
  };
  const Case cases[] = {{2, 3, 5, false, false},  {-3, 0, 6, false, false}, {15, 9, 9, false, false},
                        {-2, 4, 30, false, false}, {0, -1, 4, false, false}, {0, 12, 4, false, false},
                        {1, 5, 12, true, false},   {6, 2, 3, true, false},   {1, 5, 12, true, true},
                        {4, 4, 0, false, false},   {3, 4, -2, false, false}, {INT_MAX - 2, 4, 5, false, false}};
  std::vector<COLORREF> colours(30);
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<COLORREF>(i * 0x030507u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " x" << c.count << (c.clip ? " clipped" : "")
                                    << (c.origin ? " moved" : ""));
    auto row = Bitmap::Create(20, 12), one = Bitmap::Create(20, 12);
    Seen a, b;
    a.SelectBitmap(row.get());
    b.SelectBitmap(one.get());
    const RECT region{3, 4, 11, 8};
    for (Seen* dc : {&a, &b}) {
      if (c.clip) dc->SelectClipRgn(&region);
      if (c.origin) dc->SetWindowOrg(-2, 1);
    }
    a.SetPixelsV(c.x, c.y, colours.data(), c.count);
    for (int i = 0; i < c.count; ++i) b.SetPixelV(static_cast<int>(std::int64_t{c.x} + i), c.y, colours[static_cast<std::size_t>(i)]);
    EXPECT_EQ(std::memcmp(row->bits(), one->bits(), 20 * 12 * sizeof(plat::Pixel)), 0);
    EXPECT_EQ(a.damage(), b.damage());
  }
  MemoryDC none;
  none.SetPixelsV(0, 0, colours.data(), 4);  // nothing selected: nothing drawn
}

// Pixels filled 16 bytes at a time are std::fill_n's: every length up to a
// few stores and beyond, from every alignment, nothing written past the end.
TEST(Bitmap, FillPixelsIsFillN) {
  std::vector<plat::Pixel> fast(96), plain(96);
  for (std::size_t from = 0; from < 4; ++from)
    for (std::size_t count = 0; count + from <= 80; ++count) {
      std::fill(fast.begin(), fast.end(), 0x5A5A5Au);
      std::fill(plain.begin(), plain.end(), 0x5A5A5Au);
      plat::FillPixels(fast.data() + from, count, 0x00C0FFEEu);
      std::fill_n(plain.data() + from, count, 0x00C0FFEEu);
      ASSERT_EQ(fast, plain) << "from " << from << ", " << count << " pixels";
    }
}
