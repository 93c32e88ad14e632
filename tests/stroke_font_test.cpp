/*
 * Checks the stroke font engine in layers: decoding records, finding a glyph by its code,
 * converting text, drawing one glyph, drawing whole lines, and what the file loader refuses. Most
 * tests build glyph data in memory, turn it into a CGlyphSet and attach that to a CStrokeFont,
 * which has to happen before a glyph can be selected or drawn. SelectGlyph places a cursor that
 * NextStroke then moves from record to record. The drawing tests paint on a Canvas and count or
 * compare its pixels, and the line tests hold the ordinary drawing forms against reference forms
 * that use a plain surface.
 */
#include "strokefont/stroke_font.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "glyph_set_builder.h"
#include "platform/bitmap.h"
#include "strokefont/glyph_set.h"
#include "test_util.h"

namespace {

using testutil::Curve;
using testutil::GlyphSetBuilder;
using testutil::Line;
using testutil::Move;
using testutil::Records;
using testutil::Sjis;

// Codes are JIS, row in the high byte and column in the low, each counted from 0x21. 0x3441 is
// thus cell 19 * 94 + 32 = 1818 of the code index.
constexpr int kFullA = 0x2341;  // Ａ
constexpr int kKanji = 0x3441;  // 漢
constexpr int kHiraA = 0x2422;  // あ

// A device context over its own bitmap, filled with one colour.
struct Canvas {
  // Declared before dc, so it is created first and destroyed last: the device context never
  // outlives the bitmap selected into it.
  std::unique_ptr<plat::Bitmap> bitmap;
  plat::MemoryDC dc;
  Canvas(int w, int h, plat::Pixel fill) : bitmap(plat::Bitmap::Create(w, h)) {
    std::fill(bitmap->bits(), bitmap->bits() + w * h, fill);
    dc.SelectBitmap(bitmap.get());
  }
  // Takes a bitmap pixel, not a COLORREF; colours set on the device context go through SwapRedBlue
  // before they are counted.
  int Count(plat::Pixel p) const {
    return static_cast<int>(std::count(bitmap->bits(), bitmap->bits() + bitmap->width() * bitmap->height(), p));
  }
  // The sizes are compared first, because std::equal takes the second bitmap to be at least as
  // long as the first.
  bool operator==(const Canvas& o) const {
    return bitmap->width() == o.bitmap->width() && bitmap->height() == o.bitmap->height() &&
           std::equal(bitmap->bits(), bitmap->bits() + bitmap->width() * bitmap->height(), o.bitmap->bits());
  }
  // Rightmost column holding a pixel other than `paper`; -1 when none.
  int RightmostInk(plat::Pixel paper) const {
    int right = -1;
    for (int y = 0; y < bitmap->height(); ++y)
      for (int x = 0; x < bitmap->width(); ++x)
        if (bitmap->row(y)[x] != paper) right = std::max(right, x);
    return right;
  }
};

// ---------------------------------------------------------------------------
// Record decoding: the two top bits of the first two bytes give the kind.

struct RecordCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  STROKEREC expected;
  // Whether the bytes themselves carry the mark that ends a glyph.
  bool last;
};

// With both top bits clear the record is a move. The second byte's bit alone makes a line, and
// both bits a line that ends the glyph. The first byte's bit alone makes a six-byte curve, whose
// end mark is the top bit of its fifth byte. The low seven bits are the coordinate: 0x90, 0xA0 is
// a last line to 16, 32.
TEST(StrokeFontRecords, DecodeByTopBits) {
  const RecordCase cases[] = {
      {"move", {0x10, 0x20}, {STROKE_MOVE, 16, 32}, false},
      {"line", {0x10, 0xA0}, {STROKE_LINE, 16, 32}, false},
      {"line, last", {0x90, 0xA0}, {STROKE_LINE, 16, 32}, true},
      {"curve", {0x90, 0x20, 0x01, 0x02, 0x03, 0x04}, {STROKE_CURVE, 16, 32, 1, 2, 3, 4}, false},
      {"curve, last", {0x90, 0x20, 0x01, 0x02, 0x83, 0x04}, {STROKE_CURVE, 16, 32, 1, 2, 3, 4}, true},
      {"curve, other top bits ignored", {0xFF, 0x7F, 0x81, 0x82, 0x03, 0x84}, {STROKE_CURVE, 127, 127, 1, 2, 3, 4}, false},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphSetBuilder b;
    std::vector<std::uint8_t> records = c.bytes;
    // A glyph has to end in a marked record, so the others get a closing line. Reading that line
    // next also proves that the first record took exactly its two or six bytes.
    if (!c.last) records = Records({records, Line(5, 6, true)});
    b.glyphs[kKanji] = records;
    auto set = b.Build();
    CStrokeFont font;
    font.Attach(*set);
    ASSERT_TRUE(font.SelectGlyph(kKanji));
    STROKEREC r;
    ASSERT_TRUE(font.NextStroke(&r));
    EXPECT_EQ(r.kind, c.expected.kind);
    // The expected moves and lines leave their last four values at 0, so the decoder has to give 0
    // there too and not stale coordinates.
    EXPECT_EQ((std::vector<int>{r.x1, r.y1, r.x2, r.y2, r.x3, r.y3}),
              (std::vector<int>{c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2,
                                c.expected.x3, c.expected.y3}));
    if (!c.last) {
      ASSERT_TRUE(font.NextStroke(&r));
      EXPECT_EQ(r.kind, STROKE_LINE);
    }
    ASSERT_TRUE(font.NextStroke(&r));
    EXPECT_EQ(r.kind, STROKE_END);
    ASSERT_TRUE(font.NextStroke(&r));  // stays at the end
    EXPECT_EQ(r.kind, STROKE_END);
  }
}

