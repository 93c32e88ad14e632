// The glyph set the build makes, glyph by glyph against IPA Gothic, the font
// it is made from: drawn with the thinnest pen the line levels offer and
// with the default pen, every glyph keeps its source's pieces, and the whole
// set covers the source's ink as faithfully as it did when wide shapes were
// still filled with rows of strokes.
//
// Under the sanitizers a sample is checked (every 16th character and those
// that once fell apart); the normal build checks every glyph.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "strokefont/generator/generator.h"
#include "strokefont/generator/thinning.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_font.h"

namespace {

// The pens: line level 1, the thinnest the list offers, and the default,
// line level 20 (the engine's divisor is 40 less the level).
constexpr int kThinnestDivisor = 39;
constexpr int kDefaultDivisor = 20;

// The faithfulness of the set before wide shapes were drawn with closed
// curves (62.58 % covered, 0.62 % outside): no worse now.
constexpr double kCoveredAtLeast = 0.6258;
constexpr double kOutsideAtMost = 0.0062;

// Characters that once fell apart with a thin pen: ！？，．ＷＭヌ●■, a kanji
// with 木, and ィ and 咳, whose strokes stopped short of those they meet.
constexpr int kOnceBroken[] = {0x212A, 0x2129, 0x2124, 0x2125, 0x2357, 0x234D,
                               0x254C, 0x217C, 0x2223, 0x3223, 0x2523, 0x3331};

// The pen's width in font units for a divisor, as the engine draws it.
int PenUnits(int divisor) { return kGeneratedEm / divisor - (kGeneratedEm % divisor ? 1 : 0); }

// The number of pieces of an image when pieces closer than `gap` pixels
// count as one.
std::size_t PiecesWithin(const BilevelImage& image, double gap) {
  const std::vector<std::int32_t> toInk = SquaredDistances(image, true);
  BilevelImage grown(image.width, image.height);
  for (std::size_t i = 0; i < toInk.size(); ++i) grown.ink[i] = 4.0 * toInk[i] <= gap * gap ? 1 : 0;
  return InkPieceCount(grown);
}

std::unique_ptr<CGlyphSet> LoadBuiltSet(std::string* error) {
  std::ifstream in(SATIN_GLYPH_SET_FILE, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  return CGlyphSet::FromBytes(bytes, error);
}

// One pass over the set checks both, as the pass is the test's whole cost.
TEST(GeneratedSet, EveryGlyphKeepsItsSourcesPiecesAndTheSetItsFaithfulness) {
  std::string error;
  const std::unique_ptr<CGlyphSet> set = LoadBuiltSet(&error);
  ASSERT_TRUE(set) << SATIN_GLYPH_SET_FILE << ": " << error;
  FontSource font;
  ASSERT_TRUE(ResolveFont("IPAGothic", &font, &error) && font.asked) << "no IPA Gothic";
  // Pieces are told apart at the generator's own size, twice the cell the
  // glyphs are drawn in (one pixel to a font unit), so that pieces the
  // cell's rasterizing merges stay apart.
  constexpr int kPieceEm = 2 * kMeasureCellPixels;
  const auto pieceSource = CGlyphRasterizer::Open(font, kPieceEm, kPieceEm / 8, &error);
  const int margin = kMeasureCellPixels / 8;
  const auto inkSource = CGlyphRasterizer::Open(font, kMeasureCellPixels, margin, &error);
  ASSERT_TRUE(pieceSource && inkSource) << error;
  CStrokeFont strokes;
  strokes.Attach(*set);

  std::vector<int> codes = JisCharacterCodes();
#ifdef SATIN_SANITIZED
  std::vector<int> sample(std::begin(kOnceBroken), std::end(kOnceBroken));
  for (std::size_t i = 0; i < codes.size(); i += 16) sample.push_back(codes[i]);
  codes = sample;
#endif
  int glyphs = 0;
  InkComparison ink;
  std::ostringstream broken;
  int brokenCount = 0;
  for (int code : codes) {
    if (!strokes.SelectGlyph(code)) continue;
    ++glyphs;
    const char32_t c = JisToUnicode(code);
    const BilevelImage source = pieceSource->Render(c);
    const std::size_t pieces = InkPieceCount(source);
    for (const int divisor : {kThinnestDivisor, kDefaultDivisor}) {
      strokes.m_nPenDivisor = divisor;
      const BilevelImage drawn = DrawWithEngine(strokes, code, margin);
      if (divisor == kDefaultDivisor) ink.Add(CompareInk(inkSource->Render(c), drawn));
      const std::size_t stroked = InkPieceCount(drawn);
      if (stroked == pieces) continue;
      // The pen may join pieces closer than its width, no more.
      const std::size_t joined = PiecesWithin(source, 2.0 * PenUnits(divisor));
      if (stroked < pieces && stroked >= joined) continue;
      if (++brokenCount <= 20)
        broken << std::hex << "0x" << code << " (U+" << static_cast<unsigned>(c) << std::dec
               << ") divisor " << divisor << ": " << stroked << " pieces, the source " << pieces
               << " (" << joined << " joined by the pen)\n";
    }
  }
#ifdef SATIN_SANITIZED
  EXPECT_GE(glyphs, 400);
#else
  EXPECT_EQ(glyphs, 6960);
  // A sample says nothing of the whole set's figures.
  EXPECT_GE(ink.Covered(), kCoveredAtLeast);
  EXPECT_LE(ink.Outside(), kOutsideAtMost);
#endif
  EXPECT_EQ(brokenCount, 0) << "glyphs drawn in pieces their source does not have:\n"
                            << broken.str();
}

}  // namespace