TEST(StrokeFontRecords, NullRecordAndNoCursor) {
  CStrokeFont font;
  EXPECT_FALSE(font.NextStroke(nullptr));
  // Starts as a line, so that STROKE_END can only come from the call. A font without a cursor
  // reports the end of a glyph and succeeds; only a null record fails.
  STROKEREC r{STROKE_LINE};
  EXPECT_TRUE(font.NextStroke(&r));
  EXPECT_EQ(r.kind, STROKE_END);
}

// ---------------------------------------------------------------------------
// Glyph lookup through the code index and the bank table.

struct RawTables {
  // One big-endian 16-bit offset for each of the 94 * 94 cells; 0 means no glyph, except in the
  // entry of 0x2122.
  std::vector<std::uint8_t> index = std::vector<std::uint8_t>(94 * 94 * 2, 0);
  // Sixteen big-endian entries. Unset ones read 0xFFFF, above the highest cell, 8835, so the first
  // unset bank takes all the remaining cells.
  std::vector<std::uint8_t> banks = std::vector<std::uint8_t>(32, 0xFF);
  // Three banks of 65536 bytes, since a 16-bit offset reaches no further than one bank.
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(3 * 65536, 0x80);
  void SetIndex(int cell, int offset) {
    index[2 * cell] = static_cast<std::uint8_t>(offset >> 8);
    index[2 * cell + 1] = static_cast<std::uint8_t>(offset);
  }
  // The entry is the first cell that no longer belongs to bank k. The lookup takes the first bank
  // whose entry is greater than the cell.
  void SetBank(int k, int cell) {
    banks[2 * k] = static_cast<std::uint8_t>(cell >> 8);
    banks[2 * k + 1] = static_cast<std::uint8_t>(cell);
  }
  // Hands out raw pointers into the vectors, so this object must outlive the font's use of them
  // and the vectors must not be resized meanwhile.
  void Point(CStrokeFont& f) {
    f.m_pCodeIndex = index.data();
    f.m_pBankTable = banks.data();
    f.m_pStrokeBase = data.data();
  }
};

// Turns a cell number into its JIS code: 8835 is 93 * 94 + 93, and 93 + 0x21 is 0x7E, which gives
// 0x7E7E.
int CodeOfCell(int n) { return (n / 94 + 0x21) << 8 | (n % 94 + 0x21); }

TEST(StrokeFontLookup, CodeIndexAndBanks) {
  RawTables t;
  t.SetBank(0, 100);
  t.SetBank(1, 200);
  // Each offset is the cell number plus 10, so the position found tells which entry was read. Cell
  // 199 lies in bank 1 and has offset 209, so its strokes start at 65536 + 209.
  for (int cell : {0, 2, 99, 100, 199, 200, 8835}) t.SetIndex(cell, 10 + cell);
  struct Case {
    int code;
    bool found;
    std::ptrdiff_t at;  // from the start of the stroke data
  } cases[] = {
      {0x2122, true, 0},                    // offset 0 is a glyph for 0x2122 only
      {0x2123, true, 12},                   // cell 2
      {0x2124, false, 0},                   // entry 0: no glyph
      {CodeOfCell(99), true, 109},          // last cell of bank 0
      {CodeOfCell(100), true, 65536 + 110}, // first of bank 1
      {CodeOfCell(199), true, 65536 + 209},
      {CodeOfCell(200), true, 2 * 65536 + 210},
      {0x7E7E, true, 2 * 65536 + 10 + 8835},
      {0x2021, false, 0}, {0x217F, false, 0}, {0x7F21, false, 0}, {0x2120, false, 0},
      {-1, false, 0}, {0x12122, false, 0},
  };
  // The refused codes have a row or column byte outside 0x21 to 0x7E, or do not fit in 16 bits:
  // 0x12122 would pass for 0x2122 if its upper bits were dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CStrokeFont f;
    t.Point(f);
    const std::uint8_t* before = f.m_pStroke;
    ASSERT_EQ(f.SelectGlyph(c.code), c.found);
    if (c.found) {
      EXPECT_EQ(f.m_pStroke - t.data.data(), c.at);
      EXPECT_FALSE(f.m_bGlyphEnd);
    } else {
      // A refused code leaves the cursor where it was.
      EXPECT_EQ(f.m_pStroke, before);
    }
  }
}

TEST(StrokeFontLookup, NoGlyphWhenEveryBankEntryIsAtOrBelowTheCell) {
  RawTables t;
  // With all sixteen entries at 50, cell 49 still falls in bank 0, but no entry is greater than
  // cell 50, which therefore has no bank although its index entry is set.
  for (int k = 0; k < 16; ++k) t.SetBank(k, 50);
  t.SetIndex(49, 4);
  t.SetIndex(50, 4);
  CStrokeFont f;
  t.Point(f);
  EXPECT_TRUE(f.SelectGlyph(CodeOfCell(49)));
  EXPECT_FALSE(f.SelectGlyph(CodeOfCell(50)));
  // The code that was found a moment ago is refused once the bank table is gone.
  f.m_pBankTable = nullptr;
  EXPECT_FALSE(f.SelectGlyph(CodeOfCell(49)));
}

// ---------------------------------------------------------------------------
// Text helpers.

TEST(StrokeFontText, ToFullWidth) {
  // An empty result means that the character has no full-width counterpart, as with control
  // characters and the half-width corner brackets.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "０"}, {"A", "Ａ"}, {"a", "ａ"}, {"!", "！"}, {"~", "～"}, {"-", "－"},
      {" ", "　"}, {"｡", "。"}, {"､", "、"}, {"･", "・"}, {"ｰ", "ー"}, {"ｱ", "ア"},
      {"ｧ", "ァ"}, {"ｦ", "ヲ"}, {"ﾝ", "ン"}, {"'", "’"}, {"\"", "”"}, {"\\", "￥"},
      {"ﾞ", "゛"}, {"ﾟ", "゜"}, {"｢", ""}, {"｣", ""}, {"\t", ""}, {"\r", ""}, {"\x7F", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CStrokeFont::ToFullWidth(Sjis(in)), Sjis(out)) << in;
  EXPECT_EQ(CStrokeFont::ToFullWidth(std::string("\x80", 1)), "");
  EXPECT_EQ(CStrokeFont::ToFullWidth(std::string("\xFD", 1)), "");
  EXPECT_EQ(CStrokeFont::ToFullWidth(""), "");
  // Only the first byte counts.
  EXPECT_EQ(CStrokeFont::ToFullWidth("AB"), Sjis("Ａ"));
}

TEST(StrokeFontText, EveryPrintableCharacterHasOneCounterpart) {
  std::set<std::string> seen;
  int count = 0;
  for (int b = 0x20; b <= 0xDF; ++b) {
    const std::string s = CStrokeFont::ToFullWidth(std::string(1, static_cast<char>(b)));
    // 0x20 to 0x7E are 95 characters, and 0xA1 to 0xDF are 63 less the two brackets 0xA2 and 0xA3,
    // hence the 156 expected at the end.
    const bool expected = b <= 0x7E || (b >= 0xA1 && b != 0xA2 && b != 0xA3);
    EXPECT_EQ(!s.empty(), expected) << b;
    if (s.empty()) continue;
    ++count;
    EXPECT_EQ(s.size(), 2u);
    // Glyphs are looked up by JIS code, so each counterpart needs one; 0 here would mean that the
    // conversion failed.
    EXPECT_NE(plat::cp932::SjisToJis(static_cast<unsigned>(static_cast<std::uint8_t>(s[0])) << 8 |
                                     static_cast<std::uint8_t>(s[1])),
              0u);
    // insert reports false for a string already in the set, which catches two characters sharing
    // one counterpart.
    EXPECT_TRUE(seen.insert(s).second) << b;
  }
  EXPECT_EQ(count, 156);
}

TEST(StrokeFontText, CountLinesAndExpandTabs) {
  CStrokeFont f;
  struct Case {
    std::string text;
    // Lines counted with m_bMultiLine on and off; when it is off, line feeds do not split the
    // text.
    int multi, single;
    // A tab becomes eight spaces whatever its column; it does not fill up to a tab stop. The
    // second byte of a two-byte character is copied as it stands, even if it equals a tab.
    std::string expanded;
  } cases[] = {
      {"", 1, 1, ""},
      {"a\nb\nc", 3, 1, "a\nb\nc"},
      {"\x83\x0A\n", 2, 1, "\x83\x0A\n"},  // a line feed as second byte is not one
      {"\xE0\x09x", 1, 1, "\xE0\x09x"},    // nor is a tab
      {"\t", 1, 1, "        "},
      {"a\tb\t", 1, 1, "a        b        "},
      {"\x82\xA0\tz", 1, 1, "\x82\xA0        z"},
      {"\xFF\x0A\n", 2, 1, "\xFF\x0A\n"},  // 0xFF counts as a first byte here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    f.m_bMultiLine = true;
    EXPECT_EQ(f.CountLines(c.text), c.multi);
    f.m_bMultiLine = false;
    EXPECT_EQ(f.CountLines(c.text), c.single);
    EXPECT_EQ(f.ExpandTabs(c.text), c.expanded);
  }
  // A view with a null pointer counts no lines, while the empty string above counts one.
  EXPECT_EQ(f.CountLines(std::string_view()), 0);
}

// ---------------------------------------------------------------------------
// Glyph drawing.

TEST(StrokeFontGlyph, CellIsTruncatedSingleProduct) {
  GlyphSetBuilder b;
  // This glyph only gives the set some content. The code drawn is 0x2121, which has none, so the
  // cell is all that appears.
  b.glyphs[kKanji] = Records({Move(0, 0), Line(0, 0, true)});
  auto set = b.Build();
  CStrokeFont f;
  f.Attach(*set);
  // size x scale = 100: 100 x 1.31f is 130.99..., a cell of 130.
  for (auto [size, scale] : {std::pair{100, 1}, {50, 2}, {25, 4}}) {
    Canvas c(300, 300, 0x123456);
    const plat::SIZE adv = f.DrawGlyph(&c.dc, 0, 0, 0x2121, size, scale, false);  // no glyph: cell only
    // DrawGlyph paints its cell white before any stroke, even when the code has no glyph, so the
    // white area measures the cell.
    EXPECT_EQ(c.Count(0xFFFFFF), 130 * 130) << size << "x" << scale;
    // The advance is in font units: the em of 128, not the 130 pixels of the cell.
    EXPECT_EQ(adv, (plat::SIZE{128, 138}));
  }
}

// The cell is kCellPerPoint pixels a point at 96 dpi; on a screen of
// another resolution (a scaled desktop) it grows in proportion, after the
// truncation, so that scale 2 draws the glyph of scale 1 at twice the size.
TEST(StrokeFontGlyph, CellGrowsWithTheResolution) {
  GlyphSetBuilder b;
  b.glyphs[kKanji] = Records({Move(0, 0), Line(0, 0, true)});
  auto set = b.Build();
  CStrokeFont f;
  f.Attach(*set);
  // Each cell is 130 * dpi / 96, cut to a whole pixel: 120 dpi gives 162.5, so 162. Scaling before
  // the first truncation would give 130.99 * 1.25 = 163.7 and so 163.
  for (auto [dpi, cell] : {std::pair{96, 130}, {120, 162}, {144, 195}, {192, 260}}) {
    plat::SetScreenDpiY(dpi);
    Canvas c(300, 300, 0x123456);
    f.DrawGlyph(&c.dc, 0, 0, 0x2121, 100, 1, false);
    EXPECT_EQ(c.Count(0xFFFFFF), cell * cell) << dpi << " dpi";
  }
  // The resolution is shared by the whole process, and the other tests reckon with 96 dpi. The
  // loop uses only EXPECT, so a failed comparison does not skip this line.
  plat::SetScreenDpiY(96);
}

TEST(StrokeFontGlyph, HalfWidthCompression) {
  GlyphSetBuilder b;
  b.glyphs[kFullA] = Records({Move(0, 64), Line(100, 64, true)});
  b.glyphs[kKanji] = Records({Move(0, 64), Curve(30, 64, 70, 64, 100, 64, true)});
  auto set = b.Build();
  CStrokeFont f;
  f.Attach(*set);
  // Size 98 at scale 1 is a cell of 128 = em: one font unit per pixel.
  struct Case {
    int code;
    bool half;
    int end;      // the stroke's last x
    // In font units: 128 for full width, and 0.58 * 128 = 74.24 cut to 74 for half width. The
    // advance does not depend on whether the ink was compressed by 0.55 or 0.65.
    int advance;
  } cases[] = {
      {kFullA, false, 100, 128}, {kFullA, true, 55, 74},  // lines only: 0.55
      {kKanji, false, 100, 128}, {kKanji, true, 65, 74},  // a curve: 0.65
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << (c.half ? " half" : " full"));
    Canvas canvas(200, 200, 0xFFFFFF);
    const plat::SIZE adv = f.DrawGlyph(&canvas.dc, 0, 0, c.code, 98, 1, c.half);
    EXPECT_EQ(adv, (plat::SIZE{c.advance, 138}));
    // A 5-unit pen (128 / 20 less one) with round ends.
    const int right = canvas.RightmostInk(0xFFFFFF);
    // Half the pen reaches about two pixels past the end point; one pixel either way is left to
    // rasterising.
    EXPECT_GE(right, c.end + 1);
    EXPECT_LE(right, c.end + 3);
  }
  // 20 compressed by 0.65 is 12, not 13.
  GlyphSetBuilder b2;
  // Every point lies at x = 20, so the ink is one vertical stroke and its column shows directly
  // how the compressed coordinate was rounded.
  b2.glyphs[kFullA] = Records({Move(20, 64), Curve(20, 64, 20, 64, 20, 10, true)});
  auto set2 = b2.Build();
  f.Attach(*set2);
  f.m_nPenDivisor = 128;  // a pen of 0 units: one-pixel lines
  Canvas canvas(200, 200, 0xFFFFFF);
  f.DrawGlyph(&canvas.dc, 0, 0, kFullA, 98, 1, true);
  EXPECT_EQ(canvas.RightmostInk(0xFFFFFF), 12);
}

TEST(StrokeFontGlyph, PenWidthFollowsTheDivisor) {
  GlyphSetBuilder b;
  b.glyphs[kFullA] = Records({Move(10, 64), Line(110, 64, true)});
  auto set = b.Build();
  CStrokeFont f;
  f.Attach(*set);
  // em 128: 128 / 20 = 6 rem 8 -> 5; / 8 = 16 exactly; / 39 = 3 rem -> 2;
  // a divisor below 1 draws with the widest pen, 128.
  for (auto [divisor, width] : {std::pair{20, 5}, {8, 16}, {39, 2}, {0, 128}, {-3, 128}}) {
    f.m_nPenDivisor = divisor;
    Canvas c(300, 300, 0xFFFFFF);
    f.DrawGlyph(&c.dc, 0, 0, kFullA, 98, 1, false);
    int column = 0;
    // Column 60 crosses the horizontal stroke well away from its round ends at 10 and 110, so its
    // black pixels give the pen's width. Even the pen of 128, centred on y = 64, stays within the
    // canvas.
    for (int y = 0; y < 300; ++y) column += c.bitmap->row(y)[60] == 0;
    EXPECT_NEAR(column, std::min(width, 128 + 64), 1) << divisor;
  }
}

// A pen path that never leaves its point (once a crash in FreeType's
// stroker) covers nothing, with any pen.
TEST(StrokeFontGlyph, PathsThatStayOnTheirPointDrawNothing) {
  GlyphSetBuilder b;
  b.glyphs[kFullA] = Records({Move(5, 5), Line(5, 5), Move(9, 9), Curve(9, 9, 9, 9, 9, 9, true)});
  auto set = b.Build();
  CStrokeFont f;
  f.Attach(*set);
  for (int divisor : {20, 8, 1}) {
    f.m_nPenDivisor = divisor;
    Canvas c(300, 300, 0xFFFFFF);
    f.DrawGlyph(&c.dc, 0, 0, kFullA, 98, 2, false);
    // The cell is painted in the canvas's own white, so a single pixel of another colour would be
    // ink.
    EXPECT_EQ(c.Count(0xFFFFFF), 300 * 300) << divisor;
  }
}

TEST(StrokeFontGlyph, LaterCellsClearEarlierInk) {
  // A half-width glyph advances 0.58 em but its ink reaches further: the
  // next glyph's cell wipes it.
  GlyphSetBuilder b;
  // Half width compresses the end point to 127 * 0.65 = 82.55, which lies beyond the advance of
  // 74.
  b.glyphs[kFullA] = Records({Move(0, 64), Curve(40, 64, 80, 64, 127, 64, true)});
  auto set = b.Build();
  CStrokeFont f;
  f.Attach(*set);
  Canvas c(400, 200, 0xFFFFFF);
  f.DrawGlyph(&c.dc, 0, 0, kFullA, 98, 1, true);
  const int alone = c.RightmostInk(0xFFFFFF);
  EXPECT_GT(alone, 74);
  // At size 98 a font unit is one pixel, so the advance serves as the x position. The new cell
  // whitens columns from 74 on, which leaves ink up to 73. Glyphs must be drawn from left to right
  // for this to hold.
  f.DrawGlyph(&c.dc, 74, 0, 0x2121, 98, 1, false);  // an empty cell at the advance
  EXPECT_EQ(c.RightmostInk(0xFFFFFF), 73);
}

// ---------------------------------------------------------------------------
// Lines of text.

// A glyph set with random strokes for the codes the tests' texts use.
std::unique_ptr<CGlyphSet> RandomSet(unsigned seed, int em = 128) {
  // A seed gives the same numbers on every run, but the language leaves open in which order the
  // coord() calls of one argument list run. Tests should therefore not rely on particular shapes.
  std::mt19937 rng(seed);
  auto coord = [&] { return static_cast<int>(rng() % 128); };
  GlyphSetBuilder b;
  // Coordinates still run to 127, so an em of 100 gives strokes that leave the cell.
  b.em = em;
  const std::string chars = Sjis("漢字かなカナＡＢａｂ０１、。！");
  // Every character in the list takes two bytes, hence the step of two. Adding a half-width one
  // would throw the pairs out of step.
  for (std::size_t i = 0; i + 1 < chars.size(); i += 2) {
    const unsigned jis = plat::cp932::SjisToJis(static_cast<unsigned>(static_cast<std::uint8_t>(chars[i])) << 8 |
                                               static_cast<std::uint8_t>(chars[i + 1]));
    std::vector<std::uint8_t> rec;
    const int strokes = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < strokes; ++s) {
      // Only the final segment of the final stroke gets the end mark; an earlier one would cut the
      // glyph short.
      const bool lastStroke = s + 1 == strokes;
      rec = Records({rec, Move(coord(), coord())});
      const int segments = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < segments; ++k) {
        const bool last = lastStroke && k + 1 == segments;
        rec = Records({rec, rng() % 2 ? Line(coord(), coord(), last)
                                      : Curve(coord(), coord(), coord(), coord(), coord(), coord(), last)});
      }
    }
    b.glyphs[static_cast<int>(jis)] = rec;
  }
  return b.Build();
}

TEST(StrokeFontLine, NoGlyphDataDrawsNothing) {
  CStrokeFont f;
  Canvas c(100, 50, 0x123456);
  // Opaque, so that a painted background would show in the pixel count even without ink.
  c.dc.SetBkMode(plat::OPAQUE);
  EXPECT_EQ(f.DrawString(&c.dc, 0, 0, 100, 50, "A", 12, 8), 0);
  EXPECT_EQ(f.DrawStringBuffered(&c.dc, 0, 0, 100, 50, "A", 12, 8), 0);
  EXPECT_EQ(f.DrawGlyph(&c.dc, 0, 0, kFullA, 12, 8, false), (plat::SIZE{}));
  EXPECT_EQ(c.Count(0x123456), 100 * 50);
  auto set = RandomSet(1);
  f.Attach(*set);
  EXPECT_EQ(f.DrawString(nullptr, 0, 0, 100, 50, "A", 12, 8), 0);
  // Freeing takes back what Attach set: the sizes return to -1, the index pointer to null, and
  // drawing again does nothing.
  f.FreeFontData();
  EXPECT_EQ(f.m_nEm, -1);
  EXPECT_EQ(f.m_nDefaultSize, -1);
  EXPECT_EQ(f.m_pCodeIndex, nullptr);
  EXPECT_EQ(f.DrawString(&c.dc, 0, 0, 100, 50, "A", 12, 8), 0);
}

TEST(StrokeFontLine, ScaleOneGivesTwoColours) {
  auto set = RandomSet(2);
  CStrokeFont f;
  f.Attach(*set);
  // Green is neither the text nor the background colour, so pixels the line did not touch can be
  // counted apart.
  Canvas c(300, 60, 0x00FF00);
  c.dc.SetBkMode(plat::OPAQUE);
  c.dc.SetBkColor(plat::RGB(0xAD, 0xAA, 0xFF));
  c.dc.SetTextColor(plat::RGB(0x10, 0x20, 0x30));
  const int h = f.DrawString(&c.dc, 2, 3, 290, 50, Sjis("漢字かなAa01"), 20, 1);
  EXPECT_GT(h, 0);
  const int back = c.Count(plat::SwapRedBlue(plat::RGB(0xAD, 0xAA, 0xFF)));
  const int text = c.Count(plat::SwapRedBlue(plat::RGB(0x10, 0x20, 0x30)));
  EXPECT_GT(text, 50);
  // Nothing is averaged at scale 1, so untouched, background and text pixels add up to all 18000.
  EXPECT_EQ(back + text + c.Count(0x00FF00), 300 * 60);
  // At 8x the edges are blended.
  Canvas d(300, 60, 0x00FF00);
  d.dc.SetBkColor(plat::RGB(0xAD, 0xAA, 0xFF));
  d.dc.SetTextColor(plat::RGB(0x10, 0x20, 0x30));
  f.DrawString(&d.dc, 2, 3, 290, 50, Sjis("漢字かなAa01"), 20, 8);
  EXPECT_LT(d.Count(plat::SwapRedBlue(plat::RGB(0xAD, 0xAA, 0xFF))) +
                d.Count(plat::SwapRedBlue(plat::RGB(0x10, 0x20, 0x30))) + d.Count(0x00FF00),
            300 * 60);
}

TEST(StrokeFontLine, TransparentLeavesUninkedPixels) {
  auto set = RandomSet(3);
  CStrokeFont f;
  f.Attach(*set);
  Canvas c(300, 60, 0x00FF00);
  c.dc.SetBkMode(plat::TRANSPARENT);
  c.dc.SetTextColor(0);
  f.DrawString(&c.dc, 0, 0, 300, 60, Sjis("漢字"), 20, 4);
  EXPECT_GT(c.Count(0x00FF00), 0);
  EXPECT_GT(c.Count(0), 0);
  // No pixel took the background colour.
  EXPECT_EQ(c.Count(plat::SwapRedBlue(c.dc.GetBkColor())), 0);
}

// The forms that count ink from the recorded strokes give exactly the pixels
// of the plain surface, whatever the text, size, scale, area and pen.
TEST(StrokeFontLine, BoundedMemoryFormsMatchThePlainSurface) {
  const std::string texts[] = {
      Sjis("漢字かなカナ"), Sjis("AaBb01!\"'~ ｱｰﾝ"), Sjis("Ａ\rＢ\tｂ"), Sjis("、。漢｢｣\x01"),
      Sjis("字") + std::string("\x82", 1), Sjis("漢漢字漢ＡＡaa漢ａ漢AAA字字"),
  };
  std::mt19937 rng(1234);
  for (int round = 0; round < 120; ++round) {
    // Every fifth round uses an em of 100, so that strokes also run past their cell and font units
    // do not match the usual em.
    auto set = RandomSet(static_cast<unsigned>(round), round % 5 == 0 ? 100 : 128);
    // Two fonts, so that the reference cannot draw from glyphs the tested form has cached.
    CStrokeFont a, b;
    a.Attach(*set);
    b.Attach(*set);
    const std::string& text = texts[rng() % std::size(texts)];
    const int size = 6 + static_cast<int>(rng() % 30);
    // One of 1, 2, 4, 8 and 16.
    const int scale = 1 << (rng() % 5);
    // x runs from -10 to 29 and y from -10 to 19, so some lines start off the canvas and are
    // clipped at the left or top.
    const int x = static_cast<int>(rng() % 40) - 10, y = static_cast<int>(rng() % 30) - 10;
    const int width = 20 + static_cast<int>(rng() % 300), height = 10 + static_cast<int>(rng() % 80);
    const int divisor = std::array{20, 8, 39, 0, 13}[rng() % 5];
    const bool opaque = rng() % 3 != 0;
    const bool buffered = rng() % 2;
    a.m_nPenDivisor = b.m_nPenDivisor = divisor;
    Canvas ca(360, 120, 0x00FF00), cb(360, 120, 0x00FF00);
    for (Canvas* c : {&ca, &cb}) {
      c->dc.SetBkMode(opaque ? plat::OPAQUE : plat::TRANSPARENT);
      c->dc.SetBkColor(0xFFAAAD);
      c->dc.SetTextColor(0x102030);
    }
    int ha, hb;
    // Twice: the second time every glyph comes from the cache.
    for (int pass = 0; pass < 2; ++pass) {
      // Wipes the first pass, so that the comparison sees only what was drawn from the cache.
      std::fill(ca.bitmap->bits(), ca.bitmap->bits() + 360 * 120, 0x00FF00);
      ha = buffered ? a.DrawStringBuffered(&ca.dc, x, y, width, height, text, size, scale)
                    : a.DrawString(&ca.dc, x, y, width, height, text, size, scale);
    }
    hb = buffered ? b.DrawStringBufferedReference(&cb.dc, x, y, width, height, text, size, scale)
                  : b.DrawStringReference(&cb.dc, x, y, width, height, text, size, scale);
    const testing::Message what = testing::Message()
        << "round " << round << " size " << size << " scale " << scale << " at " << x << "," << y
        << " area " << width << "x" << height << " divisor " << divisor << (opaque ? " opaque" : " transparent")
        << (buffered ? " buffered" : " direct");
    // The returned heights must agree as well as the pixels, since a caller can place the next
    // line by them.
    EXPECT_EQ(ha, hb) << what;
    EXPECT_GT(ha, 0) << what;
    EXPECT_TRUE(ca == cb) << what << testutil::FirstDifference(*ca.bitmap, *cb.bitmap);
  }
}

// A character the measuring font gives no width (a control character) once
// moved the pen by the advance before it, and the surface, as wide as the
// measured line, cut off every glyph after it: "A\x01B" drew only A. Such a
// character now takes no room, and the surface holds every glyph placed.
TEST(StrokeFontLine, CharactersWithoutWidthTakeNoRoom) {
  plat::Font measure;
  // The size is in tenths of a point: 20 points at scale 4 is 800, the size at which the draws
  // below measure their text.
  ASSERT_TRUE(measure.CreatePointFont(20 * 4 * 10, CStrokeFont::MeasureFace()));
  // The test proves something only if this font gives the character no width, so it stops here
  // otherwise.
  ASSERT_EQ(plat::TextWidth(*measure.instance(), "\x01"), 0);
  auto set = RandomSet(7);
  struct Case {
    // The literals below are split after the escapes because a hex escape would take a following A
    // or B as another digit.
    std::string text, sameAs;
  } cases[] = {
      {"A\x01" "B", "AB"},
      {"\x01" "AB", "AB"},
      {"AB\x01", "AB"},
      {"A\x01\x02\x1F" "B", "AB"},
      {Sjis("漢\x01字"), Sjis("漢字")},
      {Sjis("\x01\x01漢a"), Sjis("漢a")},
  };
  for (const Case& c : cases) {
    for (bool buffered : {false, true}) {
      for (bool reference : {false, true}) {
        CStrokeFont f;
        f.Attach(*set);
        Canvas got(300, 60, 0x00FF00), want(300, 60, 0x00FF00);
        // Both lines go through the same font, form and settings, so that only the text can make a
        // difference.
        auto draw = [&](Canvas& canvas, const std::string& text) {
          canvas.dc.SetBkMode(plat::OPAQUE);
          canvas.dc.SetBkColor(0xFFAAAD);
          canvas.dc.SetTextColor(0x102030);
          if (buffered)
            return reference ? f.DrawStringBufferedReference(&canvas.dc, 2, 3, 290, 50, text, 20, 4)
                             : f.DrawStringBuffered(&canvas.dc, 2, 3, 290, 50, text, 20, 4);
          return reference ? f.DrawStringReference(&canvas.dc, 2, 3, 290, 50, text, 20, 4)
                           : f.DrawString(&canvas.dc, 2, 3, 290, 50, text, 20, 4);
        };
        const std::string what = testing::PrintToString(c.text) + (buffered ? " buffered" : " direct") +
                                 (reference ? " reference" : "");
        EXPECT_EQ(draw(got, c.text), draw(want, c.sameAs)) << what;
        EXPECT_TRUE(got == want) << what << testutil::FirstDifference(*got.bitmap, *want.bitmap);
      }
    }
  }
}

// Whatever the line, every glyph the walk places lies within the surface.
TEST(StrokeFontLine, TheSurfaceHoldsEveryGlyph) {
  auto set = RandomSet(8);
  CStrokeFont f;
  f.Attach(*set);
  const std::string texts[] = {"A", "a\x01\x01\x01\x01\x01\x01" "b", Sjis("｢｣漢"), Sjis("漢\rA"),
                               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", Sjis("字")};
  for (const std::string& text : texts) {
    for (int size : {6, 20, 72}) {
      for (int scale : {1, 8, 64}) {
        CStrokeFont::LineLayout layout;
        ASSERT_TRUE(f.Layout(text, size, scale, false, &layout)) << text;
        // Without a placed glyph the loop below would check nothing and still pass.
        ASSERT_FALSE(layout.glyphs.empty()) << text;
        for (const CStrokeFont::PlacedGlyph& g : layout.glyphs) {
          EXPECT_GE(g.pen, 0) << text;
          // The pen and em are in font units and the surface in pixels; multiplying out avoids a
          // division that would round. With em and cell at 128, a pen at 74 needs a surface of (74
          // + 128) * 128 / 128 = 202 pixels. A half-width glyph needs the full em too, because its
          // whole cell is painted.
          EXPECT_LE((g.pen + f.m_nEm) * layout.cell, layout.surfaceWidth * f.m_nEm)
              << testing::PrintToString(text) << " size " << size << " scale " << scale;
          EXPECT_LE(layout.cell, layout.surfaceHeight) << text;
        }
      }
    }
  }
}

TEST(StrokeFontLine, HeightFactorsOfTheTwoForms) {
  auto set = RandomSet(5);
  CStrokeFont f;
  f.Attach(*set);
  Canvas c(400, 100, 0);
  const std::string text = Sjis("漢字");
  plat::MemoryDC measure;
  plat::Font font;
  // Text is measured at the enlarged size, 20 points times scale 8, and the height is divided by 8
  // afterwards.
  font.CreatePointFont(20 * 8 * 10, Sjis("ＭＳ ゴシック"));
  measure.SelectFont(font);
  const int cy = measure.GetTextExtent(text).cy;
  // Cut to a whole number twice, before and after the division. An extent of 161 gives 193 / 8 =
  // 24 here, and 188 / 8 = 23 in the buffered form with its factor of 1.17.
  EXPECT_EQ(f.DrawString(&c.dc, 0, 0, 400, 100, text, 20, 8), static_cast<int>(cy * 1.2) / 8);
  EXPECT_EQ(f.DrawStringBuffered(&c.dc, 0, 0, 400, 100, text, 20, 8), static_cast<int>(cy * 1.17) / 8);
  // -1 takes the default size.
  f.m_nDefaultSize = 20;
  EXPECT_EQ(f.DrawString(&c.dc, 0, 0, 400, 100, text, -1, 8), static_cast<int>(cy * 1.2) / 8);
}

TEST(StrokeFontLine, HostileLinesAndPens) {
  // A line far longer than the working copy, a pen divisor of 0 and below,
  // and a long line at 64x (whose plain surface would be hundreds of MB):
  // drawn without fault.
  auto set = RandomSet(6);
  CStrokeFont f;
  f.Attach(*set);
  std::string longLine;
  while (longLine.size() < 30000) longLine += Sjis("漢\tA");
  for (int divisor : {0, -100, 20}) {
    // Divisors below 1 draw with the widest pen, so they also make each stroke as large as it can
    // get.
    f.m_nPenDivisor = divisor;
    Canvas c(300, 100, 0);
    c.dc.SetBkColor(0xFFFFFF);
    EXPECT_GT(f.DrawString(&c.dc, 0, 0, 300, 100, longLine, 20, 64), 0);
    EXPECT_GT(f.DrawStringBuffered(&c.dc, 0, 0, 300, 100, longLine, 12, 8), 0);
    EXPECT_LT(c.Count(0xFFFFFF), 300 * 100) << divisor;  // some ink
  }
  // The plain surface of that line cannot be made; the reference says so.
  Canvas c(300, 100, 0);
  EXPECT_EQ(f.DrawStringReference(&c.dc, 0, 0, 300, 100, longLine, 20, 64), 0);
  // Nonsense sizes and scales.
  for (auto [size, scale] : {std::pair{0, 8}, {-20, 8}, {20, 0}, {20, -8}, {100000, 64}}) {
    Canvas d(50, 50, 0);
    // The results are not checked: the test is that these calls return at all.
    f.DrawString(&d.dc, 0, 0, 50, 50, Sjis("漢"), size, scale);
    f.DrawStringBuffered(&d.dc, 0, 0, 50, 50, Sjis("漢"), size, scale);
  }
}

// ---------------------------------------------------------------------------
// The loader refuses what the engine must not see.

TEST(GlyphSetFile, AcceptsAWellFormedSet) {
  GlyphSetBuilder b;
  b.glyphs[kKanji] = Records({Move(1, 2), Line(3, 4, true)});
  b.glyphs[kHiraA] = Records({Move(1, 2), Curve(1, 2, 3, 4, 5, 6, true)});
  std::string error;
  // Takes the bytes of a whole file, header included, and puts the reason for a refusal into
  // error.
  auto set = CGlyphSet::FromBytes(b.Bytes(), &error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->Em(), 128);
  EXPECT_EQ(set->GlyphCount(), 3);  // with 0x2122 at offset 0
}

TEST(GlyphSetFile, RefusesBrokenFiles) {
  GlyphSetBuilder b;
  b.glyphs[kKanji] = Records({Move(1, 2), Line(3, 4, true)});
  b.glyphs[kHiraA] = Records({Move(1, 2), Curve(1, 2, 3, 4, 5, 6, true)});
  // Whichever glyph lies last, its end mark is the top bit of the second byte from the end: the
  // first byte of a line or the fifth of a curve. The case that clears this bit relies on it.
  const std::vector<std::uint8_t> good = b.Bytes();
  // The header takes 32 bytes, the code index 94 * 94 * 2 = 17672 and the bank table 16 * 2.
  const std::size_t data = 32 + 17672 + 32;  // where the stroke data starts
  // Works on a copy of the good file, so that each case differs from it only by its own change.
  auto with = [&](auto change) {
    std::vector<std::uint8_t> v = good;
    change(v);
    return v;
  };
  // Numbers in the file are big-endian. The stroke data's size has its high half at 24 and its low
  // half at 26; the case that cuts off the last record rewrites the low half, so that the file's
  // length still agrees with its header.
  auto put16 = [](std::vector<std::uint8_t>& v, std::size_t at, unsigned value) {
    v[at] = static_cast<std::uint8_t>(value >> 8);
    v[at + 1] = static_cast<std::uint8_t>(value);
  };
  const int kanjiCell = (0x34 - 0x21) * 94 + (0x41 - 0x21);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Part of the expected message, so a file refused for some other reason fails the test.
    const char* says;
  } cases[] = {
      {"empty", {}, "too short"},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 32), "header says"},
      {"truncated data", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "header says"},
      {"one byte more", with([](auto& v) { v.push_back(0); }), "header says"},
      {"magic", with([](auto& v) { v[0] = 'X'; }), "signature"},
      {"version", with([&](auto& v) { put16(v, 8, 2); }), "version"},
      {"header size", with([&](auto& v) { put16(v, 10, 40); }), "header size"},
      {"em 0", with([&](auto& v) { put16(v, 12, 0); }), "em"},
      {"em too large", with([&](auto& v) { put16(v, 12, 5000); }), "em"},
      {"index size", with([&](auto& v) { put16(v, 18, 100); }), "table sizes"},
      {"stroke size huge", with([&](auto& v) { put16(v, 24, 0x7FFF); }), "larger than"},
      {"glyph outside data", with([&](auto& v) { put16(v, 32 + 2 * kanjiCell, 60000); }), "outside"},
      {"no last record", with([&](auto& v) { v[v.size() - 2] &= 0x7F; }), "no last record"},
      {"last record cut off", with([&](auto& v) { v.resize(v.size() - 2); put16(v, 26, static_cast<unsigned>(v.size() - data)); }), "no last record"},
      {"banks descending", with([&](auto& v) { put16(v, 32 + 17672, 100); put16(v, 32 + 17672 + 2, 50); }), "ascending"},
      {"glyph beyond the last bank", with([&](auto& v) { for (int k = 0; k < 16; ++k) put16(v, 32 + 17672 + 2 * k, 0); }), "beyond the last bank"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CGlyphSet::FromBytes(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

TEST(GlyphSetFile, LoadRefusesWhatIsNotARegularFile) {
  std::string error;
  EXPECT_FALSE(CGlyphSet::Load("/nonexistent/set.ssf", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  // This device never runs out of bytes, so reading to its end would not finish; it has to be
  // refused by its kind.
  EXPECT_FALSE(CGlyphSet::Load("/dev/zero", &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(CGlyphSet::Load("/tmp", &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(GlyphSetFile, EngineNeverReadsPastTheStrokeData) {
  // A cursor placed on the last byte of the data (0x2122 at offset 0 in a
  // set whose data is a single record) reads no further than the data.
  GlyphSetBuilder b;
  // The data is this one record of two bytes, so the cursor reaches the end of the data right
  // after it.
  b.glyphs[0x2122] = Records({Line(5, 5, true)});
  auto set = b.Build();
  CStrokeFont f;
  f.Attach(*set);
  ASSERT_TRUE(f.SelectGlyph(0x2122));
  STROKEREC r;
  f.NextStroke(&r);
  EXPECT_EQ(r.kind, STROKE_LINE);
  // With the mark cleared, only the check against the data's end can stop the next read.
  f.m_bGlyphEnd = false;  // as if the mark were missing
  f.NextStroke(&r);
  EXPECT_EQ(r.kind, STROKE_END);
  // Starts beyond the end, so a check for exactly the end position would not be enough.
  f.m_pStroke = set->StrokeData() + set->StrokeDataSize() + 100;
  f.NextStroke(&r);
  EXPECT_EQ(r.kind, STROKE_END);
}

}  // namespace
